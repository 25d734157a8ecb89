/*
 * Runs a modeless list that keeps no link data beyond the list box: entries come in as text, and
 * the user's choices go out as WM_COMMAND messages posted to the parent window. Changes that can
 * affect the selection end in OnSelectionChange, which keeps the go-to button in step.
 * registerFollowedLinksWindow supplies the factory that builds the dialog and opens it.
 */
#include "shell/linkwindow/HyperDlg.h"

#include "platform/framework/WinApp.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr const char* kSection = "Hyperlinks";
constexpr const char* kAutoShowKey = "AutoShowWindow";

}  // namespace

BEGIN_MESSAGE_MAP(HyperDlg, CDialog)
    ON_BN_CLICKED(HyperDlg::kAutoShow, OnAutoShow)
    ON_LBN_SELCHANGE(HyperDlg::kList, OnSelectionChange)
    ON_LBN_DBLCLK(HyperDlg::kList, OnGoTo)
    ON_BN_CLICKED(HyperDlg::kGoTo, OnGoTo)
    ON_COMMAND(HyperDlg::kCloseCommand, OnClose)
    ON_COMMAND(HyperDlg::kBackToStart, OnBackToStart)
    ON_COMMAND(HyperDlg::kClearCommand, OnClear)
END_MESSAGE_MAP()

HyperDlg::HyperDlg(CWnd* owner) : CDialog(kTemplate, owner) {}

HyperDlg::~HyperDlg()
{
    // Destroying the window here, while the object is still a HyperDlg, lets messages sent during
    // destruction find this class's handlers.
    if (m_hWnd)
        DestroyWindow();
}

bool HyperDlg::open()
{
    if (!Create(kTemplate, m_pParentWnd))
        return false;
    ShowWindow(SW_SHOWNOACTIVATE);
    return true;
}

BOOL HyperDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Only a stored 1 ticks the box; a missing key reads as 1, so it starts ticked.
    CheckDlgButton(kAutoShow, getProfileInt(kSection, kAutoShowKey, 1) == 1 ? BST_CHECKED
                                                                            : BST_UNCHECKED);
    OnSelectionChange();
    return TRUE;
}

void HyperDlg::clearList()
{
    SendDlgItemMessage(kList, LB_RESETCONTENT);
    OnSelectionChange();
}

void HyperDlg::addLink(const std::string& text)
{
    SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void HyperDlg::removeLink(int index)
{
    SendDlgItemMessage(kList, LB_DELETESTRING, static_cast<WPARAM>(index));
    // A list box sends no LBN_SELCHANGE when a message alters its contents, so the button is
    // updated by hand.
    OnSelectionChange();
    // The close command is posted, so this call returns before the owner acts on it.
    if (SendDlgItemMessage(kList, LB_GETCOUNT) <= 0)
        post(kCloseCommand);
}

int HyperDlg::selectedIndex()
{
    return static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL));
}

void HyperDlg::focus()
{
    if (m_hWnd)
        SetFocus();
}

void HyperDlg::OnAutoShow()
{
    bool ticked = IsDlgButtonChecked(kAutoShow) == BST_CHECKED;
    writeProfileInt(kSection, kAutoShowKey, ticked ? 1 : 0);
    if (!ticked)
        AfxMessageBox(kAutoShowOffMessage, MB_OK | MB_ICONINFORMATION, kAutoShowOffHelpId);
}

void HyperDlg::OnSelectionChange()
{
    if (CWnd* goTo = GetDlgItem(kGoTo))
        goTo->EnableWindow(selectedIndex() >= 0);
}

void HyperDlg::post(UINT command)
{
    if (m_pParentWnd && m_pParentWnd->m_hWnd)
        m_pParentWnd->PostMessage(WM_COMMAND, command);
}

void registerFollowedLinksWindow()
{
    setLinkWindowMaker([](DbFeature&) -> std::unique_ptr<LinkWindow> {
        auto window = std::make_unique<HyperDlg>(AfxGetMainWnd());
        if (!window->open())
            return nullptr;
        return window;
    });
}

}  // namespace kez
