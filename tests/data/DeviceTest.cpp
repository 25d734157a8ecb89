#include <gtest/gtest.h>

#include "data/Car.h"
#include "data/Device.h"
#include "data/KezException.h"
#include "tests/data/LocationFixture.h"

namespace {

using namespace kez;
using kez::test::DiscSpec;

class DeviceTest : public kez::test::LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        discA_ = disc("discA", {"Disc A", {1001}});
        discB_ = disc("discB", {"Disc B", {1002}});
        defineDrive('D', DRIVE_CDROM, discA_, "DISC_A");
        defineDrive('N', DRIVE_REMOTE, dir_.file("share"), "SHARE");
    }
    std::string discA_, discB_;
};

TEST_F(DeviceTest, DrivesHaveTheirVolumeLabelAndFoldersOneFromTheirPath)
{
    struct Case {
        const char* path;
        const char* label;
        bool folder;
    };
    const Case cases[] = {
        {"d:", "DISC_A", false},
        {"D:\\", "D", false},  // a drive root is a path of three characters
        {"C:\\Data\\Disc_1", "ataDisc1", true},
        {"N:\\kez@shop\\x", "kezshopx", true},
        {"/srv/discs/a", "rvdiscsa", true},
    };
    for (const auto& c : cases) {
        DOSDevice device(c.path, false);
        EXPECT_EQ(device.label(), c.label) << c.path;
        EXPECT_EQ(device.isFolder(), c.folder) << c.path;
    }

    DOSDevice bare("d:", false), root("d:\\", false), folder("C:\\Data", false);
    platform::Drives::ejectDisc('D');
    EXPECT_FALSE(bare.isPresent());
    EXPECT_TRUE(root.isPresent());
    EXPECT_TRUE(folder.isPresent());
    EXPECT_EQ(bare.label(), "DISC_A");  // the last label read from the volume
    platform::Drives::insertDisc('D', discB_, "DISC_B");
    EXPECT_EQ(bare.label(), "DISC_B");
    EXPECT_EQ(root.label(), "d");
}

// The disc is changed after the file was opened; each row says whether the reads that follow
// notice it: an 8-byte read at once, a 4-byte read at once, and an 8-byte read a second later.
TEST_F(DeviceTest, DiscChangeModesDecideWhenTheLabelIsRead)
{
    struct Case {
        int mode;
        bool eightBytes, fourBytes, secondLater;
    };
    const Case cases[] = {
        {1, false, false, true},
        {2, false, true, true},  // once seen, every test is carried out
        {3, false, false, false},
        {0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setting("Options", "DeviceCheck", std::to_string(c.mode));
        resetDiscChangeTest();
        platform::Clock::setManual(50000, 1700000000);
        platform::Drives::insertDisc('D', discA_, "DISC_A");
        DOSDevice device("D:", false);
        DOSDevice root("D:\\", false);
        DeviceFile file = device.open("\\data\\main.adb");
        DeviceFile rootFile = root.open("\\data\\main.adb");
        ASSERT_TRUE(file);
        ASSERT_TRUE(rootFile);
        EXPECT_EQ(device.read(*file, 0, 4).size(), 4u);  // the first test is carried out
        platform::Drives::insertDisc('D', discB_, "DISC_B");
        auto changed = [&](DOSDevice& on, DeviceFile& opened, size_t length) {
            try {
                on.read(*opened, 0, length);
                return false;
            } catch (const DeviceException& e) {
                EXPECT_EQ(e.code(), MessageCode::DiscChanged);
                return true;
            }
        };
        EXPECT_EQ(changed(device, file, 8), c.eightBytes);
        EXPECT_EQ(changed(device, file, 4), c.fourBytes);
        platform::Clock::advance(1000);
        EXPECT_EQ(changed(device, file, 8), c.secondLater);
        // The drive's root takes its label from its path: no disc change shows there.
        EXPECT_FALSE(changed(root, rootFile, 4));
        device.close(std::move(file));
        root.close(std::move(rootFile));
    }
}

TEST_F(DeviceTest, FilesOpenThroughTheCacheAndCountAsUse)
{
    DOSDevice device(discA_, false);
    EXPECT_FALSE(device.open("\\data\\missing.adb"));
    EXPECT_EQ(device.openCount(), 0);
    DeviceFile file = device.open("\\data\\main.adb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(device.inUse());
    long size = device.size(*file);
    EXPECT_THROW(device.read(*file, size - 2, 4), FileException);
    device.close(std::move(file));
    EXPECT_EQ(device.openCount(), 0);

    DOSDevice ejected("d:", false);
    platform::Drives::ejectDisc('D');
    EXPECT_FALSE(ejected.open("\\data\\main.adb"));
}

TEST_F(DeviceTest, VehicleLookupTakesTheDataFileNameOfTheLocationsIndex)
{
    DiscSpec spec{"Disc C", {1003, 1004}, false};
    spec.dataFile = "\\older.adb";
    DOSDevice device(disc("discC", spec), false);
    Car car = kez::test::testCar(1003);
    EXPECT_TRUE(device.holdsFile(&car));
    EXPECT_EQ(car.dataFile, "\\older.adb");
    Car other = kez::test::testCar(1001);
    EXPECT_FALSE(device.holdsFile(&other));
    EXPECT_TRUE(device.holdsFile(nullptr));
    // Car id 0 is what the index answers for an id it lacks: a match without a data file.
    Car none = kez::test::testCar(0);
    EXPECT_TRUE(device.holdsFile(&none));
    EXPECT_EQ(none.dataFile, "");

    DOSDevice empty(dir_.file("local"), false);
    EXPECT_FALSE(empty.holdsFile(&car));

    // A network folder that cannot be reached holds nothing.
    DOSDevice share("N:\\kez\\disc", false);
    EXPECT_TRUE(share.isRemote());
    EXPECT_FALSE(share.holdsFile(&car));
}

}  // namespace
