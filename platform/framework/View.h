#pragma once
// Views: CView shows a document in a frame (or a splitter pane) and routes commands to the
// document after its own map; CScrollView adds scroll bars over a logical area.

#include "platform/framework/Frame.h"

class CDocument;
class CSplitterWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    // Paints the view; the DC has been prepared by OnPrepareDC.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc) {}
    // Called on the view losing or gaining activation in its frame; the default moves the
    // focus to an activated view.
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame) {}
    virtual void OnInitialUpdate() {}
    // The splitter this view is a pane of, or null.
    CSplitterWnd* GetParentSplitter(BOOL anyState = FALSE) const;

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;

    int OnCreate(CREATESTRUCTA* cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) override;
    LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    CDocument* m_pDocument = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
};

// SetScrollSizes' default for the page and line sizes: a tenth of the total and of the page.
inline const SIZE sizeDefault{0, 0};

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;

    // Sets the scrollable area and the page and line steps (device units; MM_TEXT only). The
    // bars show when the area is larger than the client area; the position is kept within it.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    CPoint GetScrollPosition() const;
    // Scrolls so that `point` is at the top left (clamped to the area).
    void ScrollToPosition(POINT point);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
    // Makes the view's client area the size of the area, as far as the frame allows.
    void ResizeParentToFit(BOOL shrinkOnly = TRUE);
    // Scrolls by a number of pixels; false when it could not move.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL doScroll = TRUE);
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);

    void OnPrepareDC(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

protected:
    void UpdateBars();
    int m_nMapMode = 0;
    CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
    bool m_insideUpdate = false;
    DECLARE_MESSAGE_MAP()
};
