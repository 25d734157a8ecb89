#include <gtest/gtest.h>

#include <optional>

#include "data/Connection.h"
#include "data/ConnectionManager.h"
#include "data/DataLocationList.h"
#include "data/KezException.h"
#include "data/VehicleIndex.h"
#include "platform/os/ByteCodec.h"
#include "tests/data/LocationFixture.h"

namespace {

using namespace kez;
using kez::test::answerWith;
using kez::test::DiscSpec;
using kez::test::testCar;

class ConnectionTest : public kez::test::LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        localVehicles({1001, 1002, 1003});
    }
    ConnectionManager& manager() { return connectionManager(); }
    std::vector<std::string> listedPaths()
    {
        std::vector<std::string> paths;
        for (int i = 0; i < manager().deviceCount(); ++i)
            paths.push_back(manager().device(i).path());
        return paths;
    }
    std::optional<MessageCode> connectError(Car car)
    {
        try {
            manager().connect(0, &car);
        } catch (const ConnectException& e) {
            return e.code();
        }
        return std::nullopt;
    }
};

TEST_F(ConnectionTest, DevicesInUseComeFirstThenIdleOnesInListOrder)
{
    std::string a = disc("a", {"DISC A", {1001}});
    std::string b = disc("b", {"DISC B", {1001}});
    manager().addDevice(a, false);
    manager().addDevice(b, false);
    Car car = testCar(1001);
    EXPECT_EQ(manager().connect(0, &car)->devicePath(), a);

    Connection onB(manager().device(1), "\\data\\main.adb");
    EXPECT_EQ(manager().connect(0, &car)->devicePath(), b);
}

TEST_F(ConnectionTest, CdRomDrivesAreScannedThenTheUserIsAskedForTheDisc)
{
    // A cached location keeps the CD-ROM drives out of the list until a search needs them.
    manager().addDevice(disc("a", {"DISC A", {1001}}), true);
    defineDrive('E', DRIVE_CDROM, disc("cd2", {"DISC TWO", {1002}, false}), "TWO");
    defineDrive('F', DRIVE_CDROM, "", "");
    dir_.write("local/cdnum.car", sample::discIndex({{1002, "DISC TWO"}, {1003, "DISC THREE"}}));

    Car two = testCar(1002);
    auto onCd = manager().connect(0, &two);
    EXPECT_EQ(onCd->devicePath(), "e:\\");
    EXPECT_EQ(onCd->filePath(), "e:\\main.adb");  // the disc holds its data at the root
    EXPECT_EQ(listedPaths().size(), 3u);          // e:\ and f:\ were saved
    EXPECT_TRUE(host_.prompts.empty());

    std::string three = disc("cd3", {"DISC THREE", {1003}});
    host_.dialogs = {answerWith(FindDlg::DiscPresent,
                                [&] { platform::Drives::insertDisc('F', three, "THREE"); })};
    Car car = testCar(1003);
    auto inserted = manager().connect(0, &car);
    EXPECT_EQ(inserted->devicePath(), "f:\\");
    EXPECT_EQ(inserted->filePath(), "f:\\data\\main.adb");
    EXPECT_EQ(host_.prompts, std::vector<std::string>{"1998 Ford|DISC THREE"});
}

// A settings file that cannot be written keeps no drive out of the list: the disc in a drive the
// scan finds is opened, and a location saved is listed for this run (the answer says it was not
// written).
TEST_F(ConnectionTest, ADiscIsFoundWhenTheSettingsCannotBeWritten)
{
    defineDrive('E', DRIVE_CDROM, disc("cd", {"DISC ONE", {1001}, false}), "ONE");
    dir_.write("plain", "");
    setProfileFile(dir_.file("plain") + "/kez.ini");  // every write fails
    Car car = testCar(1001);
    auto connection = manager().connect(0, &car);
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->devicePath(), "e:\\");
    EXPECT_TRUE(host_.prompts.empty());
    connection.reset();

    EXPECT_FALSE(saveDevice("H:\\New", true));
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{"e:\\", "H:\\New"}));
    EXPECT_TRUE(manager().device(1).isCached());
    manager().clearDevices();
    EXPECT_TRUE(manager().ensureDevices());
    EXPECT_EQ(listedPaths(), std::vector<std::string>{"e:\\"});
}

TEST_F(ConnectionTest, DataFolderIsTriedBeforeTheRoot)
{
    std::string both = disc("both", {"BOTH", {1001}});
    dir_.write("both/main.adb", kez::test::testDataBase("11/01/2026"));
    manager().addDevice(both, false);
    Car car = testCar(1001);
    EXPECT_EQ(manager().connect(0, &car)->filePath(), both + "\\data\\main.adb");

    // A single chosen folder is used as it is, without the search or the "\data" folder.
    manager().setSingleDevice(both);
    EXPECT_EQ(manager().connect(0, &car)->filePath(), both + "\\main.adb");
    dir_.write("marker/brimolt.ver", sample::discMarker({"MARKER", "", "", "11/1/2026", ""}));
    manager().setSingleDevice(dir_.file("marker"));
    EXPECT_THROW(manager().connect(0, &car), FileException);
}

TEST_F(ConnectionTest, CdRomScansStopAfterTheirCount)
{
    for (char letter : {'d', 'e', 'f', 'g', 'h'})
        defineDrive(letter, DRIVE_CDROM, "", "");
    EXPECT_TRUE(manager().ensureDevices());
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{"d:\\", "e:\\", "f:\\"}));
    manager().addCdDrives();
    EXPECT_EQ(listedPaths().size(), 4u);
    EXPECT_TRUE(manager().isListed("G:\\"));

    manager().clearDevices();
    manager().addDevice(dir_.file("local"), true);
    manager().addCdDrives();
    EXPECT_EQ(listedPaths().size(), 1u);
}

TEST_F(ConnectionTest, DiscIndexLookupReadsOnlyRecordsOfTheIndex)
{
    std::string index =
        sample::discIndex({{10, "TEN"}, {20, "TWENTY"}, {30, "THIRTY"}, {40, "FORTY"}});
    auto withSize = [&](std::int32_t size) {
        std::string copy = index;
        platform::putLE32(copy.data() + 4, static_cast<std::uint32_t>(size));
        return copy;
    };
    struct Case {
        std::string bytes;
        std::int32_t carId;
        const char* name;
    };
    const Case cases[] = {
        {index, 20, "TWENTY"},
        {index, 40, "FORTY"},
        {index, 25, ""},
        {withSize(24), 10, "TEN"},
        {withSize(24), 30, "THIRTY"},
        {withSize(24), 40, ""},     // a record after the index is not the index's
        {withSize(-8), 10, ""},
        {index.substr(0, 12), 10, ""},  // the record is cut short
        {index.substr(0, 40 + 80), 10, "TEN"},
        {index.substr(0, 40 + 82), 20, ""},  // its name is cut short
        {"", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discNameInIndex(c.bytes, c.carId), c.name) << c.carId;

    EXPECT_EQ(manager().discNameForCar(10), "");  // no "cdnum.car"
    dir_.write("local/cdnum.car", index);
    EXPECT_EQ(manager().discNameForCar(30), "THIRTY");
}

TEST_F(ConnectionTest, MissingDiscEndsAsTheHostAllows)
{
    manager().addDevice(disc("a", {"DISC A", {1001}}), false);
    EXPECT_EQ(connectError(testCar(1003)), MessageCode::DiscNotInserted);
    EXPECT_EQ(host_.prompts.size(), 1u);

    host_.hostMode = DataHost::Mode::Library;
    EXPECT_EQ(connectError(testCar(1003)), MessageCode::DiscNotInserted);
    EXPECT_EQ(host_.prompts.size(), 2u);

    host_.hostMode = DataHost::Mode::Server;
    Car missing = testCar(1003);
    try {
        manager().connect(0, &missing);
        ADD_FAILURE() << "a server connected to a car no location holds";
    } catch (const ConnectException& e) {
        EXPECT_EQ(e.code(), MessageCode::NotCreated);
        EXPECT_NE(e.text().find("Car not found."), std::string::npos) << e.text();
    }
    EXPECT_EQ(manager().currentCarId(), 1003);  // the car that was not found
    EXPECT_EQ(host_.prompts.size(), 2u);

    // A disc dialog already open answers at once, as if cancelled.
    host_.hostMode = DataHost::Mode::Program;
    std::optional<MessageCode> nested;
    host_.dialogs = {[&](FindDlg& dialog) {
        nested = connectError(testCar(1003));
        return dialog.onCommand(IDCANCEL);
    }};
    EXPECT_EQ(connectError(testCar(1003)), MessageCode::DiscNotInserted);
    EXPECT_EQ(nested, MessageCode::DiscNotInserted);
    EXPECT_EQ(host_.prompts.size(), 3u);
}

TEST_F(ConnectionTest, RenumberedVehicleReplacesTheRecord)
{
    auto vehicles = kez::test::testVehicles({901, 1002});
    vehicles.addRemap({901, {}, {1002}});
    vehicles.write(dir_.file("local/brimolt.car"));
    std::string folder = disc("a", {"DISC A", {}});
    vehicles.write(folder + "/data/main.car");
    manager().addDevice(folder, false);

    for (auto mode : {DataHost::Mode::Program, DataHost::Mode::Library}) {
        host_.hostMode = mode;
        host_.currentCars.clear();
        Car car = testCar(901);
        ASSERT_TRUE(manager().connect(0, &car));
        EXPECT_EQ(car.carId, 1002);
        EXPECT_EQ(car.description, "1998 Ford F-150 Engine 1002");
        EXPECT_EQ(host_.currentCars,
                  mode == DataHost::Mode::Program ? std::vector<std::int32_t>{1002}
                                                  : std::vector<std::int32_t>{});
    }
}

TEST_F(ConnectionTest, RenumberingInACircleEndsAtTheDiscPrompt)
{
    // Each vehicle stands for the other where the location lacks the data file.
    auto vehicles = kez::test::testVehicles({901, 902}, "\\missing.adb");
    vehicles.addRemap({901, {902}, {}});
    vehicles.addRemap({902, {901}, {}});
    vehicles.write(dir_.file("local/brimolt.car"));
    std::string folder = disc("a", {"DISC A", {}});
    vehicles.write(folder + "/data/main.car");
    manager().addDevice(folder, false);

    EXPECT_EQ(connectError(testCar(901)), MessageCode::DiscNotInserted);
    EXPECT_EQ(host_.currentCars.size(), static_cast<size_t>(ConnectionManager::kMaxRenumbered));
    EXPECT_EQ(host_.prompts.size(), 1u);
}

// Reads fail as often as asked.
class FlakyDevice : public DOSDevice {
public:
    using DOSDevice::DOSDevice;
    std::vector<std::uint8_t> read(BuffFilePtr& file, long offset, size_t length) override
    {
        ++reads;
        if (failures > 0) {
            --failures;
            throw DeviceException(MessageCode::DiscChanged);
        }
        return DOSDevice::read(file, offset, length);
    }
    int failures = 0;
    int reads = 0;
};

TEST_F(ConnectionTest, FailedReadsAreRetriedThenTheDiscIsAskedFor)
{
    FlakyDevice device(disc("a", {"DISC A", {1001}}), false);
    Connection connection(device, "\\data\\main.adb");
    auto readsUntilDone = [&](int failures) {
        device.failures = failures;
        device.reads = 0;
        try {
            connection.read(0, 4);
            return device.reads;
        } catch (const DeviceException&) {
            return -device.reads;
        }
    };

    EXPECT_EQ(readsUntilDone(3), 4);
    EXPECT_TRUE(host_.prompts.empty());

    host_.dialogs = {answerWith(FindDlg::DiscPresent)};
    EXPECT_EQ(readsUntilDone(5), 6);
    EXPECT_EQ(host_.prompts, std::vector<std::string>{"Please Insert the Disc |DISC A"});

    EXPECT_EQ(readsUntilDone(1000), -4);  // the user cancels
    EXPECT_EQ(host_.wentBack, std::vector<bool>{true});

    // A read while the dialog is open does not open another one; it fails at once.
    int nestedReads = 0;
    host_.dialogs = {[&](FindDlg& dialog) {
        nestedReads = readsUntilDone(1000);
        return dialog.onCommand(IDCANCEL);
    }};
    EXPECT_EQ(readsUntilDone(1000), -4);
    EXPECT_EQ(nestedReads, -4);
    EXPECT_EQ(host_.prompts.size(), 3u);

    host_.hostMode = DataHost::Mode::Server;
    EXPECT_EQ(readsUntilDone(1000), -4);
    EXPECT_EQ(host_.prompts.size(), 3u);
}

TEST_F(ConnectionTest, DataFileNamesStayInsideTheLocation)
{
    const std::pair<const char*, bool> names[] = {
        {"\\main.adb", true},          {"\\data\\older.adb", true},  {"\\a..b.adb", true},
        {"..\\main.adb", false},       {"\\data\\..\\..\\x.adb", false},
        {"C:\\main.adb", false},       {"\\\\server\\share\\main.adb", false},
        {"/../main.adb", false},       {"", false},
    };
    for (const auto& [name, inside] : names) {
        Car car = testCar(1001);
        car.dataFile = name;
        EXPECT_EQ(manager().fileName(0, &car), inside ? name : "") << name;
    }

    DiscSpec spec{"DISC A", {1001}};
    spec.dataFile = "\\..\\..\\local\\brimolt.car";
    manager().addDevice(disc("a", spec), false);
    Car car = testCar(1001);
    EXPECT_FALSE(openConnection(0, &car));
    EXPECT_FALSE(openConnection(3, &car));  // the kind without a file
}

TEST_F(ConnectionTest, DataLocationListRoundTrip)
{
    setting("DeviceWindow", "Device_0", "E:\\Data,1");
    setting("DeviceWindow", "Device_2", "F:\\Disc,0");
    setting("DeviceWindow", "Device_7", "G:\\Copy,x");
    setting("DeviceWindow", "Subset_3", "S:\\Subset");
    setting("DeviceWindow", "Final_1", "Z:\\Final");
    reloadDevices();
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{"S:\\Subset", "E:\\Data", "F:\\Disc",
                                                       "G:\\Copy", "Z:\\Final"}));
    EXPECT_TRUE(manager().device(1).isCached());
    EXPECT_FALSE(manager().device(3).isCached());

    ASSERT_TRUE(saveDevice("H:\\New", true));
    EXPECT_EQ(getProfileString("DeviceWindow", "Device_1", ""), "H:\\New,1");
    // Only the path as saved removes it: letter case counts.
    removeSavedDevices("e:\\data");
    EXPECT_TRUE(manager().isListed("E:\\Data"));
    EXPECT_EQ(getProfileString("DeviceWindow", "Device_0", ""), "E:\\Data,1");
    EXPECT_FALSE(manager().removeDevice("e:\\DATA"));
    removeSavedDevices("E:\\Data");
    EXPECT_FALSE(manager().isListed("E:\\Data"));
    EXPECT_EQ(getProfileString("DeviceWindow", "Device_0", ""), "");

    manager().clearDevices();
    reloadDevices();
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{"S:\\Subset", "H:\\New", "F:\\Disc",
                                                       "G:\\Copy", "Z:\\Final"}));

    // Numbers end at 254, where reloading ends too: the location is used in this run only.
    for (int n = 0; n <= kMaxDeviceKey; ++n)
        setting("DeviceWindow", "Device_" + std::to_string(n), "X:\\Full,0");
    EXPECT_FALSE(saveDevice("Y:\\More", false));
    EXPECT_EQ(getProfileString("DeviceWindow", "Device_255", ""), "");
    EXPECT_TRUE(manager().isListed("Y:\\More"));

    const std::pair<const char*, DeviceSetting> values[] = {
        {"E:\\Data,1", {"E:\\Data", true}}, {"E:\\Data,0", {"E:\\Data", false}},
        {"E:\\Data,x", {"E:\\Data", false}}, {"E:\\Data", {"E:\\Data", false}},
        {"E:\\Data,", {"E:\\Data", false}},
    };
    for (const auto& [value, setting] : values) {
        DeviceSetting read = parseDeviceSetting(value);
        EXPECT_EQ(read.path, setting.path) << value;
        EXPECT_EQ(read.cached, setting.cached) << value;
    }
}

}  // namespace
