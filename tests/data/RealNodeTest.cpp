#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/RealNode.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleArticles.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

TEST(NodeFactoryTest, MissingAttributeNamesItselfAndTheType)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef toc = addToc(w, "Contents");
    test::setSingleRootHeader(w, toc);
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(toc));
    auto e = dbError([&] { node->price(); });
    EXPECT_EQ(e.code(), MessageCode::MissingAttribute);
    EXPECT_EQ(e.helpId(), 4014);
    EXPECT_NE(e.text().find("Unable to get price from a node with a type of Table of Contents"),
              std::string::npos);
}

TEST(NodeFactoryTest, BlocksThatMakeNoNode)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef link = w.add(adb::ComponentLink, BlockData().i32(1));
    BlockRef high = w.add(0x85, BlockData().i32(1));  // a type byte from 128 up
    BlockRef ranges = w.childListForAll({});
    test::setSingleRootHeader(w, addToc(w, "Root"));
    std::string bytes = w.bytes();
    auto db = files.open(bytes);
    const std::int32_t outside = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t offset :
         {w.offsetOf(link), w.offsetOf(high), w.offsetOf(ranges), outside - 2, outside, -4})
        EXPECT_EQ(dbError([&] { db->nodeAt(offset); }).code(), MessageCode::NoNodeClass) << "offset " << offset;
}

TEST(NodeFactoryTest, RecordsShorterThanTheirFields)
{
    AdbFiles files;
    AdbWriter w("2.3");
    const BlockRef cases[] = {
        w.add(adb::TableOfContents, BlockData().i32(5).raw("no terminator")),
        w.add(adb::TableOfContents, BlockData().i16(5)),  // not even the id
        w.add(adb::Component, BlockData().i32(5).text("Engine").i32(0)),
        w.add(adb::InformationType, BlockData().i32(5).i32(3)),
    };
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);
    for (BlockRef block : cases)
        EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(block)); }).code(), MessageCode::BadData);
}

TEST(RealNodeTest, NoChildListIsAnsweredWithoutReading)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef leaf = addToc(w, "Leaf");
    test::setSingleRootHeader(w, leaf);
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(leaf));
    int reads = db->reads;
    EXPECT_FALSE(node->hasChildren());
    EXPECT_FALSE(node->hasChildOfType(TableOfContentsBlock));
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_EQ(node->firstChild(), nullptr);
    EXPECT_EQ(db->reads, reads);
}

TEST(RealNodeTest, ChildListWithoutChildrenIsReadAgain)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef node = addToc(w, "Node", w.childList({{1001, 10, {addToc(w, "Child")}}}));
    test::setSingleRootHeader(w, node);
    auto db = files.open(w);
    auto real = db->nodeAt(w.offsetOf(node));
    db->setCarId(2000);
    EXPECT_FALSE(real->hasChildren());
    db->setCarId(1005);
    EXPECT_TRUE(real->hasChildren());  // nothing was kept for the first vehicle
    EXPECT_EQ(real->childCount(), 1);
}

TEST(RealNodeTest, ComponentNameIsTheNearestComponentAbove)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef inner = addComponent(w, {"Water Pump"});
    BlockRef toc = addToc(w, "Cooling", w.childListForAll({inner}));
    BlockRef outer = addComponent(w, {"Engine", w.childListForAll({toc})});
    test::setSingleRootHeader(w, addToc(w, "Root", w.childListForAll({outer})));
    auto db = files.open(w);
    db->setCarId(1001);
    DbNode root = db->rootNode(0);
    DbNode engine = root.firstChild();
    DbNode pump = engine.firstChild().firstChild();
    EXPECT_EQ(pump.name(false), "Water Pump");
    EXPECT_EQ(pump.componentName(), "Engine");
    EXPECT_TRUE(pump.hasParentType(ComponentBlock));
    EXPECT_FALSE(pump.hasParentType(InformationTypeBlock));
    EXPECT_EQ(engine.componentName(), "");
    EXPECT_EQ(root.getReal()->parent(), nullptr);
}

TEST(RealNodeTest, TableAtFollowsTableRecords)
{
    AdbFiles files;
    AdbWriter w("2.3");
    TableRecordWriter cells;
    cells.cell(1, 1, 0, "Wheel nuts");
    BlockRef table = addTableData(w, "Torque", cells.tableData(0, 0));
    BlockRef record = addTableRecord(w, table);
    BlockRef selfRef = w.reserve(adb::TableRecord);
    w.set(selfRef, BlockData().i32(1).ref(selfRef));
    BlockRef loopA = w.reserve(adb::TableRecord);
    BlockRef loopB = addTableRecord(w, loopA);
    w.set(loopA, BlockData().i32(2).ref(loopB));
    BlockRef root = addToc(w, "Root");
    test::setSingleRootHeader(w, root);
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(root));

    for (BlockRef at : {table, record}) {
        Table t = node->tableAt(w.offsetOf(at));
        ASSERT_FALSE(t.empty());
        ASSERT_NE(t.cell(0, 0), nullptr);
        EXPECT_EQ(t.cell(0, 0)->text(), "Wheel nuts");
    }
    auto e = dbError([&] { node->tableAt(w.offsetOf(root)); });
    EXPECT_EQ(e.code(), MessageCode::WrongTypeAtOffset);
    EXPECT_NE(e.text().find("type 7, but received data of type 1"), std::string::npos);
    for (BlockRef cycle : {selfRef, loopA})
        EXPECT_EQ(dbError([&] { node->tableAt(w.offsetOf(cycle)); }).code(), MessageCode::WrongTypeAtOffset);
}

TEST(NavigationNodesTest, RecordLayoutsByVersion)
{
    struct Case {
        const char* version;
        std::int32_t componentClass;  // expected
        bool compIdStored;
        bool itNameStored;
    };
    const Case cases[] = {
        {"1.4", 'C', false, true},
        {"1.6", 'X', false, true},
        {"2.0", 'X', false, false},
        {"2.1", 'X', true, false},
    };
    AdbFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbWriter w(c.version);
        BlockRef component = addComponent(w, {"Engine", kNoBlock, kNoBlock, 'X', 4242});
        BlockRef it = addInformationType(w, 3, kNoBlock, "Own Name");
        BlockRef shared = addInformationType(w, 335);
        test::setSingleRootHeader(w, addToc(w, "Root"), {{3, 0, 0, "Table Name"}});
        auto db = files.open(w);
        auto comp = db->nodeAt(w.offsetOf(component));
        EXPECT_EQ(comp->name(), "Engine");
        EXPECT_EQ(comp->componentClass(), c.componentClass);
        EXPECT_EQ(comp->compId(), c.compIdStored ? 4242 : comp->id());
        auto itNode = db->nodeAt(w.offsetOf(it));
        EXPECT_EQ(itNode->IT_ID(), 3);
        if (db->compareVersion("1.6") >= 0) {
            EXPECT_EQ(itNode->displayName(false), c.itNameStored ? "Own Name" : "Table Name");
        }
        EXPECT_EQ(db->nodeAt(w.offsetOf(shared))->id(), -2999999);
    }
}

TEST(NavigationNodesTest, ManufacturerNameByVehicle)
{
    for (const char* version : {"1.7", "1.8"}) {
        SCOPED_TRACE(version);
        AdbFiles files;
        AdbWriter w(version);
        BlockRef v8 = addMfgName(w, "Engine, 5.3L V8");
        BlockRef v6 = addMfgName(w, "Engine, 3.5L V6");
        BlockRef link = w.childList({{100, 10, {v8}}, {200, 10, {v8, v6}}});
        BlockRef sub = addComponent(w, {"Oil Pump", kNoBlock, kNoBlock, 'Q'});
        BlockRef engine = addComponent(w, {"Engine", w.childListForAll({sub}), link});
        test::setSingleRootHeader(w, addToc(w, "Root", w.childListForAll({engine})));
        auto db = files.open(w);

        db->setCarId(105);
        DbNode comp = db->rootNode(0).firstChild();
        EXPECT_EQ(comp.name(false), "Engine");
        EXPECT_EQ(comp.name(true), "Engine, 5.3L V8");
        EXPECT_TRUE(comp.mfgName());
        EXPECT_EQ(comp.firstChild().qualifiedName(), "Engine, 5.3L V8, Oil Pump");

        db->setCarId(205);  // two names: the plain one
        DbNode other = db->rootNode(0).firstChild();
        EXPECT_EQ(other.name(true), "Engine");
        EXPECT_FALSE(other.mfgName());
    }
}

}  // namespace
