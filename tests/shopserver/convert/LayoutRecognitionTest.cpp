/*
 * Feeds short marked-up texts to the layout converter and compares the HTML, confidence level and
 * log with exact strings. In the inputs the number before a G gives the column of the text behind
 * it, and the converter decides from columns and list markers whether lines form a list, a table
 * or a paragraph. Most cases go through one helper, and the expected HTML is put together by small
 * builders. Some tests call one conversion twice, because numbering, confidence and log live in
 * its context and outlast a single text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shopserver/convert/LayoutRecognition.h"
#include "tests/shopserver/convert/ConvertTestSupport.h"

namespace {

using namespace kez;
using kez::test::Conversion;

struct HtmlCase {
    const char* input;  // "^" stands for the introducer
    std::string html;
};

void expectHtml(const std::vector<HtmlCase>& cases)
{
    for (const auto& c : cases) {
        // A conversion shared by the cases would carry list nesting from one case into the next
        // and change its HTML.
        Conversion conversion;
        EXPECT_EQ(conversion.html(c.input), c.html) << "input: " << c.input;
    }
}

std::string row(const std::vector<std::string>& cells, const char* cellStart)
{
    std::string html = "<TR>";
    for (const auto& cell : cells)
        html += cellStart + cell + "</TD>\n\n";
    return html + "</TR>\n";
}
std::string plainRow(const std::vector<std::string>& cells)
{
    return row(cells, "<TD VALIGN=\"TOP\">");
}
std::string dotRow(const std::vector<std::string>& cells)
{
    return row(cells, "<TD VALIGN=\"TOP\" HEIGHT=1>");
}
// Stands between two entries of a dot-drawn table, not before a continuation line and not after
// the last entry.
const std::string kSpacer = "<TR><TD HEIGHT=8></TD>\n\n</TR>\n";
std::string plainTable(const std::string& rows)
{
    return "<TABLE BORDER=0 CELLPADDING=1 CELLSPACING=10>\n\n" + rows + "</TABLE>\n\n";
}
std::string dotTable(const std::string& rows)
{
    return "<TABLE WIDTH=100% BORDER=0 CELLPADDING=1 CELLSPACING=1>\n\n" + rows + "</TABLE>\n\n";
}
std::string paragraph(const std::string& text) { return "<P>" + text + "</P>\n"; }

// A single letter counts as a letter, so I. is the ninth letter and not Roman one; Roman numerals
// have two letters or more and end at XXVI. One character may follow the dot unless it is a digit:
// 1.a is a marker, 1.5 and 1.ab are not.
TEST(ListMarkerTest, Markers)
{
    struct {
        const char* text;
        // 0 and 1 are upper- and lower-case letters, 2 and 3 upper- and lower-case Roman numerals,
        // 4 decimal numbers.
        int kind;  // -1: no marker
        // Zero-based, so 12. gives 11 and 0. gives -1. A number too large for an int ends at
        // 2147483646, the largest int less one.
        int index;
    } cases[] = {
        {"1.", 4, 0},   {"12.", 4, 11}, {".", 4, -1},   {"0.", 4, -1},  {"1.a", 4, 0},
        {"99999999999.", 4, 2147483646},
        {"A.", 0, 0},   {"Z.", 0, 25},  {"I.", 0, 8},   {"V.", 0, 21},  {"a.", 1, 0},
        {"a.b", 1, 0},  {"i.", 1, 8},   {"II.", 2, 1},  {"IV.", 2, 3},  {"XXVI.", 2, 25},
        {"iv.", 3, 3},  {"xii.", 3, 11},
        {"1./", 4, 0},  {"1.:", 4, 0},
        {"1.5", -1, 0}, {"1.0", -1, 0}, {"1.9", -1, 0}, {"1.ab", -1, 0}, {"A.B2", -1, 0},
        {"12", -1, 0},  {"Step.", -1, 0}, {"", -1, 0},  {"XXVII.", -1, 0},
    };
    for (const auto& c : cases) {
        auto marker = isListMarker(c.text);
        ASSERT_EQ(marker.has_value(), c.kind >= 0) << c.text;
        if (marker) {
            EXPECT_EQ(marker->kind, c.kind) << c.text;
            EXPECT_EQ(marker->index, c.index) << c.text;
        }
    }
}

// One matching edge or middle is enough. Under a cell of length 50 at column 20, a cell of length
// 10 is centred at 20 + (50 - 10) / 2 = 40, so 38 passes and 37 fails. A cell of length 5 at 63
// ends at 68, within 2 of 70, while one at 62 ends at 67 and fails.
TEST(ListMarkerTest, CellAlignment)
{
    auto cell = [](int column, size_t length) {
        TextSegment segment;
        segment.column = column;
        segment.text.assign(length, 'x');
        return segment;
    };
    // Each window is tried where the other two are far off.
    struct {
        int column;
        size_t length;
        int columnAbove;
        size_t lengthAbove;
        // For column 2147483647 under -1 the difference is 2147483648, more than a 32-bit int
        // holds, and the answer must still be false.
        bool linesUp;
    } cases[] = {
        {20, 5, 20, 50, true},   // same column, whatever the lengths
        {40, 5, 20, 5, false},
        {2147483647, 5, -1, 5, false},
        // Left-aligned: within 2 columns of the cell above ...
        {16, 0, 20, 30, false}, {17, 0, 20, 30, false}, {18, 0, 20, 30, true},
        {22, 0, 20, 30, true},  {23, 0, 20, 30, false}, {24, 0, 20, 30, false},
        // ... when the lengths differ by less than 40, either way.
        {21, 0, 20, 39, true},  {21, 0, 20, 40, false}, {21, 0, 20, 41, false},
        {21, 39, 20, 0, true},  {21, 40, 20, 0, false},
        // Centred: within 2 columns of the middle under the cell above (here 40).
        {36, 10, 20, 50, false}, {37, 10, 20, 50, false}, {38, 10, 20, 50, true},
        {42, 10, 20, 50, true},  {43, 10, 20, 50, false}, {44, 10, 20, 50, false},
        // Right-aligned: ending within 2 columns of the end of the cell above (here 70).
        {61, 5, 20, 50, false}, {62, 5, 20, 50, false}, {63, 5, 20, 50, true},
        {67, 5, 20, 50, true},  {68, 5, 20, 50, false}, {69, 5, 20, 50, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alignCells(cell(c.column, c.length), cell(c.columnAbove, c.lengthAbove)),
                  c.linesUp)
            << "column " << c.column << ", length " << c.length << " under column "
            << c.columnAbove << ", length " << c.lengthAbove;
}

// A blank line between items does not end a list, but a gap in the numbers does: 4. after 2. opens
// a new list with START=4. A sub-list closes its parent, which is opened again at START=2 when 2.
// arrives. START is the marker's index plus one.
TEST(NumberedListTest, NumberingNestingAndRestarts)
{
    expectHtml({
        {"1.^5GOne\n2.^5GTwo\n4.^5GFour",
         "<OL TYPE=1 START=1>\n<LI>One\n<LI>Two</OL><OL TYPE=1 START=4>\n<LI>Four</OL>"},
        {"1.^5GOne\n\n2.^5GTwo", "<OL TYPE=1 START=1>\n<LI>One\n<LI>Two</OL>"},
        {"1.^5GOne\n^5Ga.^10GSub\n^5Gb.^10GSub2\n2.^5GTwo",
         "<OL TYPE=1 START=1>\n<LI>One</OL><UL><OL TYPE=a START=1>\n<LI>Sub\n<LI>Sub2</OL></UL>"
         "<OL TYPE=1 START=2>\n<LI>Two</OL>"},
        {"A.^5GX\nB.^5GY", "<OL TYPE=A START=1>\n<LI>X\n<LI>Y</OL>"},
        {"II.^5GX\nIII.^5GY", "<OL TYPE=I START=2>\n<LI>X\n<LI>Y</OL>"},
        {"iv.^5GX", "<OL TYPE=i START=4>\n<LI>X</OL>"},
        {"I.^5GX", "<OL TYPE=A START=9>\n<LI>X</OL>"},
        {"1.^5GA\ntext\n1.^5GB",
         "<OL TYPE=1 START=1>\n<LI>A</OL>" + paragraph("text<BR>\n") +
             "<OL TYPE=1 START=1>\n<LI>B</OL>"},
    });
}

TEST(NumberedListTest, OnlyALineOfTwoColumnsIsAnItem)
{
    expectHtml({
        {"1.", paragraph("1.<BR>\n")},
        {"1.^5GOne", "<OL TYPE=1 START=1>\n<LI>One</OL>"},
        {"1.^5GOne^20GTwo", plainTable(plainRow({"1.", "One", "Two"}))},
    });
}

// One line is joined to the item if it starts less than 5 columns from the item's text, on either
// side: under text at 5, column 9 joins and 10 does not; under text at 10, column 6 joins and 5
// does not. A second such line becomes a paragraph.
TEST(NumberedListTest, ContinuationLinesAndMarkersInText)
{
    expectHtml({
        {"1.^5GOne\n^5Gmore\n^5Gagain",
         "<OL TYPE=1 START=1>\n<LI>One more</OL>" + paragraph("again<BR>\n")},
        {"1.^5GOne\n^9Gnear", "<OL TYPE=1 START=1>\n<LI>One near</OL>"},
        {"1.^5GOne\n^10Gfar", "<OL TYPE=1 START=1>\n<LI>One</OL>" + paragraph("far<BR>\n")},
        {"1.^10GOne\n^6Gnear", "<OL TYPE=1 START=1>\n<LI>One near</OL>"},
        {"1.^10GOne\n^5Gfar", "<OL TYPE=1 START=1>\n<LI>One</OL>" + paragraph("far<BR>\n")},
        {"3. Remove the bolt\n4. Install it",
         "<OL TYPE=1 START=3>\n<LI>Remove the bolt\n<LI>Install it</OL>"},
        {"Steps:\n1. Loosen\n2. Remove",
         paragraph("Steps:<BR>\n") + "<OL TYPE=1 START=1>\n<LI>Loosen\n<LI>Remove</OL>"},
    });
    Conversion conversion;
    conversion.html("1.^5GOne\n^5Gmore");
    EXPECT_EQ(conversion.context.conversionLog.confidence, 95);
    EXPECT_EQ(conversion.context.conversionLog.text,
              "Overhanging data in Numbered list(decremented confidence level by 5)\n");
}

// A list in a later article continues the numbering state of an earlier one in the same context.
TEST(NumberedListTest, NumberingOutlivesAnArticle)
{
    Conversion shared;
    shared.html("1.^5GOne\n^5Ga.^10GSub");
    EXPECT_EQ(shared.html("^5Gb.^10GNext"), "<UL><OL TYPE=a START=2>\n<LI>Next</OL></UL>");
    // Without the earlier article the same line opens a list at the outer level. START=2 comes
    // from the marker b. itself in both conversions.
    Conversion fresh;
    EXPECT_EQ(fresh.html("^5Gb.^10GNext"), "<OL TYPE=a START=2>\n<LI>Next</OL>");
}

TEST(NumberedListTest, NestingDepthIsBounded)
{
    // Each list starts one level deeper than the one before: 1. a. 3. c. 5. e. ...
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += (i % 2 ? std::string(1, static_cast<char>('a' + i - 1)) : std::to_string(i + 1)) +
                ".^5GItem\n";
    Conversion conversion;
    std::string html = conversion.html(text);
    std::string deepest;
    for (int i = 0; i < kMaxListDepth; ++i)
        deepest += "<UL>";
    // A list at level n stands behind n UL tags. Finding kMaxListDepth of them in front of a list,
    // and nowhere one more, shows that the bound is reached and then held.
    EXPECT_NE(html.find(deepest + "<OL"), std::string::npos);
    EXPECT_EQ(html.find(deepest + "<UL>"), std::string::npos);
}

// Cells go under the column they line up with, so D^40GE below three cells leaves the middle one
// empty. A longer row does not fill up the shorter one above it. In C^60GD the second cell lines
// up with nothing above, so a new table begins.
TEST(TableTest, AlignedAndMisalignedRows)
{
    const std::string rowsAB = plainRow({"A", "B"}) + plainRow({"C", "D"});
    expectHtml({
        {"A^20GB\nC^20GD", plainTable(rowsAB)},
        {"A^20GB\n\n\nC^20GD", plainTable(rowsAB)},
        {"A^20GB^40GC\n^20GD^40GE", plainTable(plainRow({"A", "B", "C"}) + plainRow({"", "D", "E"}))},
        {"A^20GB^40GC\nD^40GE", plainTable(plainRow({"A", "B", "C"}) + plainRow({"D", "", "E"}))},
        {"A^20GB\nC^20GD^40GE", plainTable(plainRow({"A", "B"}) + plainRow({"C", "D", "E"}))},
        {"A^20GB\n^20Gmore", plainTable(plainRow({"A", "B"}) + plainRow({"", "more"}))},
        {"A^20GB\nplain", plainTable(plainRow({"A", "B"})) + paragraph("plain<BR>\n")},
        {"A^20GB\n^1Gmore", plainTable(plainRow({"A", "B"}) + plainRow({"more"}))},
        // A text line continues a cell it does not start left of.
        {"^10GA^20GB\n^10Gmore", plainTable(plainRow({"A", "B"}) + plainRow({"more"}))},
        {"^10GA^20GB\n^9Gmore", plainTable(plainRow({"A", "B"})) + paragraph("more<BR>\n")},
        {"A^20GB\n1.^5GStep", plainTable(plainRow({"A", "B"})) + "<OL TYPE=1 START=1>\n<LI>Step</OL>"},
        {"A^20GB\nC^60GD", plainTable(plainRow({"A", "B"})) + plainTable(plainRow({"C", "D"}))},
    });
}

// Short rows are filled from the left, including rows already read: A^HB becomes an empty cell, A
// and B once a row of three follows. Plain text directly below an entry continues it, but after a
// blank line it is a paragraph.
TEST(TableTest, DotDrawnRows)
{
    expectHtml({
        {"Bolt^H25 Nm\nNut^H30 Nm",
         dotTable(dotRow({"Bolt", "25 Nm"}) + kSpacer + dotRow({"Nut", "30 Nm"}))},
        {"Bolt^H25 Nm\n(new bolt)\n\nNut^y30 Nm",
         dotTable(dotRow({"Bolt", "25 Nm"}) + dotRow({"(new bolt)", ""}) + kSpacer +
                  dotRow({"Nut", "30 Nm"}))},
        {"A^HB^HC\nD^HE", dotTable(dotRow({"A", "B", "C"}) + kSpacer + dotRow({"", "D", "E"}))},
        {"A^HB\nC^HD^HE", dotTable(dotRow({"", "A", "B"}) + kSpacer + dotRow({"C", "D", "E"}))},
        // A continuation line under three cells is set in the middle one.
        {"A^HB^HC\n(more)", dotTable(dotRow({"A", "B", "C"}) + dotRow({"", "(more)", ""}))},
        {"A^HB^HC^HD\n(more)", dotTable(dotRow({"A", "B", "C", "D"}) + dotRow({"(more)", ""}))},
        {"Bolt^H25 Nm\n\ntext", dotTable(dotRow({"Bolt", "25 Nm"})) + paragraph("text<BR>\n")},
    });
}

// The level starts at 100. The line ^20Gmore below A^20GB is charged twice, for its missing first
// cell and as a continuation: 100 - 1 - 5 = 94.
TEST(ConfidenceTest, MessagesAndLevels)
{
    struct {
        const char* input;
        int confidence;
        std::string log;
    } cases[] = {
        {"A^20GB^40GC\nD^40GE", 99,
         "Column Justification in the table (decremented confidence level by 1)\n"},
        {"A^20GB\n^20Gmore", 94,
         "Column Justification in the table (decremented confidence level by 1)\n"
         "Overhanging data in Table (decremented confidence level by 5)\n"},
        {"Bolt^H25 Nm\n(new bolt)", 95,
         "Overhanging data in DotDraw Table (decremented confidence level by 5)\n"},
        {"A^20GB\nC^20GD", 100, ""},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        conversion.html(c.input);
        EXPECT_EQ(conversion.context.conversionLog.confidence, c.confidence) << c.input;
        EXPECT_EQ(conversion.context.conversionLog.text, c.log) << c.input;
    }
}

TEST(ConfidenceTest, NeverBelowZeroAndTheLogIsBounded)
{
    std::string text = "Bolt^H25 Nm\n";
    for (int i = 0; i < 1200; ++i)
        text += "continued\n";
    Conversion conversion;
    conversion.html(text);
    // The second pass adds to the same log, so the bound has to hold for the context and not just
    // for one text.
    conversion.html(text);
    EXPECT_EQ(conversion.context.conversionLog.confidence, 0);
    EXPECT_LE(conversion.context.conversionLog.text.size(), ConversionContext::kLogLimit);
    // The message logged here is 70 characters long, so a log that stops at the first message that
    // does not fit still ends less than 100 from its limit.
    EXPECT_GT(conversion.context.conversionLog.text.size(), ConversionContext::kLogLimit - 100);
}

// Blank lines at the start are dropped, a run of them inside counts as one, and a text of nothing
// else gives no paragraph. Pieces on one line are joined by a blank.
TEST(ParagraphTest, LineBreaksAndEverySegment)
{
    expectHtml({
        {"\n\nText", paragraph("Text<BR>\n")},
        {"One\n\n\n\nTwo", paragraph("One<BR>\n<BR>\nTwo<BR>\n")},
        {"\n\n", ""},
        {"Intro\n^37mFirst^30GSecond", paragraph("Intro<BR>\nFirst Second<BR>\n")},
        {"Intro\n^7@^20GCaption",
         paragraph("Intro<BR>\n<A HREF=\"7\" TARGET=\"_top\">Figure</A> Caption<BR>\n")},
    });
}

}  // namespace
