/*
 * Puts a page's bar of buttons into the main window. The bar only states its height; the frame's
 * RecalcLayout gives it its place, so creation and destruction both ask for one. Commands and
 * right clicks depend on whether an owner is set.
 */
#include "shell/frame/GuiBar.h"

#include "platform/framework/WinApp.h"
#include "shell/frame/TitleBar.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/services/ShellCommands.h"

namespace kez {

BEGIN_MESSAGE_MAP(GuiBar, CControlBar)
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

GuiBar::GuiBar() = default;

GuiBar::~GuiBar()
{
    // The buttons go first, while their parent window still exists; the layout comes last and
    // closes the gap.
    buttons_.clear();
    if (m_hWnd)
        DestroyWindow();
    if (mainWindow_ && mainWindow_->m_hWnd)
        mainWindow_->RecalcLayout();
}

bool GuiBar::create(int width, int height, DWORD style, CCmdTarget* owner)
{
    width_ = width;
    height_ = height;
    owner_ = owner;
    mainWindow_ = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (!mainWindow_)
        return false;
    SetBarStyle(style & ~CBRS_BORDER_ANY);
    const char* cls = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW));
    // The rectangle is empty because the layout below sets the real one.
    if (!CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                  mainWindow_, kGuiBarId))
        return false;
    mainWindow_->RecalcLayout();
    return true;
}

void GuiBar::addButton(GuiControl* button)
{
    if (!button)
        return;
    // The bar owns the button from here on.
    buttons_.emplace_back(button);
    button->create(this, POINT{0, 0});
}

// Only stores the numbers; the new height shows at the next layout.
void GuiBar::setSize(const RECT& rect)
{
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
}

CSize GuiBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CSize size = CControlBar::CalcFixedLayout(stretch, horz);
    size.cy = height_;
    return size;
}

BOOL GuiBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (owner_ && owner_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CControlBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void GuiBar::OnRButtonDown(UINT flags, CPoint point)
{
    if (owner_)
        showFeatureMenu();
    else
        CControlBar::OnRButtonDown(flags, point);
}

}  // namespace kez
