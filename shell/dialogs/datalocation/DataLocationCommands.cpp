/*
 * Fills two of the application's command seams with callables; each asks for the main window when
 * it runs, so registration can happen before that window exists.
 */
#include "shell/dialogs/datalocation/DataLocationCommands.h"

#include "platform/framework/WinApp.h"
#include "shell/dialogs/datalocation/DeviceListWindow.h"
#include "shell/dialogs/datalocation/DirectoryPath.h"
#include "shell/services/AppCommandSeams.h"

namespace kez {

void registerDataLocationCommands()
{
    AppCommandSeams& seams = appCommandSeams();
    seams.showDeviceList = [] { showDeviceListWindow(1, AfxGetMainWnd()); };
    seams.showFolders = [] { showDataFolders(AfxGetMainWnd()); };
}

}  // namespace kez
