// The pane layouts of the main window: the single view, or a main splitter of two panes (side
// by side or one above the other) with, for three panes, a sub-splitter of two panes in the
// main splitter's first pane. Layout commands tile the panes or give one pane the whole window.

#include "platform/framework/Frame.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/KezSplitter.h"
#include "shell/frame/MainFrame.h"

namespace kez {

namespace {

// The commands that only make sense while there are two panes.
constexpr UINT kTwoPaneCommands[] = {kTilePanesCommand, kMaximizeFirstPaneCommand,
                                     kMaximizeSecondPaneCommand, kPlaceAnnotationCommand};
// Handed to setTitleSplit when the splitters go, in the place where the pane commands pass a pixel
// width.
constexpr int kOnePaneSplit = 32767;

// Client coordinates start at 0, so Width() is the full client width. For a null window, or one
// not yet created, r stays as constructed.
CRect windowRect(CWnd* window)
{
    CRect r;
    if (window && window->m_hWnd)
        window->GetClientRect(&r);
    return r;
}

// Leaves the pointer null, and the rest of the class reads the current layout from which splitter
// pointers are set. A splitter without a window is just freed.
void destroySplitter(std::unique_ptr<KezSplitter>& splitter)
{
    if (splitter && splitter->m_hWnd)
        splitter->DestroyWindow();
    splitter.reset();
}

void makeActive(CWnd* main, GuiView* view)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(main); frame && view)
        frame->SetActiveView(view);
}

void recalcLayout(CWnd* main)
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(main))
        frame->RecalcLayout();
}

}  // namespace

KezSplitter* KezApp::splitter(PaneSplitter which) const
{
    return which == PaneSplitter::Sub ? subSplitter_.get() : mainSplitter_.get();
}

// Falls back to the single view when the frame is missing or its active view is not a GuiView.
GuiView* KezApp::activeView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd);
    auto* active = frame ? dynamic_cast<GuiView*>(frame->GetActiveView()) : nullptr;
    return active ? active : currentView_;
}

// The set pointers decide: a sub-splitter means three panes. With no splitter at all the answer is
// SideBySide, so the result alone does not tell whether the window is split.
PaneLayout KezApp::paneLayout() const
{
    if (subSplitter_)
        return PaneLayout::ThreePanes;
    return mainSplitter_ && mainSplitter_->rows() ? PaneLayout::Rows : PaneLayout::SideBySide;
}

// Looks up a pane by its zero-based number and builds or retiles the layout on the way, so a call
// can create windows. Without a main window it ends up returning the single view.
GuiView* KezApp::paneView(int pane, PaneLayout layout, PaneRetile retile)
{
    // Three panes are wanted but there is no sub-splitter. A plain two-pane layout is torn down so
    // that createSplitters can build the new one below; a parked main splitter is swapped back
    // instead.
    if (layout == PaneLayout::ThreePanes && !subSplitter_) {
        if (mainSplitter_ && !parked_)
            removeSplitters();
        if (parked_)
            swapImagePane(true);
    }
    if (!mainSplitter_) {
        createSplitters(pane, layout);
    } else if (retile == PaneRetile::Tile && maximizedPane_ != 0 && maximizedPane_ != pane + 1) {
        // maximizedPane_ counts from 1, with 0 for none, hence the pane + 1 in the test. With the
        // first pane maximized (1), asking for pane 1 compares 1 with 2 and tiles, while asking
        // for pane 0 compares 1 with 1 and changes nothing.
        mainSplitter_->setMovable(true);
        // Needs the tile and the two maximize command ids to be consecutive.
        for (UINT id = kTilePanesCommand; id <= kMaximizeSecondPaneCommand; ++id)
            enableCommand(id, TRUE);
        retileHalves();
    }
    if (!mainSplitter_)
        return currentView_;
    // Pane 1 is the main splitter's second pane. The others use the low bit within the
    // sub-splitter: 0 and 2 give its first pane, 3 gives its second.
    if (subSplitter_)
        return pane == 1 ? mainSplitter_->pane(1) : subSplitter_->pane(pane & 1);
    return mainSplitter_->pane(pane);
}

void KezApp::createSplitters(int pane, PaneLayout layout)
{
    bool threePanes = layout == PaneLayout::ThreePanes;
    // An existing splitter is kept, whatever layout is asked for; paneView removes it first when
    // it needs another one.
    if (mainSplitter_ || !m_pMainWnd)
        return;
    if (currentView_)
        currentView_->setShown(false);
    maximizedPane_ = 0;
    CRect rect = windowRect(m_pMainWnd);

    mainSplitter_ = std::make_unique<KezSplitter>();
    mainSplitter_->setMovable(false);
    // Three panes take the same value as Rows here. AFX_IDW_PANE_FIRST is the id of the child that
    // the frame's layout fits into the client area left by the bars.
    mainSplitter_->create(m_pMainWnd, layout != PaneLayout::SideBySide, AFX_IDW_PANE_FIRST);
    mainSplitter_->createPaneViews(rect, pane, threePanes);
    if (threePanes) {
        subSplitter_ = std::make_unique<SubSplitter>();
        subSplitter_->setMovable(false);
        // The sub-splitter is created inside the main one, so the main splitter and its panes must
        // exist by now.
        static_cast<SubSplitter&>(*subSplitter_).create(*mainSplitter_);
        subSplitter_->createPaneViews(rect, pane, false);
    }
    makeActive(m_pMainWnd, pane == 0 && subSplitter_ ? subSplitter_->pane(0)
                                                     : mainSplitter_->pane(pane == 0 ? 0 : 1));
    // The pane asked for starts with the whole window; a pane number above 1 leaves both tiled.
    // These handlers find mainSplitter_ already set, so they do not come back here to create it.
    if (pane == 0)
        OnMaximizeFirstPane();
    else if (pane == 1)
        OnMaximizeSecondPane();
    recalcLayout(m_pMainWnd);
}

// Goes back to the single view. The sub-splitter is destroyed before the main splitter that
// contains it.
void KezApp::removeSplitters()
{
    destroySplitter(parked_);
    // The frame's active view may be a pane about to go: the single view takes over first.
    makeActive(m_pMainWnd, currentView_);
    destroySplitter(subSplitter_);
    if (!mainSplitter_)
        return;
    destroySplitter(mainSplitter_);
    for (UINT id : kTwoPaneCommands)
        enableCommand(id, FALSE);
    setTitleSplit(kOnePaneSplit);
    setTitleLine(0, nullptr);
    setTitleLine(1, nullptr);
    setTitleBitmap(nullptr);
    if (currentView_) {
        currentView_->setShown(true);
        makeActive(m_pMainWnd, currentView_);
    }
    recalcLayout(m_pMainWnd);
}

// Panes that are both visible keep their present sizes; halves are restored just when one of them
// is hidden.
void KezApp::OnTilePanes()
{
    if (mainSplitter_ && !mainSplitter_->bothPanesVisible())
        retileHalves();
    maximizedPane_ = 0;
}

void KezApp::OnMaximizeFirstPane()
{
    if (mainSplitter_) {
        CRect rect = windowRect(m_pMainWnd);
        mainSplitter_->maximize(rect, false);
        if (!mainSplitter_->rows())
            setTitleSplit(rect.Width());
    }
    // Set before paneView(0), which then sees its own pane maximized and does not retile. With no
    // splitter yet, that call also creates the panes.
    maximizedPane_ = 1;
    makeActive(m_pMainWnd, paneView(0));
}

void KezApp::OnMaximizeSecondPane()
{
    if (mainSplitter_) {
        mainSplitter_->maximize(windowRect(m_pMainWnd), true);
        if (!mainSplitter_->rows())
            setTitleSplit(0);
    } else {
        // createSplitters calls this handler again for pane 1. The inner call finds the splitter
        // and maximizes, so the nesting stops there.
        createSplitters(1, PaneLayout::SideBySide);
    }
    maximizedPane_ = 2;
    if (mainSplitter_)
        makeActive(m_pMainWnd, mainSplitter_->pane(1));
}

void KezApp::OnUpdatePaneCommands(CCmdUI* cmdUI)
{
    // Checks one command of the three: maximizedPane_ 0 matches the tile command, 1 the next id
    // and 2 the one after.
    cmdUI->SetCheck(kTilePanesCommand + static_cast<UINT>(maximizedPane_) == cmdUI->m_nID);
}

// Splits the splitter's own client area evenly. Side by side, a width of 1000 puts the title split
// at 500; rows leave the title alone.
void KezApp::retileHalves()
{
    if (!mainSplitter_)
        return;
    CRect rect = windowRect(mainSplitter_.get());
    mainSplitter_->tile(rect, true);
    if (!mainSplitter_->rows())
        setTitleSplit(rect.Width() / 2);
    maximizedPane_ = 0;
}

// Only side-by-side panes that are tiled are laid out again; rows and a maximized pane are left as
// they are.
void KezApp::onFrameSize()
{
    if (mainSplitter_ && !mainSplitter_->rows() && maximizedPane_ == 0)
        mainSplitter_->tile(windowRect(m_pMainWnd), true);
}

// With three panes the size applies to the sub-splitter's first pane, not to the main splitter's.
void KezApp::resizeFirstPane(int size)
{
    KezSplitter* target = subSplitter_ ? subSplitter_.get() : mainSplitter_.get();
    if (target)
        target->resizeFirst(windowRect(m_pMainWnd), size);
}

void KezApp::setSplitterMovable(bool movable)
{
    if (mainSplitter_)
        mainSplitter_->setMovable(movable);
}

// Moves the image page between the main splitter's second pane and the sub-splitter's. Going
// forward, the sub-splitter becomes mainSplitter_ and the old main one waits in parked_; going
// back reverses this. Returns false, with the page left in place, if the second pane has no image
// page or the splitter needed for that direction is missing.
bool KezApp::swapImagePane(bool back)
{
    GuiView* second = paneView(1);
    Page* page = second ? second->page() : nullptr;
    if (!page || page->type() != kImagePageType || (back ? !parked_ : !subSplitter_))
        return false;
    // The page leaves its view first, because the second pane is about to be hidden and another
    // splitter's pane will take the page.
    page->moveTo(nullptr);
    OnMaximizeFirstPane();
    if (!back) {
        parked_ = std::move(mainSplitter_);
        mainSplitter_ = std::move(subSplitter_);
        parked_->setMovable(false);
    } else {
        // The order matters: assigning parked_ to mainSplitter_ first would delete the splitter it
        // still holds.
        subSplitter_ = std::move(mainSplitter_);
        mainSplitter_ = std::move(parked_);
        subSplitter_->setMovable(false);
    }
    mainSplitter_->setMovable(true);
    GuiView* target = mainSplitter_->pane(1);
    mainSplitter_->tile(windowRect(mainSplitter_.get()), true);
    page->moveTo(target);
    page->refresh();
    if (back)
        setTitleLine(1, nullptr);
    return true;
}

void KezApp::closeSecondPane()
{
    // Puts the image page back in the real main splitter, so that the code below works on that
    // splitter's second pane.
    if (parked_)
        swapImagePane(true);
    if (!mainSplitter_)
        return;
    for (UINT id : kTwoPaneCommands)
        enableCommand(id, FALSE);
    setTitleLine(1, nullptr);
    if (GuiView* second = mainSplitter_->pane(1))
        if (Page* page = second->page()) {
            // The page is taken out of its view before it is deleted here. The splitter itself
            // stays, with the first pane maximized.
            page->moveTo(nullptr);
            delete page;
        }
    OnMaximizeFirstPane();
}

}  // namespace kez
