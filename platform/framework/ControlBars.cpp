#include "platform/framework/ControlBars.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/resources/Modules.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

namespace {

const char* barClass()
{
    return AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                               reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_BTNFACE + 1)));
}

}  // namespace

// --- CControlBar ------------------------------------------------------------------------------

CControlBar::~CControlBar() = default;

int CControlBar::OnCreate(CREATESTRUCTA* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (CFrameWnd* frame = GetParentFrame())
        frame->m_listControlBars.push_back(this);
    return 0;
}

void CControlBar::OnDestroy()
{
    if (CFrameWnd* frame = GetParentFrame()) {
        std::erase(frame->m_listControlBars, this);
        frame->DelayRecalcLayout();
    }
    CWnd::OnDestroy();
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    CWnd* owner = GetOwner();
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return static_cast<CFrameWnd*>(owner);
    return GetParentFrame();
}

int CControlBar::GetCount() const { return 0; }

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CSize size;
    if (horz)
        size.cx = stretch ? 32767 : 0;
    else
        size.cy = stretch ? 32767 : 0;
    return size;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (!align)
        return 0;
    bool horz = (align & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, horz);
    CRect avail = layout->rect;
    CRect r = avail;
    if (horz) {
        size.cx = std::min<int>(size.cx, avail.Width());
        size.cy = std::min<int>(size.cy, avail.Height());
        if (align & CBRS_ALIGN_TOP) {
            r.bottom = r.top + size.cy;
            layout->rect.top += size.cy;
        } else {
            r.top = r.bottom - size.cy;
            layout->rect.bottom -= size.cy;
        }
        r.right = r.left + size.cx;
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max<int>(layout->sizeTotal.cx, size.cx);
    } else {
        size.cx = std::min<int>(size.cx, avail.Width());
        size.cy = std::min<int>(size.cy, avail.Height());
        if (align & CBRS_ALIGN_LEFT) {
            r.right = r.left + size.cx;
            layout->rect.left += size.cx;
        } else {
            r.left = r.right - size.cx;
            layout->rect.right -= size.cx;
        }
        r.bottom = r.top + size.cy;
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max<int>(layout->sizeTotal.cy, size.cy);
    }
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, r.left, r.top, r.Width(),
                                        r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    if (CFrameWnd* target = GetDockingFrame())
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

BOOL CControlBar::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    // A flyby bar shows the prompt of the item under the mouse in the status bar.
    if ((m_dwStyle & CBRS_FLYBY) && msg->message == WM_MOUSEMOVE && msg->hwnd == m_hWnd) {
        auto* toolBar = dynamic_cast<CToolBar*>(this);
        int hit = toolBar ? toolBar->HitTest(CPoint(msg->lParam)) : -1;
        ShowFlyby(hit >= 0 ? toolBar->GetItemID(hit) : 0);
    }
    return FALSE;
}

void CControlBar::ShowFlyby(UINT id)
{
    if (id == m_flybyId)
        return;
    m_flybyId = id;
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(WM_SETMESSAGESTRING, id ? id : AFX_IDS_IDLEMESSAGE);
}

BOOL CControlBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DrawBorders(CDC* dc, CRect& rect)
{
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, light);
        rect.top += 1;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, shadow);
        rect.bottom -= 1;
    }
}

void CControlBar::DoPaint(CDC* dc)
{
    CRect rect;
    GetClientRect(&rect);
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(dc, rect);
}

// --- CToolBar ---------------------------------------------------------------------------------

namespace {

// Updates one button of a tool bar.
class ToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT next = on ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        if (!on)
            next &= ~TBBS_PRESSED;
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT next = style & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            next |= TBBS_CHECKED;
        else if (check == 2)
            next |= TBBS_INDETERMINATE;
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char*) override {}
};

}  // namespace

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, CRect, UINT id)
{
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY |
                         CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED | CBRS_GRIPPER | CBRS_FLOATING);
    DWORD windowStyle = (style & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD;
    if (!CWnd::CreateEx(0, barClass(), nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    SetOwner(parent);
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = button;
    m_sizeImage = image;
    layoutButtons();
    Invalidate();
}

void CToolBar::SetHeight(int height)
{
    m_sizeButton.cy = height - m_cyTopBorder - m_cyBottomBorder;
    layoutButtons();
}

BOOL CToolBar::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEA(id)); }

BOOL CToolBar::LoadBitmap(const char* name)
{
    HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), name);
    if (!bitmap)
        return FALSE;
    SetBitmap(bitmap);
    m_ownsBitmap = true;
    return TRUE;
}

BOOL CToolBar::SetBitmap(HBITMAP bitmap)
{
    if (m_ownsBitmap && m_hbmImageWell)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = bitmap;
    m_ownsBitmap = false;
    Invalidate();
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        b.id = ids ? ids[i] : 0;
        if (b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
            b.image = 8;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    layoutButtons();
    if (CFrameWnd* frame = GetParentFrame())
        frame->DelayRecalcLayout();
    Invalidate();
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    // The tool-bar resource (type 241): version, width, height, count, then the ids.
    auto bytes = platform::ResourceModules::find(AfxGetResourceHandle(), platform::ResourceId(241),
                                                 platform::ResourceId(static_cast<WORD>(id)));
    if (!bytes || bytes->size() < 8)
        return FALSE;
    auto word = [&](size_t at) {
        return static_cast<WORD>(static_cast<unsigned char>((*bytes)[at]) |
                                 (static_cast<unsigned char>((*bytes)[at + 1]) << 8));
    };
    WORD width = word(2), height = word(4), count = word(6);
    if (bytes->size() < 8 + 2u * count)
        return FALSE;
    std::vector<UINT> ids;
    for (WORD i = 0; i < count; ++i)
        ids.push_back(word(8 + 2u * i));
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    return SetButtons(ids.data(), count) && LoadBitmap(id);
}

int CToolBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        AfxThrowInvalidArgException();
    return m_buttons[static_cast<size_t>(index)].style & TBBS_SEPARATOR ? ID_SEPARATOR
                                                                        : m_buttons[static_cast<size_t>(index)].id;
}

void CToolBar::GetItemRect(int index, RECT* rect) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_rects.size())
        AfxThrowInvalidArgException();
    *rect = m_rects[static_cast<size_t>(index)];
}

UINT CToolBar::GetButtonStyle(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        AfxThrowInvalidArgException();
    return m_buttons[static_cast<size_t>(index)].style;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        AfxThrowInvalidArgException();
    Button& b = m_buttons[static_cast<size_t>(index)];
    if (b.style == style)
        return;
    bool relayout = (b.style & TBBS_SEPARATOR) != (style & TBBS_SEPARATOR);
    b.style = style;
    if (relayout)
        layoutButtons();
    if (m_hWnd && static_cast<size_t>(index) < m_rects.size())
        InvalidateRect(&m_rects[static_cast<size_t>(index)]);
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    style = GetButtonStyle(index);
    id = m_buttons[static_cast<size_t>(index)].id;
    image = m_buttons[static_cast<size_t>(index)].image;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        AfxThrowInvalidArgException();
    Button& b = m_buttons[static_cast<size_t>(index)];
    b.id = id;
    b.style = style;
    b.image = image;
    layoutButtons();
    Invalidate();
}

BOOL CToolBar::SetButtonText(int index, const char* text)
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return FALSE;
    m_buttons[static_cast<size_t>(index)].text = text;
    Invalidate();
    return TRUE;
}

CString CToolBar::GetButtonText(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_buttons.size())
        return CString();
    return m_buttons[static_cast<size_t>(index)].text;
}

void CToolBar::layoutButtons()
{
    m_rects.clear();
    int x = m_cxLeftBorder;
    int y = m_cyTopBorder;
    for (const Button& b : m_buttons) {
        int w = (b.style & TBBS_SEPARATOR) ? b.image : m_sizeButton.cx;
        m_rects.emplace_back(x, y, x + w, y + m_sizeButton.cy);
        x += w;
    }
}

int CToolBar::HitTest(CPoint point) const
{
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (!(m_buttons[i].style & TBBS_SEPARATOR) && m_rects[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    int length = m_cxLeftBorder + m_cxRightBorder;
    for (const CRect& r : m_rects)
        length += r.Width();
    int thickness = m_sizeButton.cy + m_cyTopBorder + m_cyBottomBorder +
                    ((m_dwStyle & (CBRS_BORDER_TOP)) ? 1 : 0) + ((m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
    if (horz)
        return CSize(stretch ? 32767 : length, thickness);
    return CSize(thickness, stretch ? 32767 : length);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    ToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_buttons.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& b = m_buttons[state.m_nIndex];
        if (b.style & TBBS_SEPARATOR)
            continue;
        state.m_nID = b.id;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar::DoPaint(CDC* dc)
{
    CControlBar::DoPaint(dc);
    HDC source = ::CreateCompatibleDC(dc->m_hDC);
    HGDIOBJ old = m_hbmImageWell ? ::SelectObject(source, m_hbmImageWell) : nullptr;
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        const CRect& r = m_rects[i];
        if (b.style & TBBS_SEPARATOR) {
            if (r.Width() > 2)
                dc->Draw3dRect(r.left + r.Width() / 2 - 1, r.top + 2, 2, r.Height() - 4, shadow, light);
            continue;
        }
        bool pressed = (b.style & (TBBS_PRESSED | TBBS_CHECKED)) != 0;
        if (pressed)
            dc->Draw3dRect(&r, shadow, light);
        else if (static_cast<int>(i) == m_hot && !(b.style & TBBS_DISABLED))
            dc->Draw3dRect(&r, light, shadow);
        int ix = r.left + (r.Width() - m_sizeImage.cx) / 2 + (pressed ? 1 : 0);
        int iy = r.top + (r.Height() - m_sizeImage.cy) / 2 + (pressed ? 1 : 0);
        if (m_hbmImageWell)
            ::BitBlt(dc->m_hDC, ix, iy, m_sizeImage.cx, m_sizeImage.cy, source,
                     b.image * m_sizeImage.cx, 0, SRCCOPY);
        if (b.style & TBBS_DISABLED) {
            // Disabled buttons are shown dimmed: every other pixel in the face colour.
            COLORREF face = ::GetSysColor(COLOR_BTNFACE);
            for (int y = 0; y < m_sizeImage.cy; ++y)
                for (int x = (y & 1); x < m_sizeImage.cx; x += 2)
                    dc->SetPixel(ix + x, iy + y, face);
        }
    }
    if (old)
        ::SelectObject(source, old);
    ::DeleteDC(source);
}

void CToolBar::OnLButtonDown(UINT, CPoint point)
{
    int hit = HitTest(point);
    if (hit < 0 || (m_buttons[static_cast<size_t>(hit)].style & TBBS_DISABLED))
        return;
    m_pressed = hit;
    SetButtonStyle(hit, m_buttons[static_cast<size_t>(hit)].style | TBBS_PRESSED);
    SetCapture();
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
    if (m_pressed < 0)
        return;
    int index = m_pressed;
    m_pressed = -1;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    SetButtonStyle(index, m_buttons[static_cast<size_t>(index)].style & ~TBBS_PRESSED);
    if (HitTest(point) == index) {
        UINT id = m_buttons[static_cast<size_t>(index)].id;
        if (CWnd* owner = GetOwner())
            owner->SendMessage(WM_COMMAND, id, 0);
    }
}

void CToolBar::OnMouseMove(UINT, CPoint point)
{
    int hit = HitTest(point);
    if (hit != m_hot) {
        int old = m_hot;
        m_hot = hit;
        if (old >= 0 && static_cast<size_t>(old) < m_rects.size())
            InvalidateRect(&m_rects[static_cast<size_t>(old)]);
        if (hit >= 0)
            InvalidateRect(&m_rects[static_cast<size_t>(hit)]);
    }
}

void CToolBar::OnCancelMode()
{
    if (m_pressed >= 0) {
        SetButtonStyle(m_pressed, m_buttons[static_cast<size_t>(m_pressed)].style & ~TBBS_PRESSED);
        m_pressed = -1;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
    CControlBar::OnCancelMode();
}

// --- CStatusBar -------------------------------------------------------------------------------

namespace {

// Updates one pane: disabled indicator panes show no text.
class StatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char* text) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText(static_cast<int>(m_nIndex), text);
    }
};

}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id)
{
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    m_cxLeftBorder = 2;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
    DWORD windowStyle = (style & 0xFFFF0000u) | WS_CHILD;
    if (!CWnd::CreateEx(0, barClass(), nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    SetOwner(parent);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.clear();
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, m_hFont ? static_cast<HGDIOBJ>(m_hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids ? ids[i] : 0;
        if (p.id != ID_SEPARATOR) {
            p.text = fw::loadResourceString(p.id);
            SIZE extent{};
            ::GetTextExtentPoint32A(hdc, p.text, p.text.GetLength(), &extent);
            p.width = extent.cx;
        } else {
            p.style = i == 0 ? (SBPS_NOBORDERS | SBPS_STRETCH) : 0;
        }
        m_panes.push_back(p);
    }
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    layoutPanes();
    Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    return m_panes[static_cast<size_t>(index)].id;
}

void CStatusBar::GetItemRect(int index, RECT* rect) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_rects.size())
        AfxThrowInvalidArgException();
    *rect = m_rects[static_cast<size_t>(index)];
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = width;
    layoutPanes();
    Invalidate();
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    return m_panes[static_cast<size_t>(index)].style;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    m_panes[static_cast<size_t>(index)].style = style;
    if (static_cast<size_t>(index) < m_rects.size())
        InvalidateRect(&m_rects[static_cast<size_t>(index)]);
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return CString();
    return m_panes[static_cast<size_t>(index)].text;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    if (p.text == CString(text))
        return TRUE;
    p.text = text;
    if (update && static_cast<size_t>(index) < m_rects.size())
        InvalidateRect(&m_rects[static_cast<size_t>(index)]);
    return TRUE;
}

void CStatusBar::layoutPanes()
{
    m_rects.clear();
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    constexpr int kGap = 2, kEdge = 6;
    int fixed = m_cxLeftBorder;
    int stretchers = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretchers;
        else
            fixed += p.width + kEdge;
        fixed += kGap;
    }
    int extra = std::max(0, static_cast<int>(client.Width()) - fixed);
    int x = m_cxLeftBorder;
    for (const Pane& p : m_panes) {
        int w = (p.style & SBPS_STRETCH) ? extra / std::max(1, stretchers) : p.width + kEdge;
        m_rects.emplace_back(x, client.top + m_cyTopBorder, x + w, client.bottom - m_cyBottomBorder);
        x += w + kGap;
    }
}

void CStatusBar::OnSize(UINT type, int cx, int cy)
{
    layoutPanes();
    Invalidate();
    CControlBar::OnSize(type, cx, cy);
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, m_hFont ? static_cast<HGDIOBJ>(m_hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    ::GetTextMetricsA(hdc, &tm);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    int height = tm.tmHeight + 4 + m_cyTopBorder + m_cyBottomBorder;
    return CSize(stretch && horz ? 32767 : 0, height);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    StatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        // The message pane is set by the frame's messages, not by updates.
        if (state.m_nID == ID_SEPARATOR)
            continue;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    int index = CommandToIndex(ID_SEPARATOR);
    if (index < 0)
        return FALSE;
    SetPaneText(index, reinterpret_cast<const char*>(lParam));
    return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    int index = CommandToIndex(ID_SEPARATOR);
    CString text = index >= 0 ? GetPaneText(index) : CString();
    if (!lParam || wParam == 0)
        return 0;
    size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), wParam - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), text.GetString(), n);
    reinterpret_cast<char*>(lParam)[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    int index = CommandToIndex(ID_SEPARATOR);
    return index >= 0 ? GetPaneText(index).GetLength() : 0;
}

void CStatusBar::DoPaint(CDC* dc)
{
    CControlBar::DoPaint(dc);
    HGDIOBJ old = ::SelectObject(dc->m_hDC, m_hFont ? static_cast<HGDIOBJ>(m_hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    dc->SetBkMode(TRANSPARENT);
    COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    for (size_t i = 0; i < m_panes.size() && i < m_rects.size(); ++i) {
        const Pane& p = m_panes[i];
        CRect r = m_rects[i];
        if (!(p.style & SBPS_NOBORDERS))
            dc->Draw3dRect(&r, (p.style & SBPS_POPOUT) ? light : shadow, (p.style & SBPS_POPOUT) ? shadow : light);
        if (p.style & SBPS_DISABLED)
            continue;
        r.DeflateRect(3, 1);
        dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc->DrawText(p.text, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    ::SelectObject(dc->m_hDC, old);
}
