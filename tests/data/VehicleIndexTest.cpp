#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "data/DataFolders.h"
#include "data/VehicleIndex.h"
#include "data/VehicleSeams.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
using kez::sample::SampleRemap;
using kez::sample::VehicleFileWriter;

// Answers the remapping dialog from a script and records what it was shown.
class ScriptedChooser : public VehicleChooser {
public:
    int chooseRemapped(const std::vector<std::string>& descriptions) override
    {
        shown = descriptions;
        return answer;
    }
    int answer = -1;
    std::vector<std::string> shown;
};

// Vehicles 1001 to 1006; the data location's "main.car" lacks 1006.
VehicleFileWriter vehicles(std::int16_t versionStep, bool onDisc = false)
{
    VehicleFileWriter file(versionStep);
    const char* engines[] = {"4.6L V8 VIN W", "5.4L V8 VIN L", "4.2L V6 VIN 2",
                             "3.0L V6 VIN U", "3.8L V6 VIN 4", "2.5L V6 VIN C"};
    for (int i = 0; i < 6; ++i)
        if (!onDisc || i < 5)
            file.add({1001 + i, 1998, "Ford", i < 3 ? "F-150" : "Windstar", engines[i], "", 'A'});
    return file;
}

class VehicleIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataBaseFolder(dir_.file("local"));
        dir_.write("local/.keep", "");
        setDataLocations(&locations_);
        setVehicleChooser(&chooser_);
        platform::MessageBoxes::clearLog();
        vehicleIndex().setLocalFile("");
    }
    void TearDown() override
    {
        setDataLocations(nullptr);
        setVehicleChooser(nullptr);
        platform::MessageBoxes::clearScript();
        setDataBaseFolder("");
    }

    // The local "brimolt.car" and, unless `disc` is empty, the data location's "main.car".
    void files(VehicleFileWriter local, std::vector<SampleRemap> remaps,
               const std::string& disc = "disc/main.car", bool discRemaps = true)
    {
        VehicleFileWriter onDisc = vehicles(2, true);
        for (const auto& r : remaps) {
            local.addRemap(r);
            if (discRemaps)
                onDisc.addRemap(r);
        }
        local.write(dir_.file("local/brimolt.car"));
        if (!disc.empty())
            onDisc.write(dir_.file(disc));
    }
    Car lookup(std::int32_t carId, std::int32_t mode)
    {
        setVehicleIndexMode(mode);
        return lookupCarInVehicleIndex(carId);
    }
    size_t boxes() const { return platform::MessageBoxes::log().size(); }

    kez::test::TempDir dir_;
    FolderLocations locations_{{dir_.file("disc")}};
    ScriptedChooser chooser_;
};

TEST_F(VehicleIndexTest, OlderLocalFileChecksTheLocationsIndex)
{
    // Effective version 3: the index is read only to see whether the id was retired.
    files(vehicles(VehicleFileWriter::kAA), {{1002, {1003}, {}}});
    EXPECT_EQ(lookup(1001, 1).carId, 1001);
    EXPECT_EQ(lookup(1002, 1).carId, 0);  // list A in the local file's own table 6
    EXPECT_EQ(lookup(1001, 0).carId, 1001);

    files(vehicles(VehicleFileWriter::kAA), {{1001, {}, {1004}}});
    EXPECT_EQ(lookup(1001, 0).carId, 0);  // list B in the location's "main.car"

    std::filesystem::remove(dir_.file("disc/main.car"));
    EXPECT_EQ(lookup(1003, 0).carId, 0);  // no location holds a "main.car"
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(VehicleIndexTest, IdNotInTheIndexStandsForItself)
{
    files(vehicles(2), {{1002, {}, {1003}}});
    for (std::int32_t mode : {0, 1})
        EXPECT_EQ(lookup(1001, mode).carId, 1001);
    EXPECT_EQ(lookup(0, 0).carId, 0);
    EXPECT_EQ(boxes(), 0u);
}

TEST_F(VehicleIndexTest, ListAReplacementNeedsTheUsersConsent)
{
    files(vehicles(2), {{901, {1004}, {1005}}}, "disc/data/main.car");
    platform::MessageBoxes::script({IDOK});
    Car answer = lookup(901, 1);
    EXPECT_EQ(answer.carId, 1004);
    EXPECT_EQ(answer.description, "1998 Ford Windstar 3.0L V6 VIN U");
    ASSERT_EQ(boxes(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3083u);
    EXPECT_EQ(vehicleIndex().mode(), 1);

    platform::MessageBoxes::script({IDCANCEL});
    EXPECT_EQ(lookup(901, 1).carId, 0);

    // Mode 0 takes list B without asking.
    EXPECT_EQ(lookup(901, 0).carId, 1005);
    EXPECT_EQ(boxes(), 2u);
}

TEST_F(VehicleIndexTest, ListBIsTriedWhenListAOffersNothing)
{
    files(vehicles(2), {{901, {777}, {1002}}});
    Car answer = lookup(901, 1);
    EXPECT_EQ(answer.carId, 1002);
    EXPECT_EQ(vehicleIndex().mode(), 0);
    EXPECT_EQ(boxes(), 0u);  // the mode is 0 by the time the answer is checked
}

TEST_F(VehicleIndexTest, SeveralReplacementsAreChosenFrom)
{
    files(vehicles(2), {{901, {}, {1001, 1003, 1006}}});
    chooser_.answer = -1;
    EXPECT_EQ(lookup(901, 0).carId, 0);
    // 1006 is not on the data location, so it is not offered.
    EXPECT_EQ(chooser_.shown, (std::vector<std::string>{"1998 Ford F-150 4.6L V8 VIN W",
                                                        "1998 Ford F-150 4.2L V6 VIN 2"}));
    chooser_.answer = 1;
    EXPECT_EQ(lookup(901, 0).carId, 1003);
    EXPECT_EQ(carIndexCount(), 0);  // the lookup empties the collected vehicles
}

TEST_F(VehicleIndexTest, ChainsAreFollowedAndLoopsEnd)
{
    // 901 became 902, which is no vehicle itself but became 1002; 903 and 904 lead to each
    // other and never to a vehicle.
    files(vehicles(2), {{901, {}, {902}}, {902, {}, {1002}}, {903, {}, {904}}, {904, {}, {903}}});
    EXPECT_EQ(lookup(901, 0).carId, 1002);
    EXPECT_EQ(lookup(903, 0).carId, 903);
}

TEST_F(VehicleIndexTest, CollectedListBForAnnotations)
{
    files(vehicles(2), {{901, {1001}, {1004, 1002, 1006}}});
    collectVehicleIndexCars(901);
    ASSERT_EQ(carIndexCount(), 3);
    EXPECT_EQ(carIndexEntry(0), 1004);
    EXPECT_EQ(carIndexEntry(1), 1002);
    EXPECT_EQ(carIndexEntry(2), 1006);
    EXPECT_THROW(carIndexEntry(3), std::invalid_argument);
    EXPECT_THROW(carIndexText(-1), std::invalid_argument);
    clearCarIndex();
    EXPECT_EQ(carIndexCount(), 0);

    collectVehicleIndexCars(1001);  // not retired
    EXPECT_EQ(carIndexCount(), 0);
}

TEST_F(VehicleIndexTest, FolderLocationIsJoinedWithASeparator)
{
    platform::Drives::define({'D', dir_.file("d"), DRIVE_FIXED, "DATA", 7});
    FolderLocations folder({"D:\\Disc1"});
    setDataLocations(&folder);
    files(vehicles(2), {{901, {}, {1003}}}, "d/Disc1/main.car");
    EXPECT_EQ(lookup(901, 0).carId, 1003);
    platform::Drives::remove('D');

    struct Case {
        const char* path;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"d:", "\\main.car", "d:\\main.car"},
        {"d:\\", "\\main.car", "d:\\main.car"},
        {"C:\\Data", "\\main.car", "C:\\Data\\main.car"},
        {"d:", "main.car", "d:\\main.car"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinLocationPath(c.path, c.name), c.joined);
}

TEST_F(VehicleIndexTest, FailuresOfTheLocalFileGoToTheCaller)
{
    try {
        lookup(1001, 0);
        FAIL() << "a missing local file was looked up";
    } catch (const CarDbErr& e) {
        EXPECT_EQ(e.messageId, CarDbErr::VehicleFileOpenFailed);
    }

    // A replacement list that runs past the end of the file.
    files(vehicles(2), {{901, {}, {1002}}});
    std::string bytes = dir_.read("local/brimolt.car");
    std::int32_t indexAt = platform::getLEInt32(bytes.data() + 6 + 8 * 6);
    platform::putLE32(bytes.data() + indexAt + 16, 0x20000000);
    dir_.write("local/brimolt.car", bytes);
    try {
        lookup(901, 0);
        FAIL() << "a list outside the file was read";
    } catch (const CarDbErr& e) {
        EXPECT_EQ(e.messageId, CarDbErr::VehicleFileReadFailed);
    }
}

}  // namespace
