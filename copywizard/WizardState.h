#pragma once
// The state that the wizard's pages share, held once by the application: the installed copies,
// the disc list with the source drive, the target drives, the copy plan and the network data
// folders (not empty: the wizard runs in network mode and copies nothing).

#include <string>
#include <vector>

#include "copywizard/AvailableDevices.h"
#include "copywizard/AvailableDiscs.h"
#include "copywizard/CopyPlan.h"
#include "copywizard/InstalledDiscs.h"

namespace kez {

class WizardState {
public:
    // The disc list is read from `discListFile` (by default "SubsetListP4.xml" of the current
    // folder, which the wizard makes the installation folder).
    explicit WizardState(std::string discListFile = AvailableDiscs::kDiscListFile)
        : availableDiscs_(std::move(discListFile))
    {
    }
    WizardState(const WizardState&) = delete;
    WizardState& operator=(const WizardState&) = delete;

    InstalledDiscs& getInstalledDiscs() { return installedDiscs_; }
    AvailableDiscs& getAvailableDiscs() { return availableDiscs_; }
    AvailableDevices& getAvailableDevices() { return availableDevices_; }
    CopyPlan& getCopyPlan() { return copyPlan_; }

    // Appends every network data folder to the list.
    void getNetworkDataFolders(std::vector<std::string>& folders) const
    {
        folders.insert(folders.end(), networkDataFolders_.begin(), networkDataFolders_.end());
    }
    void setNetworkDataFolders(const std::vector<std::string>& folders)
    {
        networkDataFolders_ = folders;
    }

    // The installation folder: the worker never removes it or a folder that holds it.
    const std::string& installFolder() const { return installFolder_; }
    void setInstallFolder(std::string folder) { installFolder_ = std::move(folder); }

private:
    std::string installFolder_;
    InstalledDiscs installedDiscs_;
    AvailableDiscs availableDiscs_;
    AvailableDevices availableDevices_{installedDiscs_};
    CopyPlan copyPlan_{availableDiscs_, availableDevices_};
    std::vector<std::string> networkDataFolders_;
};

}  // namespace kez
