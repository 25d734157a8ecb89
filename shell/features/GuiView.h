#pragma once
// A pane of the main window: a scrolling view that shows a page and owns its controls. Commands
// of the view go to its page first.
//
// This is the part of the view that the panes, the command route and the font change use.

#include <memory>
#include <vector>

#include "platform/framework/View.h"
#include "shell/app/ShellCommands.h"

namespace kez {

class GuiControl;
class Page;

class GuiView : public CScrollView {
    DECLARE_DYNCREATE(GuiView)
public:
    GuiView();
    ~GuiView() override;

    void addControl(GuiControl* control);
    void deleteControl(GuiControl* control);
    void deleteAllControls();
    const std::vector<std::unique_ptr<GuiControl>>& controls() const { return controls_; }

    // The page shown, and whether the view deletes it.
    void setPage(Page* page, bool owns);
    virtual Page* page() const { return page_; }
    // Tells the main window (306 shown, 307 hidden), shows or hides and enables or disables
    // the view.
    void setShown(bool shown);
    bool isShown() const { return shown_; }

    void OnDraw(CDC*) override {}
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    DECLARE_MESSAGE_MAP()

private:
    void dropPage();

    std::vector<std::unique_ptr<GuiControl>> controls_;
    Page* page_ = nullptr;
    bool shown_ = true;
    bool ownsPage_ = true;
};

}  // namespace kez
