#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/SpecificationNode.h"
#include "tests/data/AdbFixture.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

enum Unit : std::int32_t { NewtonMeters = 1, Millimeters = 3, NewtonMetersAtRpm = 9 };

// A data base of the version with units and conversions (from "2.0"), holding the records given.
class SpecDb {
public:
    explicit SpecDb(const char* version) : w(version) {}

    BlockRef add(const std::string& name, const std::string& text)
    {
        BlockRef block = addSpecification(w, name, text);
        blocks.push_back(block);
        return block;
    }
    std::shared_ptr<SpecificationNode> node(BlockRef block)
    {
        if (!db) {
            AdbHeader header;
            header.itTable = w.itTable({});
            header.units = w.unitTable({{NewtonMeters, "Newton Meters", "N.m", 1},
                                        {Millimeters, "Millimeters", "mm", 2},
                                        {NewtonMetersAtRpm, "Newton Meters at RPM",
                                         "N.m @ rpm", 1}});
            header.conversions = w.conversionTable({{{1, NewtonMeters, 2}, {0.7376, 0, 0, 0, 0, 0}}});
            header.roots = {{0, addToc(w, "Specifications", w.childListForAll(blocks))}};
            w.setHeader(header);
            db = files.open(w);
        }
        return std::dynamic_pointer_cast<SpecificationNode>(db->nodeAt(w.offsetOf(block)));
    }

    AdbWriter w;
    std::vector<BlockRef> blocks;
    AdbFiles files;
    std::unique_ptr<test::CountingDb> db;
};

AdbSpecCell cell(std::int32_t row, std::int32_t column, const std::string& value,
                 std::int32_t unit = 0)
{
    AdbSpecCell c;
    c.row = row;
    c.column = column;
    c.value = value;
    c.unitId = unit;
    c.field4 = 77;
    return c;
}

TEST(SpecificationTest, TextLayoutByVersion)
{
    struct Case {
        int version;
        std::int32_t h8, field4;         // expected
        const char* recordText;          // expected
        const char* notesText;           // expected
    };
    const Case cases[] = {
        {0, 0, 77, "", ""},
        {1, 8, 77, "", ""},
        {2, 8, 77, "Torque", "Use new bolts."},
        {3, 8, 0, "Torque", "Use new bolts."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbSpecification spec;
        spec.version = c.version;
        spec.firstNumber = 12;
        spec.headers[3] = 0xBEEF;
        spec.headers[7] = 8;
        spec.headers[10] = 11;
        spec.rows = {{{1, 2, 'R', 4, 5, 6}, {}, ""}};
        spec.columns = {{{0, 0, 'C', 0, 0, 0}, {"Fastener", "Torque"}, "  Torque"}};
        AdbSpecCell bolts = cell(0, 1, "Cylinder head bolts");
        bolts.text = "first pass\nsecond pass";
        bolts.lines = {"Tighten in sequence", "from the centre"};
        spec.cells = {bolts, cell(0, 2, "30", NewtonMeters)};
        spec.tableText = "Engine Mechanical";
        spec.noteLines = {"Replace the bolts once removed."};
        spec.notesText = "Use new bolts.";
        SpecDb db("2.3");
        auto node = db.node(db.add("Cylinder Head", specificationText(spec)));
        EXPECT_EQ(node->description(), specificationText(spec));
        EXPECT_EQ(node->timestamp(), 0);
        auto data = node->getSpecTable();
        EXPECT_EQ(node->getSpecTable(), data);  // parsed once

        EXPECT_EQ(data->name(), "Cylinder Head");
        EXPECT_EQ(data->version(), c.version);
        EXPECT_EQ(data->firstNumber(), 12);
        EXPECT_EQ(data->header(2), 'S');
        EXPECT_EQ(data->header(4), 0xBEEF);
        EXPECT_EQ(data->header(7), 0x1000);
        EXPECT_EQ(data->header(8), c.h8);
        EXPECT_EQ(data->header(11), 11);
        EXPECT_EQ(data->tableText(), "Engine Mechanical");
        EXPECT_EQ(data->rowRecords().at(0).character, 'R');
        EXPECT_EQ(data->rowRecords()[0].field5, 6);
        EXPECT_EQ(data->columnRecords().at(0).text, c.recordText);
        // The column record has lines, so its heading takes row 1 and the cells move down.
        EXPECT_EQ(data->rowCount(), 2);
        EXPECT_EQ(data->twiceRowCount(), 4);
        EXPECT_EQ(data->rowsWithContent(), 0);
        ASSERT_EQ(data->cellCount(), 3);
        const SpecificationEntry* torque = data->findEntry(1, 2);
        ASSERT_NE(torque, nullptr);
        EXPECT_EQ(torque->value, "30 N.m");
        EXPECT_EQ(torque->storedValue, "30");
        EXPECT_EQ(torque->currentUnitId, NewtonMeters);
        EXPECT_TRUE(torque->convertible);
        EXPECT_EQ(torque->field4, c.field4);
        // The column heading is also at row 1, column 1: the first cell in array order wins.
        const SpecificationEntry* boltsRead = data->findEntry(1, 1);
        EXPECT_EQ(boltsRead->text, "first pass\nsecond pass");
        EXPECT_EQ(boltsRead->lines.size(), 2u);
        EXPECT_EQ(data->cells()[2].row, 1);
        EXPECT_EQ(data->cells()[2].column, 1);
        EXPECT_EQ(data->cells()[2].text, c.recordText);
        EXPECT_EQ(data->cells()[2].lines, (std::vector<std::string>{"Fastener", "Torque"}));
        EXPECT_EQ(data->noteLines(), (std::vector<std::string>{"Replace the bolts once removed."}));
        EXPECT_EQ(data->notesText(), c.notesText);
        EXPECT_EQ(data->totalLines(), 2 + 2 + 1);
    }
}

TEST(SpecificationTest, RowHeadingsFollowTheRows)
{
    AdbSpecification spec;
    spec.rows = {{{}, {"Intake"}, ""}, {{}, {}, ""}, {{}, {"Exhaust"}, ""}};
    spec.cells = {cell(1, 2, "0.20-0.30", Millimeters)};
    SpecDb db("2.3");
    auto data = db.node(db.add("Valve Clearance", specificationText(spec)))->getSpecTable();
    EXPECT_EQ(data->rowCount(), 3);
    EXPECT_EQ(data->rowsWithContent(), 2);
    ASSERT_EQ(data->cellCount(), 3);
    EXPECT_EQ(data->findEntry(1, 2)->value, "0.20-0.30 mm");
    EXPECT_FALSE(data->findEntry(1, 2)->convertible);  // no conversion from millimeters
    EXPECT_EQ(data->findEntry(4, 1)->lines, (std::vector<std::string>{"Intake"}));
    EXPECT_EQ(data->findEntry(6, 1)->lines, (std::vector<std::string>{"Exhaust"}));
    EXPECT_EQ(data->findEntry(5, 1), nullptr);
}

TEST(SpecificationTest, UnitTexts)
{
    SpecDb db("2.3");
    auto node = db.node(db.add("Units", specificationText({})));
    KezDb* kezDb = &node->db();
    struct Case {
        std::string value;
        std::int32_t unit;
        std::string expected;
    };
    const Case cases[] = {
        {"20 at 1500", NewtonMetersAtRpm, "20 N.m at 1500 rpm"},
        {"20", NewtonMetersAtRpm, "20 N.m @ rpm"},
        {"20 at 1500", NewtonMeters, "20 at 1500 N.m"},
        {"20", 55, "20"},  // a unit the table does not know
    };
    for (const auto& c : cases)
        EXPECT_EQ(appendUnitText(c.value, c.unit, kezDb), c.expected) << c.value;
    EXPECT_EQ(appendUnitText("20", NewtonMeters, nullptr), "20");
}

TEST(SpecificationTest, ConvertibleValues)
{
    SpecDb db("2.3");
    auto node = db.node(db.add("Units", specificationText({})));
    KezDb* kezDb = &node->db();
    struct Case {
        std::string value;
        bool convertible;
    };
    const Case cases[] = {
        {"30", true},          {"1/2", false},    {"5 +/- 1/2", true},
        {"5 -/+ 1", false},    {"+/- 5", false},  {"20 at 1/2", false},
        {"20 at ", true},      {"20 at 1500", true},
        {"1 at 2 at 3/4", false}, {"1 at 2 at 3 at 4/5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isConvertible(kezDb, c.value, NewtonMeters), c.convertible) << c.value;
    EXPECT_FALSE(isConvertible(kezDb, "30", Millimeters));

    SpecDb old("2.0");
    AdbSpecification spec;
    spec.cells = {cell(0, 0, "30", NewtonMeters)};
    auto oldData = old.node(old.add("Old", specificationText(spec)))->getSpecTable();
    EXPECT_EQ(oldData->cells()[0].value, "30 N.m");
    EXPECT_FALSE(oldData->cells()[0].convertible);
}

TEST(SpecificationTest, TextLines)
{
    EXPECT_EQ(countTextLines(""), 0);
    EXPECT_EQ(countTextLines("a"), 1);
    EXPECT_EQ(countTextLines("a\n"), 1);
    EXPECT_EQ(countTextLines("a\nb"), 2);
    EXPECT_EQ(countTextLines("\n\n"), 2);
    EXPECT_EQ(joinTextLines("a\nb\n"), "a b ");
    FixedMetricsContext context(7);
    EXPECT_EQ(measureSpecText("12 N.m", context), 42);
}

TEST(SpecificationTest, MalformedTexts)
{
    AdbSpecification spec;
    spec.version = 2;
    spec.cells = {cell(0, 0, "30")};
    spec.cells[0].text = "cell text";
    const std::string good = specificationText(spec);
    SpecDb db("2.3");
    std::vector<BlockRef> bad;
    // Counts the text cannot hold: records, cells, lines; a counted text past the end.
    std::string hugeCells = good;
    hugeCells.replace(hugeCells.find("\n1\n0\n"), 5, "\n999999\n0\n");
    for (const std::string& text :
         {std::string("1\nVERSION 2\n1\nS\n0\n0\n0\n0\n0\n0\n2147483647\n"),
          std::string("1\n1\nS\n0\n0\n0\n0\n0\n4294967295\n"), hugeCells,
          good.substr(0, good.find("cell text") + 3)})
        bad.push_back(db.add("Bad", text));
    BlockRef cut = db.add("Cut", good.substr(0, 20));
    BlockRef unterminated = db.w.add(adb::Specifications,
                                     BlockData().i32(1).text("Open").raw("1\nVERSION"));
    db.blocks.push_back(unterminated);
    for (BlockRef block : bad) {
        auto node = db.node(block);
        auto e = dbError([&] { node->getSpecTable(); });
        EXPECT_EQ(e.code(), MessageCode::ParsingError);
        EXPECT_EQ(dbError([&] { node->getSpecTable(); }).code(), MessageCode::ParsingError);
    }
    // A text that simply ends leaves the rest of the fields as they were.
    auto data = db.node(cut)->getSpecTable();
    EXPECT_EQ(data->cellCount(), 0);
    EXPECT_EQ(db.node(unterminated)->description(), "1\nVERSION");
}

// A layout as the specification pages register it.
struct FakeLayout : SpecificationLayout {
    void formatTable(SpecificationNode&, SpecificationData& data, OutputContext& context,
                     std::string& text, int mode) override
    {
        text = "mode " + std::to_string(mode) + ": " + data.name() + " " +
               std::to_string(measureSpecText(data.name(), context)) + " " +
               data.cells().at(0).value;
    }
    std::vector<std::int32_t> chosenConversions() override { return {1}; }
    void convertSpecTableUnits(SpecificationData& data, std::int32_t conversion) override
    {
        for (auto& entry : data.cells())
            if (entry.unitId == NewtonMeters && conversion == 1)
                entry.value = "22 ft. lbs.";
    }
};

TEST(SpecificationTest, LayoutIsRegistered)
{
    AdbSpecification spec;
    spec.cells = {cell(0, 0, "30", NewtonMeters)};
    spec.cells[0].lines = {"a", "b", "c"};
    SpecDb db("2.3");
    auto node = db.node(db.add("Head", specificationText(spec)));
    FixedMetricsContext context(2);
    EXPECT_EQ(dbError([&] { layoutSpecificationTable(*node, context); }).code(), MessageCode::NotImplemented);

    FakeLayout layout;
    setSpecificationLayout(&layout);
    layoutSpecificationTable(*node, context);
    EXPECT_EQ(node->text(), "mode 0: Head 8 30 N.m");
    EXPECT_EQ(node->imageCount(), 3);
    specificationPrintText(*node, context);
    EXPECT_EQ(node->text(), "mode 1: Head 8 22 ft. lbs.\nmode 2: Head 8 22 ft. lbs.");
    setSpecificationLayout(nullptr);
}

}  // namespace
