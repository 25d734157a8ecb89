#include <gtest/gtest.h>

#include "data/DbNode.h"
#include "tests/data/AdbFixture.h"
#include "tools/sample/SampleDataBase.h"

namespace {

using namespace kez;

// The names of the node's children, in order.
std::vector<std::string> childNames(const DbNode& node)
{
    std::vector<std::string> names;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        names.push_back(child.name(true));
    return names;
}

TEST(SampleDataBaseTest, EachVehicleGroupSeesItsOwnTree)
{
    test::AdbFiles files;
    auto db = files.open(sample::sampleMainDataBase());
    EXPECT_EQ(db->version(), "2.3");
    for (std::int32_t root : {0, 1, 2})
        EXPECT_FALSE(db->rootNode(root).empty()) << "root " << root;

    using Names = std::vector<std::string>;
    db->setCarId(sample::kSedanCarIds);
    EXPECT_EQ(childNames(db->rootNode(0)),
              (Names{"Engine, 2.0L L4", "Brakes", "Manual Transmission", "Electrical"}));
    db->setCarId(sample::kPickupCarIds + sample::kCarIdsPerGroup - 1);
    DbNode repair = db->rootNode(0);
    EXPECT_EQ(childNames(repair), (Names{"Engine, 5.3L V8", "Brakes", "Automatic Transmission",
                                         "Transfer Case", "Electrical"}));
    EXPECT_EQ(childNames(repair.firstChild()),
              (Names{"Description & Operation", "Testing & Inspection", "Diagnosis",
                     "Specifications"}));
    db->setCarId(sample::kSuvCarIds + sample::kCarIdsPerGroup);  // past the last group
    EXPECT_TRUE(childNames(db->rootNode(0)).empty());
}

}  // namespace
