// The application object's own commands: the data base chosen by its file, the help override
// and the start-up menu adjustments.

#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/KezDbConnection.h"
#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Menu.h"
#include "platform/gui/Shell.h"
#include "platform/os/Paths.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/app/KezApp.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/Feature.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// Additions go in front of the new-vehicle item, found by its command id, so several of them stand
// above it in the order of the calls.
constexpr UINT kChooseDatabaseAnchor = kNewVehicleCommand;
// Both values are positions counted from 0: the fifth entry of the menu bar and the eighth entry
// of its submenu. They must follow any change in the menu's layout.
constexpr int kWhatsNewMenu = 4;
constexpr UINT kWhatsNewPosition = 7;

}  // namespace

void KezApp::OnChooseDatabase()
{
    CFileDialog dialog(TRUE, "*.adb", "main.adb", OFN_HIDEREADONLY, nullptr, m_pMainWnd);
    bool chosen = dialog.DoModal() == IDOK;

    // The data bases close on Cancel too, because both answers below set the location anew.
    if (dbArray_)
        dbArray_->removeAll();
    for (const auto& feature : features_.mainFeatures()) {
        int type = feature->type();
        if (type == kDescriptionsFeature || type == kEstimateFeature || type == kMaintenanceFeature)
            feature->vehicleChanged();
    }
    if (m_pMainWnd && m_pMainWnd->m_hWnd)
        m_pMainWnd->SendMessage(WM_COMMAND, kShowFeaturePageCommand);

    if (chosen) {
        // The chosen file's folder; a host path ends its folder with '/' rather than '\'.
        std::string path = dialog.GetPathName().str();
        // For example, "D:\books\main.adb" gives "D:\books"; a name without a separator gives an
        // empty folder.
        size_t end = path.find_last_of("\\/");
        std::string folder = end == std::string::npos ? std::string() : path.substr(0, end);
        // The vehicle file is expected beside the chosen data base, under a fixed name.
        if (currentVehicle_)
            currentVehicle_->setCarFile(platform::joinPath(folder, "main.car"));
        connectionManager().setSingleDevice(folder);
    } else {
        if (currentVehicle_)
            currentVehicle_->setCarFile(dataFilePath(LocalDataFolder, "brimolt.car"));
        connectionManager().setSingleDevice("");
    }
}

void KezApp::HtmlHelp(DWORD_PTR data, UINT command)
{
    // While this setting is not 0, the dialog takes the place of the help and the framework's
    // HtmlHelp is not reached.
    if (getProfileInt("Options", "Debug Help", 0) != 0) {
        HelpDebugDlg dialog(m_pMainWnd);
        dialog.showModal(static_cast<int>(data), static_cast<int>(command));
        return;
    }
    CWinApp::HtmlHelp(data, command);
}

void KezApp::adjustMenus()
{
    CMenu* menu = m_pMainWnd ? m_pMainWnd->GetMenu() : nullptr;
    if (!menu)
        return;
    auto insertBefore = [&](UINT anchor, UINT command, const std::string& text) {
        menu->InsertMenu(anchor, MF_BYCOMMAND | MF_STRING, command, text.c_str());
    };
    // Any non-empty text switches an entry on, so even a setting of "0" adds it.
    if (!getProfileString("Options", "IN_HOUSE", "").empty())
        insertBefore(kChooseDatabaseAnchor, kChooseDatabaseCommand, "Database...");
    if (!getProfileString("Options", "MOTD", "").empty())
        insertBefore(kChooseDatabaseAnchor, kMessageOfTheDayCommand, "Message of the day...");
    if (!getProfileString("Options", "MEMORY", "").empty()) {
        insertBefore(kChooseDatabaseAnchor, kMemoryCheckpointNewCommand, "New Memory Checkpoint...");
        insertBefore(kChooseDatabaseAnchor, kMemoryCheckpointOldCommand, "Old Memory Checkpoint...");
    }
    // The entry goes when its program is not in the installation folder.
    if (!platform::fileExists(platform::joinPath(installPath(), "whatsnew.exe")))
        if (CMenu* help = menu->GetSubMenu(kWhatsNewMenu))
            help->RemoveMenu(kWhatsNewPosition, MF_BYPOSITION);
    // GetSubMenu gives null when the first entry opens no submenu; the online setup is then not
    // added.
    if (CMenu* first = menu->GetSubMenu(0))
        first->InsertMenu(kPanelOptionsCommand, MF_BYCOMMAND | MF_STRING, kOnlineSetupCommand,
                          (fw::loadResourceString(IDS_ONLINE_SETUP_TITLE) + "...").c_str());
}

}  // namespace kez
