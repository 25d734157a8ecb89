#pragma once
// The pane layouts of the main window: the single view, or a main splitter of two panes (side
// by side or one above the other) with, for three panes, a sub-splitter of two panes in the
// main splitter's first pane. The image page of three panes may move to a two-pane layout of
// its own while the three-pane splitter waits, parked, to take it back. The layout commands
// (tile, maximize the first or the second pane) are taken here; the splitters' own commands
// come after them on the route.

#include <memory>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "shell/services/PaneViews.h"

namespace kez {

class MainWindowBars;

class AppPanes : public CCmdTarget, public PaneViews {
public:
    // The main window, its commands and its title bar are reached through `bars`.
    explicit AppPanes(MainWindowBars& bars);
    ~AppPanes() override;

    GuiView* paneView(int pane, PaneLayout layout = PaneLayout::SideBySide,
                      PaneRetile retile = PaneRetile::Keep) override;
    PaneLayout paneLayout() const override;
    GuiView* activeView() override;
    void removeSplitters() override;
    void OnMaximizeFirstPane() override;
    void OnMaximizeSecondPane() override;
    void resizeFirstPane(int size) override;
    void setSplitterMovable(bool movable) override;
    bool swapImagePane(bool back) override;
    void closeSecondPane() override;
    void onFrameSize() override;
    KezSplitter* splitter(PaneSplitter which = PaneSplitter::Main) const override;
    int maximizedPane() const override { return maximizedPane_; }
    void setCurrentView(GuiView* view) override { currentView_ = view; }

    // The splitters of `layout`, the pane's view active; pane 0 or 1 is shown alone.
    void createSplitters(int pane, PaneLayout layout);
    // Both panes of the main splitter get half the window.
    void retileHalves();
    void OnTilePanes();
    // The three-pane splitter while its image page shows in two panes (null otherwise).
    KezSplitter* parkedSplitter() const { return parked_.get(); }
    // The document's view, shown while there are no splitters.
    GuiView* currentView() const { return currentView_; }
    // Every view that may hold a page: the single view, then each pane of the main, sub and
    // parked splitters (null entries where a view is missing).
    std::vector<GuiView*> views() const;
    // The splitters' objects go; the main window has already taken their windows down.
    void forgetSplitters();

    // The layout commands, then the main splitter's and the sub-splitter's commands.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void OnUpdatePaneCommands(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    MainWindowBars& bars_;
    std::unique_ptr<KezSplitter> mainSplitter_;
    std::unique_ptr<KezSplitter> subSplitter_;
    std::unique_ptr<KezSplitter> parked_;
    GuiView* currentView_ = nullptr;
    int maximizedPane_ = 0;
};

}  // namespace kez
