#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/AtoZList.h"
#include "data/DbNode.h"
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
        {1068, 1, {"Brakes|Brakes|1", "BRAKES|Brakes|1", "Engine|Brakes|1",
                   "Electrical|Electrical|1"}},
        {1027, 1, {"Brakes|Brakes|1", "BRAKES|Brakes|1", "Engine|Brakes|1"}},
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
    // The repair index is not in the sample.
    AtoZList repair(*db, AtoZList::RepairIndex);
    EXPECT_EQ(repair.loadMap(1068), 0);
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
    EXPECT_EQ(list.findByPrefix("", nodes, nullptr), 4);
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
        AtoZList list(*db, AtoZList::EstimateIndex);
        EXPECT_EQ(list.loadMap(7), 0);
        EXPECT_TRUE(list.entries().empty());
    }
}

}  // namespace
