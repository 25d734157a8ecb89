/*
 * Fills one host folder with a complete sample installation. A SampleInstallation object carries
 * the root path and, in memory, the registry and the two INI files; writeSampleInstallation passes
 * it through the steps, which write their own files or add entries to it. writeConfiguration then
 * puts the collected entries on disk, so a step that adds registry or INI entries must run before
 * that call.
 */
#include "tools/sample/SampleInstallation.h"

#include <filesystem>

#include "tools/sample/EstimateSettings.h"
#include "tools/sample/SampleAnnotations.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleDataLocations.h"
#include "tools/sample/SampleDiscList.h"
#include "tools/sample/SampleEstimates.h"
#include "tools/sample/SampleShopJobs.h"
#include "tools/sample/SampleHtmlPictures.h"
#include "tools/sample/SampleImages.h"
#include "tools/sample/SampleRichText.h"
#include "tools/sample/SampleShopServers.h"
#include "tools/sample/SampleTemplates.h"
#include "tools/sample/SampleUpdateAgent.h"
#include "tools/sample/SampleVehicles.h"
#include "tools/sample/SampleWebPages.h"

namespace kez::sample {

// The root is stored in the hive and the settings, so it must hold whatever the working directory
// is. Started in "/srv", "sample/../out/" becomes "/srv/out/" and then, below, "/srv/out".
SampleInstallation::SampleInstallation(std::string rootFolder)
    : root(std::filesystem::absolute(rootFolder).lexically_normal().string())
{
    // file() adds its own slash, so trailing ones go; the size test keeps a root of "/" from
    // becoming empty.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
}

// Only the Windows folder is made here; writeSampleInstallation creates the root folder before its
// first step.
void SampleInstallation::writeConfiguration() const
{
    registry.write(hivePath());
    makeFolders(windowsFolder());
    winIni.write(windowsFolder() + "/win.ini");
    settings.write(settingsPath());
    // Quoting both paths lets a shell read "env.sh" correctly even when the root folder's name
    // holds spaces or quotes.
    writeFile(file("env.sh"), "export KEZ_REGISTRY=" + shellQuoted(hivePath()) +
                                  "\nexport KEZ_WINDIR=" + shellQuoted(windowsFolder()) + "\n");
}

std::string shellQuoted(const std::string& path)
{
    std::string quoted = "'";
    // A quote cannot be escaped inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'. An empty path gives '', still one word.
    for (char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void SampleInstallation::defineDrive(const platform::Drive& drive)
{
    // Each drive has its own subkey, named by its letter, so defining a letter again writes to the
    // same key.
    std::string key = std::string(platform::Drives::kTableKey) + "\\" + drive.letter;
    registry.setDword(key, "Type", drive.type);
    registry.setString(key, "Path", drive.hostFolder);
    registry.setString(key, "Label", drive.label);
    registry.setDword(key, "Serial", drive.serial);
}

void addBaseConfiguration(SampleInstallation& installation)
{
    installation.registry.setString(kInstallKey, "Path", installation.root);
    installation.registry.setString(kInstallKey, "ReleaseDate", "11/15/2026");
    // WIN.INI holds the full path of "kez.ini", which leads a reader of WIN.INI to this
    // installation's settings.
    installation.winIni.set("BRIMOLT", "INIFile", installation.settingsPath());
    // The parent firm's stores that BRiShop's catalog servers offer: a home store with a name
    // and a hub known by its label.
    const std::string stores = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";
    installation.registry.setString(stores, "HomeStoreName", "Main Street");
    installation.registry.setString(stores, "HomeStoreNumber", "101");
    installation.registry.setString(stores, "HubStoreLabel", "&Hub Warehouse");
    installation.registry.setString(stores, "HubStoreNumber", "200");

    auto& ini = installation.settings;
    ini.set("Options", "NotSplash", "0");
    ini.set("Options", "DeviceCheck", "1");
    ini.set("Options", "AnnotationNavigation", "1");
    ini.set("options", "KIVCurrentVersion", "");
    ini.set("Directories", "Estimate", "");
    ini.set("Directories", "Annotation", "");
    ini.set("rUvir", "HTTPPort", "56134");
    // The online service's stand-in, kezonline, on its own port.
    ini.set("Online", "URL", "http://127.0.0.1:56136");
    ini.set("Window", "state", "normal");
    ini.set("Fonts", "Name", "Arial");
    ini.set("Fonts", "Point Offset", "0");

    for (const char* folder : {"estimate", "annotate", "cache"})
        makeFolders(installation.file(folder));
}

// The values are gathered in memory and written in one go at the end.
void writeTaggedValueSample(const SampleInstallation& installation)
{
    TaggedValueWriter values;
    values.addString(1, "Sample shop");
    values.addShort(2, 2026);
    values.addInt(3, 56134);
    values.addByte(4, 1);
    values.addRaw(6, 5, "");  // a value of the short form
    writeFile(installation.file("sample.dat"), values.bytes());
}

void writeUsageLogSample(SampleInstallation& installation)
{
    // A floppy drive for the usage logs' backup, and three days of logs of 10, 30 and 20 KB.
    makeFolders(installation.file("floppy"));
    makeFolders(installation.file("LogFiles"));
    // This only adds registry entries, which is why the function takes a changeable installation
    // and has to run before writeConfiguration.
    installation.defineDrive({'A', installation.file("floppy"), DRIVE_REMOVABLE, "", 0x0A0A0A0A});
    const std::pair<const char*, size_t> logs[] = {
        {"11022026.AUL", 10 * 1024}, {"11032026.AUL", 30 * 1024}, {"11042026.AUL", 20 * 1024}};
    for (const auto& [name, size] : logs) {
        std::string text;
        // Whole lines are added until the size is reached or passed, then the text is cut to the
        // exact size, usually in mid-line. The line has 33 bytes, so a log of 10240 bytes takes
        // 311 of them and ends after ten characters of the last.
        while (text.size() < size)
            text += "11/02/2026 08:15:00 Kez started\r\n";
        text.resize(size);
        writeFile(installation.file(std::string("LogFiles/") + name), text);
    }
}

void writeSampleInstallation(const std::string& root, const SampleOptions& options)
{
    SampleInstallation installation(root);
    makeFolders(installation.root);
    addBaseConfiguration(installation);
    addSampleShopServers(installation);
    writeTaggedValueSample(installation);
    writeVehicleSample(installation);
    writeApaaMapSample(installation);
    installUpdateAgent(installation);
    addEstimateSettings(installation);
    writeSampleArticles(installation);
    writeSampleImages(installation);
    writeEstimateSample(installation);
    writeDataLocationSample(installation);
    writeSampleAnnotations(installation);
    writeSampleWebPages(installation);
    writeSampleHtmlPictures(installation);
    // Zero or a negative size leaves the disc as the earlier steps made it.
    if (options.importDiscBytes > 0)
        growDisc(installation.file("discs/BRIMP2611"), options.importDiscBytes);
    writeDiscListSample(installation);
    writeSampleArchive(installation);
    writeSampleTemplates(installation);
    addSamplePrinter(installation);
    writeSampleRichText(installation);
    writeUsageLogSample(installation);
    writeShopJobsSample(installation);
    installation.writeConfiguration();
    installPartsCatalog(installation);
}

}  // namespace kez::sample
