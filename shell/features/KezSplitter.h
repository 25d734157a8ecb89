#pragma once
// The splitters of the main window: the main splitter of two panes (side by side or one above
// the other) and, for the three-pane layout, a sub-splitter of two panes side by side inside
// the main splitter's first pane. Every pane is a GuiView. The bar can be dragged only while the
// splitter is movable. Commands reach the panes that are not the frame's active view through
// the splitter (the active view has had them already).

#include "platform/framework/Splitter.h"

namespace kez {

class GuiView;

// Rows of the second row's minimum height when the panes lie one above the other.
inline constexpr int kMinSecondRow = 42;

class KezSplitter : public CSplitterWnd {
    DECLARE_DYNAMIC(KezSplitter)
public:
    KezSplitter() = default;

    // Creates the splitter in a parent (2 rows when `rows`, else 2 columns) with an id.
    BOOL create(CWnd* parent, bool rows, UINT id, DWORD style = WS_CHILD | WS_VISIBLE);
    // The pane views, the requested pane filling the rectangle; for three panes in rows the
    // first row is left to the sub-splitter.
    virtual void createPaneViews(const RECT& rect, int pane, bool threePanes);
    // The view of pane 0 or 1 (null when it is not a view).
    GuiView* pane(int n) const;
    // The second (or first) pane gets the whole rectangle.
    void maximize(const RECT& rect, bool second);
    // Halves, or two thirds for the first pane.
    void tile(const RECT& rect, bool halves);
    // The first pane gets min(size, total), the second the rest.
    void resizeFirst(const RECT& rect, int size);
    bool bothPanesVisible() const;
    // The first pane's current size (width side by side, height in rows).
    int firstPaneSize() const;
    int secondPaneSize() const;

    bool rows() const { return rows_; }
    bool movable() const { return movable_; }
    void setMovable(bool movable) { movable_ = movable; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void StopTracking(BOOL accept) override;
    BOOL createView(int row, int col, SIZE size);
    DECLARE_MESSAGE_MAP()

    bool movable_ = false;
    bool rows_ = false;
};

// The two panes side by side in the main splitter's first pane of the three-pane layout.
class SubSplitter : public KezSplitter {
    DECLARE_DYNAMIC(SubSplitter)
public:
    SubSplitter() = default;
    // In the main splitter's pane (0, 0), with that pane's id and a border.
    BOOL create(KezSplitter& main);
    void createPaneViews(const RECT& rect, int pane, bool threePanes = false) override;
};

}  // namespace kez
