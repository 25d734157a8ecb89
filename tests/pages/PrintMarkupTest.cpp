#include <gtest/gtest.h>

#include "pages/PrintMarkup.h"

namespace {

using namespace kez;

// The sequence 0x9B n letter.
std::string code(int n, char letter) { return "\x9B" + std::to_string(n) + letter; }

TEST(PrintMarkupTest, Code)
{
    std::string out = "old";
    commandStringCode(out, 'G', 12);
    EXPECT_EQ(out, std::string("\x9B" "12G"));
    commandStringCode(out, 'm', 0);
    EXPECT_EQ(out, std::string("\x9B" "0m"));
    commandStringCode(out, 'G', -3);
    EXPECT_EQ(out, std::string("\x9B" "-3G"));
}

TEST(PrintMarkupTest, Cells)
{
    const struct {
        unsigned flags;
        int start, width;
        const char* text;
        std::string expected;
    } cases[] = {
        {0, 70, 24, "Total", code(70, 'G') + code(94, 'R') + "Total"},
        {CellRight | CellEmphasis | CellLeader, 10, 5, "12",
         code(1, 'm') + code(10, 'G') + code(15, 'R') + code(7, 'F') + "12" + code(0, 'm') +
             code(15, 'y')},
        {0, 0, 10, "x", code(0, 'G') + code(10, 'R') + "x"},
        {CellCentre | CellRight | CellNoWrap | CellScreenOnly | CellPrintOnly, 1, 2, "t",
         code(37, 'm') + code(47, 'm') + code(1, 'G') + code(3, 'R') + code(6, 'F') +
             code(0, 'w') + "t" + code(1, 'w') + code(40, 'm') + code(30, 'm')},
        {0x1FF, 5, 5, "", ""},
    };
    for (const auto& c : cases) {
        std::string out = "old";
        commandStringCell(out, c.text, c.start, c.width, c.flags);
        EXPECT_EQ(out, c.expected) << c.text << " flags " << c.flags;
    }
}

TEST(PrintMarkupTest, NewLines)
{
    std::string out = "old";
    commandStringNewLines(out, 1);
    EXPECT_EQ(out, "\n");
    commandStringNewLines(out, 3);
    EXPECT_EQ(out, "\n \n \n");
    commandStringNewLines(out, 0);
    EXPECT_EQ(out, "");
}

}  // namespace
