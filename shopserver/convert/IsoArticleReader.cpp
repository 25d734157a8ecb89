/*
 * Splits ISO article text into items and turns text runs into HTML. IsoToken::read gets an item
 * from readIsoItem, which looks the final character up in a table, and then refines styles into
 * marks, hidden text or nothing according to the parameter. A text item is only announced: the
 * caller must fetch it with takeTextRun before the next read, or the same text is announced again.
 * appendTextRun escapes a run but lets the recognised reference tags through.
 */
#include "shopserver/convert/IsoArticleReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "shopserver/convert/HtmlTags.h"

namespace kez {

namespace {

constexpr std::int32_t kNotFinal = -1;

// The item of every final character; the finals that are dropped read as text.
constexpr std::array<std::int32_t, 256> finalTable()
{
    std::array<std::int32_t, 256> table{};
    for (auto& entry : table)
        entry = kNotFinal;
    auto set = [&table](char final, IsoItem item) {
        table[static_cast<unsigned char>(final)] = static_cast<std::int32_t>(item);
    };
    set('C', IsoItem::Size);
    set('m', IsoItem::Style);
    set('G', IsoItem::Column);
    set('H', IsoItem::DotBreak);
    set('y', IsoItem::DotBreak);
    set('w', IsoItem::Wrap);
    set('>', IsoItem::Link);
    set('<', IsoItem::LinkEnd);
    set('@', IsoItem::Figure);
    set('F', IsoItem::Justification);
    set('|', IsoItem::SpecialCharacter);
    // Reading as text drops the sequence but not what follows: the caller takes the run behind it,
    // blanks included, or an empty run.
    for (char dropped : {'}', 'u', 'K', 'L', '~', 'x'})
        set(dropped, IsoItem::Text);
    return table;
}
constexpr auto kFinals = finalTable();

void skipLayoutBlanks(std::string_view& input)
{
    size_t i = 0;
    while (i < input.size() && (input[i] == ' ' || input[i] == '\r' || input[i] == '\t'))
        ++i;
    input.remove_prefix(i);
}

void unknownSequence(std::string_view parameter, std::string_view ending,
                     ConversionContext& context)
{
    context.diagnose(DiagnosticStream::Error, "Unknown ISO Sequence Found,Please do a manual Check");
    std::string message = "\n-- Unknown ISO Sequence Found,";
    message += parameter;
    message += ending;
    context.loseConfidence(message);
}

// Reads `prefix`, a quoted value without quotes or angle brackets (digits only when asked) and
// the closing quote at `pos`; false when the text holds something else there.
bool readAttribute(std::string_view text, size_t& pos, std::string_view prefix, bool digits)
{
    if (!startsWithTag(text, pos, prefix))
        return false;
    pos += prefix.size();
    size_t start = pos;
    while (pos < text.size() && text[pos] != '"') {
        char c = text[pos];
        if (c == '<' || c == '>' || (digits && (c < '0' || c > '9')))
            return false;
        ++pos;
    }
    if (pos == text.size() || (digits && pos == start))
        return false;
    ++pos;
    return true;
}

// The length of the node-reference tag at the start of `text`, 0 when there is none.
size_t referenceTagLength(std::string_view text)
{
    if (startsWithTag(text, 0, "</A>"))
        return 4;
    size_t pos = 0;
    bool tag = readAttribute(text, pos, "<A HREF=\"", false) ||
               (readAttribute(text, pos, "<IMG SRC=\"", false) &&
                readAttribute(text, pos, " WIDTH=\"", true) &&
                readAttribute(text, pos, " HEIGHT=\"", true));
    // The ">" must follow the last quote directly, so a tag with further attributes counts as
    // text. "<A HREF="12">" reaches pos 12 and gives length 13.
    return tag && pos < text.size() && text[pos] == '>' ? pos + 1 : 0;
}

}  // namespace

std::int32_t parseDecimal(std::string_view parameter)
{
    constexpr std::int64_t kMax = INT32_MAX;
    std::int64_t value = 0;
    for (char c : parameter) {
        if (c < '0' || c > '9')
            return -1;
        // value never exceeds INT32_MAX before the multiplication, so the 64-bit product cannot
        // overflow; "99999999999" ends as 2147483647.
        value = std::min(kMax, value * 10 + (c - '0'));
    }
    return static_cast<std::int32_t>(value);
}

IsoItem readIsoItem(std::string_view& input, std::int32_t& value, ConversionContext& context)
{
    skipLayoutBlanks(input);
    if (input.empty() || input.front() == '\0')
        return IsoItem::EndOfText;
    if (input.front() == '\n') {
        input.remove_prefix(1);
        return IsoItem::LineEnd;
    }
    if (static_cast<unsigned char>(input.front()) != kSequenceIntroducer)
        return IsoItem::Text;

    char parameter[kMaxSequenceBytes];
    size_t length = 0;
    for (size_t i = 1;; ++i) {
        if (i == input.size()) {
            input = {};
            unknownSequence({parameter, length}, {}, context);
            return IsoItem::Ignored;
        }
        unsigned char c = static_cast<unsigned char>(input[i]);
        // For the bytes 0x9B "20C" the final is found at i = 3: four bytes are consumed, value is
        // 20 and the item is Size. A letter that is no known final joins the parameter, which then
        // reads as -1.
        if (kFinals[c] != kNotFinal) {
            input.remove_prefix(i + 1);
            value = parseDecimal({parameter, length});
            return static_cast<IsoItem>(kFinals[c]);
        }
        // i is 65 once 64 bytes have gone by without a final, so parameter, which holds 64, cannot
        // overrun. Blanks count towards the limit although they are not stored.
        if (c == kSequenceIntroducer || i == kMaxSequenceBytes + 1) {
            std::string_view ending = input.substr(i, 1);
            unknownSequence({parameter, length}, ending, context);
            input.remove_prefix(i + 1);
            return IsoItem::Ignored;
        }
        if (c != ' ')
            parameter[length++] = static_cast<char>(c);
    }
}

std::string_view takeTextRun(std::string_view& input)
{
    if (input.empty())
        return {};
    const char* start = input.data();
    size_t end = input.size();
    if (const void* lineFeed = std::memchr(start, '\n', end))
        end = static_cast<size_t>(static_cast<const char*>(lineFeed) - start);
    if (const void* introducer = std::memchr(start, kSequenceIntroducer, end))
        end = static_cast<size_t>(static_cast<const char*>(introducer) - start);
    std::string_view run = input.substr(0, end);
    input.remove_prefix(end);
    return run;
}

void appendTextRun(std::string& out, std::string_view run)
{
    size_t plain = 0;
    for (size_t lt = run.find('<'); lt != std::string_view::npos; lt = run.find('<', lt + 1)) {
        size_t tag = referenceTagLength(run.substr(lt));
        if (tag == 0)
            continue;
        escapeEntities(out, run.substr(plain, lt - plain));
        out.append(run.data() + lt, tag);
        plain = lt + tag;
        // The loop searches on from lt + 1, which is then the first byte behind the tag. In
        // "a<b</A>" the first "<" starts no tag and waits; at 3 "a<b" is escaped, "</A>" copied
        // and plain set to 7.
        lt = plain - 1;
    }
    escapeEntities(out, run.substr(plain));
}

// Splitting after the "<" keeps appendTextRun from seeing a whole tag: "</A>" is read as the runs
// "<" and "/A>", both escaped. No blank is lost there, since a tag's second character is a slash
// or a letter. The literal is in two parts because a hex escape would take in the digits 28 as
// well.
std::string plainArticleText(std::string_view text)
{
    // SGR 28: an item of no effect.
    constexpr std::string_view kNothing = "\x9B" "28m";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '<' && referenceTagLength(text.substr(i)) > 0)
            out += kNothing;
    }
    return out;
}

// Needed before each read, which sets only what the item carries: a justification other than 6 or
// 7 keeps 0, and an unlisted style value keeps 1.
void IsoToken::reset()
{
    size = 10;
    style = 1;
    justification = 0;
    column = 0;
    wrap = 1;
    lineBreakMark = 0;
    kind = IsoItem::LineEnd;
}

void IsoToken::read(std::string_view& input, ConversionContext& context)
{
    std::int32_t value = 0;
    kind = readIsoItem(input, value, context);
    switch (kind) {
    case IsoItem::Size: size = value; break;
    case IsoItem::Style:
        switch (value) {
        case 0: style = 0; break;
        case 1: style = 2; break;
        case 3: style = 3; break;
        case 4: style = 4; break;
        case 8:  // hidden text
            kind = IsoItem::Ignored;
            // Taken here because the next read would otherwise give the run out as text; hiding
            // ends at the next introducer or line feed.
            takeTextRun(input);
            break;
        case 28: kind = IsoItem::Ignored; break;
        case 30:
            kind = IsoItem::LineMark;
            lineBreakMark = 1;
            break;
        case 37:
            kind = IsoItem::LineMark;
            lineBreakMark = 0;
            break;
        default: break;
        }
        break;
    case IsoItem::Column: column = value; break;
    // A missing parameter reads as 0 and turns wrapping off, while a malformed one reads as -1 and
    // turns it on.
    case IsoItem::Wrap: wrap = value != 0 ? 1 : 0; break;
    case IsoItem::Link: linkTarget = value; break;
    case IsoItem::Figure: figure = value; break;
    case IsoItem::Justification:
        if (value == 6)
            justification = 2;
        else if (value == 7)
            justification = 1;
        break;
    case IsoItem::SpecialCharacter: specialCharacter = value; break;
    default: break;
    }
}

}  // namespace kez
