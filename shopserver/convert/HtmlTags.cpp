/*
 * Appends HTML tags and escaped text to a caller's string without clearing it first. Tag writers
 * with attributes build the tag piece by piece and leave out optional attributes whose value means
 * none. Two escapers serve different places: escapeHtmlText covers the double quote and so fits
 * attribute values, while escapeEntities works from a 256-entry table built at compile time and
 * also replaces some code page bytes.
 */
#include "shopserver/convert/HtmlTags.h"

#include <array>
#include <charconv>

namespace kez {

namespace {

void quoted(std::string& out, std::string_view value)
{
    // Escaping a quote inside the value keeps it from ending the attribute early.
    out += '"';
    escapeHtmlText(out, value);
    out += '"';
}

void valignTop(std::string& out, std::int32_t valign)
{
    if (valign == kValignTop)
        out += " VALIGN=\"TOP\"";
}

// Replacement text of every byte that escapeEntities changes, empty for the others.
constexpr std::array<std::string_view, 256> entityTable()
{
    std::array<std::string_view, 256> table{};
    table['&'] = "&amp;";
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['%'] = "&#37;";
    table[0xF8] = "&#176;";
    table[0xAC] = "&#188;";
    table[0xAB] = "&#189;";
    return table;
}
constexpr auto kEntities = entityTable();

}  // namespace

void appendDecimal(std::string& out, std::int64_t value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars always has room
    // and its error code need not be read.
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Sizes are relative steps: 2 gives "<FONT SIZE=+2>", where the plus must be written here, and -1
// gives "<FONT SIZE=-1>", where appendDecimal supplies the minus; 0 gives a bare "<FONT>".
void htmlFontStart(std::string& out, std::int32_t size)
{
    out += "<FONT";
    if (size > 0) {
        out += " SIZE=+";
        appendDecimal(out, size);
    } else if (size < 0) {
        out += " SIZE=";
        appendDecimal(out, size);
    }
    out += '>';
}

void htmlAnchorStart(std::string& out, const HtmlAnchor& anchor)
{
    out += "<A HREF=";
    quoted(out, anchor.href);
    out += " TARGET=";
    quoted(out, anchor.target.empty() ? std::string_view("_top") : anchor.target);
    out += '>';
}

void htmlNameAnchor(std::string& out, std::string_view name)
{
    out += "<A NAME=";
    quoted(out, name);
    out += '>';
}

void htmlBulletListStart(std::string& out) { out += "<UL>"; }

void htmlOrderedListStart(std::string& out, std::int32_t kind, std::int32_t start)
{
    static constexpr std::string_view kTypes[] = {"A", "a", "I", "i", "1"};
    out += "<OL TYPE=";
    if (kind >= 0 && kind < 5)
        out += kTypes[kind];
    out += " START=";
    appendDecimal(out, start);
    out += '>';
}

void htmlLineBreak(std::string& out) { out += "<BR>\n"; }

void htmlTableStart(std::string& out, const HtmlTable& table)
{
    out += "<TABLE";
    if (!table.width.empty()) {
        out += " WIDTH=";
        out += table.width;
    }
    if (table.border != -1) {
        out += " BORDER=";
        appendDecimal(out, table.border);
    }
    out += " CELLPADDING=";
    appendDecimal(out, table.cellpadding);
    out += " CELLSPACING=";
    appendDecimal(out, table.cellspacing);
    out += ">\n\n";
}

void htmlCellStart(std::string& out, const HtmlCell& cell)
{
    out += "<TD";
    valignTop(out, cell.valign);
    if (!cell.height.empty()) {
        out += " HEIGHT=";
        out += cell.height;
    }
    out += '>';
}

void htmlRowStart(std::string& out, std::int32_t valign)
{
    out += "<TR";
    valignTop(out, valign);
    out += '>';
}

bool startsWithTag(std::string_view text, size_t pos, std::string_view upperTag)
{
    // pos is compared first because text.size() - pos is unsigned and would wrap to a huge number
    // for a pos behind the end.
    if (pos > text.size() || text.size() - pos < upperTag.size())
        return false;
    for (size_t i = 0; i < upperTag.size(); ++i) {
        char c = text[pos + i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != upperTag[i])
            return false;
    }
    return true;
}

void escapeEntities(std::string& out, std::string_view text)
{
    size_t plain = 0;  // start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        // The cast matters where char is signed: byte 0xF8 would otherwise become a negative
        // index.
        std::string_view entity = kEntities[static_cast<unsigned char>(text[i])];
        if (entity.empty())
            continue;
        // Copies the untouched bytes in one piece before the entity. For "a<b" this appends "a" at
        // i = 1, then "&lt;", and plain becomes 2, so the append after the loop adds "b".
        out.append(text.data() + plain, i - plain);
        out += entity;
        plain = i + 1;
    }
    out.append(text.data() + plain, text.size() - plain);
}

void escapeHtmlText(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
}

std::string escapeHtmlText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    escapeHtmlText(out, text);
    return out;
}

std::string escapeEntities(std::string_view text)
{
    std::string out;
    escapeEntities(out, text);
    return out;
}

}  // namespace kez
