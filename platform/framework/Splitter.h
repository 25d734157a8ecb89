#pragma once
// CSplitterWnd (static splitters): a grid of panes, each a child window with the id
// IdFromRowCol(row, col), separated by bars that the user can drag.
//
// Sizes: each row and column has an ideal size, a minimum and a current size. RecalcLayout
// gives every row (column) but the last its ideal size, as far as room is left, and the last
// one the rest. A row or column whose size falls below its minimum gets size 0: its panes are
// hidden and the bar before it goes too. A splitter can be a pane of another splitter
// (CreateStatic with the parent splitter and IdFromRowCol of the pane).
//
// Dragging a bar sets the ideal size of the row or column before it. The mouse handlers and
// StopTracking are virtual so that a subclass can refuse or follow dragging.

#include <vector>

#include "platform/framework/Frame.h"

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd() = default;
    ~CSplitterWnd() override = default;

    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE,
                      UINT id = AFX_IDW_PANE_FIRST);
    // Creates the pane's view (through the view class's CreateObject); `initialSize` becomes
    // the ideal size of its column and row.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    BOOL IsChildPane(CWnd* wnd, int* row, int* col);
    CWnd* GetActivePane(int* row = nullptr, int* col = nullptr);
    void SetActivePane(int row, int col, CWnd* wnd = nullptr);

    void GetRowInfo(int row, int& current, int& minimum) const;
    void SetRowInfo(int row, int ideal, int minimum);
    void GetColumnInfo(int col, int& current, int& minimum) const;
    void SetColumnInfo(int col, int ideal, int minimum);
    virtual void RecalcLayout();

    // The gap between panes, in pixels.
    static constexpr int kSplitterGap = 7;

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnCancelMode() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    struct CRowColInfo {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };
    // What is under a point: 0 nothing, 1..rows-1 a row bar (hit = row index of the bar's
    // lower row, encoded as 100 + row), 200 + col a column bar.
    virtual int HitTest(CPoint point) const;
    virtual void StartTracking(int hit);
    // Ends a drag; with `accept` the new position becomes the ideal size.
    virtual void StopTracking(BOOL accept);
    static void layoutRowCol(std::vector<CRowColInfo>& info, int size);

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<CRowColInfo> m_rowInfo;
    std::vector<CRowColInfo> m_colInfo;
    BOOL m_bTracking = FALSE;
    int m_htTrack = 0;
    int m_trackPos = 0;
    int m_trackOffset = 0;
    DECLARE_MESSAGE_MAP()
};
