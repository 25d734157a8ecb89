#include "platform/framework/View.h"

#include <algorithm>

#include "platform/framework/Document.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_MOUSEACTIVATE()
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1)));
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~WS_BORDER;
    }
    return TRUE;
}

int CView::OnCreate(CREATESTRUCTA* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() { delete this; }

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(desktop, hitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetActiveView(this);
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnActivateView(BOOL activate, CView* activated, CView*)
{
    if (activate && activated == this && ::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
        SetFocus();
}

CSplitterWnd* CView::GetParentSplitter(BOOL) const
{
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)) ? static_cast<CSplitterWnd*>(parent) : nullptr;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- CScrollView ------------------------------------------------------------------------------

void CScrollView::SetScrollSizes(int mapMode, SIZE total, const SIZE& page, const SIZE& line)
{
    m_nMapMode = mapMode;
    m_totalLog = total;
    m_totalDev = total;
    m_pageDev = page;
    m_lineDev = line;
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const
{
    mapMode = m_nMapMode;
    total = m_totalDev;
    page = m_pageDev;
    line = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CScrollView::ScrollToPosition(POINT point)
{
    int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
    int x = std::clamp<int>(point.x, 0, std::max(0, xMax));
    int y = std::clamp<int>(point.y, 0, std::max(0, yMax));
    CPoint old = GetScrollPosition();
    SetScrollPos(SB_HORZ, x);
    SetScrollPos(SB_VERT, y);
    ScrollWindow(old.x - GetScrollPos(SB_HORZ), old.y - GetScrollPos(SB_VERT));
}

void CScrollView::OnPrepareDC(CDC* dc)
{
    CPoint origin = GetScrollPosition();
    dc->SetViewportOrg(-origin.x, -origin.y);
}

void CScrollView::UpdateBars()
{
    if (m_insideUpdate || !m_hWnd)
        return;
    m_insideUpdate = true;
    CRect client;
    GetClientRect(&client);
    // The client area without bars, for deciding which bars are needed.
    CSize size(client.Width(), client.Height());
    if (GetStyle() & WS_VSCROLL)
        size.cx += ::GetSystemMetrics(SM_CXVSCROLL);
    if (GetStyle() & WS_HSCROLL)
        size.cy += ::GetSystemMetrics(SM_CYHSCROLL);
    bool needH = m_totalDev.cx > size.cx;
    bool needV = m_totalDev.cy > size.cy;
    if (needH && !needV)
        needV = m_totalDev.cy > size.cy - ::GetSystemMetrics(SM_CYHSCROLL);
    if (needV && !needH)
        needH = m_totalDev.cx > size.cx - ::GetSystemMetrics(SM_CXVSCROLL);
    CSize visible(size.cx - (needV ? ::GetSystemMetrics(SM_CXVSCROLL) : 0),
                  size.cy - (needH ? ::GetSystemMetrics(SM_CYHSCROLL) : 0));
    CPoint old = GetScrollPosition();

    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    info.nMax = needH ? m_totalDev.cx - 1 : 0;
    info.nPage = needH ? static_cast<UINT>(visible.cx) : 0;
    SetScrollInfo(SB_HORZ, &info, TRUE);
    info.nMax = needV ? m_totalDev.cy - 1 : 0;
    info.nPage = needV ? static_cast<UINT>(visible.cy) : 0;
    SetScrollInfo(SB_VERT, &info, TRUE);
    ShowScrollBar(SB_HORZ, needH);
    ShowScrollBar(SB_VERT, needV);
    // Keep the position within the new limits.
    CPoint pos(std::min<int>(old.x, std::max(0, m_totalDev.cx - visible.cx)),
               std::min<int>(old.y, std::max(0, m_totalDev.cy - visible.cy)));
    if (!needH)
        pos.x = 0;
    if (!needV)
        pos.y = 0;
    SetScrollPos(SB_HORZ, pos.x);
    SetScrollPos(SB_VERT, pos.y);
    if (pos != old)
        ScrollWindow(old.x - pos.x, old.y - pos.y);
    m_insideUpdate = false;
}

void CScrollView::ResizeParentToFit(BOOL shrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    CRect client;
    GetClientRect(&client);
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    int dx = m_totalDev.cx - client.Width(), dy = m_totalDev.cy - client.Height();
    if (shrinkOnly) {
        dx = std::min(dx, 0);
        dy = std::min(dy, 0);
    }
    frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + dx, frameRect.Height() + dy,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CScrollView::OnSize(UINT type, int cx, int cy)
{
    CView::OnSize(type, cx, cy);
    UpdateBars();
}

BOOL CScrollView::OnScroll(UINT scrollCode, UINT pos, BOOL doScroll)
{
    CPoint now = GetScrollPosition();
    int x = now.x, y = now.y;
    CRect client;
    GetClientRect(&client);
    auto step = [&](UINT code, int& value, int line, int page, int track) {
        switch (code) {
        case SB_TOP: value = 0; break;
        case SB_BOTTOM: value = INT32_MAX; break;
        case SB_LINEUP: value -= line; break;
        case SB_LINEDOWN: value += line; break;
        case SB_PAGEUP: value -= page; break;
        case SB_PAGEDOWN: value += page; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: value = track; break;
        default: break;
        }
    };
    step(LOBYTE(scrollCode), x, m_lineDev.cx, m_pageDev.cx, static_cast<int>(pos));
    step(HIBYTE(scrollCode), y, m_lineDev.cy, m_pageDev.cy, static_cast<int>(pos));
    return OnScrollBy(CSize(x - now.x, y - now.y), doScroll);
}

BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL doScroll)
{
    CPoint now = GetScrollPosition();
    DWORD style = GetStyle();
    int x = now.x, y = now.y;
    if (style & WS_HSCROLL)
        x = std::clamp<int>(now.x + sizeScroll.cx, 0, GetScrollLimit(SB_HORZ));
    if (style & WS_VSCROLL)
        y = std::clamp<int>(now.y + sizeScroll.cy, 0, GetScrollLimit(SB_VERT));
    if (x == now.x && y == now.y)
        return FALSE;
    if (doScroll) {
        ScrollWindow(now.x - x, now.y - y);
        SetScrollPos(SB_HORZ, x);
        SetScrollPos(SB_VERT, y);
    }
    return TRUE;
}

void CScrollView::OnHScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(static_cast<UINT>((code & 0xFF) | 0xFF00), pos);
}

void CScrollView::OnVScroll(UINT code, UINT pos, CScrollBar*)
{
    OnScroll(static_cast<UINT>(0xFF | ((code & 0xFF) << 8)), pos);
}

BOOL CScrollView::OnMouseWheel(UINT, short delta, CPoint)
{
    // Three lines a notch, never more than a page.
    int lines = -delta * 3 / 120;
    int amount = lines * m_lineDev.cy;
    if (std::abs(amount) > m_pageDev.cy)
        amount = amount < 0 ? -m_pageDev.cy : m_pageDev.cy;
    if (GetStyle() & WS_VSCROLL)
        return OnScrollBy(CSize(0, amount));
    return OnScrollBy(CSize(amount, 0));
}
