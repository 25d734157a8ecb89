#include "pages/SpecificationLayout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "data/KezDb.h"
#include "data/KezException.h"
#include "pages/PrintMarkup.h"
#include "pages/UnitConversion.h"

namespace kez {

namespace {

// Rows times columns laid out at most; a bigger table is malformed data.
constexpr long long kMostPositions = 16384;
// Cells covered by spanning entries that are marked at most; further spans count as one cell.
constexpr long long kMostCoveredCells = 1 << 20;
constexpr int kValueSize = 10;
constexpr int kNoteSize = 8;
constexpr int kMarginColumns = 2;  // every column is this much wider than its texts
constexpr int kNarrowestColumn = 15;
constexpr int kLongNoteLine = 60;
constexpr int kFigureColumns = 15;
constexpr int kConvertibleMetalink = 101;
constexpr unsigned kCaptionFlags = CellNoWrap | CellEmphasis | 0x02;
constexpr unsigned kLeftAligned = 0x02;

// Vertical-rule controls: the top and bottom of the rules, and a rule at x.
enum VerticalRule { RuleTop = 0, RuleBottom = 1, RuleDraw = 2 };

std::string code(char letter, int value)
{
    std::string out;
    appendCommandStringCode(out, letter, value);
    return out;
}

std::string cell(const std::string& text, int start, int width, unsigned flags)
{
    std::string out;
    commandStringCell(out, text, start, width, flags);
    return out;
}

int horizontalRule(int from, int to)
{
    return static_cast<int>((static_cast<std::uint32_t>(to) << 16) |
                            (static_cast<std::uint32_t>(from) & 0xFFFF));
}

std::string trimLeadingSpace(std::string text)
{
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.erase(0, start);
}

// The lines of a text as countTextLines counts them.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (int n = 1, count = countTextLines(text); n <= count; ++n)
        lines.push_back(textLine(text, n));
    return lines;
}

// The offset of the named figure in the specification image table; 0 when it has none.
std::int32_t figureOffset(KezDb* db, const std::string& name)
{
    if (!db)
        return 0;
    try {
        const SpecImageRow* row = db->specTables().findImage(name);
        return row ? row->offset : 0;
    } catch (const KezDbException& e) {
        if (e.code() == MessageCode::BadData)  // no such figure
            return 0;
        throw;
    }
}

// A font set over a plain output context: every size measures as the context does.
class MeasuringFont : public KezFont {
public:
    explicit MeasuringFont(OutputContext& context) : context_(context) {}

protected:
    std::optional<FontMetrics> realize(int, int, int) override
    {
        FontMetrics metrics;
        for (int c = 0; c < 256; ++c)
            metrics.advances[static_cast<size_t>(c)] =
                context_.measureText(std::string(1, static_cast<char>(c)));
        metrics.lineHeight = 2 * metrics.advances['0'];
        return metrics;
    }

private:
    OutputContext& context_;
};

// What a line of a cell is.
enum class LineKind { Value, Note, Figure };

struct CellLine {
    LineKind kind;
    std::string text;
};

class TableLayout {
public:
    TableLayout(SpecificationData& data, LayoutContext& context, SpecTableMode mode)
        : data_(data), context_(context), font_(context.font()), mode_(mode), db_(data.db())
    {
    }

    void format(std::string& out);

private:
    SpecificationEntry* entry(std::int32_t row, std::int32_t column) const
    {
        auto found = entries_.find({row, column});
        return found == entries_.end() ? nullptr : found->second;
    }
    int rowSpan(const SpecificationEntry& e) const { return std::max(1, e.extra[0]); }
    int columnSpan(const SpecificationEntry& e) const { return std::max(1, e.extra[1]); }
    bool showsText() const { return mode_ != SpecTableMode::PrintFigures; }
    bool showsFigures() const { return mode_ != SpecTableMode::PrintText; }
    bool shown(int column, int group) const
    {
        return groups_[column] < 1 || groups_[column] == group;
    }

    void index();
    void select(int size);
    int widthInUnits(const std::string& text)
    {
        return (font_.textWidth(text) + unit_ / 2) / unit_;
    }
    void measureColumns();
    void measureColumn(int column);
    void narrow();
    void makeGroups();
    void caption(std::string& out);
    void figureList(std::string& out);
    std::vector<CellLine> cellLines(int row, int column) const;
    void rowLines(int row, int group, std::string& out);
    void rowRules(int row, int group, std::string& out);
    void leftBorder(int x, std::string& out) const;
    void rightBorder(int x, std::string& out) const;
    // The width of the shown columns from `column` through the entry's span.
    int spanWidth(int column, const SpecificationEntry& e, int group) const;

    SpecificationData& data_;
    LayoutContext& context_;
    KezFont& font_;
    SpecTableMode mode_;
    KezDb* db_;
    int rows_ = 0;
    int columns_ = 0;
    int unit_ = 1;
    int total_ = 0;
    std::map<std::pair<int, int>, SpecificationEntry*> entries_;
    // Positions covered by a spanning entry that started above or to the left: whether one
    // that ends in this column covers it, and whether one from a column to the left does.
    std::vector<char> coveredToHere_;
    std::vector<char> coveredFromLeft_;
    // Per column (from 1): width in units, note width, longest note and value lines, group.
    std::vector<int> widths_, noteWidths_, longestNotes_, longestValues_, groups_;
};

void TableLayout::select(int size)
{
    if (font_.selectFont(size, kKeepFamily, kPlain) < 0)
        throw KezDbException(MessageCode::ParsingError, "Specification font");
}

void TableLayout::index()
{
    rows_ = data_.rowCount();
    columns_ = data_.columnRecordCount();
    if (rows_ < 0 || columns_ < 0 ||
        static_cast<long long>(rows_) * std::max(columns_, 1) * 2 > 2 * kMostPositions)
        throw KezDbException(MessageCode::ParsingError, "Specification layout");
    const int slots = 2 * rows_;
    for (auto& e : data_.cells())
        if (e.row >= 1 && e.row <= slots && e.column >= 1 && e.column <= columns_)
            entries_.emplace(std::pair{e.row, e.column}, &e);  // the first at each place

    const size_t positions = static_cast<size_t>(rows_) * static_cast<size_t>(columns_);
    coveredToHere_.assign(positions, 0);
    coveredFromLeft_.assign(positions, 0);
    long long budget = kMostCoveredCells;
    for (const auto& [place, e] : entries_) {
        auto [row, column] = place;
        if (row > rows_ || (rowSpan(*e) == 1 && columnSpan(*e) == 1))
            continue;
        const int lastRow = static_cast<int>(std::min<long long>(rows_, row + rowSpan(*e) - 1LL));
        const int lastColumn =
            static_cast<int>(std::min<long long>(columns_, column + columnSpan(*e) - 1LL));
        const long long endColumn = column + static_cast<long long>(columnSpan(*e)) - 1;
        budget -= static_cast<long long>(lastRow - row + 1) * (lastColumn - column + 1);
        if (budget < 0)
            break;
        for (int r = row; r <= lastRow; ++r)
            for (int c = column; c <= lastColumn; ++c) {
                size_t at = static_cast<size_t>(r - 1) * columns_ + static_cast<size_t>(c - 1);
                coveredToHere_[at] |= c == endColumn;
                coveredFromLeft_[at] |= c > column;
            }
    }
}

void TableLayout::measureColumn(int column)
{
    auto& width = widths_[column];
    width = noteWidths_[column] = longestNotes_[column] = longestValues_[column] = 0;
    select(kNoteSize);
    for (int slot = 1; slot <= 2 * rows_; ++slot)
        if (SpecificationEntry* e = entry(slot, column))
            for (const std::string& line : linesOf(e->text)) {
                width = std::max(width, widthInUnits(line));
                noteWidths_[column] = std::max(noteWidths_[column], width);
                longestNotes_[column] =
                    std::max(longestNotes_[column], static_cast<int>(line.size()));
            }
    select(kValueSize);
    for (int slot = 1; slot <= 2 * rows_; ++slot)
        if (SpecificationEntry* e = entry(slot, column))
            for (const std::string& line : linesOf(e->value)) {
                width = std::max(width, widthInUnits(line));
                longestValues_[column] =
                    std::max(longestValues_[column], static_cast<int>(line.size()));
            }
    width += kMarginColumns;
}

void TableLayout::measureColumns()
{
    widths_.assign(static_cast<size_t>(columns_) + 1, 0);
    noteWidths_ = longestNotes_ = longestValues_ = groups_ = widths_;
    select(kValueSize);
    unit_ = std::max(1, font_.textWidth("0"));
    for (int column = 1; column <= columns_; ++column)
        for (int slot = 1; slot <= 2 * rows_; ++slot)
            if (SpecificationEntry* e = entry(slot, column)) {
                e->value = formatSpecValue(e->value);
                widths_[column] = std::max(widths_[column], widthInUnits(e->value));
                longestValues_[column] =
                    std::max(longestValues_[column], static_cast<int>(e->value.size()));
            }
    select(kNoteSize);
    for (int column = 1; column <= columns_; ++column)
        for (int slot = 1; slot <= 2 * rows_; ++slot)
            if (SpecificationEntry* e = entry(slot, column)) {
                e->text = formatSpecValue(e->text);
                int width = widthInUnits(e->text);
                widths_[column] = std::max(widths_[column], width);
                noteWidths_[column] = std::max(noteWidths_[column], width);
                longestNotes_[column] =
                    std::max(longestNotes_[column], static_cast<int>(e->text.size()));
            }
    total_ = kMarginColumns;
    for (int column = 1; column <= columns_; ++column)
        total_ += widths_[column] += kMarginColumns;
}

void TableLayout::narrow()
{
    // Every pass shortens the widest column's longest line, so this ends; the bound is a guard.
    for (int pass = 0; columns_ > 0 && pass < 100000; ++pass) {
        int widest = 1;
        for (int column = 1; column <= columns_; ++column)
            if (widths_[column] >= widths_[widest])
                widest = column;
        if (widths_[widest] - kMarginColumns <= kNarrowestColumn)
            return;
        const bool notes = widths_[widest] - kMarginColumns <= noteWidths_[widest];
        if (!(notes && longestNotes_[widest] >= kLongNoteLine) &&
            context_.width() >= static_cast<long long>(total_) * unit_)
            return;
        const int longest = notes ? longestNotes_[widest] : longestValues_[widest];
        for (int slot = 1; slot <= 2 * rows_; ++slot)
            if (SpecificationEntry* e = entry(slot, widest)) {
                std::string& text = notes ? e->text : e->value;
                text = wrapAtBlanks(joinTextLines(text), longest - 1);
            }
        total_ -= widths_[widest];
        measureColumn(widest);
        total_ += widths_[widest];
        if ((notes ? longestNotes_[widest] : longestValues_[widest]) >= longest)
            return;
    }
}

void TableLayout::makeGroups()
{
    if (!context_.isPaged() || context_.width() >= static_cast<long long>(total_) * unit_)
        return;
    // Leading label columns (no entry with data) stand in every group.
    auto isLabel = [&](int column) {
        for (int slot = 1; slot <= 2 * rows_; ++slot)
            if (SpecificationEntry* e = entry(slot, column); e && e->field4 != 0)
                return false;
        return true;
    };
    int column = 1;
    long long labelWidth = 0;
    for (; column <= columns_ && isLabel(column); ++column) {
        groups_[column] = 0;
        labelWidth += widths_[column];
    }
    long long running = labelWidth;
    int group = 1;
    bool groupHasColumn = false;
    for (; column <= columns_; ++column) {
        running += widths_[column];
        if (running * unit_ >= context_.width() && groupHasColumn) {
            ++group;
            running = labelWidth + widths_[column];
        }
        groups_[column] = group;
        groupHasColumn = true;
    }
}

void TableLayout::caption(std::string& out)
{
    const std::string& name = data_.name();
    out += cell(name, 2, static_cast<int>(name.size()) + 3, kCaptionFlags);
    out += " ";
    appendCommandStringNewLines(out, 1);
    const std::string note = data_.notesText();
    if (!note.empty() && note.front() != '<' && note.back() != '>')
        buildSpecRowMarkup(note, unit_, context_, out);
}

void TableLayout::figureList(std::string& out)
{
    for (const std::string& name : data_.noteLines()) {
        out += code('G', 2) + code('R', 2 + kFigureColumns) + code('w', 0) + " ";
        if (std::int32_t offset = figureOffset(db_, name))
            out += code('@', offset) + code('w', 0);
        appendCommandStringNewLines(out, 1);
    }
}

std::vector<CellLine> TableLayout::cellLines(int row, int column) const
{
    std::vector<CellLine> lines;
    auto add = [&](LineKind kind, const std::string& text) {
        for (std::string& line : linesOf(text))
            lines.push_back({kind, std::move(line)});
    };
    auto addNoteAndFigures = [&](const SpecificationEntry& e) {
        std::string note = e.text == "Note:" ? std::string() : trimLeadingSpace(e.text);
        if (!note.empty())
            add(LineKind::Note, note + "\n");
        for (const std::string& line : e.lines)
            add(LineKind::Figure, line + "\n");
    };
    if (const SpecificationEntry* e = entry(row, column)) {
        if (!e->value.empty())
            add(LineKind::Value, e->value + "\n");
        addNoteAndFigures(*e);
    }
    if (column == 1)
        if (const SpecificationEntry* header = entry(rows_ + row, 1))
            addNoteAndFigures(*header);
    return lines;
}

void TableLayout::rowLines(int row, int group, std::string& out)
{
    std::vector<std::vector<CellLine>> cells(static_cast<size_t>(columns_) + 1);
    size_t lineCount = 0;
    for (int column = 1; column <= columns_; ++column)
        if (shown(column, group)) {
            cells[column] = cellLines(row, column);
            lineCount = std::max(lineCount, cells[column].size());
        }
    for (size_t k = 0; k < lineCount; ++k) {
        bool written = false;
        int x = kMarginColumns;
        for (int column = 1; column <= columns_;
             x += shown(column, group) ? widths_[column] : 0, ++column) {
            const SpecificationEntry* e = entry(row, column);
            if (!shown(column, group) || !e || k >= cells[column].size() ||
                cells[column][k].text.empty())
                continue;
            const CellLine& line = cells[column][k];
            if (line.kind == LineKind::Figure) {
                std::int32_t offset = showsFigures() ? figureOffset(db_, line.text) : 0;
                if (offset != 0) {
                    out += code('G', x) + code('R', x + kFigureColumns) + code('w', 0) +
                           code('@', offset);
                    written = true;
                }
                continue;
            }
            if (!showsText())
                continue;
            const bool value = line.kind == LineKind::Value;
            const bool metalink = value && e->unitId > 0 && e->convertible;
            out += code('C', value ? kValueSize : kNoteSize) + code('w', 0);
            if (metalink)
                out += code('<', kConvertibleMetalink);
            unsigned alignment = e->field1 == 1   ? CellCentre
                                 : e->field1 == 2 ? CellRight
                                                  : kLeftAligned;
            out += cell(line.text, x, widths_[column] - 1, alignment);
            if (metalink)
                out += code('<', 0);
            written = true;
        }
        if (written && showsText()) {
            out += code('C', kValueSize) + " ";
            appendCommandStringNewLines(out, 1);
        }
    }
}

void TableLayout::leftBorder(int x, std::string& out) const
{
    out += code('G', x + 1) + code('R', x + 1) + code('w', 0) + " " + code('v', RuleDraw);
}

void TableLayout::rightBorder(int x, std::string& out) const { leftBorder(x, out); }

int TableLayout::spanWidth(int column, const SpecificationEntry& e, int group) const
{
    long long last = std::min<long long>(columns_, column + columnSpan(e) - 1LL);
    int width = 0;
    for (int c = column; c <= last; ++c)
        if (shown(c, group))
            width += widths_[c];
    return width;
}

void TableLayout::rowRules(int row, int group, std::string& out)
{
    const std::string cellStart = code('C', kValueSize) + " " + code('v', RuleBottom);
    int x = 0;
    bool first = true;
    for (int column = 1; column <= columns_; ++column) {
        if (!shown(column, group))
            continue;
        const bool firstColumn = std::exchange(first, false);
        const size_t at = static_cast<size_t>(row - 1) * columns_ + static_cast<size_t>(column - 1);
        if (const SpecificationEntry* e = entry(row, column)) {
            const int w = spanWidth(column, *e, group);
            out += cellStart;
            if (rowSpan(*e) == 1)
                out += code('h', horizontalRule(x + 1, x + w + 1));
            if (firstColumn)
                leftBorder(x, out);
            rightBorder(x + w, out);
        } else {
            bool reached = false;
            for (int above = row - 1; above >= 1 && !reached; --above) {
                const SpecificationEntry* e = entry(above, column);
                if (!e)
                    continue;
                const long long lastRow = above + rowSpan(*e) - 1LL;
                out += cellStart;
                if (lastRow == row)
                    out += code('h', horizontalRule(x + 1, x + spanWidth(column, *e, group) + 1));
                if (firstColumn)
                    leftBorder(x, out);
                if (coveredToHere_[at])
                    rightBorder(x + widths_[column], out);
                reached = lastRow >= row;
            }
            if (!reached && !coveredFromLeft_[at]) {
                out += cellStart + code('h', horizontalRule(x + 1, x + widths_[column] + 1));
                if (firstColumn)
                    leftBorder(x, out);
                rightBorder(x + widths_[column], out);
            }
        }
        x += widths_[column];
    }
    out += code('v', RuleTop);
    appendCommandStringNewLines(out, 1);
}

void TableLayout::format(std::string& out)
{
    out.clear();
    index();
    const int savedFont = font_.currentFont();
    measureColumns();
    narrow();
    makeGroups();
    select(kValueSize);
    if (showsText())
        caption(out);
    if (showsFigures())
        figureList(out);
    int groupCount = 1;
    for (int column = 1; column <= columns_; ++column)
        groupCount = std::max(groupCount, groups_[column]);
    for (int group = 1; group <= groupCount; ++group) {
        int total = total_;
        if (context_.isPaged()) {
            total = kMarginColumns;
            for (int column = 1; column <= columns_; ++column)
                if (shown(column, group))
                    total += widths_[column];
        }
        if (showsText()) {
            out += code('h', horizontalRule(1, total - 1)) + code('v', RuleTop);
            appendCommandStringNewLines(out, 1);
        }
        for (int row = 1; row <= rows_; ++row) {
            rowLines(row, group, out);
            if (showsText())
                rowRules(row, group, out);
        }
        if (group < groupCount)
            appendCommandStringNewLines(out, 1);
    }
    font_.setCurrentFont(savedFont);
}

SpecTableLayout g_layout;

}  // namespace

void formatSpecTable(SpecificationData& data, LayoutContext& context, std::string& out,
                     SpecTableMode mode)
{
    TableLayout(data, context, mode).format(out);
}

void buildSpecRowMarkup(const std::string& text, int unit, LayoutContext& context, std::string& out)
{
    KezFont& font = context.font();
    unit = std::max(unit, 1);
    std::string note = formatSpecValue(text);
    int widthUnits = (font.textWidth(note) + unit / 2) / unit;
    int longest = static_cast<int>(note.size());
    while (context.width() < static_cast<long long>(unit) * (widthUnits + 2)) {
        const int before = longest;
        note = wrapAtBlanks(joinTextLines(note), longest - 1);
        widthUnits = longest = 0;
        for (const std::string& line : linesOf(note)) {
            widthUnits = std::max(widthUnits, (font.textWidth(line) + unit / 2) / unit);
            longest = std::max(longest, static_cast<int>(line.size()));
        }
        if (longest >= before)
            break;
    }
    out += code('C', kValueSize) + code('w', 0);
    for (const std::string& line : linesOf(note)) {
        out += cell(line, 2, widthUnits, 0);
        appendCommandStringNewLines(out, 1);
    }
}

std::string wrapAtBlanks(std::string text, int limit)
{
    size_t lineStart = 0;
    size_t wordStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ')
            continue;
        if (static_cast<long long>(i + 1 - lineStart) > limit && wordStart > lineStart) {
            text[wordStart - 1] = '\n';
            lineStart = wordStart;
        }
        wordStart = i + 1;
    }
    if (static_cast<long long>(text.size() - lineStart) > limit && wordStart > lineStart &&
        wordStart < text.size())
        text[wordStart - 1] = '\n';
    return text;
}

std::string textLine(const std::string& text, int n)
{
    size_t start = 0;
    for (int line = 1; line < n; ++line) {
        size_t feed = text.find('\n', start);
        if (feed == std::string::npos)
            return {};
        start = feed + 1;
    }
    if (n < 1 || start > text.size())
        return {};
    size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SpecTableLayout::formatTable(SpecificationNode&, SpecificationData& data,
                                  OutputContext& context, std::string& text, int mode)
{
    auto tableMode = static_cast<SpecTableMode>(std::clamp(mode, 0, 2));
    if (auto* layoutContext = dynamic_cast<LayoutContext*>(&context)) {
        formatSpecTable(data, *layoutContext, text, tableMode);
        return;
    }
    // A context that only measures: a window as wide as can be.
    MeasuringFont font(context);
    LayoutContext window(LayoutSurface::Window, font, 32767, 32767);
    formatSpecTable(data, window, text, tableMode);
}

std::vector<std::int32_t> SpecTableLayout::chosenConversions() { return appliedSpecConversions(); }

void SpecTableLayout::convertSpecTableUnits(SpecificationData& data, std::int32_t conversion)
{
    kez::convertSpecTableUnits(data, conversion);
}

void registerSpecificationLayout() { setSpecificationLayout(&g_layout); }

}  // namespace kez
