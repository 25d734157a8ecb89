#pragma once
// The data-location windows. DeviceListWindow lists the configured data locations with their
// drive kind, label and cached flag and offers Remove, Edit, Add, Search and Update cache;
// AddDeviceWindow picks a drive and a folder on it; NewPath edits the folder of a location;
// ConfirmConnectDialog asks whether to add a location that holds no vehicle index.
//
// Changes are collected while the window is open (the entries shown when it opened, those added
// and those removed) and written to the settings and the connection manager's list only when
// the window closes with OK: removals first, then additions. Update cache alone takes effect at
// once. A location added that holds no vehicle index is added only when the user confirms it; an
// edited folder is taken as typed. A settings write that fails is reported.

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "shell/dialogs/datalocation/DeviceListBoxes.h"

namespace kez {

// Mode bits of the windows.
inline constexpr int kShowEditButtons = 1;  // Remove, Edit, Search and Add are shown
inline constexpr int kAllowNetworkDrives = 2;  // Add and Search offer network drives

// More CD-ROM drives than this make new locations cached by default.
inline constexpr int kCachedCdRomCount = 5;

class DeviceListWindow : public CDialog {
public:
    DeviceListWindow(int mode, CWnd* parent);
    ~DeviceListWindow() override;

    // Appends an entry for a listed device to the entries shown when the window opens.
    void addItem(DOSDevice& device);
    // Runs the window; with OK, writes the removals and then the additions.
    INT_PTR DoModal() override;

    // Adds a location to the window: a '\' is appended unless the path ends in one; a path
    // already shown is refused (with message 40127 when reporting duplicates); a path holding no
    // vehicle index is added only when the user confirms. Whether it was added.
    bool addLocation(const std::string& path, bool reportDuplicates, bool cached);
    // Whether an entry shown or added has this path column (compared with case).
    bool holds(const std::string& pathColumn) const;

    // The entries shown when the window opened (less those removed or edited), those added or
    // edited, and the old values of those removed or edited.
    const std::vector<std::unique_ptr<DeviceListItem>>& current() const { return current_; }
    const std::vector<std::unique_ptr<DeviceListItem>>& added() const { return added_; }
    const std::vector<std::unique_ptr<DeviceListItem>>& removed() const { return removed_; }
    int mode() const { return mode_; }

protected:
    BOOL OnInitDialog() override;
    void onSelectionChange();
    void onRemove();
    void onEdit();
    void onAdd();
    void onSearch();
    void onUpdateCache();
    DECLARE_MESSAGE_MAP()

private:
    void refreshButtons();
    void refreshUpdateCache();
    // Writes the collected changes; the paths whose write failed.
    std::vector<std::string> writeChanges();

    int mode_;
    DeviceSelectedListBox list_;
    FramedLabel pathHeader_;
    FramedLabel nameHeader_;
    std::vector<std::unique_ptr<DeviceListItem>> current_;
    std::vector<std::unique_ptr<DeviceListItem>> added_;
    std::vector<std::unique_ptr<DeviceListItem>> removed_;
};

class AddDeviceWindow : public CDialog {
public:
    // `owner` is the data-location window whose entries are not offered again.
    AddDeviceWindow(int mode, DeviceListWindow* owner);
    ~AddDeviceWindow() override;

    // The selected drive followed by the folder typed, without its leading '\'; empty when
    // nothing was chosen.
    const std::string& chosenPath() const { return chosenPath_; }
    bool cached() const { return cached_; }
    int cdRomCount() const { return cdRomCount_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void onSelectionChange();
    void onDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    int mode_;
    DeviceListWindow* owner_;
    int cdRomCount_ = 0;
    DeviceNewListBox list_;
    std::vector<std::unique_ptr<DeviceListItem>> drives_;
    std::string chosenPath_;
    bool cached_ = false;
};

class NewPath : public CDialog {
public:
    // Shows the path column after its first ':' (the part behind the drive).
    NewPath(const std::string& pathColumn, bool cached, CWnd* parent = nullptr);

    // The folder typed, "\" when empty.
    std::string path() const;
    // The edited location: the drive part of the path column followed by `path`.
    std::string location() const { return drive_ + path(); }
    bool cached() const { return cached_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::string drive_;
    std::string folder_;
    bool cached_;
};

class ConfirmConnectDialog : public CDialog {
public:
    ConfirmConnectDialog(const std::string& path, CWnd* parent);

protected:
    BOOL OnInitDialog() override;

private:
    std::string path_;
};

// Opens the data-location window over the listed devices, in mode 3 for a nonzero flag and 2
// otherwise (the application's command 32815 passes 1).
INT_PTR showDeviceListWindow(int flag, CWnd* parent = nullptr);

}  // namespace kez
