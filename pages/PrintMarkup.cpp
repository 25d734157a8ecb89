#include "pages/PrintMarkup.h"

#include <cstdio>

namespace kez {

void appendCommandStringCode(std::string& out, char letter, int value)
{
    char buffer[16];
    int n = std::snprintf(buffer, sizeof buffer, "%c%d%c", kCommandStringByte, value, letter);
    out.append(buffer, static_cast<size_t>(n));
}

void appendCommandStringNewLines(std::string& out, int count)
{
    if (count < 1)
        return;
    out += '\n';
    for (int i = 1; i < count; ++i)
        out += " \n";
}

void appendCommandStringText(std::string& out, std::string_view text)
{
    size_t start = out.size();
    out.append(text);
    for (size_t i = start; i < out.size(); ++i) {
        if (out[i] == kCommandStringByte)
            out[i] = '>';
    }
}

void commandStringCode(std::string& out, char letter, int value)
{
    out.clear();
    appendCommandStringCode(out, letter, value);
}

void commandStringNewLines(std::string& out, int count)
{
    out.clear();
    appendCommandStringNewLines(out, count);
}

void commandStringCell(std::string& out, const std::string& text, int start, int width,
                       unsigned flags)
{
    out.clear();
    if (text.empty())
        return;
    int limit = start + width;
    if (flags & CellScreenOnly)
        appendCommandStringCode(out, 'm', 37);
    if (flags & CellPrintOnly)
        appendCommandStringCode(out, 'm', 47);
    if (flags & CellEmphasis)
        appendCommandStringCode(out, 'm', 1);
    appendCommandStringCode(out, 'G', start);
    appendCommandStringCode(out, 'R', limit);
    if (flags & CellCentre)
        appendCommandStringCode(out, 'F', AlignCentre);
    else if (flags & CellRight)
        appendCommandStringCode(out, 'F', AlignRight);
    if (flags & CellNoWrap)
        appendCommandStringCode(out, 'w', 0);
    out += text;
    if (flags & CellNoWrap)
        appendCommandStringCode(out, 'w', 1);
    if (flags & CellEmphasis)
        appendCommandStringCode(out, 'm', 0);
    if (flags & CellLeader)
        appendCommandStringCode(out, 'y', limit);
    if (flags & CellPrintOnly)
        appendCommandStringCode(out, 'm', 40);
    if (flags & CellScreenOnly)
        appendCommandStringCode(out, 'm', 30);
}

}  // namespace kez
