/*
 * Lays out two panes whose sizes carry the state: a size of 0 means that the pane is hidden and
 * the other one is maximised. The layout methods write row or column sizes, depending on rows_,
 * and then call RecalcLayout. When the user has dragged the bar, StopTracking works out from the
 * new sizes which pane is maximised and tells the main window.
 */
#include "shell/features/KezSplitter.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "shell/features/GuiView.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellCommands.h"

namespace kez {

IMPLEMENT_DYNAMIC(KezSplitter, CSplitterWnd)
IMPLEMENT_DYNAMIC(SubSplitter, KezSplitter)

BEGIN_MESSAGE_MAP(KezSplitter, CSplitterWnd)
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL KezSplitter::create(CWnd* parent, bool rows, UINT id, DWORD style)
{
    rows_ = rows;
    return CreateStatic(parent, rows ? 2 : 1, rows ? 1 : 2, style, id);
}

BOOL KezSplitter::createView(int row, int col, SIZE size)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(GuiView);
    context.m_pCurrentFrame = GetParentFrame();
    return CreateView(row, col, RUNTIME_CLASS(GuiView), size, &context);
}

void KezSplitter::createPaneViews(const RECT& rect, int pane, bool threePanes)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // For a rectangle of 800 by 600 in columns with pane 1 requested, the first view starts 0 wide
    // and the second 800. With three panes in rows, place (0, 0) stays empty for
    // SubSplitter::create, which uses that place's id.
    if (rows_) {
        if (!threePanes)
            createView(0, 0, SIZE{w, pane == 0 ? h : 0});
        createView(1, 0, SIZE{0, pane == 1 ? h : 0});
    } else {
        createView(0, 0, SIZE{pane == 0 ? w : 0, h});
        createView(0, 1, SIZE{pane == 1 ? w : 0, 0});
    }
}

GuiView* KezSplitter::pane(int n) const
{
    // With a sub-splitter in the first place the cast gives null, so callers must test the result.
    return dynamic_cast<GuiView*>(rows_ ? GetPane(n, 0) : GetPane(0, n));
}

void KezSplitter::maximize(const RECT& rect, bool second)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (rows_) {
        if (second) {
            SetRowInfo(1, h, 0);
            SetRowInfo(0, 0, 0);
        } else {
            SetRowInfo(0, h, 0);
            SetRowInfo(1, 0, kMinSecondRow);
        }
    } else {
        SetColumnInfo(second ? 1 : 0, w, 0);
        SetColumnInfo(second ? 0 : 1, 0, 0);
    }
    RecalcLayout();
}

void KezSplitter::tile(const RECT& rect, bool halves)
{
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (rows_) {
        if (halves) {
            SetRowInfo(0, h / 2, 0);
            SetRowInfo(1, h / 2, kMinSecondRow);
        } else {
            // Dividing before multiplying drops the remainder: a height of 700 gives 466 below and
            // 233 above. In columns the larger share goes to the first pane, so a width of 1000
            // gives 666 and 333.
            SetRowInfo(1, h / 3 * 2, 0);
            SetRowInfo(0, h / 3, 0);
        }
    } else {
        SetColumnInfo(0, halves ? w / 2 : w / 3 * 2, 0);
        SetColumnInfo(1, halves ? w / 2 : w / 3, 0);
    }
    RecalcLayout();
}

void KezSplitter::resizeFirst(const RECT& rect, int size)
{
    int total = rows_ ? rect.bottom - rect.top : rect.right - rect.left;
    // A size of 900 in a total of 600 becomes 600, which leaves 0 for the second pane and hides
    // it.
    int first = std::min(size, total);
    if (rows_) {
        SetRowInfo(0, first, 0);
        SetRowInfo(1, total - first, 0);
    } else {
        SetColumnInfo(0, first, 0);
        SetColumnInfo(1, total - first, 0);
    }
    RecalcLayout();
}

int KezSplitter::firstPaneSize() const
{
    const auto& info = rows_ ? m_rowInfo : m_colInfo;
    return info.empty() ? 0 : info[0].nCurSize;
}

int KezSplitter::secondPaneSize() const
{
    const auto& info = rows_ ? m_rowInfo : m_colInfo;
    return info.size() < 2 ? 0 : info[1].nCurSize;
}

bool KezSplitter::bothPanesVisible() const { return firstPaneSize() != 0 && secondPaneSize() != 0; }

BOOL KezSplitter::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CSplitterWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CFrameWnd* frame = GetParentFrame();
    CView* active = frame ? frame->GetActiveView() : nullptr;
    for (int n = 0; n < 2; ++n) {
        GuiView* view = pane(n);
        if (view && view != active && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return FALSE;
}

void KezSplitter::OnSize(UINT type, int cx, int cy)
{
    // WM_SIZE may come while the splitter is being created, before its panes exist. Once they do,
    // the pane that stands alone gets a very large ideal size, so the layout gives it the whole
    // new extent and the hidden one stays at 0.
    if (m_nRows > 0 && m_nCols > 0 && pane(0) && pane(1)) {
        auto& info = rows_ ? m_rowInfo : m_colInfo;
        if (info.size() == 2) {
            if (info[0].nCurSize == 0)
                info[1].nIdealSize = 0x7fff;
            else if (info[1].nCurSize == 0)
                info[0].nIdealSize = 0x7fff;
        }
    }
    CSplitterWnd::OnSize(type, cx, cy);
}

BOOL KezSplitter::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (movable_)
        return CSplitterWnd::OnSetCursor(wnd, hitTest, message);
    // CWnd's version skips the splitter's resize cursor, which would promise a drag that
    // OnLButtonDown refuses.
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void KezSplitter::OnLButtonDown(UINT flags, CPoint point)
{
    if (movable_)
        CSplitterWnd::OnLButtonDown(flags, point);
    else
        Default();
}

void KezSplitter::OnMouseMove(UINT flags, CPoint point)
{
    if (movable_)
        CSplitterWnd::OnMouseMove(flags, point);
    else
        Default();
}

void KezSplitter::StopTracking(BOOL accept)
{
    // The base class goes first because it applies the dragged position; the sizes read below are
    // the new ones.
    CSplitterWnd::StopTracking(accept);
    if (!accept || !movable_)
        return;
    PaneViews* panes = paneViews();
    MainWindowBars* bars = mainWindowBars();
    if (!panes || !bars)
        return;
    // State 2 means that the second pane is alone, 1 the first, 0 neither. A bar dragged to the
    // left edge leaves a first size of 0, so kTilePanesCommand + 2 is sent, unless the panes are
    // already in that state.
    int state = firstPaneSize() == 0 ? 2 : secondPaneSize() == 0 ? 1 : 0;
    if (state != panes->maximizedPane())
        if (CWnd* main = bars->mainWindow())
            main->SendMessage(WM_COMMAND, kTilePanesCommand + static_cast<UINT>(state));
    bars->setTitleSplit(firstPaneSize());
}

BOOL SubSplitter::create(KezSplitter& main)
{
    // KezSplitter::create is not used here, so the direction is set by hand; pane and the size
    // methods read it.
    rows_ = false;
    return CreateStatic(&main, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER,
                        static_cast<UINT>(main.IdFromRowCol(0, 0)));
}

void SubSplitter::createPaneViews(const RECT& rect, int pane, bool)
{
    KezSplitter::createPaneViews(rect, pane, false);
}

}  // namespace kez
