#pragma once
// The on-screen message box: a modal window with the icon, the text and the buttons its type
// asks for (OK, Cancel, Abort, Retry, Ignore, Yes, No, Try Again, Continue, and Help with
// MB_HELP), the default button from MB_DEFBUTTONn, Enter, Escape and Tab as in a dialog. The
// buttons are child windows with the answers' ids (IDOK, IDCANCEL, ...; Help is 9), so that a
// robot can press them by id. When nobody can answer (no display, no robot) the box ends with
// its default button. The X11 display installs it as the presenter of platform::showMessageBox.

#include <string>

#include "platform/gdi/GuiTypes.h"

inline constexpr int IDHELP = 9;

struct HELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
};
inline constexpr int HELPINFO_WINDOW = 1;

namespace platform {

// The class name of the box window.
inline constexpr char kMessageBoxClass[] = "KezMessageBox";

int showMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption,
                         UINT type, DWORD helpId);

}  // namespace platform
