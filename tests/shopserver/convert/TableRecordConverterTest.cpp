/*
 * Writes streams of cell and note records and checks the HTML table, the diagnostics and the size
 * limits they lead to. A cell is given by column, row, attribute code, text and the numbers of its
 * notes; the code decides whether its row is a caption, header or data row. Most tests convert the
 * bytes in one call with a context of their own. Those that look at row types or attributes drive
 * the converter themselves, parsing first and, for the types, writing the HTML before they ask.
 */
#include <gtest/gtest.h>

#include "shopserver/convert/TableRecordConverter.h"
#include "tests/shopserver/convert/ConvertTestSupport.h"
#include "tools/sample/SampleArticles.h"

namespace {

using namespace kez;
using kez::sample::TableRecordWriter;

constexpr int kData = 0x0000;
constexpr int kCaption = 0x0C02;
constexpr int kHeader = 0x4000;

const std::string kTableStart = "<TABLE BORDER=0 CELLPADDING=5 CELLSPACING=5>\n\n";

struct Converted {
    // 0 on success. On 1 the HTML is empty, so a failed conversion leaves no partial table.
    int result;
    std::string html;
    std::string diagnostics;
};

Converted convert(const TableRecordWriter& stream)
{
    kez::test::Conversion conversion;
    ConversionResult converted =
        convertArticle(stream.bytes(), Convert::TableRecords, conversion.context);
    return {converted.result, converted.text, conversion.diagnostics};
}

TEST(TableRecordConverterTest, CaptionHeaderDataAndNotes)
{
    TableRecordWriter t;
    t.cell(1, 1, kCaption, "TORQUE");
    t.cell(1, 2, kHeader, "Part");
    t.cell(2, 2, kHeader, "Nm");
    t.cell(1, 3, 0x1400, "");
    // A 1400 row below a header is merged into it, with a blank behind each part: Nm and max give
    // "Nm max ", and Part with the empty text gives "Part" and two blanks.
    t.cell(2, 3, 0x1400, "max", {4});
    t.cell(1, 4, kData, "Bolt <M8>");
    t.cell(2, 4, kData, "25", {3, 7});
    // Row 5 has no second cell. The table is two columns wide, so a cell holding a blank is
    // written in its place.
    t.cell(1, 5, kData, "Nut & washer");
    t.note(3, {"Oiled ", "threads"});
    // A note without text still gets its anchor, since the link in the cell points to it, and a
    // stock sentence as its text.
    t.note(7, {});
    auto converted = convert(t);
    EXPECT_EQ(converted.result, 0);
    EXPECT_EQ(converted.html,
              kTableStart + "<CAPTION><B><BR>\nTORQUE</B></CAPTION>\n"
                            "<TR><TH>Part  </TH>\n"
                            "<TH>Nm max <A HREF=\"#4\" TARGET=\"_top\">[4]</A></TH>\n</TR>\n"
                            "<TR><TD>Bolt &lt;M8&gt;</TD>\n\n"
                            "<TD>25<A HREF=\"#3\" TARGET=\"_top\">[3]</A>"
                            "<A HREF=\"#7\" TARGET=\"_top\">[7]</A></TD>\n\n</TR>\n"
                            "<TR><TD>Nut &amp; washer</TD>\n\n<TD> </TD>\n\n</TR>\n"
                            "</TABLE>\n\n<BR>\nNOTES :\n"
                            "<P><A NAME=\"3\">[3] </A>Oiled threads</P>\n"
                            "<P><A NAME=\"7\">[7] </A>Note information is not available</P>\n");
}

TEST(TableRecordConverterTest, RowTypes)
{
    struct {
        std::vector<int> codes;  // one row each, one cell per row
        // One digit per row: 1 is a caption, 2 a header, 3 data, 4 the row with code 0808, and 0 a
        // code that is not known. A data row is the caption only when it comes first; below a
        // header or an unknown row it stays data.
        std::string types;       // rowType of each row, after writing
    } cases[] = {
        {{kData, kData}, "13"},                 // the first data row is the caption
        {{kHeader, kData, 0x0808, kData}, "2343"},
        {{0x1400, kData}, "23"},
        {{kHeader, kData, 0x1400, 0x1400}, "2333"},  // 1400 under data rows continues them
        {{0x0C00, 0x1400, kData}, "233"},        // codes ending in C00 are headers
        {{0x1234, kData}, "03"},
    };
    for (const auto& c : cases) {
        TableRecordWriter t;
        for (size_t i = 0; i < c.codes.size(); ++i)
            t.cell(1, static_cast<int>(i + 1), c.codes[i], "x");
        ConversionContext context;
        // The case with code 1234 would otherwise be reported in the middle of the test's output.
        context.diagnostics = [](DiagnosticStream, std::string_view) {};
        TableRecordConverter converter(context);
        ASSERT_TRUE(converter.parse(t.bytes()));
        std::string html;
        ASSERT_TRUE(converter.writeHtml(html));
        std::string types;
        for (size_t i = 0; i < converter.rows().size(); ++i)
            types += std::to_string(converter.rowType(i));
        EXPECT_EQ(types, c.types) << c.codes.front();
    }
}

TEST(TableRecordConverterTest, RowAttributeLooksPastFormattingCells)
{
    TableRecordWriter t;
    t.cell(1, 1, 0x1000, "a");
    t.cell(2, 1, 0x0008, "b");
    t.cell(3, 1, 0x4400, "c");
    t.cell(1, 2, 0x5400, "a");
    t.cell(2, 2, 0x0808, "b");
    t.cell(3, 2, 0x1008, "c");
    TableRecordConverter converter(kez::ConversionContext::process());
    ASSERT_TRUE(converter.parse(t.bytes()));
    // 1000 and 0008 are passed over, so the third cell decides. In the second row 5400 is passed
    // over and 0808 decides before the last cell is reached.
    EXPECT_EQ(converter.rowAttribute(converter.rows()[0]), 0x4400);
    EXPECT_EQ(converter.rowAttribute(converter.rows()[1]), 0x0808);
}

TEST(TableRecordConverterTest, UnknownAttributeIsReported)
{
    TableRecordWriter t;
    t.cell(1, 1, kCaption, "T");
    t.cell(3, 2, 0x1234, "x");
    auto converted = convert(t);
    EXPECT_EQ(converted.result, 0);
    // 4660 is 0x1234 in decimal. The row is reported and its text left out, yet the conversion as
    // a whole succeeds.
    EXPECT_EQ(converted.diagnostics, "Unknown Attribute = 4660 at Row 2 and Column 3\n");
    EXPECT_EQ(converted.html.find("x"), std::string::npos);
}

TEST(TableRecordConverterTest, Limits)
{
    auto rowOf = [](int cells, int firstColumn) {
        TableRecordWriter t;
        for (int i = 0; i < cells; ++i)
            t.cell(firstColumn + i, 1, kData, "x");
        return t;
    };
    auto withNotes = [](int notes) {
        TableRecordWriter t;
        t.cell(1, 1, kData, "x");
        for (int i = 1; i <= notes; ++i)
            t.note(i % 254, {"n"});  // (note 464 would read as the marker)
        return t;
    };
    // Rows of one cell each in a high column: every row is written with all columns' places.
    auto rowsTo = [](int rows, int column) {
        TableRecordWriter t;
        for (int r = 1; r <= rows; ++r)
            t.cell(column, r, kData, "x");
        return t;
    };
    EXPECT_EQ(convert(rowOf(100, 1)).result, 0);
    EXPECT_EQ(convert(rowOf(101, 1)).result, 1);
    // The limit of 100 applies to the cells present in a row, not to their column numbers.
    EXPECT_EQ(convert(rowOf(1, 101)).result, 0) << "a column above 100 is a column";
    // Below a caption row, the data row's one cell is written in its place, the last.
    const auto highest = convert(rowsTo(2, 65535));
    EXPECT_EQ(highest.result, 0);
    EXPECT_NE(highest.html.find("<TD>x</TD>\n\n</TR>"), std::string::npos);
    EXPECT_EQ(convert(rowsTo(16, 62499)).result, 0);
    EXPECT_EQ(convert(rowsTo(16, 62500)).result, 0);  // 1,000,000 places
    // 16 rows of 62501 columns make 1,000,016 places, just past the limit, although the stream
    // holds only 16 cells.
    EXPECT_EQ(convert(rowsTo(16, 62501)).result, 1);
    EXPECT_EQ(convert(withNotes(499)).result, 0);
    EXPECT_EQ(convert(withNotes(500)).result, 1);
    auto empty = convert(TableRecordWriter());
    EXPECT_EQ(empty.result, 1);
    EXPECT_EQ(empty.html, "");
}

// Cut anywhere, the stream converts the records it holds completely, or fails for want of cells.
TEST(TableRecordConverterTest, TruncatedStreams)
{
    TableRecordWriter t;
    t.cell(1, 1, kData, "Title");
    t.cell(1, 2, kData, "Body");
    t.note(1, {"note"});
    const std::string bytes = t.bytes();
    for (size_t length = 0; length < bytes.size(); ++length) {
        ConversionContext context;
        ConversionResult converted =
            convertArticle(std::string_view(bytes).substr(0, length), Convert::TableRecords, context);
        // Success needs the whole first cell: a title cut short must not show up as a shorter
        // title.
        if (converted.result == 0)
            EXPECT_NE(converted.text.find("Title"), std::string::npos) << length;
        else
            EXPECT_EQ(converted.text, "") << length;
    }
}

}  // namespace
