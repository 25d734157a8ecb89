#pragma once
// The main window and its bars as the shell's controls see them; each answer is null and each
// change does nothing while there is no main window.

#include "platform/gui/GuiTypes.h"

class CToolBar;
class CWnd;

namespace kez {

class MainWindowBars {
public:
    virtual ~MainWindowBars() = default;
    virtual CWnd* mainWindow() const = 0;
    virtual CToolBar* toolBar() const = 0;
    // The title bar's background.
    virtual void setTitleHighlight(COLORREF background) = 0;
};

}  // namespace kez
