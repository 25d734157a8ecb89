#pragma once
// Builders of command-string markup, the text that CommandString lays out; pages and printouts
// write their markup with these. A control sequence is the byte 0x9B, a decimal parameter and
// one letter: 'C' font, 'm' attribute, 'G' start column, 'R' right limit, 'F' alignment, 'w'
// wrapping, 'y' leader.

#include <string>
#include <string_view>

namespace kez {

inline constexpr char kCommandStringByte = static_cast<char>(0x9B);

// Flags of commandStringCell.
enum CommandStringCellFlags : unsigned {
    CellLeader = 0x01,      // a leader from the end of the text to the cell's right limit
    CellCentre = 0x04,
    CellRight = 0x08,       // ignored with CellCentre
    CellScreenOnly = 0x20,  // hidden in print
    CellPrintOnly = 0x40,   // hidden on screen
    CellEmphasis = 0x80,
    CellNoWrap = 0x100,
};

// Alignment parameters of the 'F' sequence.
enum CommandStringAlignment { AlignLeft = 5, AlignCentre = 6, AlignRight = 7 };

// Each builder replaces the content of `out`.
// One control sequence.
void commandStringCode(std::string& out, char letter, int value);
// The text placed in the columns start to start + width with the flags' attributes; nothing at
// all for an empty text.
void commandStringCell(std::string& out, const std::string& text, int start, int width,
                       unsigned flags);
// A line feed, then count - 1 times a blank and a line feed; nothing for a count below 1.
void commandStringNewLines(std::string& out, int count);

// The same pieces appended to `out`.
void appendCommandStringCode(std::string& out, char letter, int value);
void appendCommandStringNewLines(std::string& out, int count);
// Text from users or files, with the control byte written as '>' so that it starts no sequence.
void appendCommandStringText(std::string& out, std::string_view text);

}  // namespace kez
