/*
 * Runs article text through Convert::BlockTree and compares the HTML exactly, covering paragraphs,
 * tables, preformatted blocks and the depth of nesting. Cases listed in a table each get a
 * Conversion of their own, so no open style or log entry reaches the next one. The column numbers
 * in the input decide whether text opens a cell, joins the cell above it or is moved right by
 * blanks.
 */
#include <gtest/gtest.h>

#include "shopserver/convert/BlockTree.h"
#include "tests/shopserver/convert/ConvertTestSupport.h"

namespace {

using namespace kez;
using kez::test::Conversion;

const std::string kTableStart = "<TABLE CELLPADDING=1 CELLSPACING=2>\n\n";
const std::string kTableEnd = "</TABLE>\n\n";

std::string row(const std::vector<std::string>& cells)
{
    std::string html = "<TR VALIGN=\"TOP\">";
    for (const auto& cell : cells)
        html += "<TD>" + cell + "</TD>\n\n";
    return html + "</TR>\n";
}

TEST(BlockTreeTest, Conversions)
{
    struct {
        const char* input;  // "^" stands for the introducer
        std::string html;
    } cases[] = {
        {"", ""},
        {"\n", "<P></P>\n"},
        {"One\nTwo", "One<BR>\nTwo"},
        {"One\n^10GTwo", "OneTwo"},
        {"\nSingle\n\n\n", "<P></P>\n<P>Single</P>\n"},
        {"A^20GB", kTableStart + row({"A", "B"}) + kTableEnd},
        {"A^20GB\nC^21GD\nE^30GF",
         kTableStart + row({"A", "B"}) + row({"C", "D"}) + kTableEnd + kTableStart +
             row({"E", "F"}) + kTableEnd},
        // A line under a cell continues the cell.
        {"A^20GB\n^20Gmore", kTableStart + row({"A", "B<BR>\nmore"}) + kTableEnd},
        {"^0wA^10GB\nC\n^1wD\nE", "<PRE>A         B\nC\nD</PRE>E"},
        {"Text\nA^10GB\n^0wC", "Text<PRE>A         B\nC</PRE>"},
        // Lines that the block kinds do not cover keep their text.
        {"^37mMarked", "<P>Marked</P>\n"},
        {"Bolt^H25 Nm", kTableStart + row({"Bolt", "25 Nm"}) + kTableEnd},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        EXPECT_EQ(conversion.html(c.input, Convert::BlockTree), c.html) << c.input;
    }
}

// Blanks are counted from the visible text already on the line. In the third case the anchor shows
// one character, so reaching column 5 takes four blanks. The second case caps a column of 999999
// at kMaxPreformattedIndent.
TEST(BlockTreeTest, PreformattedIndents)
{
    struct {
        const char* input;
        std::string html;
    } cases[] = {
        {"^0w^4GA^2GB", "<PRE>    A B</PRE>"},  // B would start inside A: one blank
        {"^0w^999999GA", "<PRE>" + std::string(kMaxPreformattedIndent, ' ') + "A</PRE>"},
        {"^0w<A HREF=\"u\">x</a>^5Gy", "<PRE><A HREF=\"u\">x</a>    y</PRE>"},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        EXPECT_EQ(conversion.html(c.input, Convert::BlockTree), c.html) << c.input;
    }
}

TEST(BlockTreeTest, VisibleLengthLeavesOutAnchors)
{
    EXPECT_EQ(PreTextBlock::visibleLength("ab<A HREF=\"x\">cd</A>e"), 5u);
    EXPECT_EQ(PreTextBlock::visibleLength("<a href=\"x\">cd</a><A HREF=\"y\">e</A>"), 3u);
    // Without an end tag nothing is left out: 12 characters of start tag and 2 of text give 14.
    EXPECT_EQ(PreTextBlock::visibleLength("<A HREF=\"x\">cd"), 14u);
    EXPECT_EQ(PreTextBlock::visibleLength("plain"), 5u);
}

TEST(BlockTreeTest, RowsNestInCellsOnlySoDeep)
{
    // Every row starts under the last cell of the row before, so each nests in that cell.
    std::string text;
    // Row 0 has cells at columns 0 and 10, row 1 at 10 and 20, so each row begins at the column
    // where the row above has its last cell.
    for (int i = 0; i < 2000; ++i)
        text += "^" + std::to_string(i * 10) + "Ga^" + std::to_string(i * 10 + 10) + "Gb\n";
    Conversion conversion;
    std::string html = conversion.html(text, Convert::BlockTree);

    int depth = 0;
    int deepest = 0;
    // Start and end tags both hold the word, so the character before it tells them apart: a slash
    // closes a level, anything else opens one.
    for (size_t pos = 0; (pos = html.find("TABLE", pos)) != std::string::npos; pos += 5) {
        depth += html[pos - 1] == '/' ? -1 : 1;
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(depth, 0);
    EXPECT_GT(deepest, 1);
    EXPECT_LE(deepest, kMaxBlockDepth);
}

}  // namespace
