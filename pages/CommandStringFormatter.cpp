#include "pages/CommandStringFormatter.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "data/KezException.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr unsigned char kIntroducer = 0x9B;
// Positions (x, limits, widths) stay within a 16-bit screen coordinate; y within this.
constexpr int kMaxPosition = 32767;
constexpr long long kMaxY = 1LL << 30;
constexpr int kBlanksPerTab = 4;
constexpr int kHangingPeriods = 10;
constexpr int kHeaderSize = 10;
constexpr int kHeadingSize = 14;
constexpr int kCaptionSize = 10;
constexpr int kWindowRuleHeight = 3;
constexpr int kPrinterRuleHeight = 8;
constexpr int kRuleRise = 3;

// Program-wide, as metalinks have always kept it.
int g_savedMetalinkFont = -1;

bool isParameterByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '/' || c == ' ' || (c >= '\t' && c <= '\r');
}

// The signed number the parameter bytes begin with, after white space; saturated to 32 bits.
int parameterValue(std::string_view parameters)
{
    size_t i = 0;
    while (i < parameters.size() && std::isspace(static_cast<unsigned char>(parameters[i])))
        ++i;
    bool negative = i < parameters.size() && parameters[i] == '-';
    if (negative)
        ++i;
    long long value = 0;
    for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9'; ++i)
        value = std::min(value * 10 + (parameters[i] - '0'), 1LL << 31);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int clampPosition(long long x)
{
    return static_cast<int>(std::clamp<long long>(x, -kMaxPosition, kMaxPosition));
}

int clampY(long long y) { return static_cast<int>(std::clamp<long long>(y, -kMaxY, kMaxY)); }

bool keepsPlace(CommandStringItemKind kind)
{
    return kind == XItem || kind == LineItem || kind == FontItem;
}

// Appends under the item-list rule; `tail` is the first item after the last content item.
void appendItem(std::vector<CommandStringItem>& list, size_t& tail, CommandStringItem item)
{
    if (keepsPlace(item.kind())) {
        for (size_t i = list.size(); i > tail; --i)
            if (list[i - 1].kind() == item.kind()) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i - 1));
                break;
            }
        list.push_back(std::move(item));
    } else {
        list.push_back(std::move(item));
        tail = list.size();
    }
}

}  // namespace

int CommandString::savedMetalinkFont() { return g_savedMetalinkFont; }

void CommandString::clearSavedMetalinkFont() { g_savedMetalinkFont = -1; }

CommandStringFormatter::CommandStringFormatter(CommandString& owner)
    : owner_(owner), context_(owner.context()), font_(owner.context().font())
{
    strict_ = !getProfileString("Options", "IN_HOUSE", "").empty();
    int number = font_.defaultFont();
    font_.setCurrentFont(number);
    currentFont_ = std::max(number, 0);
    rightLimit_ = clampPosition(context_.width());
    lineHeight_ = font_.lineHeight();
    unit_ = std::max(1, width("0"));
    add(CommandStringItem(LineItem, 0));
}

int CommandStringFormatter::width(std::string_view text) { return font_.textWidth(text); }

int CommandStringFormatter::units(long long n) const { return clampPosition(n * unit_); }

void CommandStringFormatter::noteContentWidth(long long x)
{
    owner_.contentWidth_ = std::max(owner_.contentWidth_, clampPosition(x));
}

void CommandStringFormatter::add(CommandStringItem item)
{
    if (collected_)
        appendItem(collected_->items, collected_->tail, std::move(item));
    else
        appendItem(owner_.items_, tail_, std::move(item));
    lineUsed_ = true;
}

void CommandStringFormatter::begin()
{
    page_ = 1;
    started_ = true;
    header_ = owner_.title();
    newPage();
    putHeading();
}

void CommandStringFormatter::putHeading()
{
    const std::string& heading = owner_.heading();
    if (heading.empty())
        return;
    selectFont(kHeadingSize, kProportionalFamily, kBold);
    putText(heading, 0);
    newLine(LineEnd::Soft);
}

// ---- Splitting and carrying out sequences ----

void CommandStringFormatter::layoutText(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) == kIntroducer) {
            size_t end = pos + 1;
            while (end < text.size() && isParameterByte(static_cast<unsigned char>(text[end])))
                ++end;
            if (end >= text.size())
                throw CommandStringException(MessageCode::MissingIsoTerminator,
                                             static_cast<int>(pos));
            execute(text.substr(pos + 1, end - pos - 1), text[end]);
            pos = end + 1;
        } else {
            size_t next = text.find(static_cast<char>(kIntroducer), pos);
            if (next == std::string_view::npos)
                next = text.size();
            putText(text.substr(pos, next - pos), static_cast<std::int32_t>(pos));
            pos = next;
        }
    }
}

void CommandStringFormatter::execute(std::string_view parameters, char final)
{
    int n = parameterValue(parameters);
    if (hidden_ && final != 'm')
        return;
    switch (final) {
    case 'C': selectFont(n, kKeepFamily, kPlain); break;
    case 'm': mode(n); break;
    case 'F':
        if (n == 5)
            alignment_ = NoAlignment;
        else if (n == 6)
            beginAlignment(Centred);
        else if (n == 7)
            beginAlignment(RightAligned);
        else
            invalid();
        break;
    case 'G': indent(n); break;
    case 'R': setRightLimit(n); break;
    case 'h': rule(n); break;
    case 'v': add(CommandStringItem(VerticalItem, n)); break;
    case 'H': beginHanging(); break;
    case 'y': dotLeader(units(n)); break;
    case 'w': wrap_ = n; break;
    case '|': special(n); break;
    case '}': dashToSlash_ = n == 1; break;
    case '@': figure(n); break;
    case '>': hyperlink(n); break;
    case '<': metalink(n); break;
    case 'K':
    case 'L':
    case 'u':
    case 'x':
    case '~': break;
    default: invalid();
    }
}

void CommandStringFormatter::invalid()
{
    if (strict_)
        throw CommandStringException(MessageCode::BadData);
}

void CommandStringFormatter::mode(int n)
{
    switch (n) {
    case 8: hidden_ = true; return;
    case 28:
    case 30:
    case 40: hidden_ = false; return;
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 20:
    case 21:
    case 37:
    case 47: break;
    default: invalid(); return;
    }
    if (hidden_)
        return;
    switch (n) {
    case 0: selectFont(kKeepSize, kKeepFamily, kPlain); break;
    case 1: selectFont(kKeepSize, kKeepFamily, kBold); break;
    case 2: selectFont(kKeepSize, kKeepFamily, kUnderline); break;
    case 3: selectFont(kKeepSize, kKeepFamily, kItalic); break;
    case 4: selectFont(kKeepSize, kKeepFamily, kBold | kUnderline); break;
    case 20: selectFont(kKeepSize, kProportionalFamily, kKeepStyle); break;
    case 21: selectFont(kKeepSize, kFixedFamily, kKeepStyle); break;
    case 37: hidden_ = context_.isPaged(); break;
    case 47: hidden_ = context_.isWindow(); break;
    }
}

void CommandStringFormatter::special(int n)
{
    // Code-page-1252 texts of the special characters; null: x advances by the width of `skip`.
    struct Special {
        const char* text;
        const char* skip;
    };
    static constexpr Special kSpecials[] = {
        {"\xB0", nullptr},     {">=", nullptr},   {"<=", nullptr},   {nullptr, "."},
        {"\x95", nullptr},     {"\xB1", nullptr}, {"\xBB", nullptr}, {"\xA9", nullptr},
        {"\x8B\x9B", nullptr}, {"\xF7", nullptr}, {"\x87", nullptr}, {nullptr, "M"},
        {nullptr, "N"},
    };
    if (n < 1 || n > static_cast<int>(std::size(kSpecials))) {
        invalid();
        return;
    }
    const Special& special = kSpecials[n - 1];
    if (special.text)
        putText(special.text, textOffset_);
    else
        x_ = clampPosition(static_cast<long long>(x_) + width(special.skip));
}

void CommandStringFormatter::selectFont(int size, int family, int style)
{
    int number = font_.selectFont(size, family, style);
    if (number < 0)
        throw CommandStringException(MessageCode::FontFailed);
    currentFont_ = number;
    if (x_ == lineStart_)
        lineHeight_ = 0;
    lineHeight_ = std::max(lineHeight_, font_.lineHeight());
}

void CommandStringFormatter::restoreFont(int number)
{
    if (number < 0 || number >= font_.fontCount())
        return;
    font_.setCurrentFont(number);
    currentFont_ = number;
}

// ---- Text ----

void CommandStringFormatter::putText(std::string_view run, std::int32_t offset)
{
    textOffset_ = offset;
    if (hidden_)
        return;
    if (run == "\n") {
        newLine(LineEnd::Forced);
        return;
    }
    std::string expanded;
    if (run.find('\t') != std::string_view::npos) {
        expanded.reserve(run.size() + kBlanksPerTab);
        for (char c : run) {
            if (c == '\t')
                expanded.append(kBlanksPerTab, ' ');
            else
                expanded += c;
        }
        run = expanded;
    }
    for (size_t feed = run.find('\n'); feed != std::string_view::npos; feed = run.find('\n')) {
        layoutRun(run.substr(0, feed));
        newLine(LineEnd::Forced);
        run.remove_prefix(feed + 1);
    }
    if (!run.empty())
        layoutRun(run);
}

void CommandStringFormatter::layoutRun(std::string_view piece)
{
    if (piece.empty()) {
        newLine(LineEnd::Forced);
        return;
    }
    if (wrap_ && static_cast<long long>(x_) + width(piece) > rightLimit_ && piece != header_)
        wrapText(piece);
    else
        addText(piece);
}

void CommandStringFormatter::wrapText(std::string_view piece)
{
    // Set when a soft line end left x where it was (an empty line just made): the piece is then
    // broken as at the line start, so that every pass places text.
    bool asAtLineStart = false;
    while (!piece.empty()) {
        const auto& advances = font_.advances();
        const long long available = static_cast<long long>(rightLimit_) - x_;
        long long used = 0;
        size_t lastBreak = std::string_view::npos;
        size_t i = 0;
        for (; i < piece.size(); ++i) {
            if (piece[i] == ' ')
                lastBreak = i;  // the text before this blank fits (used <= available)
            used += advances[static_cast<unsigned char>(piece[i])];
            if (used > available)
                break;
        }
        if (i == piece.size()) {
            addText(piece);
            return;
        }
        size_t breakAt = lastBreak;
        if (breakAt == std::string_view::npos) {
            if (x_ != lineStart_ && !asAtLineStart) {
                newLine(LineEnd::Soft);
                asAtLineStart = x_ != lineStart_;
                continue;
            }
            breakAt = piece.find(' ');
            if (breakAt == std::string_view::npos) {
                addText(piece);
                newLine(LineEnd::Soft);
                return;
            }
        }
        addText(piece.substr(0, breakAt));
        newLine(LineEnd::Soft);
        piece.remove_prefix(breakAt + 1);
        asAtLineStart = false;
    }
}

void CommandStringFormatter::addText(std::string_view piece)
{
    std::string text(piece);
    if (dashToSlash_)
        if (size_t dash = text.find('-'); dash != std::string::npos)
            text[dash] = '/';
    int textWidth = width(text);
    add(CommandStringItem(FontItem, currentFont_));
    if (collected_)
        add(CommandStringItem(WidthItem, textWidth));
    else
        add(CommandStringItem(XItem, x_));
    add(CommandStringItem(std::move(text)));
    x_ = clampPosition(static_cast<long long>(x_) + textWidth);
    noteContentWidth(x_);
    textOffset_ = static_cast<std::int32_t>(std::min<long long>(
        static_cast<long long>(textOffset_) + static_cast<long long>(piece.size()) + 1,
        std::numeric_limits<std::int32_t>::max()));
}

// ---- Lines and pages ----

void CommandStringFormatter::newLine(LineEnd end)
{
    if (end == LineEnd::Forced)
        flushAlignment();
    if (!lineUsed_) {
        if (blankLine_)
            return;
        blankLine_ = true;
    } else {
        blankLine_ = false;
    }
    const int pageHeight = context_.pageHeight();
    // A line at the top of a page stays there however tall it is.
    if (context_.isPaged() && y_ % pageHeight != 0 &&
        (static_cast<long long>(y_) + lineHeight_) / pageHeight != y_ / pageHeight)
        newPage();
    y_ = clampY(static_cast<long long>(lineTop_) + owner_.lineSpacing() + lineHeight_);
    add(CommandStringItem(LineItem, y_));
    owner_.locations_.add(y_, textOffset_);
    lineTop_ = y_;
    if (columnOpen_ && end == LineEnd::Soft)
        columnBottom_ = std::max(columnBottom_, y_);
    font_.setCurrentFont(currentFont_);
    lineHeight_ = font_.lineHeight();
    if (end == LineEnd::Forced) {
        lineStart_ = 0;
        columnOpen_ = false;
    }
    x_ = lineStart_;
    rightLimit_ = columnOpen_ ? columnRight_ : clampPosition(context_.width());
    lineUsed_ = false;
}

void CommandStringFormatter::newPage()
{
    if (context_.isWindow())
        return;
    if (y_ != 0) {
        ++page_;
        add(CommandStringItem(PageItem, page_));
        y_ = lineTop_ = clampY(static_cast<long long>(context_.pageHeight()) * (page_ - 1));
    }
    add(CommandStringItem(LineItem, y_));
    add(CommandStringItem(XItem, 0));
    x_ = 0;
    std::string line = headerLine();
    if (line.empty())
        return;
    // The header leaves the text's own font and offsets as they were.
    const int textFont = currentFont_;
    const std::int32_t offset = textOffset_;
    selectFont(kHeaderSize, kProportionalFamily, kBold);
    owner_.layoutText(line);
    textOffset_ = offset;
    selectFont(kHeaderSize, kProportionalFamily, kPlain);
    newLine(LineEnd::Soft);
    restoreFont(textFont);
}

std::string CommandStringFormatter::headerLine() const
{
    const std::string& version = owner_.versionText();
    size_t at = version.empty() ? std::string::npos : header_.rfind(version);
    if (at == std::string::npos)
        return header_;
    size_t end = at + version.size();
    return header_.substr(0, end) + "        Page " + std::to_string(page_) + header_.substr(end);
}

// ---- Indents, columns, alignment ----

void CommandStringFormatter::indent(int n)
{
    flushAlignment();
    lineStart_ = x_ = units(n);
    if (columnOpen_) {
        lineTop_ = std::max(lineTop_, columnBottom_);
        y_ = columnTop_;
        add(CommandStringItem(LineItem, columnTop_));
        columnOpen_ = false;
        rightLimit_ = clampPosition(context_.width());
    }
}

void CommandStringFormatter::setRightLimit(int n)
{
    if (!columnOpen_)
        columnTop_ = columnBottom_ = y_;
    columnRight_ = rightLimit_ = units(n);
    columnOpen_ = true;
}

void CommandStringFormatter::beginAlignment(Alignment alignment)
{
    if (collected_)
        return;
    collected_ = CollectedLine{x_, rightLimit_, {}, 0};
    alignment_ = alignment;
}

void CommandStringFormatter::beginHanging()
{
    if (!collected_)
        collected_ = CollectedLine{x_, rightLimit_, {}, 0};
    int saved = currentFont_;
    selectFont(kKeepSize, kKeepFamily, kPlain);
    x_ = clampPosition(static_cast<long long>(x_) + kHangingPeriods * width("."));
    restoreFont(saved);
    hanging_ = true;
}

void CommandStringFormatter::dotLeader(int target)
{
    if (x_ >= target)
        newLine(LineEnd::Soft);
    int saved = currentFont_;
    selectFont(kKeepSize, kKeepFamily, kPlain);
    int period = width(".");
    int count = period > 0 ? (target - x_) / period : 0;
    if (count > 0) {
        putText(std::string(static_cast<size_t>(count), '.'), textOffset_);
        add(CommandStringItem(XItem, x_));
    }
    restoreFont(saved);
}

void CommandStringFormatter::flushAlignment()
{
    if (!collected_)
        return;
    CollectedLine line = std::move(*collected_);
    collected_.reset();
    // Each line of it (it spans several when it wrapped) is placed on its own; a hanging value
    // that wrapped continues right-aligned.
    for (size_t first = placeCollectedSegment(line, 0); first < line.items.size();
         first = placeCollectedSegment(line, first)) {
        if (hanging_) {
            hanging_ = false;
            alignment_ = RightAligned;
        }
    }
    hanging_ = false;
    alignment_ = NoAlignment;
}

size_t CommandStringFormatter::placeCollectedSegment(CollectedLine& line, size_t first)
{
    long long total = 0;
    for (size_t i = first; i < line.items.size() && line.items[i].kind() != LineItem; ++i)
        if (line.items[i].kind() == WidthItem)
            total += line.items[i].value();
    x_ = line.x0;
    if (hanging_) {
        int saved = currentFont_;
        selectFont(kKeepSize, kKeepFamily, kPlain);
        int available = clampPosition(line.right - total);
        if (line.x0 > available) {
            newLine(LineEnd::Soft);
            x_ = std::max(
                clampPosition(available - static_cast<long long>(kHangingPeriods) * width(".")),
                lineStart_);
        }
        add(CommandStringItem(XItem, x_));
        dotLeader(available);
        restoreFont(saved);
    }
    if (alignment_ == Centred)
        x_ = clampPosition((static_cast<long long>(line.right) + line.x0) / 2 - total / 2);
    else if (alignment_ == RightAligned)
        x_ = clampPosition(line.right - total);
    add(CommandStringItem(XItem, x_));

    int runWidth = 0;
    for (size_t i = first; i < line.items.size(); ++i) {
        CommandStringItem& item = line.items[i];
        switch (item.kind()) {
        case WidthItem: runWidth = item.value(); break;
        case TextItem:
            add(std::move(item));
            x_ = clampPosition(static_cast<long long>(x_) + runWidth);
            add(CommandStringItem(XItem, x_));
            noteContentWidth(x_);
            break;
        case LineItem: add(std::move(item)); return i + 1;
        default: add(std::move(item));
        }
    }
    return line.items.size();
}

// ---- Rules, figures and links ----

void CommandStringFormatter::rule(std::int32_t n)
{
    const auto bits = static_cast<std::uint32_t>(n);
    const std::uint32_t low = bits & 0xFFFF;
    const std::uint32_t high = bits >> 16;
    const int pageHeight = context_.pageHeight();
    if (low == 0) {
        long long kept = static_cast<long long>(y_) +
                         (static_cast<long long>(owner_.lineSpacing()) + lineHeight_) * high;
        if (context_.isPaged() && kept / pageHeight != y_ / pageHeight)
            newPage();
        return;
    }
    const int height = context_.isWindow() ? kWindowRuleHeight : kPrinterRuleHeight;
    if (context_.isPaged() &&
        (static_cast<long long>(y_) + 2 * height) / pageHeight != y_ / pageHeight) {
        add(CommandStringItem(LineItem, y_));
        add(CommandStringItem(RuleItem, n));
        // The rule is drawn again below the new page's header; one break is enough.
        newPage();
    }
    add(CommandStringItem(LineItem, y_ - kRuleRise));
    add(CommandStringItem(RuleItem, n));
    add(CommandStringItem(LineItem, y_));
    lineTop_ = clampY(static_cast<long long>(y_) + height);
}

template <class Element>
std::unique_ptr<Element> CommandStringFormatter::makeElement(
    const std::function<std::unique_ptr<Element>(int)>& factory, int n)
{
    if (!factory)
        throw CommandStringException(MessageCode::HyperlinkFailed);
    std::unique_ptr<Element> element = factory(n);
    font_.setCurrentFont(currentFont_);  // a factory may measure in fonts of its own
    if (!element)
        throw CommandStringException(MessageCode::HyperlinkTargetMissing);
    element->number = n;
    return element;
}

void CommandStringFormatter::figure(int n) { placeFigure(makeElement(owner_.figureFactory_, n)); }

CommandString::FigureRoom CommandStringFormatter::figureRoom(int figureWidth) const
{
    // As placeFigure does: a figure that does not fit after the text starts the next line.
    if (x_ != 0 && static_cast<long long>(x_) + figureWidth > rightLimit_)
        return {lineStart_, columnOpen_ ? columnRight_ : clampPosition(context_.width())};
    return {x_, rightLimit_};
}

void CommandStringFormatter::placeFigure(std::unique_ptr<CommandStringFigure> figure)
{
    if (figure->skip)
        return;
    const int figureWidth = std::clamp(figure->width, 0, kMaxPosition);
    const int figureHeight = std::clamp(figure->height, 0, kMaxPosition);
    const std::string caption = figure->caption;
    if (context_.isPaged())
        newLine(LineEnd::Soft);
    if (x_ != 0 && static_cast<long long>(x_) + figureWidth > rightLimit_)
        newLine(LineEnd::Soft);
    int figureX = x_;
    if (context_.isPaged()) {
        const int pageHeight = context_.pageHeight();
        const int onPage = y_ % pageHeight;
        if (static_cast<long long>(figureHeight) + onPage > pageHeight && onPage > lineHeight_) {
            newPage();
            newLine(LineEnd::Soft);
        }
        figureX = std::max(0, (rightLimit_ - figureWidth) / 2);
    }
    add(CommandStringItem(XItem, figureX));
    add(CommandStringItem(FigureItem, ElementUse(figure.release())));
    lineHeight_ = std::max(lineHeight_, figureHeight);
    noteContentWidth(static_cast<long long>(figureX) + figureWidth);
    if (context_.isPaged())
        newLine(LineEnd::Forced);
    else
        x_ = clampPosition(static_cast<long long>(x_) + figureWidth);
    if (!caption.empty()) {
        newLine(LineEnd::Forced);
        beginAlignment(Centred);
        selectFont(kCaptionSize, kProportionalFamily, kBold);
        addText(caption);
        selectFont(kCaptionSize, kProportionalFamily, kPlain);
        newLine(LineEnd::Forced);
    }
    noteContentWidth(x_);
}

void CommandStringFormatter::hyperlink(int n)
{
    std::unique_ptr<CommandStringHyperlink> link = makeElement(owner_.hyperlinkFactory_, n);
    const std::string text = link->text;
    add(CommandStringItem(HyperlinkItem, ElementUse(link.release())));
    owner_.layoutText(text);
    add(CommandStringItem(HyperlinkItem, 0));
}

void CommandStringFormatter::metalink(int n)
{
    if (n == 0) {
        if (g_savedMetalinkFont < 0)
            return;
        restoreFont(g_savedMetalinkFont);
        g_savedMetalinkFont = -1;
        add(CommandStringItem(MetalinkItem, 0));
        return;
    }
    std::unique_ptr<CommandStringMetalink> link = makeElement(owner_.metalinkFactory_, n);
    if (!link->target && !link->flag)
        return;
    g_savedMetalinkFont = currentFont_;
    const std::string text = link->text;
    add(CommandStringItem(MetalinkItem, ElementUse(link.release())));
    owner_.layoutText(text);
}

}  // namespace kez
