#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "copywizard/INIUpdate.h"
#include "copywizard/WizardState.h"
#include "platform/os/Profile.h"
#include "tests/copywizard/WizardFixture.h"
#include "tools/sample/SampleDiscList.h"

namespace {

using kez::INIUpdate;
using kez::WizardState;

struct CopiedDisc {
    const char* name;
    int bytes;  // larger discs come first in the plan
    const char* versionBr;  // where the copy holds "version.br" ("" nowhere)
};

struct Case {
    const char* what;
    const char* settings;  // "kez.ini" before the run
    // Folders given "brimolt.ver", each "x:\\folder" or "x:\\folder=first line".
    std::vector<std::string> markers;
    std::vector<CopiedDisc> copied;  // discs copied to f:\BRIMOLTData in this run
    std::vector<std::string> network;
    bool catalogKey;
    const char* sourceDrive;
    const char* expected;  // DeviceWindow keys, then the catalog value
};

class SettingsUpdateTest : public kez::test::WizardFixture {
protected:
    std::string run(const Case& c)
    {
        removeDrives();
        for (const char* drive : {"drive_C", "drive_D", "drive_F", "drive_N"})
            std::filesystem::remove_all(dir_.file(drive));
        defineDrive('C', DRIVE_FIXED);
        defineDrive('D', DRIVE_CDROM);
        defineDrive('F', DRIVE_FIXED, 10'000'000'000);
        defineDrive('N', DRIVE_REMOTE);
        writeSettings(c.settings);
        for (const std::string& marker : c.markers) {
            size_t equals = marker.find('=');
            std::string folder = marker.substr(3, equals == std::string::npos ? equals : equals - 3);
            std::string text = equals == std::string::npos ? "Data" : marker.substr(equals + 1);
            std::replace(folder.begin(), folder.end(), '\\', '/');
            writeOnDrive(static_cast<char>(std::toupper(marker[0])), folder + "/brimolt.ver",
                         text + "\r\n");
        }
        platform::Registry::deleteTree(kez::test::kCatalogKeyPath);
        if (c.catalogKey)
            setCatalogLocation("c:\\Former\\QSCatalog");

        std::vector<kez::sample::DiscListDisc> list;
        for (const auto& d : c.copied)
            list.push_back({d.name, d.name, "id.cid", {{"\\F", d.bytes}}});
        dir_.write("SubsetListP4.xml", kez::sample::discListXml(list));
        WizardState state(dir_.file("SubsetListP4.xml"));
        EXPECT_TRUE(state.getAvailableDiscs().loadDiscList());
        state.getAvailableDiscs().setSourceDrive(c.sourceDrive);
        auto& installed = state.getInstalledDiscs();
        installed.findInstalled(false);
        for (int i = 0; i < installed.count(); ++i)
            installed.disc(i).remove = false;
        auto& devices = state.getAvailableDevices();
        devices.findDevices(false);
        for (int i = 0; i < devices.count(); ++i)
            devices.device(i).selected = devices.device(i).root == "f:\\";
        auto& plan = state.getCopyPlan();
        plan.build();
        for (int i = 0; i < plan.entryCount(); ++i) {
            auto entry = plan.entry(i);
            const std::string name = entry.disc.name;
            writeOnDrive('F', "BRIMOLTData/" + name + "/brimolt.ver", name + "\r\n");
            for (const auto& d : c.copied)
                if (name == d.name && *d.versionBr)
                    writeOnDrive('F', "BRIMOLTData/" + name + "/" + d.versionBr, "1");
            plan.markCopied(i);
        }
        state.setNetworkDataFolders(c.network);

        INIUpdate(state).run();
        platform::ProfileFile settings(settingsPath());
        std::string out;
        for (const auto& key : settings.keys("DeviceWindow"))
            out += key + "=" + settings.readString("DeviceWindow", key, "") + " ";
        if (settings.read("Directories", "QSCatalogData"))
            out += "QSCatalogData ";
        return out + "DataLocation=" + catalogLocation().value_or("(no key)");
    }
};

TEST_F(SettingsUpdateTest, TheDataLocationsAreWrittenAgainInTheirOrder)
{
    const Case cases[] = {
        {"kept copies, then copies of this run; the Varnholt disc last; old families gone",
         "[DeviceWindow]\r\nSubset_4=c:\\BRIMOLTData\\A\r\nFinal_9=c:\\Gone,0\r\nOther=x\r\n"
         "[Directories]\r\nQSCatalogData=c:\\old\r\n",
         {"c:\\BRIMOLTData\\A"}, {{"Varnholt", 9000, ""}, {"B", 10, ""}, {"C", 3000, ""}}, {},
         true, "d:\\",
         "Other=x Device_0=c:\\BRIMOLTData\\A,0 Device_1=f:\\BRIMOLTData\\C,0 "
         "Device_2=f:\\BRIMOLTData\\B,0 Device_3=f:\\BRIMOLTData\\Varnholt,0 "
         "DataLocation=d:\\QSCatalog"},
        {"a copied catalog without version.br at its root",
         "", {}, {{"QSParts", 10, "QSCatalog/version.br"}}, {}, true, "d:\\",
         "DataLocation=f:\\BRIMOLTData\\QSParts\\QSCatalog"},
        {"a copied catalog with version.br at its root",
         "", {}, {{"QSParts", 10, "version.br"}}, {}, true, "d:\\",
         "DataLocation=f:\\BRIMOLTData\\QSParts"},
        {"without the catalog key nothing is written to it",
         "", {}, {{"QSParts", 10, ""}}, {}, false, "d:\\", "DataLocation=(no key)"},
        {"no source drive and no catalog", "", {}, {}, {}, true, "", "DataLocation=QSCatalog"},
        {"a CD-ROM root without a marker comes after the local folders; a vanished copy goes; "
         "a kept copy keeps its cached flag",
         "[DeviceWindow]\r\nDevice_0=d:\\,0\r\nDevice_1=c:\\Vanished,0\r\n"
         "Device_2=c:\\BRIMOLTData\\A,1\r\n",
         {"c:\\BRIMOLTData\\A"}, {{"B", 10, ""}}, {}, true, "d:\\",
         "Device_0=c:\\BRIMOLTData\\A,1 Device_1=f:\\BRIMOLTData\\B,0 Device_2=d:\\,0 "
         "DataLocation=d:\\QSCatalog"},
        {"a folder installed and copied again is written once",
         "[DeviceWindow]\r\nDevice_0=f:\\BRIMOLTData\\B,0\r\n", {}, {{"B", 10, ""}}, {}, true,
         "d:\\", "Device_0=f:\\BRIMOLTData\\B,0 DataLocation=d:\\QSCatalog"},
        {"an installed copy described as Varnholt stays last",
         "[DeviceWindow]\r\nDevice_0=c:\\V,0\r\nDevice_1=c:\\BRIMOLTData\\A,0\r\n",
         {"c:\\BRIMOLTData\\A", "c:\\V=Varnholt 2026"}, {}, {}, true, "d:\\",
         "Device_0=c:\\BRIMOLTData\\A,0 Device_1=c:\\V,0 DataLocation=d:\\QSCatalog"},
        {"network mode: installed copies, then the network folders with a marker",
         "[DeviceWindow]\r\nDevice_0=c:\\BRIMOLTData\\A,0\r\n",
         {"c:\\BRIMOLTData\\A", "n:\\S\\One"}, {}, {"n:\\S\\One", "n:\\S\\None"}, true, "",
         "Device_0=c:\\BRIMOLTData\\A,0 Device_1=n:\\S\\One,0 DataLocation=QSCatalog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c), c.expected);
    }
}

}  // namespace
