// The estimate document: lines from the data base with their group lines, the vehicle an
// estimate belongs to, removing lines, and the two line walks.

#include <gtest/gtest.h>

#include <map>

#include "estimates/DbNodeAttributes.h"
#include "estimates/Estimate.h"
#include "tests/estimates/EstimateStorageFixture.h"

namespace {

using namespace kez;
using kez::test::sampleCar;

// A small repair data base: component "Brakes" (100) > table of contents "Disc Brakes" (200) >
// part "Pads" (300), part "Rotor" (301), labor "Replace pads" (310).
struct FakeDb {
    struct Row {
        int type;
        const char* name;
        std::int32_t parent;
    };
    std::map<std::int32_t, Row> rows = {
        {100, {DbNodeAttributes::ComponentNode, "Brakes", 0}},
        {200, {1, "Disc Brakes", 100}},
        {300, {DbNodeAttributes::PartNode, "Pads", 200}},
        {301, {DbNodeAttributes::PartNode, "Rotor", 200}},
        {310, {DbNodeAttributes::LaborNode, "Replace pads", 200}},
    };
};

class FakeNode : public DbNodeAttributes {
public:
    FakeNode(const FakeDb& db, std::int32_t id) : db_(db), id_(id) {}
    std::int32_t id() const override { return id_; }
    int type() const override { return row().type; }
    std::string name() const override { return row().name; }
    std::string description() const override { return row().name; }
    std::string manufacturer() const override { return "OE"; }
    std::string number() const override { return "P-" + std::to_string(id_); }
    std::string price() const override { return "10.00"; }
    std::string uom() const override { return ""; }
    char skillLevel() const override { return 0; }
    std::string regularTime() const override { return "1.2"; }
    std::string warrantyTime() const override { return "1.0"; }
    std::unique_ptr<DbNodeAttributes> parent() const override
    {
        if (row().parent == 0)
            return nullptr;
        return std::make_unique<FakeNode>(db_, row().parent);
    }
    int childCountOfType(int type) const override
    {
        int n = 0;
        for (const auto& [id, r] : db_.rows)
            n += r.parent == id_ && r.type == type;
        return n;
    }

private:
    const FakeDb::Row& row() const { return db_.rows.at(id_); }
    const FakeDb& db_;
    std::int32_t id_;
};

std::unique_ptr<EstimateNode> note(const std::string& text, int heading = 0)
{
    auto line = std::make_unique<EstimateNode>();
    line->setDescription(text);
    line->setHeading(heading);
    return line;
}

class EstimateDocumentTest : public kez::test::EstimateStorageFixture {
protected:
    FakeDb db_;
    FakeNode node(std::int32_t id) const { return FakeNode(db_, id); }
};

TEST_F(EstimateDocumentTest, DataBaseLinesBringTheirGroupLinesAndTheCharge)
{
    host_.charge = "19.99";
    host_.current = sampleCar(1068, "Cherokee");
    host_.online = 77;
    Estimate estimate;
    ASSERT_TRUE(estimate.addDbNode(node(300)));
    EXPECT_EQ(estimate.info().carId(), 1068);
    EXPECT_EQ(estimate.info().onlineVehicleId(), 77);
    EXPECT_EQ(host_.broadcasts, std::vector<int>{EstimateVehicleCommand});

    EstimateNode& root = estimate.root();
    ASSERT_EQ(root.childCount(), 2);
    EstimateNode* charge = root.child(0);
    EXPECT_EQ(charge->id(), EstimateNode::informationAccessChargeId);
    EXPECT_EQ(charge->listPriceText(), "19.99");
    EXPECT_EQ(charge->quantityText(), "1");
    EXPECT_EQ(charge->taxClass(), EstimateNode::LaborTaxed);
    EstimateNode* component = root.child(1);
    EXPECT_EQ(component->id(), 100);
    EXPECT_EQ(component->heading(), 0);
    ASSERT_EQ(component->childCount(), 1);
    EstimateNode* group = component->child(0);
    EXPECT_EQ(group->id(), 200);
    EXPECT_EQ(group->heading(), 1);
    ASSERT_EQ(group->childCount(), 1);
    EXPECT_EQ(group->child(0)->kind(), EstimateNode::PartKind);

    // A second part of the group goes under the group line; a line held already is left alone.
    ASSERT_TRUE(estimate.addDbNode(node(310)));
    ASSERT_TRUE(estimate.addDbNode(node(300)));
    EXPECT_EQ(root.childCount(), 2);
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(1)->kind(), EstimateNode::LaborKind);
    EXPECT_EQ(group->child(1)->rateLetter(), estimate.info().rateLetter());
    EXPECT_TRUE(estimate.hasUnsavedData());
}

TEST_F(EstimateDocumentTest, LinesOfAnotherVehicleAreRefused)
{
    host_.current = sampleCar(1068, "Cherokee");
    Estimate estimate;
    ASSERT_TRUE(estimate.addDbNode(node(300)));
    host_.current = sampleCar(1070, "Wrangler");
    EXPECT_FALSE(estimate.addDbNode(node(301)));
    EXPECT_EQ(dialogs_.otherVehicleShown, 1);
    EXPECT_FALSE(estimate.addNode(note("Check"), Estimate::OtherVehicle::RefuseAndShow));
    EXPECT_EQ(dialogs_.otherVehicleShown, 2);
    EXPECT_EQ(estimate.findNode(301, EstimateNode::ById), nullptr);
    EXPECT_EQ(estimate.info().carId(), 1068);
    // Lines that do not insist on the vehicle still go in.
    EXPECT_TRUE(estimate.addNode(note("Check")));
}

TEST_F(EstimateDocumentTest, RemovingTheLastPartTakesTheEmptyGroupsAndTheChargeAlong)
{
    host_.charge = "5.00";
    Estimate estimate;
    estimate.addDbNode(node(300));
    estimate.addDbNode(node(301));
    estimate.removeDbNode(300);
    EXPECT_NE(estimate.findNode(200, EstimateNode::ById), nullptr);
    EXPECT_NE(estimate.findNode(EstimateNode::informationAccessChargeId, EstimateNode::ById),
              nullptr);
    estimate.removeDbNode(301);
    EXPECT_EQ(estimate.root().childCount(), 0);

    // A new estimate whose data-base lines all went again has nothing to save.
    EXPECT_TRUE(estimate.isNewAndEmpty());
}

TEST_F(EstimateDocumentTest, InsertBeforePlacesTheLineOrAppendsIt)
{
    Estimate estimate;
    estimate.addNode(note("first"));
    EstimateNode* first = estimate.root().child(0);
    EXPECT_TRUE(estimate.insertBefore(first, note("before")));
    EXPECT_EQ(estimate.root().child(0)->description(), "before");
    EstimateNode loose;
    EXPECT_TRUE(estimate.insertBefore(&loose, note("last")));
    EXPECT_EQ(estimate.root().child(2)->description(), "last");
}

TEST_F(EstimateDocumentTest, WalksIndentShownLinesAndSkipGroupHeadings)
{
    Estimate estimate;
    auto a = note("Engine", 1);
    auto b = note("Cooling");
    auto c = note("Water pump");
    auto d = note("Seal");
    c->addChild(std::move(d));
    b->addChild(std::move(c));
    a->addChild(std::move(b));
    estimate.addNode(std::move(a));
    estimate.addNode(note("Empty heading", 1));

    std::vector<std::pair<std::string, int>> laid;
    estimate.layoutLines([&](EstimateNode& line) {
        laid.emplace_back(line.displayText(), line.indent());
    });
    std::vector<std::pair<std::string, int>> expected = {
        {"Cooling", 0}, {"     Water pump", 5}, {"          Seal", 10}, {"", 0}};
    EXPECT_EQ(laid, expected);

    std::vector<std::pair<std::string, int>> walked;
    estimate.walkLines([&](EstimateNode* line, int level) {
        walked.emplace_back(line ? line->displayText() : "(end)", level);
    });
    std::vector<std::pair<std::string, int>> expectedWalk = {
        {"Cooling", 0}, {"Water pump", 1}, {"Seal", 2}, {"(end)", 0}};
    EXPECT_EQ(walked, expectedWalk);
}

}  // namespace
