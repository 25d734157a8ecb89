#pragma once
// Writes the outcome of a wizard run where the main program and the shop-system server look for
// their data: the data-location list of "kez.ini" (section "DeviceWindow", keys "Device_%d" =
// folder and ",0", or ",1" for a kept copy that had it) and the parts-catalog folder in the
// registry value "DataLocation". The list is
// rewritten completely: installed copies that were kept, discs copied whole in this run (in plan
// order) and the network data folders, each only when it still holds its marker "brimolt.ver"
// (or is a CD-ROM drive); CD-ROM folders follow, and the Varnholt data folder comes last. The
// former "Device_", "Subset_" and "Final_" keys and "Directories"/"QSCatalogData" are deleted.
//
// All changes to the settings file are written in one replacement of the file, after everything
// was collected, so that a crash leaves the former list or the new one; the registry value is
// written once, after the settings.

#include <optional>
#include <string>
#include <vector>

#include "copywizard/CopyPlan.h"
#include "copywizard/InstalledDiscs.h"
#include "platform/os/Profile.h"

namespace kez {

class WizardState;

class INIUpdate {
public:
    struct NowInstalled {
        std::string folder;
        bool isFinal = false;  // the Varnholt disc's data, written last
        bool isCatalog = false;  // parts-catalog data: goes to the registry
        bool cached = false;  // a kept copy whose setting said ",1"
    };

    explicit INIUpdate(WizardState& state) : state_(state) {}

    // collect, update, writeDataLocations, then the settings and the registry are written.
    // False when either could not be written; `failure` then names the file or the key.
    bool run();
    const std::string& failure() const { return failure_; }

    void collect();
    void addInstalled(const InstalledDiscs::InstalledDisc& copy);
    void addCopied(const CopyPlan::Entry& entry);
    void addNetworkFolder(const std::string& folder);
    bool contains(const std::string& folder) const;
    static bool isDataFolder(const std::string& folder);

    // The changes below are collected and written by `commit`.
    void clearKeys(const char* keyFormat);
    void update();
    void writeDataLocations();
    // False when a write failed (see `failure`).
    bool commit();

    const std::vector<NowInstalled>& records() const { return records_; }

private:
    void add(NowInstalled record);
    void writeDevice(int& n, const std::string& folder, bool cached);

    WizardState& state_;
    std::vector<NowInstalled> records_;
    std::vector<platform::ProfileChange> settingsChanges_;
    std::optional<std::string> catalogLocation_;  // set only when the catalog key exists
    std::string failure_;
};

}  // namespace kez
