/*
 * Adapts the common font dialog through its m_cf structure, which the constructor completes before
 * the dialog opens, and through two control notifications handled by the message map.
 */
#include "shell/controls/FontDlg.h"

#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"

namespace kez {

BEGIN_MESSAGE_MAP(FontDlg, CFontDialog)
    ON_BN_CLICKED(kFontDialogHelpButton, OnHelpButton)
    ON_CBN_SELCHANGE(kFontFaceList, OnFaceChanged)
END_MESSAGE_MAP()

FontDlg::FontDlg(LOGFONTA& font, DWORD flags, int pointSizeTenths, CWnd* parent)
    : CFontDialog(&font, flags | CF_LIMITSIZE | CF_ENABLETEMPLATE | CF_SHOWHELP, nullptr, parent)
{
    m_cf.Flags = (m_cf.Flags & ~CF_PRINTERFONTS) | CF_SCREENFONTS;
    m_cf.iPointSize = pointSizeTenths;
    m_cf.nSizeMin = 2;
    m_cf.nSizeMax = 24;
    m_cf.hInstance = AfxGetResourceHandle();
    m_cf.lpTemplateName = MAKEINTRESOURCEA(kFontDialogTemplate);
}

void FontDlg::onHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->HtmlHelp(kFontDialogHelpTopic);
}

void FontDlg::OnHelpButton() { onHelp(); }

void FontDlg::OnFaceChanged()
{
    // The dialog's own handling of the new face runs first, so the reset below acts on the style
    // list as that handling left it.
    Default();
    HWND styles = ::GetDlgItem(m_hWnd, kFontStyleList);
    if (!styles || ::SendMessageA(styles, CB_GETCURSEL, 0, 0) == 0)
        return;
    ::SendMessageA(styles, CB_SETCURSEL, 0, 0);
    // CB_SETCURSEL sends the parent no notification, so CBN_SELCHANGE is sent by hand to make the
    // dialog take up the style.
    SendMessage(WM_COMMAND, MAKEWPARAM(kFontStyleList, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(styles));
}

}  // namespace kez
