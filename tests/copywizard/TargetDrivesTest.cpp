#include <gtest/gtest.h>

#include "copywizard/AvailableDevices.h"
#include "copywizard/InstalledDiscs.h"
#include "tests/copywizard/WizardFixture.h"

namespace {

using kez::AvailableDevices;
using kez::InstalledDiscs;

class TargetDrivesTest : public kez::test::WizardFixture {};

TEST_F(TargetDrivesTest, InstalledCopiesComeFromTheSettingsThenTheCatalogValue)
{
    defineDrive('C', DRIVE_FIXED);
    defineDrive('D', DRIVE_CDROM);
    defineDrive('N', DRIVE_REMOTE);
    defineDrive('R', DRIVE_REMOVABLE);
    writeOnDrive('C', "BRIMOLTData/A/brimolt.ver", "Disc A\r\nsecond line\r\n");
    writeOnDrive('C', "BRIMOLTData/A/A.cid", "");
    writeOnDrive('C', "BRIMOLTData/A/notes.txt", "");
    writeOnDrive('C', "BRIMOLTData/V/brimolt.ver", "Varnholt 11/2026");
    writeOnDrive('C', "BRIMOLTData/V/V.cid", "");
    writeOnDrive('C', "BRIMOLTData/QSParts/brimolt.ver", "Parts Q3 2013\n");
    writeOnDrive('D', "brimolt.ver", "Import disc\n");
    writeOnDrive('N', "Data/S/brimolt.ver", "Network S\n");
    writeSettings("[DeviceWindow]\r\nFinal_0=c:\\BRIMOLTData\\V,0\r\nDevice_7=r:\\X,1\r\n"
                  "Device_0=C:\\BRIMOLTData\\A,1\r\nSubset_2=n:\\Data\\S\r\nDevice_1=d:\\,0\r\n"
                  "Device_255=c:\\beyond,0\r\nDevice_3=\r\n");
    setCatalogLocation("c:\\BRIMOLTData\\QSParts\\QSCatalog");

    InstalledDiscs installed;
    installed.findInstalled(false);
    struct Expected {
        const char* folder;
        const char* key;
        const char* description;
        const char* cidFile;
        bool onNetwork;
        bool shownLocal;
        bool shownWithNetwork;
    } expected[] = {
        {"C:\\BRIMOLTData\\A", "Device_0", "Disc A", "A.cid", false, true, true},
        {"d:\\", "Device_1", "Import disc", "", false, false, false},
        {"r:\\X", "Device_7", "", "", false, false, false},
        {"n:\\Data\\S", "Subset_2", "Network S", "", true, false, true},
        {"c:\\BRIMOLTData\\V", "Final_0", "Varnholt 11/2026", "V.cid", false, true, true},
        {"c:\\BRIMOLTData\\QSParts\\", "", "Quelsand Catalog Data Q3 20", "", false, true, true},
    };
    ASSERT_EQ(installed.count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < installed.count(); ++i) {
        const auto& copy = installed.disc(i);
        const auto& e = expected[i];
        EXPECT_EQ(copy.folder, e.folder);
        EXPECT_EQ(copy.settingsKey, e.key) << e.folder;
        EXPECT_EQ(copy.description, e.description) << e.folder;
        EXPECT_EQ(copy.cidFile, e.cidFile) << e.folder;
        EXPECT_EQ(copy.onNetwork, e.onNetwork) << e.folder;
        EXPECT_EQ(copy.shown, e.shownLocal) << e.folder;
        EXPECT_TRUE(copy.remove);
        EXPECT_FALSE(copy.removed);
        EXPECT_EQ(copy.size, 0);
    }

    // Later calls only filter.
    writeSettings("");
    installed.findInstalled(true);
    ASSERT_EQ(installed.count(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < installed.count(); ++i)
        EXPECT_EQ(installed.disc(i).shown, expected[i].shownWithNetwork) << expected[i].folder;
    EXPECT_THROW(installed.disc(6), std::invalid_argument);
    EXPECT_EQ(installed.driveKind('n'), InstalledDiscs::kNetworkDrive);
    EXPECT_EQ(installed.driveKindOf("\\\\server\\share"), InstalledDiscs::kNoDrive);
}

TEST_F(TargetDrivesTest, TheCatalogValueNeedsAMarkerAndAShortLocation)
{
    defineDrive('C', DRIVE_FIXED);
    writeOnDrive('C', "Parts/brimolt.ver", "Catalog 2026\n");
    struct Case {
        std::optional<std::string> location;
        const char* description;  // null: no copy
        const char* folder;
    } cases[] = {
        {std::nullopt, nullptr, ""},
        {"c:\\Nowhere\\QSCatalog", nullptr, ""},
        {"c:\\Parts", "Quelsand Catalog Data Catalog 2026", "c:\\Parts\\"},
        {"C:\\PARTS\\QSCATALOG", "Quelsand Catalog Data Catalog 2026", "C:\\PARTS\\QSCATALOG\\"},
        {"c:\\Parts\\QSCatalog\\", "Quelsand Catalog Data Catalog 2026", "c:\\Parts\\"},
        {"c:\\Parts\\" + std::string(120, 'x'), nullptr, ""},  // longer than 127 characters
    };
    for (const Case& c : cases) {
        platform::Registry::deleteTree(kez::test::kCatalogKeyPath);
        if (c.location)
            setCatalogLocation(*c.location);
        InstalledDiscs installed;
        installed.findInstalled(false);
        std::string what = c.location.value_or("(none)");
        if (!c.description) {
            EXPECT_EQ(installed.count(), 0) << what;
            continue;
        }
        ASSERT_EQ(installed.count(), 1) << what;
        EXPECT_EQ(installed.disc(0).description, c.description) << what;
        EXPECT_EQ(installed.disc(0).folder, c.folder) << what;
        EXPECT_EQ(installed.disc(0).settingsKey, "") << what;
    }
}

TEST_F(TargetDrivesTest, MeasureFolderRoundsEveryEntryToASector)
{
    defineDrive('C', DRIVE_FIXED);
    writeOnDrive('C', "A/one", std::string(1, 'x'));
    writeOnDrive('C', "A/sector", std::string(2048, 'x'));
    writeOnDrive('C', "A/more", std::string(2049, 'x'));
    writeOnDrive('C', "A/empty", "");
    writeOnDrive('C', "A/sub/four", std::string(4096, 'x'));
    std::int32_t entries = 0;
    EXPECT_EQ(kez::measureFolder("c:\\A", entries), 2048 + 2048 + 4096 + 0 + 0 + 4096);
    EXPECT_EQ(entries, 6);
    entries = 0;
    EXPECT_EQ(kez::measureFolder("c:\\Missing\\", entries), 0);
    EXPECT_EQ(entries, 0);
}

TEST_F(TargetDrivesTest, TargetDrivesAndTheirFreeSpace)
{
    defineDrive('C', DRIVE_FIXED, 1'500'000'000);
    defineDrive('D', DRIVE_CDROM, 50'000'000'000);
    defineDrive('E', DRIVE_FIXED, 3'000'000'000);
    defineDrive('F', DRIVE_FIXED, 3'000'000'001);
    defineDrive('N', DRIVE_REMOTE, 10'000'000'000);
    defineDrive('R', DRIVE_REMOVABLE, 10'000'000'000);
    writeSettings("[DeviceWindow]\r\nDevice_0=C:\\BRIMOLTData\\A,0\r\nDevice_1=e:\\B,0\r\n");
    InstalledDiscs installed;
    installed.findInstalled(false);
    AvailableDevices devices(installed);

    auto listed = [&] {
        std::string out;
        for (int i = 0; i < devices.count(); ++i)
            out += devices.device(i).root + devices.device(i).folder + "=" +
                   std::to_string(devices.device(i).freeSpace) + " ";
        return out;
    };
    devices.findDevices(false);
    EXPECT_EQ(listed(), "c:\\BRIMOLTData=0 e:\\BRIMOLTData=0 f:\\BRIMOLTData=3000000001 ");
    devices.findDevices(true);
    EXPECT_EQ(listed(), "c:\\BRIMOLTData=0 e:\\BRIMOLTData=0 f:\\BRIMOLTData=3000000001 "
                        "n:\\BRIMOLTData=10000000000 ");

    // Copies marked for removal count as free space on their drive, whatever its letter's case.
    installed.disc(0).size = 2'000'000'000;
    installed.disc(1).size = 1;
    EXPECT_EQ(devices.measureFreeSpace("c:\\"), 3'500'000'000);
    EXPECT_EQ(devices.measureFreeSpace("e:\\"), 3'000'000'001);
    installed.disc(0).remove = false;
    EXPECT_EQ(devices.measureFreeSpace("c:\\"), 0);
    EXPECT_EQ(devices.measureFreeSpace("q:\\"), 0) << "a drive without free space information";
    EXPECT_FALSE(devices.device(0).selected);
    EXPECT_THROW(devices.device(4), std::invalid_argument);
}

}  // namespace
