/*
 * Paints the tool bar's background and updates the buttons of a plain tool-bar control, where one
 * ToolCmdUI is carried from button to button and turns each handler's answer into a message.
 */
#include "shell/frame/AToolBar.h"

#include "platform/gui/controls/ToolBar.h"
#include "shell/controls/Colors.h"

namespace kez {

BEGIN_MESSAGE_MAP(AToolBar, CToolBar)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

AToolBar::AToolBar() : background_(colors().buttonFace) {}

BOOL AToolBar::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    r.InflateRect(20, 20);
    dc->FillSolidRect(&r, background_);
    return TRUE;
}

void ToolCmdUI::Enable(BOOL on)
{
    // Tells DoUpdate that a handler has set the state, so that it does not apply its own default
    // for commands without a handler.
    m_bEnableChanged = TRUE;
    if (m_pOther)
        m_pOther->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? 1 : 0, 0));
}

void ToolCmdUI::SetCheck(int check)
{
    if (m_pOther)
        m_pOther->SendMessage(TB_CHECKBUTTON, m_nID, check != 0 ? 1 : 0);
}

void ToolCmdUI::updateButtons(CWnd& control, CCmdTarget* target, BOOL disableIfNoHandler)
{
    ToolCmdUI state;
    state.m_pOther = &control;
    auto count = static_cast<UINT>(control.SendMessage(TB_BUTTONCOUNT));
    state.m_nIndexMax = count;
    for (UINT i = 0; i < count; ++i) {
        TBBUTTON button{};
        control.SendMessage(TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
        // A separator has no command to route.
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = i;
        state.m_nID = static_cast<UINT>(button.idCommand);
        state.DoUpdate(target, disableIfNoHandler);
    }
}

}  // namespace kez
