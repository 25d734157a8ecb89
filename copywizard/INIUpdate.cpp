/*
 * Rewrites the list of data folders in the settings file and the catalog's location in the
 * registry after a copy. Folders from the installed discs, the copy plan and the network are
 * gathered into records_, then turned into queued settings changes and an optional
 * catalogLocation_. Nothing is written until commit(), so run() must keep its order: gather, queue
 * the removals, queue the new entries, write.
 */
#include "copywizard/INIUpdate.h"

#include <cstdio>

#include "copywizard/FileCopier.h"
#include "platform/os/FolderEntries.h"
#include "copywizard/WizardState.h"
#include "data/DataLocationList.h"
#include "reusable/RegistryKey.h"
#include "settings/ProfileFunctions.h"

namespace kez {

using platform::folderEntries;
using platform::withBackslash;

namespace {

constexpr const char* kSection = "DeviceWindow";
constexpr const char* kCatalogFolder = "QSCatalog";
constexpr const char* kCatalogMarker = "version.br";

bool isCdRom(const std::string& folder) { return GetDriveTypeA(folder.c_str()) == DRIVE_CDROM; }

// Tries the key with the access asked for and drops it again; commit() opens it anew for the
// write.
bool catalogKeyOpens(REGSAM access)
{
    return BRReusable::RegistryKey::localMachine()
        .openSubKey(InstalledDiscs::kCatalogKey, access)
        .isOpen();
}

}  // namespace

bool INIUpdate::run()
{
    collect();
    update();
    writeDataLocations();
    return commit();
}

void INIUpdate::collect()
{
    std::vector<std::string> networkFolders;
    state_.getNetworkDataFolders(networkFolders);
    InstalledDiscs& installed = state_.getInstalledDiscs();
    for (int i = 0; i < installed.count(); ++i) {
        const auto& copy = installed.disc(i);
        // With a network folder present each installed copy is kept as a candidate; without one, a
        // copy that is both shown and marked for removal is left out.
        if (!networkFolders.empty() || !(copy.shown && copy.remove))
            addInstalled(copy);
    }
    CopyPlan& plan = state_.getCopyPlan();
    for (int i = 0; i < plan.entryCount(); ++i)
        addCopied(plan.entry(i));
    for (const auto& folder : networkFolders)
        addNetworkFolder(folder);
}

// The first record for a folder wins, so the order in collect() decides whose flags count:
// installed, then copied, then network.
void INIUpdate::add(NowInstalled record)
{
    if (!contains(record.folder) && isDataFolder(record.folder))
        records_.push_back(std::move(record));
}

void INIUpdate::addInstalled(const InstalledDiscs::InstalledDisc& copy)
{
    add({copy.folder, copy.description.find("Varnholt") != std::string::npos,
         copy.settingsKey.empty(), copy.cached});
}

void INIUpdate::addCopied(const CopyPlan::Entry& entry)
{
    if (entry.disc.copied)
        add({CopyPlan::destinationOf(entry), entry.disc.kind == AvailableDiscs::kVarnholtDisc,
             entry.disc.kind == AvailableDiscs::kCatalogDisc});
}

void INIUpdate::addNetworkFolder(const std::string& folder)
{
    // The marker may lie in the folder itself or one level down; the record keeps the folder as
    // given, and writeDataLocations() works out which of the two applies.
    const std::string root = withBackslash(folder);
    bool catalog = FileCopier::exists(root + kCatalogMarker) ||
                   FileCopier::exists(root + "qscatalog\\" + kCatalogMarker);
    add({folder, false, catalog});
}

bool INIUpdate::contains(const std::string& folder) const
{
    for (const auto& record : records_)
        if (record.folder == folder)
            return true;
    return false;
}

bool INIUpdate::isDataFolder(const std::string& folder)
{
    // Checked first because setSourceRoot() would turn an empty folder into "\" and test the root
    // of the current drive.
    if (folder.empty())
        return false;
    FileCopier copier;
    copier.setSourceRoot(folder);
    return copier.sourceExists("brimolt.ver") || isCdRom(folder);
}

void INIUpdate::clearKeys(const char* keyFormat)
{
    // Tries each number up to and including kMaxDeviceKey instead of stopping at the first unused
    // one, so gaps in the old numbering leave no stale keys behind.
    for (int n = 0; n <= kMaxDeviceKey; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, keyFormat, n);
        if (!getProfileString(kSection, key, "").empty())
            settingsChanges_.push_back({kSection, key, std::nullopt});
    }
}

void INIUpdate::update()
{
    clearKeys("Device_%d");
    clearKeys("Subset_%d");
    clearKeys("Final_%d");
    settingsChanges_.push_back({"Directories", "QSCatalogData", std::nullopt});
    // The catalog is read from the DVD drive unless a copied catalog replaces it below.
    if (catalogKeyOpens(KEY_ALL_ACCESS))
        catalogLocation_ = state_.getAvailableDiscs().getSourceDrive() + kCatalogFolder;
}

// Takes the counter by reference so that the three groups of folders share one unbroken numbering.
// A cached "D:\Data" at n = 0 becomes Device_0 with "D:\Data,1", and n is then 1.
void INIUpdate::writeDevice(int& n, const std::string& folder, bool cached)
{
    settingsChanges_.push_back(
        {kSection, "Device_" + std::to_string(n++), folder + (cached ? ",1" : ",0")});
}

// Plain folders are numbered first, CD-ROM drives next and the isFinal folder last. A plain P, a
// CD-ROM E and a final V give Device_0, Device_1 and Device_2 in that order, however they were
// gathered. The CD-ROM test precedes the flags, so a catalog on such a drive is listed as a
// device; other catalogs get no Device_ key.
void INIUpdate::writeDataLocations()
{
    int n = 0;
    const NowInstalled* varnholt = nullptr;
    // These pointers, like varnholt, refer into records_, which must not grow or shrink while they
    // are in use.
    std::vector<const NowInstalled*> cdRomFolders;
    for (const auto& record : records_) {
        if (isCdRom(record.folder)) {
            cdRomFolders.push_back(&record);
        } else if (record.isCatalog) {
            std::string folder = withBackslash(record.folder);
            if (!FileCopier::exists(folder + kCatalogMarker))
                folder += kCatalogFolder;
            else
                folder = record.folder;
            if (catalogKeyOpens(KEY_SET_VALUE))
                catalogLocation_ = folder;
        } else if (record.isFinal) {
            varnholt = &record;
        } else {
            writeDevice(n, record.folder, record.cached);
        }
    }
    for (const auto* record : cdRomFolders)
        writeDevice(n, record->folder, record->cached);
    if (varnholt)
        writeDevice(n, varnholt->folder, varnholt->cached);
}

// The two writes are independent: a failed settings file does not hold back the registry, and
// failure_ then names both, joined by "and". The queued changes and the location are dropped even
// on failure, so a second call does not retry them.
bool INIUpdate::commit()
{
    // A settings file that cannot be replaced keeps its former list whole.
    failure_.clear();
    if (!writeProfileChanges(settingsChanges_))
        failure_ = "the settings file " + profileFile();
    settingsChanges_.clear();
    // Unset when the key could not be opened earlier; the registry is then left alone and that
    // does not count as a failure.
    if (catalogLocation_) {
        auto key = BRReusable::RegistryKey::localMachine().openSubKey(InstalledDiscs::kCatalogKey,
                                                                      KEY_SET_VALUE);
        if (!key.isOpen() || !key.setString(InstalledDiscs::kCatalogValue, *catalogLocation_)) {
            const std::string value = std::string("the registry value ") +
                                      InstalledDiscs::kCatalogKey + "\\" +
                                      InstalledDiscs::kCatalogValue;
            failure_ = failure_.empty() ? value : failure_ + " and " + value;
        }
        catalogLocation_.reset();
    }
    return failure_.empty();
}

}  // namespace kez
