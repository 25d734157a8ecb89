#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "data/AtoZList.h"
#include "data/CarDb.h"
#include "data/DataLocationList.h"
#include "data/DbNode.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "tests/data/LocationFixture.h"
#include "tools/sample/SampleInstallation.h"

namespace {

using namespace kez;
using kez::test::answerWith;
using kez::test::DiscSpec;
using kez::test::testCar;

class KezDbConnectionTest : public kez::test::LocationTest {
protected:
    void SetUp() override
    {
        LocationTest::SetUp();
        localVehicles({1001, 1002});
    }
    std::optional<MessageCode> openError(int kind, Car car)
    {
        try {
            KezDbConnection db(kind, &car);
        } catch (const KezException& e) {
            return e.code();
        }
        return std::nullopt;
    }
};

// The A-to-Z maps of discs released in 1997 are not used.
TEST_F(KezDbConnectionTest, DiscsReleasedIn1997HaveNoAtoZIndex)
{
    host_.release = ReleaseDate{12, 31, 2004};
    const std::pair<const char*, std::int32_t> cases[] = {
        {"3/1/1997", 0}, {"12/31/1997", 0}, {"1/1/1998", kez::test::kTestRootExtra}};
    int n = 0;
    for (const auto& [released, offset] : cases) {
        DiscSpec spec{"DISC", {1001}};
        spec.dataBaseDate = released;
        spec.released = released;
        connectionManager().clearDevices();
        connectionManager().addDevice(disc("old" + std::to_string(n++), spec), false);
        Car car = testCar(1001);
        KezDbConnection db(0, &car);
        EXPECT_EQ(AtoZList::mapOffset(db, AtoZList::RepairIndex), offset) << released;
    }
}

TEST_F(KezDbConnectionTest, DataBaseAndDiscDatesLieAtMostSixtyDaysApart)
{
    host_.release = ReleaseDate{12, 31, 2004};
    struct Case {
        const char* dataBase;
        std::optional<MessageCode> error;
    };
    const Case cases[] = {
        {"1/1/2004", {}}, {"12/31/2003", MessageCode::DatesApart}, {"4/30/2004", {}},
        {"5/1/2004", MessageCode::DatesApart}, {"3/1/2004", {}}, {"03/01", MessageCode::DatesApart},  // no year
    };
    int n = 0;
    for (const auto& c : cases) {
        DiscSpec spec{"DISC", {1001}};
        spec.dataBaseDate = c.dataBase;
        spec.released = "3/1/2004";
        connectionManager().clearDevices();
        connectionManager().addDevice(disc("disc" + std::to_string(n++), spec), false);
        EXPECT_EQ(openError(0, testCar(1001)), c.error) << c.dataBase;
    }
}

TEST_F(KezDbConnectionTest, OpensThroughTheLocationForTheVehicleOrKind)
{
    std::string folder = disc("disc", {"DISC A", {1001}});
    dir_.write("disc/whatsnew.adb", kez::test::testDataBase("11/01/2026"));
    connectionManager().addDevice(folder, false);

    Car car = testCar(1001);
    KezDbConnection repair(RepairDataBase, &car);
    EXPECT_EQ(repair.carId(), 1001);
    EXPECT_EQ(repair.devicePath(), folder);
    EXPECT_EQ(repair.discName(), "DISC A");
    EXPECT_EQ(repair.rootNode(0).name(false), "Repair");
    EXPECT_TRUE(repair.checkDisc());
    EXPECT_FALSE(repair.readBlock(static_cast<std::int32_t>(repair.connection().fileSize())));
    EXPECT_FALSE(repair.readBlock(-4));

    KezDbConnection news(WhatsNewDataBase, nullptr);
    EXPECT_EQ(news.carId(), kNoVehicleId);
    EXPECT_EQ(openError(NoDataBase, car), MessageCode::NoConnection);
    EXPECT_EQ(openError(UserManualDataBase, car), MessageCode::DiscNotInserted);  // no location holds it

    // Another disc under the same folder is no longer the disc the data base was opened on.
    dir_.write("disc/data/brimolt.ver", sample::discMarker({"DISC B", "", "", "11/1/2026", ""}));
    EXPECT_FALSE(repair.checkDisc());
}

TEST_F(KezDbConnectionTest, OpenDataBasesOnePerKind)
{
    std::string folder = disc("disc", {"DISC A", {1001, 1002}});
    dir_.write("disc/whatsnew.adb", kez::test::testDataBase("11/01/2026"));
    DOSDevice& device = connectionManager().addDevice(folder, false);

    KezDbArray open;
    Car car = testCar(1001);
    open.add(std::make_unique<KezDbConnection>(RepairDataBase, &car), RepairDataBase);
    KezDb* repair = open.current();
    open.add(std::make_unique<KezDbConnection>(WhatsNewDataBase, nullptr), WhatsNewDataBase);
    KezDb* news = open.current();
    EXPECT_EQ(device.openCount(), 2);

    EXPECT_EQ(open.select(UserManualDataBase), nullptr);
    EXPECT_EQ(open.current(), news);
    EXPECT_EQ(open.select(RepairDataBase), repair);
    EXPECT_EQ(open.current(), repair);
    Car other = testCar(1002);
    EXPECT_THROW(open.add(std::make_unique<KezDbConnection>(RepairDataBase, &other),
                          RepairDataBase),
                 std::invalid_argument);
    EXPECT_EQ(open.size(), 2u);

    open.removeAll();
    EXPECT_EQ(open.current(), nullptr);
    EXPECT_EQ(device.openCount(), 0);
}

TEST_F(KezDbConnectionTest, DiscDialogWaitsForADiscToArrive)
{
    std::string discA = disc("discA", {"DISC A", {1001}});
    defineDrive('D', DRIVE_CDROM, discA, "DISC_A");
    defineDrive('E', DRIVE_CDROM, "", "");
    connectionManager().addDevice("d:", false);
    connectionManager().addDevice(dir_.file("local"), false);

    FindDlg one(0, 0, FindDlg::StandardHelp);
    one.OnInitDialog();
    EXPECT_EQ(one.currentDisc(), "Current Disc: DISC A");
    EXPECT_EQ(one.helpButtonId(), FindDlg::StandardHelp);

    // Only a device that becomes readable ends the wait; taking a disc out does not.
    platform::Drives::ejectDisc('D');
    EXPECT_FALSE(one.onTimer());
    platform::Drives::insertDisc('D', discA, "DISC_A");
    EXPECT_TRUE(one.onTimer());
    EXPECT_EQ(one.answer(), 1);

    connectionManager().addDevice("E:\\", false);
    FindDlg two(0, 0, 23408);
    two.OnInitDialog();
    EXPECT_EQ(two.currentDisc(), "");  // two CD-ROM drives
    EXPECT_EQ(two.helpButtonId(), FindDlg::OwnHelp);
    // A drive listed by its root reads its label from the path: always there, so a disc put
    // in does not end the wait; the user confirms instead.
    platform::Drives::insertDisc('E', discA, "DISC_A");
    EXPECT_FALSE(two.onTimer());

    EXPECT_EQ(two.onCommand(IDCANCEL), IDCANCEL);
    EXPECT_EQ(two.answer(), 0);
    EXPECT_EQ(two.onCommand(FindDlg::RebuildCache), IDOK);
    EXPECT_EQ(two.answer(), 1);
}

// The sample installation: domestic vehicles in a folder copy of their disc, imported ones on the
// disc in drive D:.
TEST_F(KezDbConnectionTest, SampleInstallationOpensVehiclesOfBothLocations)
{
    sample::writeSampleInstallation(dir_.file("install"));
    sample::SampleInstallation installation(dir_.file("install"));
    setProfileFile(installation.settingsPath());
    setDataBaseFolder(installation.root);
    dataPathList() = DataPathList();
    defineDrive('C', DRIVE_FIXED, installation.file("drive_c"), "SYSTEM");
    defineDrive('D', DRIVE_CDROM, installation.file("discs/BRIMP2611"), "BRIMP2611");
    reloadDevices();

    CarDb vehicles(installation.file("brimolt.car"));
    Car jeep = vehicles.find(1068, true);
    KezDbConnection domestic(RepairDataBase, &jeep);
    EXPECT_EQ(domestic.devicePath(), "C:\\BRIMOLTData\\BRDOM2611");
    EXPECT_EQ(domestic.connection().filePath(), "C:\\BRIMOLTData\\BRDOM2611\\data\\main.adb");
    EXPECT_EQ(domestic.discName(), "Brimolt Domestic 11/2026");
    EXPECT_FALSE(domestic.rootNode(0).firstChild().empty());

    Car accord = vehicles.find(1027, true);
    {
        KezDbConnection import(RepairDataBase, &accord);
        EXPECT_EQ(import.devicePath(), "D:\\");
        EXPECT_EQ(import.discName(), "Brimolt Import 11/2026");
    }
    platform::Drives::ejectDisc('D');
    EXPECT_EQ(openError(RepairDataBase, accord), MessageCode::DiscNotInserted);
    EXPECT_EQ(host_.prompts, std::vector<std::string>{"1994 Honda|Brimolt Import 11/2026"});
}

}  // namespace
