#include "platform/framework/Splitter.h"

#include <algorithm>

#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

namespace {
constexpr int kRowBar = 100;
constexpr int kColBar = 200;
}  // namespace

BOOL CSplitterWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
    return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    if (rows < 1 || cols < 1 || rows > 16 || cols > 16)
        return FALSE;
    m_nRows = rows;
    m_nCols = cols;
    m_rowInfo.assign(static_cast<size_t>(rows), {});
    m_colInfo.assign(static_cast<size_t>(cols), {});
    CRect rect;
    parent->GetClientRect(&rect);
    // Bars of the frame may stand over a pane (an image window's tool bar does): the splitter
    // and its panes paint around them.
    return CreateEx(0, nullptr, nullptr, style | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, rect,
                    parent, id);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context)
{
    if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || GetPane(row, col))
        return FALSE;
    m_colInfo[static_cast<size_t>(col)].nIdealSize = initialSize.cx;
    m_rowInfo[static_cast<size_t>(row)].nIdealSize = initialSize.cy;
    auto* wnd = dynamic_cast<CWnd*>(viewClass->CreateObject());
    if (!wnd)
        return FALSE;
    CRect rect(0, 0, initialSize.cx, initialSize.cy);
    if (!wnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, rect, this,
                     static_cast<UINT>(IdFromRowCol(row, col)), context)) {
        delete wnd;
        return FALSE;
    }
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return pane ? CWnd::FromHandle(pane) : nullptr;
}

BOOL CSplitterWnd::IsChildPane(CWnd* wnd, int* row, int* col)
{
    if (!wnd || ::GetParent(wnd->m_hWnd) != m_hWnd)
        return FALSE;
    int id = wnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols)
        return FALSE;
    if (row)
        *row = id / 16;
    if (col)
        *col = id % 16;
    return TRUE;
}

CWnd* CSplitterWnd::GetActivePane(int* row, int* col)
{
    CFrameWnd* frame = GetParentFrame();
    CWnd* view = frame ? frame->GetActiveView() : nullptr;
    if (!view || !IsChildPane(view, row, col))
        view = nullptr;
    return view;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* wnd)
{
    CWnd* pane = wnd ? wnd : GetPane(row, col);
    CFrameWnd* frame = GetParentFrame();
    if (auto* view = dynamic_cast<CView*>(pane); view && frame)
        frame->SetActiveView(view);
    else if (pane)
        pane->SetFocus();
}

void CSplitterWnd::GetRowInfo(int row, int& current, int& minimum) const
{
    if (row < 0 || row >= m_nRows)
        AfxThrowInvalidArgException();
    current = m_rowInfo[static_cast<size_t>(row)].nCurSize;
    minimum = m_rowInfo[static_cast<size_t>(row)].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= m_nRows)
        AfxThrowInvalidArgException();
    m_rowInfo[static_cast<size_t>(row)].nIdealSize = ideal;
    m_rowInfo[static_cast<size_t>(row)].nMinSize = minimum;
}

void CSplitterWnd::GetColumnInfo(int col, int& current, int& minimum) const
{
    if (col < 0 || col >= m_nCols)
        AfxThrowInvalidArgException();
    current = m_colInfo[static_cast<size_t>(col)].nCurSize;
    minimum = m_colInfo[static_cast<size_t>(col)].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= m_nCols)
        AfxThrowInvalidArgException();
    m_colInfo[static_cast<size_t>(col)].nIdealSize = ideal;
    m_colInfo[static_cast<size_t>(col)].nMinSize = minimum;
}

void CSplitterWnd::layoutRowCol(std::vector<CRowColInfo>& info, int size)
{
    int left = size;
    for (size_t i = 0; i < info.size(); ++i) {
        CRowColInfo& rc = info[i];
        bool last = i + 1 == info.size();
        int want = last ? left : std::min(rc.nIdealSize, left);
        if (want < rc.nMinSize || want <= 0) {
            rc.nCurSize = 0;
            if (last && i > 0) {
                // The last one does not fit: the one before takes what is left of the room,
                // the gap kept for it included, and so ends at the splitter's edge.
                for (size_t j = i; j-- > 0;)
                    if (info[j].nCurSize > 0) {
                        info[j].nCurSize += std::max(0, left + kSplitterGap);
                        break;
                    }
            }
            continue;
        }
        rc.nCurSize = want;
        left -= want + kSplitterGap;
    }
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    layoutRowCol(m_rowInfo, client.Height());
    layoutRowCol(m_colInfo, client.Width());
    HDWP batch = ::BeginDeferWindowPos(m_nRows * m_nCols);
    int y = 0;
    for (int r = 0; r < m_nRows; ++r) {
        int h = m_rowInfo[static_cast<size_t>(r)].nCurSize;
        int x = 0;
        for (int c = 0; c < m_nCols; ++c) {
            int w = m_colInfo[static_cast<size_t>(c)].nCurSize;
            HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
            if (pane) {
                if (w > 0 && h > 0) {
                    batch = ::DeferWindowPos(batch, pane, nullptr, x, y, w, h,
                                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                } else {
                    batch = ::DeferWindowPos(batch, pane, nullptr, 0, 0, 0, 0,
                                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
                }
            }
            if (w > 0)
                x += w + kSplitterGap;
        }
        if (h > 0)
            y += h + kSplitterGap;
    }
    ::EndDeferWindowPos(batch);
    Invalidate(TRUE);
}

void CSplitterWnd::OnSize(UINT type, int cx, int cy)
{
    if (type != SIZE_MINIMIZED && cx > 0 && cy > 0)
        RecalcLayout();
    Default();
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    int x = 0;
    for (int c = 0; c + 1 < m_nCols; ++c) {
        x += m_colInfo[static_cast<size_t>(c)].nCurSize;
        if (m_colInfo[static_cast<size_t>(c)].nCurSize == 0 && c > 0)
            continue;
        dc.FillSolidRect(x, 0, kSplitterGap, client.Height(), face);
        dc.Draw3dRect(x + 1, 0, kSplitterGap - 2, client.Height(), light, shadow);
        x += kSplitterGap;
    }
    int y = 0;
    for (int r = 0; r + 1 < m_nRows; ++r) {
        y += m_rowInfo[static_cast<size_t>(r)].nCurSize;
        dc.FillSolidRect(0, y, client.Width(), kSplitterGap, face);
        dc.Draw3dRect(0, y + 1, client.Width(), kSplitterGap - 2, light, shadow);
        y += kSplitterGap;
    }
}

int CSplitterWnd::HitTest(CPoint point) const
{
    int x = 0;
    for (int c = 0; c + 1 < m_nCols; ++c) {
        x += m_colInfo[static_cast<size_t>(c)].nCurSize;
        if (point.x >= x && point.x < x + kSplitterGap)
            return kColBar + c;
        x += kSplitterGap;
    }
    int y = 0;
    for (int r = 0; r + 1 < m_nRows; ++r) {
        y += m_rowInfo[static_cast<size_t>(r)].nCurSize;
        if (point.y >= y && point.y < y + kSplitterGap)
            return kRowBar + r;
        y += kSplitterGap;
    }
    return 0;
}

BOOL CSplitterWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (wnd == this && hitTest == HTCLIENT) {
        POINT p;
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        int hit = m_bTracking ? m_htTrack : HitTest(p);
        if (hit >= kColBar) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        if (hit >= kRowBar) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CSplitterWnd::StartTracking(int hit)
{
    if (hit == 0)
        return;
    m_bTracking = TRUE;
    m_htTrack = hit;
    SetCapture();
}

void CSplitterWnd::StopTracking(BOOL accept)
{
    if (!m_bTracking)
        return;
    m_bTracking = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!accept)
        return;
    if (m_htTrack >= kColBar) {
        int c = m_htTrack - kColBar;
        int start = 0;
        for (int i = 0; i < c; ++i)
            start += m_colInfo[static_cast<size_t>(i)].nCurSize + kSplitterGap;
        m_colInfo[static_cast<size_t>(c)].nIdealSize = std::max(0, m_trackPos - start);
    } else {
        int r = m_htTrack - kRowBar;
        int start = 0;
        for (int i = 0; i < r; ++i)
            start += m_rowInfo[static_cast<size_t>(i)].nCurSize + kSplitterGap;
        m_rowInfo[static_cast<size_t>(r)].nIdealSize = std::max(0, m_trackPos - start);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (m_bTracking)
        return;
    int hit = HitTest(point);
    if (!hit)
        return;
    int x = 0, y = 0;
    if (hit >= kColBar) {
        for (int i = 0; i <= hit - kColBar; ++i)
            x += m_colInfo[static_cast<size_t>(i)].nCurSize + (i < hit - kColBar ? kSplitterGap : 0);
        m_trackOffset = point.x - x;
        m_trackPos = x;
    } else {
        for (int i = 0; i <= hit - kRowBar; ++i)
            y += m_rowInfo[static_cast<size_t>(i)].nCurSize + (i < hit - kRowBar ? kSplitterGap : 0);
        m_trackOffset = point.y - y;
        m_trackPos = y;
    }
    StartTracking(hit);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bTracking)
        return;
    m_trackPos = (m_htTrack >= kColBar ? point.x : point.y) - m_trackOffset;
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_bTracking)
        StopTracking(TRUE);
}

void CSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}

// A splitter's panes send their commands and notifications on to the frame.
BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    CWnd* owner = GetOwner();
    return owner && owner->SendMessage(WM_COMMAND, wParam, lParam) != 0;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (CWnd::OnNotify(wParam, lParam, result))
        return TRUE;
    CWnd* owner = GetOwner();
    if (!owner)
        return FALSE;
    *result = owner->SendMessage(WM_NOTIFY, wParam, lParam);
    return TRUE;
}
