// Registration of the common control classes.

#include "platform/gui/RichEdit.h"
#include "platform/gui/controls/CommonBase.h"
#include "platform/os/LastError.h"

namespace platform::gui {

void registerUpDownClass();
void registerProgressClass();
void registerTabControlClass();
void registerStatusBarClass();
void registerToolTipsClass();
void registerToolBarClass();
void registerListViewClass();
void registerTreeViewClass();

// The common controls and the rich edit control are there from the start, as if the program had
// called InitCommonControls and loaded the rich edit library: dialog templates name them.
void registerCommonControlClasses()
{
    registerUpDownClass();
    registerProgressClass();
    registerTabControlClass();
    registerStatusBarClass();
    registerToolTipsClass();
    registerToolBarClass();
    registerListViewClass();
    registerTreeViewClass();
    LoadRichEdit();
}

}  // namespace platform::gui

using namespace platform::gui;

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init)
{
    if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (init->dwICC & ICC_UPDOWN_CLASS)
        registerUpDownClass();
    if (init->dwICC & ICC_PROGRESS_CLASS)
        registerProgressClass();
    if (init->dwICC & ICC_TAB_CLASSES)
        registerTabControlClass();
    if (init->dwICC & ICC_BAR_CLASSES) {
        registerStatusBarClass();
        registerToolTipsClass();
        registerToolBarClass();
    }
    if (init->dwICC & ICC_LISTVIEW_CLASSES)
        registerListViewClass();
    if (init->dwICC & ICC_TREEVIEW_CLASSES)
        registerTreeViewClass();
    return TRUE;
}

void InitCommonControls()
{
    INITCOMMONCONTROLSEX all{sizeof all, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&all);
}
