#include <gtest/gtest.h>

#include "data/DbNode.h"
#include "data/KezException.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "settings/ProfileFunctions.h"
#include "tests/data/AdbFixture.h"
#include "tests/support/ScopedString.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

TEST(KezDbHeaderTest, LayoutFollowsTheVersion)
{
    enum Ends { WithEveryTable, AfterRoots, BeforeSpecTables };
    struct Case {
        const char* version;
        Ends ends;
        const char* name;           // expected
        size_t itRows;              // expected
        std::int32_t extra;         // expected extra of the root entries
        bool units, types;          // expected table offsets present
    };
    const Case cases[] = {
        {"1.5", WithEveryTable, "", 0, 0, false, false},
        {"1.6", WithEveryTable, "MAIN", 2, 0, false, false},
        {"1.7", WithEveryTable, "MAIN", 2, 77, false, false},
        {"2.0", AfterRoots, "MAIN", 2, 77, false, false},
        {"2.0", WithEveryTable, "MAIN", 2, 77, true, false},
        {"2.1", WithEveryTable, "MAIN", 2, 77, true, true},
        {"2.1", BeforeSpecTables, "MAIN", 2, 77, true, false},
        {"2.2", WithEveryTable, "MAIN", 2, 77, true, true},
        {"2.3", WithEveryTable, "MAIN", 2, 77, true, true},
    };
    AdbFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbWriter w(c.version);
        BlockRef first = addToc(w, "First");
        BlockRef second = addToc(w, "Second");
        AdbHeader header;
        header.date = "3/1/2004";
        header.itTable = w.itTable({{3, 0, 0, "Description"}, {6, 32000, 1, "Testing"}});
        header.roots = {{7, first, 77}, {-2, second, 77}};
        header.tablesAfterRoots = c.ends != AfterRoots;
        header.units = w.unitTable({{1, "Newton Meters", "N.m", 1}});
        header.conversions = w.conversionTable({});
        header.headerText = "TWELVE BYTES";
        header.specTypes = w.specTypeTable({});
        header.specImages = w.specImageTable({});
        w.setHeader(header);
        std::string bytes = w.bytes();
        if (c.ends == BeforeSpecTables) {
            // The header block ends before the two offsets of the specification tables.
            std::uint32_t word = platform::getLE32(bytes.data());
            platform::putLE32(bytes.data(), word - 8);
        }

        auto db = files.open(bytes);
        EXPECT_EQ(db->version(), c.version);
        EXPECT_EQ(db->date(), "3/1/2004");
        EXPECT_EQ(db->name(), c.name);
        EXPECT_EQ(db->itRows().size(), c.itRows);
        ASSERT_EQ(db->roots().size(), 2u);
        EXPECT_EQ(db->roots()[0].id, 7);
        EXPECT_EQ(db->roots()[0].offset, w.offsetOf(first));
        EXPECT_EQ(db->roots()[1].id, -2);
        EXPECT_EQ(db->roots()[1].offset, w.offsetOf(second));
        EXPECT_EQ(db->roots()[1].extra, c.extra);
        EXPECT_EQ(db->specTables().units().offset != 0, c.units);
        EXPECT_EQ(db->specTables().conversions().offset != 0, c.units);
        EXPECT_EQ(db->headerText(), c.units ? "TWELVE BYTES" : "");
        EXPECT_EQ(db->specTables().types().offset != 0, c.types);
        EXPECT_EQ(db->specTables().images().offset != 0, c.types);
        EXPECT_EQ(db->rootNode(-2).name(false), "Second");
    }
}

TEST(KezDbHeaderTest, ItTableRows)
{
    AdbFiles files;
    AdbWriter w("1.6");
    test::setSingleRootHeader(w, addToc(w, "Root"),
                              {{3, 0, 0, "Description"}, {6, 32000, 5, "Testing & Inspection"}});
    auto db = files.open(w);
    EXPECT_EQ(db->findIt(6).flags, 5);
    EXPECT_EQ(db->itField(6), 32000);
    EXPECT_EQ(db->itName(3, nullptr), "Description");
    EXPECT_EQ(dbError([&] { db->findIt(4); }).code(), MessageCode::BadData);
}

TEST(KezDbHeaderTest, ItTableIsMissingBeforeVersion16)
{
    AdbFiles files;
    AdbWriter w("1.5");
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);
    auto e = dbError([&] { db->findIt(3); });
    EXPECT_EQ(e.code(), MessageCode::NotImplemented);
    EXPECT_NE(e.text().find("IT Table retrieval has not been implemented for KEZ Databases that "
                            "are pre 1.6"),
              std::string::npos);
}

TEST(KezDbHeaderTest, InformationTypeSixOfAClass83ComponentIsRenamed)
{
    test::ScopedString renamed(32922, "Exploded Views");
    AdbFiles files;
    AdbWriter w("2.3");
    AdbComponent assembly{"Assembly"};
    assembly.componentClass = 83;
    BlockRef plain = addComponent(w, {"Engine"});
    BlockRef renaming = addComponent(w, assembly);
    test::setSingleRootHeader(w, addToc(w, "Root", w.childListForAll({plain, renaming})),
                              {{6, 0, 0, "Testing"}});
    auto db = files.open(w);
    db->setCarId(1001);
    DbNode root = db->rootNode(0);
    DbNode engine = root.firstChild();
    DbNode assemblyNode = engine.sibling(0);
    EXPECT_EQ(db->itName(6, &engine), "Testing");
    EXPECT_EQ(db->itName(6, &assemblyNode), "Exploded Views");
}

TEST(KezDbHeaderTest, MalformedHeadersAreNotDataBases)
{
    AdbWriter valid("2.3");
    test::setSingleRootHeader(valid, addToc(valid, "Root"));
    std::string good = valid.bytes();

    auto withWord = [&](size_t at, std::uint32_t word) {
        std::string bytes = good;
        platform::putLE32(bytes.data() + at, word);
        return bytes;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"three bytes", std::string("\x12\0\0", 3)},
        {"not an index header", withWord(0, (1u << 24) | 4) + "abcd"},
        {"block runs past the end", withWord(0, (18u << 24) | 0xFFFFFF)},
        {"version without terminator", std::string("\x03\0\0\x12" "2.3", 7)},
        // The root count (at 39) says one root; the block ends inside its entry.
        {"roots cut short", withWord(0, (18u << 24) | 45)},
    };
    AdbFiles files;
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(dbError([&] { files.open(bytes); }).code(), MessageCode::NotADataBase) << name;
}

TEST(KezDbHeaderTest, NegativeRootCountIsNotADataBase)
{
    AdbWriter w("2.3");
    AdbHeader header;
    header.itTable = w.itTable({});
    w.setHeader(header);
    std::string bytes = w.bytes();
    // Root count at data offset 16 + 11 + 8 + 4 = 39.
    bytes[4 + 39] = '\xFF';
    bytes[4 + 40] = '\xFF';
    AdbFiles files;
    EXPECT_EQ(dbError([&] { files.open(bytes); }).code(), MessageCode::NotADataBase);
}

TEST(KezDbHeaderTest, RootNodes)
{
    AdbFiles files;
    AdbWriter w("2.3");
    AdbHeader header;
    header.itTable = w.itTable({});
    header.roots = {{0, addToc(w, "Repair")}, {1, kNoBlock}, {0, addToc(w, "Shadowed")}};
    w.setHeader(header);
    auto db = files.open(w);
    DbNode root = db->rootNode(0);
    EXPECT_EQ(root.name(false), "Repair");
    EXPECT_EQ(root.level(), 1);
    EXPECT_TRUE(root.parent().empty());
    EXPECT_TRUE(db->rootNode(1).empty());  // offset 0
    EXPECT_TRUE(db->rootNode(2).empty());  // no entry
}

TEST(KezDbHeaderTest, BlockTypeNames)
{
    const std::pair<int, const char*> cases[] = {
        {-1, "Unknown"},       {0, "Component"},    {1, "Table of Contents"},
        {23, "AM Part Node"},  {36, "Specifications Image Table"},
        {38, "Unknown"},       {41, "HTML Article"}, {42, "Unknown"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_STREQ(KezDb::blockTypeName(type), name) << "type " << type;
}

class SpecTablesTest : public ::testing::Test {
protected:
    std::unique_ptr<test::CountingDb> open(const char* version)
    {
        AdbWriter w(version);
        AdbHeader header;
        header.itTable = w.itTable({});
        header.units =
            w.unitTable({{1, "Newton Meters", "N.m", 11}, {2, "Foot Pounds", "ft. lbs.", 12}});
        header.conversions = w.conversionTable({{{1, 1, 2}, {0.737562, 0, 1234567.25, -40, 1, 0}}});
        header.specTypes = w.specTypeTable({{1, "Torque", 3}});
        header.specImages = w.specImageTable({{"Belt Routing", kNoBlock}, {"FUSE BOX", kNoBlock}});
        w.setHeader(header);
        return files_.open(w);
    }

    AdbFiles files_;
};

TEST_F(SpecTablesTest, UnitRowsWidenAfterVersion20)
{
    for (const char* version : {"2.0", "2.1"}) {
        SCOPED_TRACE(version);
        auto db = open(version);
        const UnitRow* unit = db->specTables().findUnit(2);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->name, "Foot Pounds");
        EXPECT_EQ(unit->display, "ft. lbs.");
        EXPECT_EQ(unit->extra, std::string(version) == "2.1" ? 12 : 0);
    }
    EXPECT_EQ(KezDb::readVersionWidth("2.0"), 116);
    EXPECT_EQ(KezDb::readVersionWidth("2.1"), 120);
}

TEST_F(SpecTablesTest, LookupsAndTheirFailures)
{
    auto db = open("2.3");
    SpecTables& tables = db->specTables();
    EXPECT_EQ(tables.findType(1)->flags, 3);
    EXPECT_EQ(dbError([&] { tables.findType(9); }).code(), MessageCode::BadData);
    const SpecImageRow* image = tables.findImage("fuse box");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name, "FUSE BOX");
    EXPECT_EQ(dbError([&] { tables.findImage("Wiring"); }).code(), MessageCode::BadData);

    tables.readConversions();
    ASSERT_EQ(tables.conversions().rows.size(), 1u);
    const ConversionRow& row = tables.conversions().rows[0];
    EXPECT_EQ(row.values[2], 2);
    EXPECT_FLOAT_EQ(row.numbers[0], 0.737562f);
    EXPECT_FLOAT_EQ(row.numbers[2], 1234567.25f);  // twelve characters, no terminator
    EXPECT_FLOAT_EQ(row.numbers[3], -40.0f);
}

TEST_F(SpecTablesTest, UnknownUnitIsReportedInHouse)
{
    test::TempDir dir;
    dir.write("kez.ini", "[Options]\nIN_HOUSE=1\n");
    setProfileFile(dir.file("kez.ini"));
    test::ScopedString unknownUnit(40185, "Unknown unit of measure %d.");
    platform::MessageBoxes::clearLog();

    auto db = open("2.3");
    EXPECT_EQ(db->specTables().findUnit(99), nullptr);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].text, "Unknown unit of measure 99.");
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3015u);

    clearProfileFile();
}

TEST_F(SpecTablesTest, TablesMissingFromTheDataBase)
{
    AdbWriter w("2.0");
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files_.open(w);
    EXPECT_EQ(db->specTables().findUnit(1), nullptr);
    EXPECT_EQ(db->specTables().findType(1), nullptr);
    EXPECT_EQ(db->specTables().findImage("x"), nullptr);

    auto old = open("1.9");
    EXPECT_EQ(dbError([&] { old->specTables().findUnit(1); }).code(), MessageCode::NotImplemented);
}

TEST_F(SpecTablesTest, TableBlockOfTheWrongType)
{
    AdbWriter w("2.3");
    AdbHeader header;
    header.itTable = w.itTable({});
    header.units = w.specTypeTable({});
    w.setHeader(header);
    auto db = files_.open(w);
    auto e = dbError([&] { db->specTables().findUnit(1); });
    EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
    EXPECT_NE(e.text().find("Expected data of type 33, but received data of type 35 at offset " +
                            std::to_string(w.offsetOf(header.units))),
              std::string::npos);
}

}  // namespace
