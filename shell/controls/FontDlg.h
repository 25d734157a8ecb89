#pragma once
// The font dialog of the window font: the window system's font dialog on template 101 of the
// resource library, limited to screen fonts of 2 to 24 points, with a Help button (control
// 1038, help topic 131173) and a face list (control 1136) whose every change puts the style
// list (control 1137) back on its first entry, so a new face starts in its regular style.

#include "platform/framework/CommonDialogs.h"
#include "resources/kez/KezResources.h"

namespace kez {

inline constexpr UINT kFontDialogTemplate = IDD_FONT;
inline constexpr UINT kFontDialogHelpTopic = 0x20000 + kFontDialogTemplate;  // 131173
inline constexpr int kFontDialogHelpButton = IDC_FONT_HELP;
inline constexpr int kFontFaceList = IDC_FONT_FACE;
inline constexpr int kFontStyleList = IDC_FONT_STYLE;
inline constexpr int kFontSizeList = IDC_FONT_SIZE;

class FontDlg : public CFontDialog {
public:
    // `font` starts the dialog and receives the choice; the size is in tenths of a point.
    FontDlg(LOGFONTA& font, DWORD flags, int pointSizeTenths, CWnd* parent = nullptr);

    // The Help button: help topic 131173 in context mode.
    static void onHelp();

protected:
    void OnHelpButton();
    void OnFaceChanged();
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
