/*
 * Keeps the main window showing one view, two panes or three, and moves it between those layouts.
 * paneView is the usual way in: it builds or rebuilds the splitters for the layout asked for and
 * returns the view at a pane number. Which of mainSplitter_, subSplitter_ and parked_ are filled
 * is itself the layout state, so swapping the image page is largely a matter of moving these
 * pointers. maximizedPane_ (0 tiled, 1 first, 2 second) steers the check marks, retiling and
 * resizing, and bars_ keeps the title bar in step.
 */
#include "shell/app/AppPanes.h"

#include "platform/framework/Frame.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

// The commands that only make sense while there are two panes.
constexpr UINT kTwoPaneCommands[] = {kTilePanesCommand, kMaximizeFirstPaneCommand,
                                     kMaximizeSecondPaneCommand, kPlaceAnnotationCommand};
constexpr int kOnePaneSplit = 32767;

CRect windowRect(CWnd* window)
{
    CRect r;
    if (window && window->m_hWnd)
        window->GetClientRect(&r);
    return r;
}

// Takes the window down while its object still exists, then leaves the caller's pointer null. The
// handle is tested because a nested splitter can lose its window together with the outer one.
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

BEGIN_MESSAGE_MAP(AppPanes, CCmdTarget)
    ON_COMMAND(kTilePanesCommand, OnTilePanes)
    ON_COMMAND(kMaximizeFirstPaneCommand, OnMaximizeFirstPane)
    ON_COMMAND(kMaximizeSecondPaneCommand, OnMaximizeSecondPane)
    ON_UPDATE_COMMAND_UI_RANGE(kTilePanesCommand, kMaximizeSecondPaneCommand, OnUpdatePaneCommands)
END_MESSAGE_MAP()

AppPanes::AppPanes(MainWindowBars& bars) : bars_(bars) {}

AppPanes::~AppPanes() = default;

BOOL AppPanes::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // Only commands the layout handlers leave unhandled get here. A parked splitter is not asked.
    for (KezSplitter* target : {mainSplitter_.get(), subSplitter_.get()})
        if (target && target->m_hWnd && target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return FALSE;
}

std::vector<GuiView*> AppPanes::views() const
{
    std::vector<GuiView*> out{currentView_};
    for (KezSplitter* holder : {mainSplitter_.get(), subSplitter_.get(), parked_.get()})
        if (holder)
            for (int pane = 0; pane < 2; ++pane)
                out.push_back(holder->pane(pane));
    return out;
}

void AppPanes::forgetSplitters()
{
    mainSplitter_.reset();
    subSplitter_.reset();
    parked_.reset();
}

KezSplitter* AppPanes::splitter(PaneSplitter which) const
{
    return which == PaneSplitter::Sub ? subSplitter_.get() : mainSplitter_.get();
}

GuiView* AppPanes::activeView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(bars_.mainWindow());
    auto* active = frame ? dynamic_cast<GuiView*>(frame->GetActiveView()) : nullptr;
    return active ? active : currentView_;
}

PaneLayout AppPanes::paneLayout() const
{
    // While the three-pane splitter is parked subSplitter_ is null, so a two-pane layout is
    // reported. No splitter at all counts as SideBySide.
    if (subSplitter_)
        return PaneLayout::ThreePanes;
    return mainSplitter_ && mainSplitter_->rows() ? PaneLayout::Rows : PaneLayout::SideBySide;
}

GuiView* AppPanes::paneView(int pane, PaneLayout layout, PaneRetile retile)
{
    // Three panes are wanted but there is no sub-splitter: a plain two-pane splitter is torn down
    // to be built anew below, while a parked one is brought back with its image page. Asking for
    // two panes leaves three as they are.
    if (layout == PaneLayout::ThreePanes && !subSplitter_) {
        if (mainSplitter_ && !parked_)
            removeSplitters();
        if (parked_)
            swapImagePane(true);
    }
    if (!mainSplitter_) {
        createSplitters(pane, layout);
    } else if (retile == PaneRetile::Tile && maximizedPane_ != 0 && maximizedPane_ != pane + 1) {
        // A pane other than the maximized one is wanted, so both are shown. With the second
        // maximized (2), pane 0 compares 2 with 1 and retiles, while pane 1 compares 2 with 2 and
        // changes nothing.
        mainSplitter_->setMovable(true);
        for (UINT id = kTilePanesCommand; id <= kMaximizeSecondPaneCommand; ++id)
            bars_.enableCommand(id, TRUE);
        retileHalves();
    }
    if (!mainSplitter_)
        return currentView_;
    // With three panes, pane 1 is the main splitter's second pane; other numbers pick a
    // sub-splitter pane by their lowest bit, so 0 gives its first.
    if (subSplitter_)
        return pane == 1 ? mainSplitter_->pane(1) : subSplitter_->pane(pane & 1);
    return mainSplitter_->pane(pane);
}

void AppPanes::createSplitters(int pane, PaneLayout layout)
{
    bool threePanes = layout == PaneLayout::ThreePanes;
    if (mainSplitter_ || !bars_.mainWindow())
        return;
    if (currentView_)
        currentView_->setShown(false);
    maximizedPane_ = 0;
    CRect rect = windowRect(bars_.mainWindow());

    mainSplitter_ = std::make_unique<KezSplitter>();
    mainSplitter_->setMovable(false);
    mainSplitter_->create(bars_.mainWindow(), layout != PaneLayout::SideBySide, AFX_IDW_PANE_FIRST);
    mainSplitter_->createPaneViews(rect, pane, threePanes);
    if (threePanes) {
        subSplitter_ = std::make_unique<SubSplitter>();
        subSplitter_->setMovable(false);
        static_cast<SubSplitter&>(*subSplitter_).create(*mainSplitter_);
        subSplitter_->createPaneViews(rect, pane, false);
    }
    makeActive(bars_.mainWindow(), pane == 0 && subSplitter_ ? subSplitter_->pane(0)
                                                     : mainSplitter_->pane(pane == 0 ? 0 : 1));
    // mainSplitter_ is set by now, so the maximize handlers do not come back to build another. For
    // other pane numbers neither runs and maximizedPane_ stays 0.
    if (pane == 0)
        OnMaximizeFirstPane();
    else if (pane == 1)
        OnMaximizeSecondPane();
    recalcLayout(bars_.mainWindow());
}

void AppPanes::removeSplitters()
{
    destroySplitter(parked_);
    // The frame's active view may be a pane about to go: the single view takes over first.
    makeActive(bars_.mainWindow(), currentView_);
    destroySplitter(subSplitter_);
    if (!mainSplitter_)
        return;
    destroySplitter(mainSplitter_);
    for (UINT id : kTwoPaneCommands)
        bars_.enableCommand(id, FALSE);
    bars_.setTitleSplit(kOnePaneSplit);
    bars_.setTitleLine(0, nullptr);
    bars_.setTitleLine(1, nullptr);
    bars_.setTitleBitmap(nullptr);
    // Undoes the hiding done by createSplitters. maximizedPane_ keeps its old value, which
    // createSplitters clears next time.
    if (currentView_) {
        currentView_->setShown(true);
        makeActive(bars_.mainWindow(), currentView_);
    }
    recalcLayout(bars_.mainWindow());
}

void AppPanes::OnTilePanes()
{
    if (mainSplitter_ && !mainSplitter_->bothPanesVisible())
        retileHalves();
    maximizedPane_ = 0;
}

void AppPanes::OnMaximizeFirstPane()
{
    if (mainSplitter_) {
        CRect rect = windowRect(bars_.mainWindow());
        mainSplitter_->maximize(rect, false);
        // The title's split follows the panes only when they stand side by side. In a window 1000
        // wide it goes to 1000 here, and to 0 when the second pane is maximized.
        if (!mainSplitter_->rows())
            bars_.setTitleSplit(rect.Width());
    }
    maximizedPane_ = 1;
    makeActive(bars_.mainWindow(), paneView(0));
}

void AppPanes::OnMaximizeSecondPane()
{
    if (mainSplitter_) {
        mainSplitter_->maximize(windowRect(bars_.mainWindow()), true);
        if (!mainSplitter_->rows())
            bars_.setTitleSplit(0);
    } else {
        createSplitters(1, PaneLayout::SideBySide);
    }
    maximizedPane_ = 2;
    if (mainSplitter_)
        makeActive(bars_.mainWindow(), mainSplitter_->pane(1));
}

void AppPanes::OnUpdatePaneCommands(CCmdUI* cmdUI)
{
    // Needs the three command ids to be consecutive: maximizedPane_ 2 checks kTilePanesCommand +
    // 2, the command that maximizes the second pane.
    cmdUI->SetCheck(kTilePanesCommand + static_cast<UINT>(maximizedPane_) == cmdUI->m_nID);
}

void AppPanes::retileHalves()
{
    if (!mainSplitter_)
        return;
    CRect rect = windowRect(mainSplitter_.get());
    mainSplitter_->tile(rect, true);
    if (!mainSplitter_->rows())
        bars_.setTitleSplit(rect.Width() / 2);
    maximizedPane_ = 0;
}

void AppPanes::onFrameSize()
{
    // Tiled side-by-side panes go back to equal halves on each resize, even if the divider had
    // been moved. Rows and a maximized pane are not touched here.
    if (mainSplitter_ && !mainSplitter_->rows() && maximizedPane_ == 0) {
        // The title's texts stay split over the panes, as when the panes are tiled by command.
        const CRect rect = windowRect(bars_.mainWindow());
        mainSplitter_->tile(rect, true);
        bars_.setTitleSplit(rect.Width() / 2);
    }
}

void AppPanes::resizeFirstPane(int size)
{
    // With three panes the main splitter's first pane holds the sub-splitter, so the size applies
    // to the sub-splitter's first pane.
    KezSplitter* target = subSplitter_ ? subSplitter_.get() : mainSplitter_.get();
    if (target)
        target->resizeFirst(windowRect(bars_.mainWindow()), size);
}

void AppPanes::setSplitterMovable(bool movable)
{
    if (mainSplitter_)
        mainSplitter_->setMovable(movable);
}

bool AppPanes::swapImagePane(bool back)
{
    GuiView* second = paneView(1);
    Page* page = second ? second->page() : nullptr;
    if (!page || page->type() != kImagePageType || (back ? !parked_ : !subSplitter_))
        return false;
    // The page is detached before the splitters trade places. On the way out, maximizing the first
    // pane lets the sub-splitter inside it fill the window.
    page->moveTo(nullptr);
    OnMaximizeFirstPane();
    if (!back) {
        // The sub-splitter now acts as the main one and subSplitter_ is left null, which makes
        // paneLayout report two panes. The way back leaves parked_ null instead. Each move empties
        // the pointer that the next one fills, so the order matters.
        parked_ = std::move(mainSplitter_);
        mainSplitter_ = std::move(subSplitter_);
        parked_->setMovable(false);
    } else {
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
        bars_.setTitleLine(1, nullptr);
    return true;
}

void AppPanes::closeSecondPane()
{
    // Done first so that pane 1 below is again the second pane of the three-pane splitter.
    if (parked_)
        swapImagePane(true);
    if (!mainSplitter_)
        return;
    for (UINT id : kTwoPaneCommands)
        bars_.enableCommand(id, FALSE);
    bars_.setTitleLine(1, nullptr);
    // The page goes while it still fills its view, so that what it placed there goes with it.
    if (GuiView* second = mainSplitter_->pane(1))
        delete second->page();
    OnMaximizeFirstPane();
}

}  // namespace kez
