#include <gtest/gtest.h>

#include <stdexcept>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/TableNode.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleArticles.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

constexpr int kNone = 0xFF;

Table parse(const std::string& bytes)
{
    return Table(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(TableTest, HeadingWordsAndSize)
{
    struct Case {
        int headingRowWord, headingColumnWord;
        int lastColumn, lastRow;  // stored + 1
        int lastHeaderRow, headerColumns, rows, columns;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0, 0, 1, 1},
        {3, 2, 3, 5, 2, 1, 5, 3},
        {1, 1, 2, 1, 0, 0, 1, 2},
    };
    for (const auto& c : cases) {
        TableRecordWriter w;
        w.cell(1, 1, 0, "first");
        w.cell(c.lastColumn, c.lastRow, 0, "last");
        Table t = parse(w.tableData(c.headingRowWord, c.headingColumnWord));
        EXPECT_EQ(t.lastHeaderRow(), c.lastHeaderRow);
        EXPECT_EQ(t.headerColumnCount(), c.headerColumns);
        EXPECT_EQ(t.rowCount(), c.rows);
        EXPECT_EQ(t.columnCount(), c.columns);
    }
}

TEST(TableTest, CellsWidthsAndCharacters)
{
    TableRecordWriter w;
    w.cell(1, 1, 0x4000, "Heading that is not measured");
    w.cell(1, 2, 0x0000, "0123456789");
    w.cell(2, 2, 0x0C02, "first");
    w.cell(2, 2, 0x0000, "second, and longer");
    w.cell(2, 3, 0x0000, std::string("9\xF8\xAB\xAC"));
    Table t = parse(w.tableData(2, 1));

    EXPECT_EQ(t.columnWidth(0), 14);
    EXPECT_EQ(t.columnWidth(1), 9);  // "first" counts, not the second cell at its place
    EXPECT_EQ(t.columnWidth(2), 0);  // outside the columns
    ASSERT_NE(t.cell(1, 1), nullptr);
    EXPECT_EQ(t.cell(1, 1)->text(), "first");
    EXPECT_EQ(t.cell(1, 1)->format(), 0x0C02);
    EXPECT_EQ(t.cell(2, 1)->text(), std::string("9\xB0\xBD\xBC"));
    EXPECT_EQ(t.cell(2, 0), nullptr);
    EXPECT_EQ(t.cells().size(), 5u);

    TableRecordWriter headingsOnly;
    headingsOnly.cell(1, 1, 0, "A");
    headingsOnly.cell(2, 1, 0, "B");
    Table h = parse(headingsOnly.tableData(0, 0));
    EXPECT_EQ(h.columnWidth(0), 0);
    EXPECT_EQ(h.columnWidth(1), 0);
}

TEST(TableTest, NotesAndReferences)
{
    TableRecordWriter w;
    w.cell(1, 1, 0, "Torque", {3});
    w.cell(2, 1, 0, "", {kNone, 4});
    w.cell(3, 1, 0, "Socket", {7});
    w.note(3, {"A", "", "B"});
    w.note(4, {});
    Table t = parse(w.tableData(0, 0));

    ASSERT_EQ(t.noteCount(), 2);
    EXPECT_EQ(t.note(0), 3);
    EXPECT_EQ(t.noteText(0), "A B ");
    EXPECT_EQ(t.noteText(1), "Note information is not available");
    EXPECT_THROW(t.note(2), std::invalid_argument);
    EXPECT_THROW(t.noteText(-1), std::invalid_argument);

    const TableCell* torque = t.cell(0, 0);
    EXPECT_EQ(torque->noteCount(), 1);
    EXPECT_EQ(torque->noteNumber(0), 3);
    EXPECT_EQ(torque->noteText(0), "A B ");
    EXPECT_EQ(torque->formatText("%s*"), "Torque*");
    const TableCell* second = t.cell(0, 1);
    EXPECT_EQ(second->noteCount(), 1);
    EXPECT_EQ(second->noteNumber(0), -1);
    EXPECT_EQ(second->noteNumber(1), 4);
    EXPECT_EQ(second->noteNumber(6), -1);
    EXPECT_EQ(second->noteText(1), "Note information is not available");
    EXPECT_EQ(second->formatText("*"), "*");
    // A reference that is not set, or a number that no note has: the table's first note.
    EXPECT_EQ(second->noteText(0), "A B ");
    EXPECT_EQ(t.cell(0, 2)->noteText(0), "A B ");

    TableRecordWriter noNotes;
    noNotes.cell(1, 1, 0, "x", {1});
    Table plain = parse(noNotes.tableData(0, 0));
    EXPECT_EQ(plain.noteCount(), 0);
    EXPECT_THROW(plain.cell(0, 0)->noteText(0), std::invalid_argument);
}

TEST(TableTest, BytesBeforeTheCellsAreSkipped)
{
    TableRecordWriter w;
    w.cell(1, 1, 0, "cell");
    std::string data = w.tableData(0, 0);
    // Filler after the header, and a run of markers before the cells.
    data.insert(10, std::string("\x07\x08\x01\xD0\x01\xD0", 6));
    Table t = parse(data);
    ASSERT_EQ(t.cells().size(), 1u);
    EXPECT_EQ(t.cells()[0].text(), "cell");
}

TEST(TableTest, MalformedDataIsAParsingError)
{
    TableRecordWriter w;
    w.cell(1, 1, 0, "Torque", {1});
    w.note(1, {"Tighten in a star pattern."});
    const std::string data = w.tableData(1, 1);
    // Every table cut short, and one without its leading marker.
    std::vector<std::string> bad;
    for (size_t n = 0; n < data.size(); ++n)
        bad.push_back(data.substr(0, n));
    bad.push_back("\x02" + data.substr(1));
    for (const auto& bytes : bad) {
        try {
            parse(bytes);
            ADD_FAILURE() << "parsed " << bytes.size() << " bytes";
        } catch (const TableException& e) {
            EXPECT_EQ(e.code(), MessageCode::ParsingError);
            EXPECT_NE(e.text().find("parsing Table data"), std::string::npos);
        }
    }
    EXPECT_EQ(parse(data).noteCount(), 1);
}

TEST(TableNodeTest, RecordAndBlockReadings)
{
    AdbFiles files;
    AdbWriter w("2.3");
    TableRecordWriter cells;
    cells.cell(1, 1, 0, "Wheel nuts");
    cells.cell(2, 1, 0, "140 N.m");
    BlockRef block = addTableDataWithId(w, "Wheel Torque", cells.tableData(1, 1));
    BlockRef record = addTableRecord(w, block);
    BlockRef plain = addTableData(w, "Wheel Torque", cells.tableData(1, 1));
    BlockRef broken = addTableRecord(w, addTableDataWithId(w, "Broken", "no table"));
    BlockRef wrong = w.add(adb::TableRecord, BlockData().i32(9).ref(record));
    BlockRef root = addToc(w, "Specifications", w.childListForAll({record}));
    test::setSingleRootHeader(w, root);
    auto db = files.open(w);

    DbNode table = db->rootNode(0).firstChild();
    ASSERT_EQ(table.type(), TableRecordBlock);
    EXPECT_EQ(table.name(true), "Specifications");
    Table t = table.table();
    EXPECT_EQ(t.cell(0, 1)->text(), "140 N.m");
    // Read through the record the block starts with its own id, which replaces the record's.
    EXPECT_NE(table.id(), 0);
    EXPECT_EQ(table.nodeName(), "Wheel Torque");
    EXPECT_EQ(table.table().cell(0, 0), t.cell(0, 0));  // parsed once, shared

    // Reached directly, a table block holds no id.
    auto direct = db->nodeAt(w.offsetOf(plain));
    EXPECT_EQ(direct->id(), 0);
    EXPECT_EQ(direct->name(), "Wheel Torque");
    EXPECT_EQ(direct->table().cell(0, 0)->text(), "Wheel nuts");
    EXPECT_EQ(direct->typeCode(), TableRecordBlock);
    EXPECT_EQ(direct->displayName(true), "");

    auto brokenNode = db->nodeAt(w.offsetOf(broken));
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(brokenNode->table(), TableException);
    EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(wrong)); }).code(), MessageCode::WrongTypeAtOffset);
}

}  // namespace
