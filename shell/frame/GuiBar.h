#pragma once
// A bar of buttons that a page puts at the top of the main window (the column headings of a
// page, the bar of the bulletin page). The page that owns it sees the bar's commands first.

#include <memory>
#include <vector>

#include "platform/framework/ControlBars.h"
#include "resources/kez/KezResources.h"

namespace kez {

class GuiControl;

inline constexpr UINT kGuiBarId = IDW_GUI_BAR;
// The style of a page's bar across the top of the main window.
inline constexpr DWORD kTopBarStyle = CBRS_ALIGN_TOP;

class GuiBar : public CControlBar {
public:
    GuiBar();
    // Deletes the buttons, destroys the window and lays the main window out again.
    ~GuiBar() override;

    // Creates the bar in the main window (false without one) with the control-bar style less
    // its border bits; the main window lays itself out again.
    bool create(int width, int height, DWORD style, CCmdTarget* owner);
    // A button (an AButton of the program's own controls), created in the bar's client area.
    void addButton(GuiControl* button);
    virtual void setSize(const RECT& rect);
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::unique_ptr<GuiControl>>& buttons() const { return buttons_; }

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    // The owner first, then the bar.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void OnRButtonDown(UINT flags, CPoint point) override;
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::unique_ptr<GuiControl>> buttons_;
    int width_ = 0;
    int height_ = 0;
    CFrameWnd* mainWindow_ = nullptr;
    CCmdTarget* owner_ = nullptr;
};

}  // namespace kez
