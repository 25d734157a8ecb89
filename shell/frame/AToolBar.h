#pragma once
// The main window's tool bar, whose background takes the button-face colour of the colour
// table, and ToolCmdUI, which updates the buttons of a plain tool-bar control (not a bar of the
// frame) through the command-update handlers.

#include "platform/framework/ControlBars.h"

namespace kez {

class AToolBar : public CToolBar {
public:
    AToolBar();
    COLORREF background() const { return background_; }
    void setBackground(COLORREF color) { background_ = color; }

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    DECLARE_MESSAGE_MAP()

private:
    COLORREF background_;
};

// The update of one button of a tool-bar control: m_pOther is the control, m_nID the command.
class ToolCmdUI : public CCmdUI {
public:
    // TB_ENABLEBUTTON for the command.
    void Enable(BOOL on = TRUE) override;
    // TB_CHECKBUTTON: any non-zero value checks.
    void SetCheck(int check = 1) override;

    // Updates every button of the control (separators skipped) through the target's route.
    static void updateButtons(CWnd& toolBarControl, CCmdTarget* target, BOOL disableIfNoHandler);
};

}  // namespace kez
