#pragma once
// The font dialog of the window font: the window system's font dialog on template 101 of the
// resource library, limited to screen and ANSI fonts of 2 to 24 points, with a Help button
// (control 1038, help topic 131173) and a face list (control 1136) whose every change puts the
// style list (control 1137) back on its first entry, so a new face starts in its regular style.
//
// The window system's font dialog is not there yet: the dialog runs through a runner that a
// program or a test installs (setFontDialogRunner); without one the dialog answers Cancel.

#include <functional>
#include <string>

#include "platform/gui/Gdi.h"

namespace kez {

inline constexpr UINT kFontDialogTemplate = 101;
inline constexpr UINT kFontDialogHelpTopic = 0x20000 + kFontDialogTemplate;  // 131173
inline constexpr int kFontDialogHelpButton = 1038;
inline constexpr int kFontFaceList = 1136;
inline constexpr int kFontStyleList = 1137;
inline constexpr int kFontSizeList = 1138;

// Common-dialog flags the font dialog is asked with.
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_SHOWHELP = 0x00000004;
inline constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_ANSIONLY = 0x00000400;
inline constexpr DWORD CF_LIMITSIZE = 0x00002000;

class FontDlg {
public:
    // What the dialog shows and, on OK, what the user chose.
    struct Request {
        LOGFONTA logFont{};
        DWORD flags = 0;
        int pointSizeTenths = 0;  // the initial size; on OK the chosen one
        int sizeMin = 0, sizeMax = 0;
        UINT templateId = 0;
    };
    using Runner = std::function<bool(Request&)>;

    // `font` starts the dialog and receives the choice.
    FontDlg(LOGFONTA& font, DWORD flags, int pointSizeTenths);

    // IDOK or IDCANCEL.
    int DoModal();
    int GetSize() const { return request_.pointSizeTenths; }
    std::string GetFaceName() const { return request_.logFont.lfFaceName; }
    const Request& request() const { return request_; }

    // The Help button: help topic 131173 in context mode.
    static void onHelp();

private:
    LOGFONTA& font_;
    Request request_;
};

void setFontDialogRunner(FontDlg::Runner runner);

}  // namespace kez
