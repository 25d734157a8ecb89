#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/AtoZList.h"
#include "data/ByteReader.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleAtoZIndex.h"
#include "tools/sample/SampleDataBase.h"

namespace {

using namespace kez;
using sample::BlockRef;

std::vector<std::string> namesOf(const std::vector<CComNames>& entries)
{
    std::vector<std::string> names;
    for (const CComNames& entry : entries)
        names.push_back(entry.name + "|" + entry.group + "|" + std::to_string(entry.depth));
    return names;
}

// The sample's estimate index: each vehicle loads the names blocks its mask selects.
TEST(AtoZListTest, LoadsTheNamesOfTheVehicle)
{
    struct Case {
        std::int32_t carId;
        int loaded;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1068, 1, {"Parts & Labor|Parts & Labor|0", "Brakes|Brakes|1", "BRAKES|Brakes|1",
                   "Engine|Brakes|1", "Electrical|Electrical|1", "Suspension|Suspension|1",
                   "Front Suspension|Suspension|2", "Rear Suspension|Suspension|2"}},
        {1027, 1, {"Parts & Labor|Parts & Labor|0", "Brakes|Brakes|1", "BRAKES|Brakes|1",
                   "Engine|Brakes|1", "Suspension|Suspension|1", "Front Suspension|Suspension|2",
                   "Rear Suspension|Suspension|2"}},
        {1001, 0, {}},
    };
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carId);
        db->setCarId(c.carId);
        AtoZList list(*db, AtoZList::EstimateIndex);
        EXPECT_EQ(list.loadMap(c.carId), c.loaded);
        EXPECT_EQ(namesOf(list.entries()), c.names);
    }
    // The repair and maintenance indexes list 1068 and not 1001.
    for (int kind : {AtoZList::RepairIndex, AtoZList::MaintenanceIndex}) {
        SCOPED_TRACE(kind);
        AtoZList list(*db, kind);
        db->setCarId(1068);
        EXPECT_EQ(list.loadMap(1068), 1);
        EXPECT_FALSE(list.entries().empty());
        db->setCarId(1001);
        EXPECT_EQ(list.loadMap(1001), 0);
    }
}

// Counts what a load tells the user.
struct ReportCounter {
    ReportCounter()
    {
        setAtoZReports({[this](const AtoZErr& e) { errors.push_back(e.code()); },
                        [this] { ++notListed; }});
    }
    ~ReportCounter() { setAtoZReports({}); }
    std::vector<int> errors;
    int notListed = 0;
};

// A data base whose estimate index (root entry 1) names a small tree: root > Brakes > Pads, and
// Engine; vehicle 7 has names block 0, vehicle 8 block 1, vehicle 7 is listed again with block 1.
struct SmallIndex {
    explicit SmallIndex(const std::string& version = "2.3")
    {
        sample::AdbWriter w(version);
        BlockRef pads = sample::addToc(w, "Pads");
        BlockRef brakes = sample::addToc(w, "Brakes", w.childListForAll({pads}));
        BlockRef engine = sample::addToc(w, "Engine");
        BlockRef root = sample::addToc(w, "Parts", w.childListForAll({brakes, engine}));
        sample::AtoZIndex index;
        index.namesBlocks = {
            {{"Brakes", {root, brakes}}, {"Pads", {root, brakes, pads}, 4, 2},
             {"Disc Brakes", {root, brakes}, 1}},
            {{"Engine", {root, engine}}},
        };
        index.cars = {{7, {0}}, {8, {1}}, {7, {1}}};
        sample::AdbHeader header;
        header.itTable = w.itTable({{3, 0, 0, "Description"}});
        header.roots = {{1, root, 0, sample::addAtoZIndex(w, index)}};
        w.setHeader(header);
        db = files.open(w);
    }
    test::AdbFiles files;
    std::unique_ptr<test::CountingDb> db;
};

TEST(AtoZListTest, EntriesCarryFlagsSortKeysAndPathKeys)
{
    EXPECT_EQ(offsetCrc(0), 0x2144DF1Cu);
    EXPECT_EQ(offsetCrc(1), 0x99F8B879u);
    SmallIndex index;
    index.db->setCarId(7);
    AtoZList list;
    ASSERT_EQ(list.loadMap(*index.db, AtoZList::EstimateIndex, 7), 1);
    const auto& e = list.entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(namesOf(e), (std::vector<std::string>{"Brakes|Brakes|1", "Pads|Brakes|2",
                                                    "Disc Brakes|Brakes|1"}));
    EXPECT_EQ(e[1].flags, 4);
    EXPECT_EQ(e[1].sortKey, 2);
    EXPECT_EQ(e[2].flags, 1);
    EXPECT_EQ(e[0].alias, -1);
    EXPECT_EQ(AtoZList::deepestDepth, 2);
    // Equal paths give equal keys; a child's parent key is its parent's path key.
    EXPECT_EQ(e[0].pathKey, e[2].pathKey);
    EXPECT_EQ(e[1].parentKey, e[0].pathKey);
    EXPECT_NE(e[0].pathKey, e[0].parentKey);
    EXPECT_EQ(list.pathOffsets(e[1]).size(), 3u);
    EXPECT_EQ(list.nodeForEntry(e[1])->parent().name(true), "Brakes");
}

// Loads in sequence on one list: the blocks are read once for the same kind and vehicle, a vehicle
// not listed is reported and read again next time, and the first record of a car id counts.
TEST(AtoZListTest, LoadsOnlyWhatChanged)
{
    struct Step {
        std::int32_t carId;
        int kind;
        int loaded;
        bool reads;
        int notListed;
        std::vector<std::string> names;
    };
    const Step steps[] = {
        {7, AtoZList::EstimateIndex, 1, true, 0, {"Brakes", "Pads", "Disc Brakes"}},
        {7, AtoZList::EstimateIndex, 1, false, 0, {"Brakes", "Pads", "Disc Brakes"}},
        {9, AtoZList::EstimateIndex, 0, true, 1, {"Brakes", "Pads", "Disc Brakes"}},
        {9, AtoZList::EstimateIndex, 0, true, 2, {"Brakes", "Pads", "Disc Brakes"}},
        {8, AtoZList::EstimateIndex, 1, true, 2, {"Engine"}},
        {8, AtoZList::RepairIndex, 0, false, 2, {"Engine"}},
        {8, AtoZList::EstimateIndex, 1, true, 2, {"Engine"}},
    };
    ReportCounter reports;
    SmallIndex index;
    AtoZList list;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.carId) + " kind " + std::to_string(step.kind));
        index.db->setCarId(step.carId);
        const int before = index.db->reads;
        EXPECT_EQ(list.loadMap(*index.db, step.kind, step.carId), step.loaded);
        EXPECT_EQ(index.db->reads > before, step.reads);
        EXPECT_EQ(reports.notListed, step.notListed);
        std::vector<std::string> names;
        for (const CComNames& entry : list.entries())
            names.push_back(entry.name);
        EXPECT_EQ(names, step.names);
    }
    EXPECT_TRUE(reports.errors.empty());
}

// Formats up to "1.6" keep no extra values, so their data bases have no index.
TEST(AtoZListTest, OldFormatsHaveNoIndex)
{
    for (const char* version : {"1.5", "1.6"}) {
        SCOPED_TRACE(version);
        SmallIndex index(version);
        EXPECT_EQ(AtoZList::mapOffset(*index.db, AtoZList::EstimateIndex), 0);
        AtoZList list(*index.db, AtoZList::EstimateIndex);
        EXPECT_EQ(list.loadMap(7), 0);
    }
    SmallIndex current("1.7");
    EXPECT_NE(AtoZList::mapOffset(*current.db, AtoZList::EstimateIndex), 0);
    EXPECT_EQ(AtoZList::mapOffset(*current.db, AtoZList::MaintenanceIndex), 0);
}

TEST(AtoZListTest, BlocksOfTheWrongTypeAreRefusedByEachReader)
{
    SmallIndex index;
    AtoZList list(*index.db, AtoZList::EstimateIndex);
    const std::int32_t map = AtoZList::mapOffset(*index.db, AtoZList::EstimateIndex);
    ByteReader reader;
    size_t length = 0;
    int type = 0;
    list.readNode(map, length, type, AtoZMapBlock, reader);
    EXPECT_EQ(type, AtoZMapBlock);
    EXPECT_EQ(length, reader.length());
    try {
        list.readNode(map, length, type, AtoZCarsBlock, reader);
        ADD_FAILURE() << "no AtoZErr";
    } catch (const AtoZErr& error) {
        EXPECT_EQ(error.code(), 1001);
        EXPECT_EQ(error.text(), "Error!! AtoZ when reading node did not get right type of 28");
    }
    const KezDbException dbError = test::dbError(
        [&] { list.readChecked(reader, map, length, type, NodePathBlock); });
    EXPECT_EQ(dbError.code(), MessageCode::WrongTypeAtOffset);
}

TEST(AtoZListTest, FindsNodesByPrefixWithTheirWayFromTheRoot)
{
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    db->setCarId(1068);
    AtoZList list(*db, AtoZList::EstimateIndex);
    ASSERT_EQ(list.loadMap(1068), 1);
    std::vector<DbNodePtr> nodes;
    std::vector<std::string> groups;
    EXPECT_EQ(list.findByPrefix("bra", nodes, &groups), 2);
    EXPECT_EQ(groups, (std::vector<std::string>{"Brakes", "Brakes"}));
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]->name(true), "Brakes");
    EXPECT_EQ(nodes[0]->parent().name(true), "Parts & Labor");
    EXPECT_EQ(list.findByPrefix("akes", nodes, nullptr), 0);
    EXPECT_EQ(list.findByPrefix("", nodes, nullptr), 8);
}

// Index blocks that are not what they should be end the load, never the process.
TEST(AtoZListTest, DamagedIndexLoadsNothing)
{
    struct Case {
        const char* name;
        std::function<BlockRef(sample::AdbWriter&, BlockRef node)> map;
    };
    auto names = [](sample::AdbWriter& w, BlockRef node, const std::string& tail) {
        sample::BlockData path;
        path.ref(node);
        sample::BlockData data;
        data.ref(w.add(sample::adb::NodePath, std::move(path))).u8(0).raw(tail);
        return w.add(sample::adb::AtoZNames, std::move(data));
    };
    auto mapOf = [](sample::AdbWriter& w, BlockRef names) {
        sample::BlockData cars;
        cars.i32(7).ref(w.add(sample::adb::BitMask, sample::BlockData().u8(1)));
        sample::BlockData map;
        map.ref(w.add(sample::adb::AtoZCars, std::move(cars))).ref(names);
        return w.add(sample::adb::AtoZMap, std::move(map));
    };
    const Case cases[] = {
        {"the map is another block",
         [](sample::AdbWriter& w, BlockRef node) { return node; }},
        {"a name without its end",
         [&](sample::AdbWriter& w, BlockRef node) { return mapOf(w, names(w, node, "Brak")); }},
        {"a names block ending inside its sort key",
         [&](sample::AdbWriter& w, BlockRef node) {
             return mapOf(w, names(w, node, std::string("Brakes\0\x01", 8)));
         }},
        {"an empty node path",
         [&](sample::AdbWriter& w, BlockRef node) {
             sample::BlockData data;
             data.ref(w.add(sample::adb::NodePath, sample::BlockData())).u8(0).text("A").i16(0);
             return mapOf(w, w.add(sample::adb::AtoZNames, std::move(data)));
         }},
        {"a names block naming a table of contents as its path",
         [&](sample::AdbWriter& w, BlockRef node) {
             sample::BlockData data;
             data.ref(node).u8(0).text("Brakes").i16(0);
             return mapOf(w, w.add(sample::adb::AtoZNames, std::move(data)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sample::AdbWriter w("2.3");
        BlockRef root = sample::addToc(w, "Parts");
        sample::AdbHeader header;
        header.itTable = w.itTable({{3, 0, 0, "Description"}});
        header.roots = {{1, root, 0, c.map(w, root)}};
        w.setHeader(header);
        test::AdbFiles files;
        auto db = files.open(w);
        db->setCarId(7);
        ReportCounter reports;
        AtoZList list(*db, AtoZList::EstimateIndex);
        EXPECT_EQ(list.loadMap(7), 0);
        EXPECT_TRUE(list.entries().empty());
        EXPECT_EQ(reports.errors, std::vector<int>{1001});
    }
}

}  // namespace
