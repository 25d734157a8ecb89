// Reading RTF and plain text into the rich edit control's paragraphs.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/gui/internal/RichText.h"
#include "platform/os/CodePage.h"

namespace platform::gui {

int Paragraph::length() const
{
    int n = 0;
    for (const TextRun& r : runs)
        n += static_cast<int>(r.text.size());
    return n;
}

// Character positions throughout the control refer to this text, in which paragraphs are parted by
// a carriage return and a line feed.
std::string RichDocument::text() const
{
    std::string out;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        for (const TextRun& r : paragraphs[i].runs)
            out += r.text;
        if (i + 1 < paragraphs.size())
            out += "\r\n";
    }
    return out;
}

int RichDocument::length() const
{
    int n = 0;
    // Gives the size of text() without building it, so the two must change together. "ab" and
    // "cde" give 4 + 5 - 2 = 7. It needs at least one paragraph, which both readers provide.
    for (const Paragraph& p : paragraphs)
        n += p.length() + 2;
    return n - 2;
}

namespace {

// Limit on the saved group states. Groups nested deeper share the topmost one.
constexpr int kMaxDepth = 256;
constexpr size_t kMaxWordLength = 32;

void appendText(Paragraph& paragraph, const CharStyle& style, std::string_view text)
{
    if (text.empty())
        return;
    // The reader adds single characters, so text is joined to the last run while the style stays
    // equal; otherwise each character would become a run.
    if (paragraph.runs.empty() || !(paragraph.runs.back().style == style))
        paragraph.runs.push_back({std::string(), style});
    paragraph.runs.back().text.append(text);
}

// The state a group keeps: its formatting and what it is a destination of.
struct GroupState {
    CharStyle style;
    enum class Destination {
        Text,
        FontTable,
        FontEntry,
        ColourTable,
        Skip
    } destination = Destination::Text;
    int unicodeSkip = 1;
};

// Reads the input once from front to back. An opening brace copies the current state and a closing
// one drops the copy, so formatting set in a group ends with it. An object serves for one read,
// which moves the document out.
class RtfReader {
public:
    explicit RtfReader(std::string_view input) : in_(input) {}

    RichDocument read()
    {
        doc_.paragraphs.clear();
        // There is always a last paragraph to add text to, even when the input has none.
        doc_.paragraphs.emplace_back();
        GroupState base;
        base.style.face.clear();  // the default font, once the font table has named it
        stack_.push_back(base);
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlWord(); break;
            // Line ends in the source only break up the file; \par and \line make the visible
            // breaks.
            case '\r':
            case '\n': break;
            default: character(c); break;
            }
        }
        // Keeps a font name whose entry was cut off by the end of the input.
        flushFontName();
        doc_.paragraphs.back().endStyle = state().style;
        // Text without a font of its own is in the document's default font.
        auto it = fonts_.find(defaultFont_);
        std::string face = it != fonts_.end() ? it->second : CharStyle{}.face;
        for (Paragraph& p : doc_.paragraphs) {
            for (TextRun& r : p.runs)
                if (r.style.face.empty())
                    r.style.face = face;
            if (p.endStyle.face.empty())
                p.endStyle.face = face;
        }
        return std::move(doc_);
    }

private:
    // The reference is valid only until the stack grows or shrinks, so it is fetched again after a
    // group opens or closes.
    GroupState& state() { return stack_.back(); }
    Paragraph& paragraph() { return doc_.paragraphs.back(); }

    void openGroup()
    {
        // Counts every open group, also those beyond the limit for which no state is pushed.
        // closeGroup needs the true depth to match the braces.
        ++depth_;
        if (stack_.size() < kMaxDepth)
            stack_.push_back(state());
        // The group just opened may be an ignorable destination ("{\*\keyword ...}").
        if (pos_ + 1 < in_.size() && in_[pos_] == '\\' && in_[pos_ + 1] == '*') {
            pos_ += 2;
            // Everything up to the end of this group is dropped, even if the keyword after the
            // star is one that apply knows.
            state().destination = GroupState::Destination::Skip;
        }
        // A group inside the font table is one entry, so that closing it stores the name even
        // without a semicolon.
        if (state().destination == GroupState::Destination::FontTable)
            state().destination = GroupState::Destination::FontEntry;
    }

    void closeGroup()
    {
        // A closing brace too many is ignored, which keeps the base state on the stack.
        if (depth_ == 0)
            return;
        if (state().destination == GroupState::Destination::FontEntry)
            flushFontName();
        --depth_;
        // A state is dropped only if this group had one. After 300 nested groups the stack holds
        // 256 states, and the first is removed when the depth falls to 254.
        if (stack_.size() > static_cast<size_t>(depth_) + 1 && stack_.size() > 1)
            stack_.pop_back();
    }

    void character(char c)
    {
        if (skipChars_ > 0) {
            --skipChars_;
            return;
        }
        switch (state().destination) {
        case GroupState::Destination::Text:
            appendText(paragraph(), state().style, std::string_view(&c, 1));
            break;
        case GroupState::Destination::FontTable:
        case GroupState::Destination::FontEntry:
            if (c == ';')
                flushFontName();
            else
                fontName_ += c;
            break;
        case GroupState::Destination::ColourTable:
            if (c == ';') {
                // An entry without any colour part means the automatic colour. It still takes a
                // place in the table, so that later indexes stay right.
                colours_.push_back(pendingColour_ ? *pendingColour_ : CLR_INVALID);
                pendingColour_.reset();
            }
            break;
        case GroupState::Destination::Skip: break;
        }
    }

    void flushFontName()
    {
        // Without a font number or a name nothing is stored. Both are cleared in any case, so
        // later text can't end up under an old number.
        if (fontEntry_ >= 0 && !fontName_.empty()) {
            while (!fontName_.empty() && fontName_.back() == ' ')
                fontName_.pop_back();
            fonts_[fontEntry_] = fontName_;
        }
        fontName_.clear();
        fontEntry_ = -1;
    }

    // A control word or symbol after its backslash.
    void controlWord()
    {
        if (pos_ >= in_.size())
            return;
        char c = in_[pos_];
        // A control symbol is a single character that is not a letter, with no parameter and no
        // blank after it.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) {
            // Letters beyond the limit are read but not kept, so the rest of an overlong word
            // doesn't appear as text.
            if (word.size() < kMaxWordLength)
                word += in_[pos_];
            ++pos_;
        }
        std::optional<int> parameter;
        bool negative = pos_ < in_.size() && in_[pos_] == '-';
        if (negative)
            ++pos_;
        if (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            long long value = 0;
            while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
                // Limited at each digit, so a long row of digits can't overflow.
                value = std::min<long long>(value * 10 + (in_[pos_] - '0'), 1'000'000'000);
                ++pos_;
            }
            parameter = static_cast<int>(negative ? -value : value);
        }
        // One blank ends the control word and belongs to it. A second blank is text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        apply(word, parameter);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': character(c); break;
        // This blank differs from an ordinary space, so the layout doesn't break a line at it.
        case '~': character('\xA0'); break;
        case '_': character('-'); break;
        case '\'': {
            if (pos_ + 2 > in_.size()) {
                pos_ = in_.size();
                return;
            }
            char* end = nullptr;
            std::string hex(in_.substr(pos_, 2));
            long value = std::strtol(hex.c_str(), &end, 16);
            // Both characters must be used up by the conversion. Otherwise only the backslash and
            // the quote are dropped, and what follows is read as text.
            if (end == hex.c_str() + 2) {
                pos_ += 2;
                character(static_cast<char>(value));
            }
            break;
        }
        case '\r':
        case '\n': apply("par", std::nullopt); break;  // a backslash before a line end
        default: break;                                // \- \| \: and others
        }
    }

    void apply(const std::string& word, std::optional<int> parameter)
    {
        using D = GroupState::Destination;
        // A missing number counts as 1, so \b turns bold on and \b0 turns it off.
        int value = parameter.value_or(1);
        CharStyle& style = state().style;
        D destination = state().destination;
        if (destination == D::Skip)
            return;
        if (destination == D::FontEntry || destination == D::FontTable) {
            if (word == "f") {
                // Stores the entry before it, for font tables that list their fonts without a
                // group for each.
                flushFontName();
                fontEntry_ = value;
            }
            return;
        }
        if (destination == D::ColourTable) {
            // The three parts come as separate words, so each replaces its own part and keeps the
            // others. The semicolon in character() then stores the colour.
            COLORREF current = pendingColour_.value_or(0);
            auto part = static_cast<BYTE>(std::clamp(value, 0, 255));
            if (word == "red")
                pendingColour_ = RGB(part, GetGValue(current), GetBValue(current));
            else if (word == "green")
                pendingColour_ = RGB(GetRValue(current), part, GetBValue(current));
            else if (word == "blue")
                pendingColour_ = RGB(GetRValue(current), GetGValue(current), part);
            return;
        }
        static const std::map<std::string, char, std::less<>> kSpecials = {
            {"tab", '\t'},         {"line", '\v'},     {"bullet", '\x95'}, {"endash", '\x96'},
            {"emdash", '\x97'},    {"lquote", '\x91'}, {"rquote", '\x92'}, {"ldblquote", '\x93'},
            {"rdblquote", '\x94'}, {"emspace", ' '},   {"enspace", ' '},   {"qmspace", ' '}};
        if (auto it = kSpecials.find(word); it != kSpecials.end()) {
            // Sent through character() like typed text, so that skipping and destinations apply to
            // these as well. A vertical tab stands for a line break inside a paragraph.
            character(it->second);
            return;
        }
        static const char* const kSkipped[] = {
            "stylesheet",   "info",      "pict",      "object",    "header",
            "headerl",      "headerr",   "headerf",   "footer",    "footerl",
            "footerr",      "footerf",   "footnote",  "listtable", "listoverridetable",
            "rsidtbl",      "generator", "xmlnstbl",  "themedata", "colorschememapping",
            "latentstyles", "datastore", "fldinst",   "filetbl",   "revtbl",
            "bkmkstart",    "bkmkend",   "nonshppict"};
        if (std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped)) {
            // What these groups hold isn't body text. The former destination comes back when the
            // group closes.
            state().destination = D::Skip;
            return;
        }
        Paragraph& p = paragraph();
        if (word == "fonttbl") {
            state().destination = D::FontTable;
        } else if (word == "colortbl") {
            state().destination = D::ColourTable;
        } else if (word == "par" || word == "page" || word == "sect") {
            // The end style and the format are taken before push_back, which may move the
            // paragraphs in memory and leave p dangling. The new paragraph inherits the format, as
            // RTF keeps it until \pard.
            p.endStyle = style;
            Paragraph next;
            copyParagraphFormat(p, next);
            doc_.paragraphs.push_back(std::move(next));
        } else if (word == "pard") {
            Paragraph fresh;
            // Only the format is reset; text already in the paragraph is carried over.
            fresh.runs = std::move(p.runs);
            p = std::move(fresh);
        } else if (word == "plain") {
            style = CharStyle{};
            // The face is cleared so that the text gets the document's default font at the end of
            // read, not the built-in one.
            style.face.clear();
        } else if (word == "b") {
            style.bold = value != 0;
        } else if (word == "i") {
            style.italic = value != 0;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "uldash") {
            style.underline = value != 0;
        } else if (word == "ulnone") {
            style.underline = false;
        } else if (word == "fs") {
            style.halfPoints = std::clamp(value, 2, 3276);
        } else if (word == "f") {
            // An unknown font number leaves the face unchanged. The font table has to come before
            // the text that uses it.
            if (auto it = fonts_.find(value); it != fonts_.end())
                style.face = it->second;
        } else if (word == "deff") {
            defaultFont_ = value;
        } else if (word == "cf") {
            // Index 0 and indexes outside the table give no colour of their own, so the text is
            // drawn in the control's text colour.
            style.color = value > 0 && value < static_cast<int>(colours_.size())
                              ? colours_[static_cast<size_t>(value)]
                              : CLR_INVALID;
        } else if (word == "ql") {
            p.alignment = Alignment::Left;
        } else if (word == "qc") {
            p.alignment = Alignment::Center;
        } else if (word == "qr") {
            p.alignment = Alignment::Right;
        } else if (word == "qj") {
            p.alignment = Alignment::Justify;
        } else if (word == "li") {
            p.leftIndent = twips(value);
        } else if (word == "ri") {
            p.rightIndent = twips(value);
        } else if (word == "fi") {
            // May be negative, for a hanging first line, so twips(), which cuts off at zero, can't
            // be used here.
            p.firstIndent = std::clamp(value, -31680, 31680);
        } else if (word == "sb") {
            p.spaceBefore = twips(value);
        } else if (word == "sa") {
            p.spaceAfter = twips(value);
        } else if (word == "tx" || word == "tb") {
            if (p.tabs.size() < 64)
                p.tabs.push_back(twips(value));
            // The layout takes the first stop to the right of the text and so needs them in order.
            std::sort(p.tabs.begin(), p.tabs.end());
        } else if (word == "uc") {
            state().unicodeSkip = std::clamp(value, 0, 10);
        } else if (word == "u") {
            int code = parameter.value_or(0);
            // RTF writes the code as a signed 16-bit number, so higher ones come as negatives:
            // -3913 means 61623.
            if (code < 0)
                code += 65536;
            std::u16string one(1, static_cast<char16_t>(code));
            std::string text = utf16ToCp1252(one);
            for (char ch : text)
                character(ch);
            // Set after the character has been added; set earlier, the counter would drop the
            // character itself instead of its replacement.
            skipChars_ = state().unicodeSkip;
        } else if (word == "bin") {
            // Jumps over raw bytes, which could contain braces or backslashes, but never past the
            // end of the input.
            pos_ += std::min<size_t>(static_cast<size_t>(std::max(0, value)), in_.size() - pos_);
        }
    }

    static int twips(int value) { return std::clamp(value, 0, 31680); }  // up to 22 inches

    // The runs and the end style are left out, as they belong to the text and not to the format.
    static void copyParagraphFormat(const Paragraph& from, Paragraph& to)
    {
        to.alignment = from.alignment;
        to.leftIndent = from.leftIndent;
        to.rightIndent = from.rightIndent;
        to.firstIndent = from.firstIndent;
        to.spaceBefore = from.spaceBefore;
        to.spaceAfter = from.spaceAfter;
        to.tabs = from.tabs;
    }

    // Only a view, so the caller's text must stay alive until read returns.
    std::string_view in_;
    size_t pos_ = 0;
    int depth_ = 0;
    std::vector<GroupState> stack_;
    RichDocument doc_;
    std::map<int, std::string> fonts_;
    // The number of the font entry being read, or -1 when there is none.
    int fontEntry_ = -1;
    int defaultFont_ = 0;
    std::string fontName_;
    std::vector<COLORREF> colours_;
    std::optional<COLORREF> pendingColour_;
    int skipChars_ = 0;
};

}  // namespace

RichDocument readPlainText(std::string_view input)
{
    RichDocument doc;
    CharStyle style;
    size_t start = 0;
    // Runs one step past the last character, so that text without a final line end is added too.
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i < input.size() && input[i] != '\n' && input[i] != '\r')
            continue;
        appendText(doc.paragraphs.back(), style, input.substr(start, i - start));
        if (i == input.size())
            break;
        // A carriage return with a line feed is one break; either of them alone is one as well.
        // "a\r\nb\n" gives three paragraphs, the last one empty.
        if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')
            ++i;
        doc.paragraphs.emplace_back();
        start = i + 1;
    }
    return doc;
}

RichDocument readRtf(std::string_view input)
{
    // Input without the header is not an error: it is shown as it stands, as plain text.
    if (input.substr(0, 5) != "{\\rtf")
        return readPlainText(input);
    return RtfReader(input).read();
}

}  // namespace platform::gui
