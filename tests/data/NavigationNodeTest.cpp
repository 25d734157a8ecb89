#include <gtest/gtest.h>

#include "data/BlockType.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "data/NavigationNodes.h"
#include "tests/data/AdbFixture.h"

namespace {

using namespace kez;
using namespace kez::sample;
using kez::test::AdbFiles;
using kez::test::dbError;

TEST(BulletinNodeTest, RecordLayoutByVersion)
{
    struct Case {
        const char* version;
        bool lowMaskStored, highMaskStored;
    };
    const Case cases[] = {{"1.7", false, false}, {"1.8", true, false}, {"2.0", true, true}};
    AdbFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        AdbWriter w(c.version);
        // The mask names an article (type 4) and a type 32 child; the child list holds a table
        // of contents only.
        BlockRef children = w.childListForAll({addToc(w, "Related")});
        BlockRef bulletin = addBulletin(w, {"Brake Noise", children, 1u << 4, 1u, "07-12-03",
                                            "03/15/2007", "Squeal when braking lightly.", 1});
        test::setSingleRootHeader(w, bulletin);
        auto db = files.open(w);
        auto node = db->nodeAt(w.offsetOf(bulletin));
        EXPECT_EQ(node->name(), "Brake Noise");
        EXPECT_EQ(node->number(), "07-12-03");
        EXPECT_EQ(node->date(), "03/15/2007");
        EXPECT_EQ(node->synopsis(), "Squeal when braking lightly.");
        EXPECT_EQ(node->customerInterest(), c.lowMaskStored ? 1 : 0);
        EXPECT_TRUE(node->hasChildren());
        // Without a mask the child list answers.
        EXPECT_EQ(node->hasChildOfType(TableOfContentsBlock), !c.lowMaskStored);
        EXPECT_EQ(node->hasChildOfType(ArticleBlock), c.lowMaskStored);
        EXPECT_EQ(node->hasChildOfType(32), c.highMaskStored);
        EXPECT_EQ(dbError([&] { node->price(); }).code(), MessageCode::MissingAttribute);
    }
}

TEST(BulletinNodeTest, HighMaskWordOnly)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef bulletin = addBulletin(w, {"B", kNoBlock, 0, 1, "1", "", "", -1});
    test::setSingleRootHeader(w, bulletin);
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(bulletin));
    EXPECT_TRUE(node->hasChildren());
    EXPECT_TRUE(node->hasChildOfType(32));
    EXPECT_FALSE(node->hasChildOfType(0));
    EXPECT_EQ(node->customerInterest(), -1);
}

TEST(PromNodeTest, FieldsAndBulletins)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef prom = addProm(w, {"AJKL", "1227747", "BCC-4", "16197427", "Replaces earlier PROM",
                                "16197428", "AJKM", {{"Chevrolet", "91-65-6E"}, {"GMC", "91-92"}}});
    BlockRef empty = addProm(w, {"S", "", "", "N", "", "", "", {}});
    BlockRef negative = w.add(adb::Prom, BlockData().i32(1).raw(std::string(7, '\0')).i16(-1));
    BlockRef tooMany = w.add(adb::Prom, BlockData().i32(1).raw(std::string(7, '\0')).i16(3)
                                            .text("one").text("bulletin"));
    test::setSingleRootHeader(w, addToc(w, "Root"));
    auto db = files.open(w);

    auto node = db->nodeAt(w.offsetOf(prom));
    EXPECT_EQ(node->scanId(), "AJKL");
    EXPECT_EQ(node->extId(), "1227747");
    EXPECT_EQ(node->bcc(), "BCC-4");
    EXPECT_EQ(node->number(), "16197427");
    EXPECT_EQ(node->note(), "Replaces earlier PROM");
    EXPECT_EQ(node->superPartNum(), "16197428");
    EXPECT_EQ(node->superScanId(), "AJKM");
    ASSERT_EQ(node->nTSB(), 2);
    EXPECT_EQ(node->PROMtsbMake(1), "GMC");
    EXPECT_EQ(node->PROMtsbNumber(0), "91-65-6E");
    EXPECT_EQ(dbError([&] { node->PROMtsbMake(2); }).code(), MessageCode::BadData);
    EXPECT_EQ(dbError([&] { node->PROMtsbNumber(-1); }).code(), MessageCode::BadData);

    EXPECT_EQ(db->nodeAt(w.offsetOf(empty))->nTSB(), 0);
    for (BlockRef bad : {negative, tooMany})
        EXPECT_EQ(dbError([&] { db->nodeAt(w.offsetOf(bad)); }).code(), MessageCode::BadData);
}

TEST(ServiceIntervalNodeTest, Fields)
{
    AdbFiles files;
    AdbWriter w("2.3");
    BlockRef interval = addServiceInterval(
        w, {30000, 334, 120, "Engine Oil & Filter", true, ' ', "Severe service",
            "Use SAE 5W-30", "Replace the filter at every oil change."});
    test::setSingleRootHeader(w, interval);
    auto db = files.open(w);
    auto node = db->nodeAt(w.offsetOf(interval));
    EXPECT_EQ(node->getMileage(), 30000);
    EXPECT_EQ(node->getItId(), 334);
    EXPECT_EQ(node->getCompId(), 120);
    EXPECT_EQ(node->getCompName(), "Engine Oil & Filter");
    EXPECT_EQ(node->getSevere(), 'Y');
    EXPECT_EQ(node->getWarranty(), ' ');
    EXPECT_EQ(node->getQualifier(), "Severe service");
    EXPECT_EQ(node->getLubeNote(), "Use SAE 5W-30");
    EXPECT_EQ(node->getNotes(), "Replace the filter at every oil change.");
    EXPECT_EQ(node->name(), "");
    EXPECT_FALSE(node->hasChildren());
    EXPECT_EQ(db->rootNode(0).name(true), "");
}

TEST(NavigationNodeTest, FeatureInformationTypes)
{
    struct Case {
        int feature;
        std::int32_t itId;
        bool belongs;
    };
    const Case cases[] = {
        {4, 90, true},  {4, 38, true},   {4, 12, true},  {4, 83, true},  {4, 3, false},
        {2, 12, false}, {2, 344, true},  {2, 337, true}, {2, 90, false}, {5, 12, true},
        {5, 334, true}, {5, 337, false}, {3, 13, false}, {0, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isFeatureInformationType(c.feature, c.itId), c.belongs)
            << c.feature << " " << c.itId;
}

}  // namespace
