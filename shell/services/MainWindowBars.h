#pragma once
// The main window and its bars as the shell's controls see them: the window and its frame, the
// tool bar and the commands it and the menu enable, the title bar's caption, sides, picture and
// background, and the status bar's message while a wait lasts and its idle text. Each answer is
// null and each change does nothing while there is no main window.

#include <string>

#include "platform/gdi/GuiTypes.h"

class CToolBar;
class CWnd;

namespace kez {

class CMainFrame;

class MainWindowBars {
public:
    virtual ~MainWindowBars() = default;
    virtual CWnd* mainWindow() const = 0;
    // The main window as the frame it is (its title bar).
    virtual CMainFrame* mainFrame() const = 0;
    virtual CToolBar* toolBar() const = 0;
    // Enables or disables a command on the menu and the tool bar.
    virtual BOOL enableCommand(UINT id, BOOL enable) = 0;
    // The text of one side of the title bar.
    virtual void setTitleLine(int side, const char* text) = 0;
    // The title bar's background.
    virtual void setTitleHighlight(COLORREF background) = 0;
    // The title bar's caption, its picture by name (null or empty: none) and where its two
    // sides meet.
    virtual void setTitleCaption(const char* text) = 0;
    virtual void setTitleBitmap(const char* name) = 0;
    virtual void setTitleSplit(int x) = 0;
    virtual std::string titleCaption() const = 0;
    // A wait cursor whose status message stays until the wait ends.
    virtual void beginWaitWithStatus(UINT stringId) = 0;
    // The text the status bar shows when idle: the online title, the current data base's title,
    // or the text as it was.
    virtual void currentDbTitle(std::string& text) = 0;
};

}  // namespace kez
