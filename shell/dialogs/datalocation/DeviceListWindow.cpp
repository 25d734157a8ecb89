/*
 * Collects edits to the data locations in three lists, current_, added_ and removed_, and saves
 * them after the dialog closes. The unique_ptrs in these lists own the entries that the list box
 * lines point at, so moving an entry between lists leaves its line valid. Add and Search both go
 * through addLocation, while Remove and Edit use take to shift ownership. The smaller dialogs
 * store the user's input in members when OK is pressed, and the caller reads it through getters
 * once DoModal returns.
 */
#include "shell/dialogs/datalocation/DeviceListWindow.h"

#include <algorithm>

#include "data/ConnectionManager.h"
#include "data/DataLocationList.h"
#include "data/DataPathList.h"
#include "data/Device.h"
#include "platform/framework/WinApp.h"
#include "platform/os/Paths.h"
#include "resources/kez/DataLocationResources.h"
#include "resources/kez/HelpTopics.h"
#include "shell/dialogs/datalocation/SettingsReport.h"

namespace kez {

namespace {


bool isCdRom(const std::string& root) { return GetDriveTypeA(root.c_str()) == DRIVE_CDROM; }

// The CD-ROM drives among the letters from `first` to z.
int countCdRomDrives(char first)
{
    int count = 0;
    for (char letter = first; letter <= 'z'; ++letter)
        if (isCdRom(std::string(1, letter) + ":\\"))
            ++count;
    return count;
}

// Whether a drive of the type is offered: one that exists, and a network drive only when the
// mode allows it.
bool offered(UINT type, int mode)
{
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
        return false;
    // The network bit is 2, so it is set in mode 2 as well as in mode 3.
    return type != DRIVE_REMOTE || (mode & kAllowNetworkDrives);
}

// Whether the location holds a vehicle index a device can open.
bool holdsVehicleIndex(const std::string& path)
{
    // A temporary device is built on the location just for this test. The second name is tried
    // only if the first does not open, and an opened file is handed back to the same device before
    // returning.
    DOSDevice probe(path, false);
    for (const char* name : {"\\data\\main.car", "\\main.car"}) {
        if (DeviceFile file = probe.open(name)) {
            probe.close(std::move(file));
            return true;
        }
    }
    return false;
}

using ItemList = std::vector<std::unique_ptr<DeviceListItem>>;

// Takes the entry out of the list; null when it is not there.
std::unique_ptr<DeviceListItem> take(ItemList& list, const DeviceListItem* item)
{
    auto at = std::find_if(list.begin(), list.end(),
                           [item](const auto& entry) { return entry.get() == item; });
    if (at == list.end())
        return nullptr;
    // The pointer is moved out before erase, which would otherwise destroy the entry. A caller
    // that ignores the result thereby deletes the entry.
    std::unique_ptr<DeviceListItem> taken = std::move(*at);
    list.erase(at);
    return taken;
}

}  // namespace

// --- DeviceListWindow -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(DeviceListWindow, CDialog)
    ON_LBN_SELCHANGE(IDC_DEVICE_LIST, onSelectionChange)
    ON_BN_CLICKED(IDC_DEVICE_REMOVE, onRemove)
    ON_BN_CLICKED(IDC_DEVICE_EDIT, onEdit)
    ON_BN_CLICKED(IDC_DEVICE_ADD, onAdd)
    ON_BN_CLICKED(IDC_DEVICE_SEARCH, onSearch)
    ON_BN_CLICKED(IDC_UPDATE_CACHE, onUpdateCache)
END_MESSAGE_MAP()

DeviceListWindow::DeviceListWindow(int mode, CWnd* parent)
    : CDialog(IDD_DEVICE_LIST, parent), mode_(mode)
{
}

DeviceListWindow::~DeviceListWindow() = default;

void DeviceListWindow::addItem(DOSDevice& device)
{
    // Must be called before DoModal, because OnInitDialog creates the lines from current_ once.
    current_.push_back(DeviceListItem::fromDevice(device));
}

BOOL DeviceListWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    list_.attach(*this, IDC_DEVICE_LIST);

    HDC dc = ::GetDC(m_hWnd);
    // A fresh DC carries the system font, so the dialog's own font is selected first; otherwise
    // the column widths would not fit the text drawn later.
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE zero{};
    GetTextExtentPoint32A(dc, "0", 1, &zero);
    SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);
    const int width = zero.cx;
    // A '0' 6 pixels wide gives a marker column of 48 pixels and a Name column 234 pixels into
    // each line.
    list_.setMarkerWidth(8 * width);
    list_.setNameColumn(39 * width);

    RECT listRect{};
    list_.GetWindowRect(&listRect);
    ScreenToClient(&listRect);
    // The headers sit just above the list. With the list's top at 40 and text 13 pixels high, they
    // run from 40 - 17 = 23 to 38.
    const int top = listRect.top - (metrics.tmHeight + 4);
    const int bottom = listRect.top - 2;
    pathHeader_.create("Data Path", {listRect.left + 8 * width + 2, top, 40 * width - 2, bottom},
                       this);
    nameHeader_.create("Name", {40 * width, top, listRect.right, bottom}, this);

    // The lines get the entries' own addresses, which stay the same when the vector grows and
    // moves its unique_ptrs.
    for (const auto& item : current_)
        list_.addItem(item.get());
    if (!(mode_ & kShowEditButtons))
        for (int id : {IDC_DEVICE_REMOVE, IDC_DEVICE_EDIT, IDC_DEVICE_SEARCH, IDC_DEVICE_ADD})
            GetDlgItem(id)->ShowWindow(SW_HIDE);
    refreshButtons();
    refreshUpdateCache();
    return TRUE;
}

void DeviceListWindow::refreshButtons()
{
    const DeviceListItem* item = list_.selectedItem();
    // With no selection item is null, so both buttons are disabled just as they are for a device
    // in use.
    const BOOL editable = item && !item->excluded;
    GetDlgItem(IDC_DEVICE_REMOVE)->EnableWindow(editable);
    GetDlgItem(IDC_DEVICE_EDIT)->EnableWindow(editable);
}

void DeviceListWindow::refreshUpdateCache()
{
    bool anyCached = false;
    // Looks at the lines shown, whichever list owns them, so it has to run again after lines are
    // added, removed or edited.
    for (int i = 0; i < list_.GetCount(); ++i)
        anyCached = anyCached || list_.item(i)->cached;
    GetDlgItem(IDC_UPDATE_CACHE)->EnableWindow(anyCached);
}

void DeviceListWindow::onSelectionChange() { refreshButtons(); }

void DeviceListWindow::onRemove()
{
    const int index = list_.GetCurSel();
    DeviceListItem* item = list_.item(index);
    if (!item || item->excluded)
        return;
    // The line goes first, while its entry still exists; the take below may destroy the entry, and
    // the list box must not be left pointing at it.
    list_.DeleteString(static_cast<UINT>(index));
    refreshButtons();
    refreshUpdateCache();
    // An entry found in added_ is simply destroyed, since it was never saved. If it got there
    // through an edit, its old value is already in removed_, so the stored location is still
    // deleted.
    if (!take(added_, item))
        if (auto removed = take(current_, item))
            removed_.push_back(std::move(removed));
}

void DeviceListWindow::onEdit()
{
    DeviceListItem* item = list_.selectedItem();
    if (!item || item->excluded)
        return;
    NewPath edit(item->pathColumn, item->cached, this);
    if (edit.DoModal() != IDOK)
        return;
    // Copied before the fields change, so that the removal later uses the old path.
    auto previous = std::make_unique<DeviceListItem>(*item);
    item->pathColumn = edit.location();
    item->cached = edit.cached();
    // The list box does not know that the entry's text changed, so it must be told to repaint. The
    // line itself is not inserted anew and keeps its position.
    list_.Invalidate();
    refreshUpdateCache();
    // An entry shown since the window opened is replaced: its old location is removed and the
    // edited one added. An entry added while the window is open simply stays added.
    if (auto edited = take(current_, item)) {
        // Editing "D:\a\" to "D:\b\" moves the entry to added_ with the new pathColumn, while the
        // copy with path "D:\a\" goes to removed_. This happens after every OK, even if nothing
        // was changed.
        added_.push_back(std::move(edited));
        removed_.push_back(std::move(previous));
    }
}

// Entries in removed_ are not searched, so a location removed in this session can be added again.
bool DeviceListWindow::holds(const std::string& pathColumn) const
{
    auto same = [&](const auto& item) { return item->pathColumn == pathColumn; };
    return std::any_of(current_.begin(), current_.end(), same) ||
           std::any_of(added_.begin(), added_.end(), same);
}

bool DeviceListWindow::addLocation(const std::string& path, bool reportDuplicates, bool cached)
{
    std::string location = path;
    if (location.empty() || location.back() != '\\')
        location += '\\';
    // The drive type is asked of the root: "d:\cars" becomes "d:\cars\", whose first three
    // characters are "d:\".
    const std::string root = location.substr(0, 3);
    auto item = DeviceListItem::fromPath(location, static_cast<int>(GetDriveTypeA(root.c_str())),
                                         cached);
    if (holds(item->pathColumn)) {
        if (reportDuplicates)
            AfxMessageBox(IDS_DUPLICATE_LOCATION, MB_OK | MB_ICONINFORMATION | MB_HELP,
                          IDH_DUPLICATE_LOCATION);
        return false;
    }
    // Comes after the duplicate check, so the user is not asked about a location that would be
    // refused anyway. On Cancel the new entry is destroyed without ever having had a line.
    if (!holdsVehicleIndex(location)) {
        ConfirmConnectDialog confirm(location, this);
        if (confirm.DoModal() != IDOK)
            return false;
    }
    // The raw pointer is handed over before the move empties item; the entry's address does not
    // change.
    list_.addItem(item.get());
    added_.push_back(std::move(item));
    return true;
}

void DeviceListWindow::onAdd()
{
    AddDeviceWindow add(mode_, this);
    if (add.DoModal() == IDOK && !add.chosenPath().empty())
        addLocation(add.chosenPath(), true, add.cached());
    refreshUpdateCache();
}

void DeviceListWindow::onSearch()
{
    if (AfxMessageBox(IDS_SEARCH_DRIVES, MB_OKCANCEL | MB_ICONINFORMATION | MB_HELP,
                      IDH_LOCATION_SEARCH) != IDOK)
        return;
    CWaitCursor wait;
    // The limit is exclusive: five CD-ROM drives leave the locations found uncached, six make them
    // cached.
    const bool manyCdRoms = countCdRomDrives('d') > kCachedCdRomCount;
    for (char letter = 'd'; letter <= 'z'; ++letter) {
        const std::string drive = std::string(1, letter) + ":";
        const UINT type = GetDriveTypeA((drive + "\\").c_str());
        if (!offered(type, mode_))
            continue;
        // Drives without an index file in either place are skipped here, which keeps addLocation
        // from asking about each of them.
        if (!platform::fileExists(drive + "\\main.car") &&
            !platform::fileExists(drive + "\\data\\main.car"))
            continue;
        addLocation(drive, false, type == DRIVE_REMOTE || manyCdRoms);
    }
    refreshUpdateCache();
}

void DeviceListWindow::onUpdateCache()
{
    CWaitCursor wait;
    // The path list is refreshed before the per-device caches are updated. Just current_ is
    // walked, so locations added or edited in this session are left out.
    dataPathList().refresh(true);
    for (const auto& item : current_)
        if (item->device)
            updateCarIndexCache(*item->device);
}

std::vector<std::string> DeviceListWindow::writeChanges()
{
    std::vector<std::string> failed;
    // Removals must come first: if a location was removed and added again, the removal would
    // otherwise delete the setting just saved. They go by path, the stored value, while additions
    // use pathColumn, which holds any edit. A failure is noted and the remaining changes are still
    // tried.
    for (const auto& item : removed_)
        if (!removeSavedDevices(item->path))
            failed.push_back(item->path);
    for (const auto& item : added_)
        if (!saveDevice(item->pathColumn, item->cached))
            failed.push_back(item->pathColumn);
    return failed;
}

INT_PTR DeviceListWindow::DoModal()
{
    const INT_PTR result = CDialog::DoModal();
    // Any other result drops the collected changes without writing them.
    if (result != IDOK)
        return result;
    std::vector<std::string> failed;
    {
        // The inner scope ends the wait cursor before the failure report below is shown.
        CWaitCursor wait;
        failed = writeChanges();
    }
    if (!failed.empty()) {
        std::string paths;
        for (const std::string& path : failed)
            paths += path + "\n";
        reportUnsavedSettings(paths);
    }
    return result;
}

// --- AddDeviceWindow --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(AddDeviceWindow, CDialog)
    ON_LBN_SELCHANGE(IDC_NEW_DRIVES, onSelectionChange)
    ON_LBN_DBLCLK(IDC_NEW_DRIVES, onDoubleClick)
END_MESSAGE_MAP()

AddDeviceWindow::AddDeviceWindow(int mode, DeviceListWindow* owner)
    : CDialog(IDD_ADD_DEVICE, owner), mode_(mode), owner_(owner)
{
}

AddDeviceWindow::~AddDeviceWindow() = default;

BOOL AddDeviceWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    list_.attach(*this, IDC_NEW_DRIVES);
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        const std::string root = std::string(1, letter) + ":\\";
        const UINT type = GetDriveTypeA(root.c_str());
        if (!offered(type, mode_))
            continue;
        auto item = DeviceListItem::fromPath(root, static_cast<int>(type), false);
        if (type == DRIVE_CDROM) {
            // Drives already listed count too, since the cached default depends on how many CD-ROM
            // drives the machine has.
            ++cdRomCount_;
            // Only CD-ROM drives are left out when listed; another drive stays on offer, as a
            // further folder on it may be wanted.
            item->excluded = owner_ && owner_->holds(item->pathColumn);
        }
        if (!item->excluded)
            list_.addItem(item.get());
        // Kept for the life of the dialog, because the line added above points at this entry.
        drives_.push_back(std::move(item));
    }
    // Stays disabled until a drive is selected.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    return TRUE;
}

void AddDeviceWindow::onSelectionChange()
{
    const DeviceListItem* item = list_.selectedItem();
    if (!item)
        return;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    // The box is set anew on each selection change, replacing the user's own choice. With six
    // CD-ROM drives it is ticked even for a fixed drive.
    const bool cached = item->driveType == static_cast<int>(DRIVE_REMOTE) ||
                        cdRomCount_ > kCachedCdRomCount;
    CheckDlgButton(IDC_CACHED, cached ? BST_CHECKED : BST_UNCHECKED);
}

void AddDeviceWindow::onDoubleClick()
{
    if (list_.selectedItem())
        OnOK();
}

void AddDeviceWindow::OnOK()
{
    const DeviceListItem* item = list_.selectedItem();
    if (!item)
        return;
    CString text;
    GetDlgItemText(IDC_NEW_FOLDER, text);
    std::string folder = text.GetString();
    // The drive's path already ends in a backslash, so one leading backslash is dropped: "d:\" and
    // "\cars" give "d:\cars".
    if (!folder.empty() && folder.front() == '\\')
        folder.erase(0, 1);
    // A location without a vehicle index is confirmed by the user when it is added.
    chosenPath_ = item->pathColumn + folder;
    cached_ = IsDlgButtonChecked(IDC_CACHED) == BST_CHECKED;
    CDialog::OnOK();
}

// --- NewPath ----------------------------------------------------------------------------------

NewPath::NewPath(const std::string& pathColumn, bool cached, CWnd* parent)
    : CDialog(IDD_NEW_PATH, parent), cached_(cached)
{
    // "D:\cars\" splits into "D:" and "\cars\". A path without a colon gets an empty drive part
    // and is edited whole.
    const size_t colon = pathColumn.find(':');
    drive_ = colon == std::string::npos ? std::string() : pathColumn.substr(0, colon + 1);
    folder_ = colon == std::string::npos ? pathColumn : pathColumn.substr(colon + 1);
}

// Clearing the field thus means the root: "D:" followed by "\" gives "D:\".
std::string NewPath::path() const { return folder_.empty() ? "\\" : folder_; }

BOOL NewPath::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_EDIT_FOLDER, folder_.c_str());
    CheckDlgButton(IDC_CACHED, cached_ ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void NewPath::OnOK()
{
    CString text;
    GetDlgItemText(IDC_EDIT_FOLDER, text);
    folder_ = text.GetString();  // taken as typed
    cached_ = IsDlgButtonChecked(IDC_CACHED) == BST_CHECKED;
    CDialog::OnOK();
}

// --- ConfirmConnectDialog ---------------------------------------------------------------------

ConfirmConnectDialog::ConfirmConnectDialog(const std::string& path, CWnd* parent)
    : CDialog(IDD_CONFIRM_CONNECT, parent), path_(path)
{
}

BOOL ConfirmConnectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CONFIRM_PATH, path_.c_str());
    // The icon is a shared system one, so it needs no cleanup.
    if (CWnd* icon = GetDlgItem(IDC_CONFIRM_ICON))
        icon->SendMessage(STM_SETICON,
                          reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_ERROR)));
    return TRUE;
}

// --- Opening the window -----------------------------------------------------------------------

INT_PTR showDeviceListWindow(int flag, CWnd* parent)
{
    // A flag of 1 gives mode 3 and a flag of 0 gives mode 2, so network drives are allowed either
    // way and just the edit buttons differ.
    DeviceListWindow window(flag ? kShowEditButtons | kAllowNetworkDrives : kAllowNetworkDrives,
                            parent);
    ConnectionManager& manager = connectionManager();
    // The entries keep the addresses of these devices, which must stay valid while the window is
    // open because the cache update uses them.
    for (int i = 0; i < manager.deviceCount(); ++i)
        window.addItem(manager.device(i));
    return window.DoModal();
}

}  // namespace kez
