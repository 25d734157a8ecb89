#pragma once
// A pane of the main window: a scrolling view that shows a page and owns the page's controls.
// The view keeps the rectangle that encloses the controls added since the last fill and sizes
// its scroll range from it; commands go to its page first; keys go to the page's key handler
// (and so to its focus list); activation moves the focus marks between the panes' focus lists.
//
// Filling: beginUpdate, addControl for each control (or setContentRect for a page that lays
// its controls out itself), endUpdate. Sizes that arrive in between reach the controls once,
// with the last size, when the update ends.

#include <memory>
#include <vector>

#include "platform/framework/View.h"
#include "shell/services/ShellCommands.h"

namespace kez {

class GuiControl;
class Page;

class GuiView : public CScrollView {
    DECLARE_DYNCREATE(GuiView)
public:
    GuiView();
    // Deletes the controls, then the page when the view owns it.
    ~GuiView() override;

    // Creates the control at the current scroll origin and, when that worked, grows the content
    // rectangle by it; the view owns the control either way.
    void addControl(GuiControl* control);
    void deleteControl(GuiControl* control);
    void deleteAllControls();
    const std::vector<std::unique_ptr<GuiControl>>& controls() const { return controls_; }

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return updating_; }
    RECT* contentRect() { return &contentRect_; }
    void setContentRect(const RECT& r) { contentRect_ = r; }

    // The page shown, and whether the view deletes it.
    void setPage(Page* page, bool owns);
    virtual Page* page() const { return page_; }
    // Tells the main window (306 shown, 307 hidden), shows or hides and enables or disables
    // the view.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Gives the view the keyboard and puts the mouse pointer one quarter of its width and height
    // from its top-left corner, where the placing of a note starts (the arrow keys move it from
    // there, Enter clicks).
    void startNotePlacing();

    // The scroll steps of a filled view.
    static constexpr SIZE kPageSize{100, 150};
    static constexpr SIZE kLineSize{25, 30};

    void OnDraw(CDC*) override {}
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    DECLARE_MESSAGE_MAP()

private:
    void dropPage();
    // Places the Home page's picture again while Home is the current feature.
    void placeHomePicture();

    std::vector<std::unique_ptr<GuiControl>> controls_;
    RECT contentRect_{};
    Page* page_ = nullptr;
    bool shown_ = true;
    bool ownsPage_ = true;
    bool updating_ = false;
    int pendingWidth_ = 0;
    int pendingHeight_ = 0;
};

}  // namespace kez
