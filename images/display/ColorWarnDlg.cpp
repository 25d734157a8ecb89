/*
 * Warns that a colour picture will be shown on a screen of few colours, unless the user has turned
 * the warning off. The choice is kept in the profile, where 1 suppresses the dialog.
 */
#include "images/display/ColorWarnDlg.h"

#include "platform/framework/WinApp.h"
#include "platform/gdi/Gdi.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr char kSection[] = "Options";
constexpr char kKey[] = "DoNotShowColorWarningDialog";

}  // namespace

BEGIN_MESSAGE_MAP(ColorWarnDlg, CDialog)
    ON_BN_CLICKED(ColorWarnDlg::kDoNotShow, OnDoNotShow)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

ColorWarnDlg::ColorWarnDlg(CWnd* parent) : CDialog(kTemplate, parent) {}

// A click on the box saves its state and closes the dialog at once; clearing the tick stores 0.
void ColorWarnDlg::OnDoNotShow()
{
    const bool ticked = IsDlgButtonChecked(kDoNotShow) == BST_CHECKED;
    writeProfileInt(kSection, kKey, ticked ? 1 : 0);
    EndDialog(IDOK);
}

void ColorWarnDlg::OnHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(IDH_COLOR_WARNING);
}

bool colorWarningDue(int kind, int screenColours)
{
    // GetDeviceCaps gives -1 for screens deeper than 8 bits, so a negative count means plenty of
    // colours. Kind 21 with 16 colours can warn; with 256 or -1 it cannot.
    if (kind < 20 || kind > 22 || screenColours < 0 || screenColours > 16)
        return false;
    return getProfileInt(kSection, kKey, 0) != 1;
}

void warnAboutColours(int kind)
{
    if (kind < 20 || kind > 22)
        return;
    HDC screen = GetDC(nullptr);
    const int colours = GetDeviceCaps(screen, NUMCOLORS);
    ReleaseDC(nullptr, screen);
    if (!colorWarningDue(kind, colours))
        return;
    ColorWarnDlg dialog(AfxGetMainWnd());
    dialog.DoModal();
}

}  // namespace kez
