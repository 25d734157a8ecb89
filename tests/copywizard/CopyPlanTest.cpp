/*
 * Checks how a copy plan spreads the chosen discs over the chosen drives, and how later moves
 * change the space left. Each test goes through prepare(), which writes a disc list, defines
 * drives, marks the selections and builds the plan last. placements() and driveOrder() then turn
 * the plan into short strings to compare. The plan works on the fixture's discs_ and devices_, so
 * both must be filled before build(), and whatever is moved or marked afterwards lasts until the
 * next build.
 */
#include <gtest/gtest.h>

#include "copywizard/CopyPlan.h"
#include "copywizard/InstalledDiscs.h"
#include "tests/copywizard/WizardFixture.h"
#include "tools/sample/SampleDiscList.h"

namespace {

using kez::AvailableDevices;
using kez::AvailableDiscs;
using kez::CopyPlan;
using kez::InstalledDiscs;

// A unit of size: a whole number of sectors, and 3 units are more than the 3 GB a drive keeps.
constexpr std::int64_t kUnit = 2048 * 1'000'000;

struct DriveSpec {
    char letter;
    UINT type;
    int freeUnits;
    bool selected = true;
};

struct DiscSpec {
    const char* name;
    int units;
    bool selected = true;
};

class CopyPlanTest : public kez::test::WizardFixture {
protected:
    // Selections are marks on loaded records, so they follow loadDiscList() and findDevices() and
    // come before build(). Discs are matched by position, drives by letter. A failed ASSERT leaves
    // only this function; the calling test goes on.
    void prepare(const std::vector<DriveSpec>& drives, const std::vector<DiscSpec>& discs)
    {
        std::vector<kez::sample::DiscListDisc> list;
        for (const auto& d : discs)
            list.push_back({d.name, d.name, "id.cid", {{"\\F", d.units * kUnit}}});
        dir_.write("SubsetListP4.xml", kez::sample::discListXml(list));
        ASSERT_TRUE(discs_.loadDiscList()) << discs_.loadError();
        for (int i = 0; i < discs_.count(); ++i)
            discs_.disc(i).selected = discs[static_cast<size_t>(i)].selected;
        for (const auto& d : drives)
            defineDrive(d.letter, d.type, static_cast<unsigned long long>(d.freeUnits) * kUnit);
        devices_.findDevices(true);
        // Device roots are in lower case: 'D' - 'A' + 'a' is 'd'.
        for (int i = 0; i < devices_.count(); ++i)
            for (const auto& d : drives)
                if (devices_.device(i).root[0] == d.letter - 'A' + 'a')
                    devices_.device(i).selected = d.selected;
        plan_.build();
    }

    // "disc>drive" per entry in plan order ("disc>-" without room).
    std::string placements() const
    {
        std::string out;
        for (int i = 0; i < plan_.entryCount(); ++i) {
            auto entry = plan_.entry(i);
            out += entry.disc.name + ">" + (entry.noRoom ? "-" : entry.root.substr(0, 1)) + " ";
        }
        return out;
    }

    std::string driveOrder()
    {
        std::string out;
        for (int i = 0; i < plan_.deviceCount(); ++i)
            out += plan_.device(i).root.substr(0, 1) + "=" +
                   std::to_string(plan_.remainingFree(i) / kUnit) + " ";
        return out;
    }

    // Members are constructed in this order: devices_ needs installed_, and plan_ needs discs_ and
    // devices_.
    InstalledDiscs installed_;
    AvailableDiscs discs_{dir_.file("SubsetListP4.xml")};
    AvailableDevices devices_{installed_};
    CopyPlan plan_{discs_, devices_};
};

TEST_F(CopyPlanTest, DiscsGoLargestFirstOntoDrivesByAForwardCursor)
{
    // A disc goes to the first drive from the cursor on that has more room than its size. Second
    // row: L (6) leaves d with 4, M (5) moves the cursor to e and leaves 1, so S (3) finds no room
    // although d still has 4. Third row: B (5) fits neither 4 nor 5, the cursor returns to d, and
    // C (4) passes d, which has exactly 4, and lands on e.
    struct Case {
        const char* what;
        std::vector<DriveSpec> drives;
        std::vector<DiscSpec> discs;
        const char* placements;
        const char* drives_left;  // plan drive order with units left
    } cases[] = {
        {"network drives first", {{'E', DRIVE_FIXED, 50}, {'X', DRIVE_REMOTE, 10}}, {{"A", 1}},
         "A>x ", "x=9 e=50 "},
        {"the cursor never goes back to a drive with room",
         {{'D', DRIVE_FIXED, 10}, {'E', DRIVE_FIXED, 6}}, {{"S", 3}, {"L", 6}, {"M", 5}},
         "L>d M>e S>- ", "d=4 e=1 "},
        {"a disc without room sends the cursor back to the first drive",
         {{'D', DRIVE_FIXED, 10}, {'E', DRIVE_FIXED, 5}}, {{"A", 6}, {"B", 5}, {"C", 4}},
         "A>d B>- C>e ", "d=4 e=1 "},
        {"most free space first, whatever the letter",
         {{'E', DRIVE_FIXED, 10}, {'F', DRIVE_FIXED, 100}}, {{"A", 20}, {"B", 9}},
         "A>f B>f ", "f=71 e=10 "},
        {"equal discs keep the list's order", {{'D', DRIVE_FIXED, 10}},
         {{"B", 3}, {"A", 3}, {"C", 4}}, "C>d B>d A>- ", "d=3 "},
        {"a disc equal to the room left does not fit", {{'D', DRIVE_FIXED, 5}}, {{"A", 5}},
         "A>- ", "d=5 "},
        {"unselected discs and drives are left out",
         {{'D', DRIVE_FIXED, 50, false}, {'E', DRIVE_FIXED, 8}},
         {{"A", 2}, {"B", 1, false}, {"C", 3}}, "C>e A>e ", "e=3 "},
        {"no drive chosen", {{'D', DRIVE_FIXED, 50, false}}, {{"A", 1}}, "A>- ", ""},
        {"a drive of 3 GB or less receives nothing", {{'D', DRIVE_FIXED, 1}},
         {{"A", 0}}, "A>- ", "d=0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drives of the previous case would still be candidates. discs_ is refilled in place
        // because plan_ was constructed on it.
        removeDrives();
        discs_ = AvailableDiscs(dir_.file("SubsetListP4.xml"));
        prepare(c.drives, c.discs);
        EXPECT_EQ(placements(), c.placements);
        EXPECT_EQ(driveOrder(), c.drives_left);
    }
}

TEST_F(CopyPlanTest, EntriesMovesAndMarks)
{
    prepare({{'D', DRIVE_FIXED, 10}, {'E', DRIVE_FIXED, 5}}, {{"A", 6}, {"B", 5}, {"C", 4}});
    ASSERT_EQ(placements(), "A>d B>- C>e ");

    CopyPlan::Entry b = plan_.entry(1);
    EXPECT_TRUE(b.noRoom);
    EXPECT_EQ(b.root, "");
    EXPECT_EQ(b.folder, "");
    EXPECT_EQ(b.disc.listIndex, 1);
    CopyPlan::Entry a = plan_.entry(0);
    EXPECT_EQ(a.root, "d:\\");
    EXPECT_EQ(a.folder, "BRIMOLTData");
    // The entry reports the drive's space before the plan took anything, 10 units, though only 4
    // remain.
    EXPECT_EQ(a.freeSpace, 10 * kUnit);
    EXPECT_TRUE(a.selected);
    EXPECT_EQ(CopyPlan::destinationOf(a), "d:\\BRIMOLTData\\A");

    // A disc without room takes from its new drive only; a moved disc gives back to its old one.
    plan_.moveEntry(1, 1);
    // A move is not held back by lack of room: e had 1 unit left and takes 5, giving -4. The next
    // move gives e its 5 back and takes them from d, 4 - 5 = -1.
    EXPECT_EQ(driveOrder(), "d=4 e=-4 ");
    plan_.moveEntry(1, 0);
    EXPECT_EQ(driveOrder(), "d=-1 e=1 ");
    plan_.device(0).folder = "Data";
    EXPECT_EQ(CopyPlan::destinationOf(plan_.entry(1)), "d:\\Data\\B");

    // Sizes 6, 5 and 4 make plan order equal to list order, so index 2 is disc C in both.
    plan_.markCopied(2);
    EXPECT_TRUE(plan_.entry(2).disc.copied);
    EXPECT_FALSE(discs_.disc(2).copied) << "the plan keeps copies of the disc records";
    EXPECT_THROW(plan_.entry(3), std::invalid_argument);
    EXPECT_THROW(plan_.moveEntry(0, 2), std::invalid_argument);
    EXPECT_THROW(plan_.remainingFree(-1), std::invalid_argument);

    plan_.build();
    EXPECT_EQ(placements(), "A>d B>- C>e ") << "a rebuild forgets moves and marks";
    EXPECT_FALSE(plan_.entry(2).disc.copied);
}

}  // namespace
