#pragma once
// What the program keeps for the run, as the shell's folders see it: the version text, the
// edition and the resource library its bitmaps and strings come from, the printer manager, the
// window font and the user's font setting, the help, the usage log, the update agent that hears
// of the program's life, whether the program is the active one, and the Home and partner pages'
// marks. Beside it, the installation folder and the user's font offset, which also answer
// without an application.

#include <string>

#include "platform/gdi/GuiTypes.h"

class CWnd;

namespace kez {

class PrinterManager;
class UsageLog;
class WindowFont;

class ProgramSession {
public:
    virtual ~ProgramSession() = default;
    virtual std::string version() const = 0;
    // Null when the program has no printer, or before start-up made them.
    virtual PrinterManager* printer() const = 0;
    virtual WindowFont* windowFont() const = 0;
    // The height of the system's dialog font in pixels (0 before start-up measured it).
    virtual int systemFontHeight() const = 0;
    virtual void setActive(bool active) = 0;
    // Whether the partner page has been seen in this run (the contents' partner row shows it).
    virtual void setAllyPageShown(int shown) = 0;
    // The Home page's picture (null when the page is emptied).
    virtual CWnd* homePicture() const = 0;
    virtual void setHomePicture(CWnd* picture) = 0;
    // Whether the program is the active one on the screen.
    virtual bool isActive() const = 0;
    // Reports an event of the program's life to the update agent; without the agent the
    // program ends.
    virtual void reportToUpdateAgent(UINT event, const std::string& text) = 0;
    // The usage log of the features' entries (null when the program keeps none).
    virtual UsageLog* usageLog() const = 0;
    // The edition the resource library was chosen for (0: the first).
    virtual int edition() const = 0;
    virtual int allyPageShown() const = 0;
    // The user's font setting: the face name and the point offset.
    virtual void fontSettings(std::string& name, int& pointOffset) const = 0;
    // The resource library the named bitmaps and strings are loaded from.
    virtual HINSTANCE resourceLibrary() const = 0;
    // Lets go of the main window's device context that the window font measures on.
    virtual void releaseMainWindowDc() = 0;
    // The application's help on a topic: its help file, or with "Options"/"Debug Help" the help
    // debug dialog that shows the request.
    virtual void HtmlHelp(DWORD_PTR data, UINT command = 0x000F) = 0;
};

// The installation folder from the registry ("./" when it cannot be read).
std::string installPath();

// The point offset of the user's font setting, which the text windows add to their sizes: 0
// while no Kez application runs.
int userFontOffset();

}  // namespace kez
