/*
 * Implements dockable bars that claim strips of a frame window's client area, plus a tool bar and
 * a status bar wrapping the Windows common controls. A bar joins its parent frame's list on
 * creation, and during layout each visible aligned bar cuts its strip from a shared rectangle, so
 * bars handled earlier get the outer space. At idle a visible bar walks its items with a
 * command-UI object that writes back only changed state, so idle passes cause no needless
 * repainting. The tool bar keeps its button state in the control and reads it back by message,
 * while the status bar owns its pane list and pushes edges and texts to the control. Pane and
 * button data therefore follow different rules before the window exists: panes are remembered,
 * buttons are not.
 */
#include "platform/framework/ControlBars.h"

#include <algorithm>
#include <cstring>

#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/controls/StatusBar.h"
#include "platform/os/ByteCodec.h"
#include "platform/resources/Modules.h"

// CToolBar has no message map of its own and relies on CControlBar's, whose paint and erase
// entries reach CToolBar's overrides because those handlers are virtual.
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
    ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

// --- CControlBar ------------------------------------------------------------------------------

CControlBar::~CControlBar() = default;

int CControlBar::OnCreate(CREATESTRUCTA* cs)
{
    // The base must succeed first, so a bar whose creation fails here is not entered in the
    // frame's list.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (CFrameWnd* frame = GetParentFrame())
        frame->m_listControlBars.push_back(this);
    return 0;
}

void CControlBar::OnDestroy()
{
    // The frame's list holds plain pointers, so the bar takes itself out before its window goes;
    // the delayed layout then gives its strip back to the other windows.
    if (CFrameWnd* frame = GetParentFrame()) {
        std::erase(frame->m_listControlBars, this);
        frame->DelayRecalcLayout();
    }
    CWnd::OnDestroy();
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    // An owner that is a frame wins over the parent chain, so a bar can sit in one window and send
    // its updates and prompts to another. CreateEx of both bars makes the parent the owner.
    CWnd* owner = GetOwner();
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return static_cast<CFrameWnd*>(owner);
    return GetParentFrame();
}

// A plain bar has no items; CToolBar and CStatusBar each declare their own count under this name.
int CControlBar::GetCount() const { return 0; }

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    // Only the length is set here, and the thickness stays 0, so a derived bar has to supply its
    // own size to take any space. 32767 means "as long as possible", and OnSizeParent clamps it to
    // the space left.
    CSize size;
    if (horz)
        size.cx = stretch ? 32767 : 0;
    else
        size.cy = stretch ? 32767 : 0;
    return size;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    // The frame passes one structure from bar to bar: rect is the space still free, and each bar
    // shrinks it for the next. With 800×600 free at the origin, a default stretched top tool bar
    // asks for 32767×27, is clamped to 800×27, takes (0,0)-(800,27) and leaves rect.top at 27.
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // This tests the bar's own style bit, not whether it can be seen, so a shown bar inside a
    // still hidden frame is laid out while a hidden bar gives up its space.
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    // A bar without an alignment bit belongs to no edge, so layout neither moves it nor takes
    // space for it.
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    if (!align)
        return 0;
    bool horz = (align & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, horz);
    CRect avail = layout->rect;
    CRect r = avail;
    if (horz) {
        // Clamping to the free space keeps a small frame from driving rect past its opposite edge.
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
        // Thicknesses of stacked horizontal bars add up, while the total width is that of the
        // longest bar; the vertical branch mirrors this.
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
    // A null hDWP makes the pass a pure measurement: rect and sizeTotal are updated but nothing
    // moves. The returned handle must be stored, because DeferWindowPos may hand back a different
    // one for the next bar to use.
    if (layout->hDWP)
        layout->hDWP = ::DeferWindowPos(layout->hDWP, m_hWnd, nullptr, r.left, r.top, r.Width(),
                                        r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Hidden bars skip the update, so their items can hold old state until the first idle pass
    // after they are shown.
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
        // Only a tool bar can be hit-tested; another kind of bar with the flyby style gets -1 here
        // and so shows no prompt. The message is not consumed, so the control still receives its
        // mouse move.
        auto* toolBar = dynamic_cast<CToolBar*>(this);
        int hit = toolBar ? toolBar->HitTest(CPoint(msg->lParam)) : -1;
        ShowFlyby(hit >= 0 ? toolBar->GetItemID(hit) : 0);
    }
    return FALSE;
}

// While a flyby message shows, the bar looks this often whether the pointer has left it: no
// mouse message reaches the bar once the pointer is elsewhere.
constexpr UINT_PTR kFlybyTimer = 0xE000;
constexpr UINT kFlybyCheckMs = 200;

void CControlBar::ShowFlyby(UINT id)
{
    // Mouse moves arrive in streams, so the frame gets a message only when the item changes. The
    // timer runs exactly while m_flybyId is nonzero.
    if (id == m_flybyId)
        return;
    m_flybyId = id;
    if (id)
        SetTimer(kFlybyTimer, kFlybyCheckMs, nullptr);
    else
        KillTimer(kFlybyTimer);
    // Id 0 restores the frame's idle prompt instead of blanking the status bar.
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(WM_SETMESSAGESTRING, id ? id : AFX_IDS_IDLEMESSAGE);
}

void CControlBar::OnTimer(UINT_PTR id)
{
    // Timers other than the flyby one go on to the base class.
    if (id != kFlybyTimer) {
        CWnd::OnTimer(id);
        return;
    }
    POINT pointer{};
    ::GetCursorPos(&pointer);
    // A child window of the bar counts as part of it, so moving onto one keeps the prompt.
    // Anything else, including no window at all, clears it, which also stops the timer.
    HWND under = ::WindowFromPoint(pointer);
    if (under != m_hWnd && !::IsChild(m_hWnd, under))
        ShowFlyby(0);
}

// DoPaint fills the whole client area, so erasing first would only add flicker.
BOOL CControlBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DrawBorders(CDC* dc, CRect& rect)
{
    // Each border is a one-pixel line, light on top and shadowed at the bottom. The rectangle
    // shrinks by each line drawn, so the caller is left with the area inside.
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
    // The fill covers the full client area and must precede the borders, or it would wipe them
    // out.
    dc->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(dc, rect);
}

// --- CToolBar ---------------------------------------------------------------------------------

namespace {

// The control's button as the bar's TBBS_* style.
UINT styleOf(const TBBUTTON& b)
{
    // Style and state live in separate bytes of the control's button but share one TBBS_* word
    // here. The enabled bit is inverted: the control marks enabled buttons, the word marks
    // disabled ones.
    UINT style = 0;
    if (b.fsStyle & TBSTYLE_SEP)
        style |= TBBS_SEPARATOR;
    if (b.fsStyle & TBSTYLE_CHECK)
        style |= TBBS_CHECKBOX;
    if (b.fsStyle & TBSTYLE_GROUP)
        style |= TBBS_GROUP;
    if (b.fsState & TBSTATE_CHECKED)
        style |= TBBS_CHECKED;
    if (b.fsState & TBSTATE_PRESSED)
        style |= TBBS_PRESSED;
    if (!(b.fsState & TBSTATE_ENABLED))
        style |= TBBS_DISABLED;
    if (b.fsState & TBSTATE_INDETERMINATE)
        style |= TBBS_INDETERMINATE;
    return style;
}

BYTE controlStyleOf(UINT style)
{
    // Takes the style half of the word; controlStateOf takes the state half, and together they
    // undo styleOf.
    BYTE s = TBSTYLE_BUTTON;
    if (style & TBBS_SEPARATOR)
        s |= TBSTYLE_SEP;
    if (style & TBBS_CHECKBOX)
        s |= TBSTYLE_CHECK;
    if (style & TBBS_GROUP)
        s |= TBSTYLE_GROUP;
    return s;
}

BYTE controlStateOf(UINT style, BYTE hidden)
{
    // The TBBS_* word has no bit for a hidden button, so the caller passes that bit in. Writing
    // the state replaces all of it, and a hidden button would otherwise reappear.
    BYTE s = hidden;
    if (style & TBBS_CHECKED)
        s |= TBSTATE_CHECKED;
    if (style & TBBS_PRESSED)
        s |= TBSTATE_PRESSED;
    if (!(style & TBBS_DISABLED))
        s |= TBSTATE_ENABLED;
    if (style & TBBS_INDETERMINATE)
        s |= TBSTATE_INDETERMINATE;
    return s;
}

// Updates one button of a tool bar.
class ToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        // Records that a handler decided the enabled state, whether or not the button's style
        // changes.
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT next = on ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        // A button disabled while held down must not stay drawn as pressed.
        if (!on)
            next &= ~TBBS_PRESSED;
        // Writing only on a difference keeps the repeated idle passes from redrawing the button.
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Checked and indeterminate exclude each other, so both are cleared before one is set. A
        // value other than 1 or 2 leaves the button unchecked.
        UINT next = style & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
        if (check == 1)
            next |= TBBS_CHECKED;
        else if (check == 2)
            next |= TBBS_INDETERMINATE;
        // The comparison runs before the checkbox bit is added, so SetCheck(0) on an ordinary push
        // button leaves it a push button. Its first real check turns it into a checkbox, and it
        // stays one when unchecked.
        if (next != style)
            bar->SetButtonStyle(static_cast<int>(m_nIndex), next | TBBS_CHECKBOX);
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    // Text set by an update handler, which may be meant for a menu item, does not reach the
    // button.
    void SetText(const char*) override {}
};

// Updates one pane: disabled indicator panes show no text.
class StatusCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // The pane keeps its text while disabled; showPane sends an empty string instead, so
        // enabling brings the text back.
        UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            bar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle(static_cast<int>(m_nIndex));
        // A checked pane is drawn raised, and any nonzero value counts as checked.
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

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    // The bar bits are kept here because most of them lie in the low word, where the control has
    // its own style bits with other meanings.
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY |
                         CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED | CBRS_GRIPPER | CBRS_FLOATING);
    // The frame places the bar; the control keeps to the rectangle it is given.
    DWORD windowStyle = (style & 0xFFFF0000u & ~CBRS_GRIPPER) | WS_CHILD | CCS_NORESIZE |
                        CCS_NOPARENTALIGN | (ctrlStyle & 0xFFFFu);
    if (m_dwStyle & CBRS_TOOLTIPS)
        windowStyle |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    SetOwner(parent);
    // The indent puts the first button after the left border, the same border CalcFixedLayout
    // counts in the length.
    SendMessage(TB_SETINDENT, static_cast<WPARAM>(m_cxLeftBorder));
    // Sizes set before the window existed were only remembered, so they are sent to the control
    // now.
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

CToolBarCtrl& CToolBar::GetToolBarCtrl() const
{
    // The wrapper is pointed at the current window on every call, so it stays right if the bar's
    // window is created later or anew.
    m_toolBarCtrl.m_hWnd = m_hWnd;
    return m_toolBarCtrl;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = button;
    m_sizeImage = image;
    // Without a window the sizes are just stored, and CreateEx applies them.
    if (!m_hWnd)
        return;
    // The control needs the image size before any bitmap is added, since it cuts the strip into
    // images of this width.
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

void CToolBar::SetHeight(int height)
{
    // Takes the height of the bar without border lines: 28 gives buttons 28 - 2 - 2 = 24 high with
    // the default borders.
    SetSizes(CSize(m_sizeButton.cx, height - m_cyTopBorder - m_cyBottomBorder), m_sizeImage);
}

BOOL CToolBar::LoadBitmap(UINT id) { return LoadBitmap(MAKEINTRESOURCEA(id)); }

BOOL CToolBar::LoadBitmap(const char* name)
{
    // A pointer whose high part is zero is really a resource number, which the control can load by
    // itself.
    if (!IS_INTRESOURCE(name)) {
        // A named bitmap: loaded here and kept by the bar.
        HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), name);
        if (!bitmap || !setImages(nullptr, reinterpret_cast<UINT_PTR>(bitmap)))
            return FALSE;
        // The previous strip is deleted only after setImages has succeeded, because setImages
        // names it to the control as the bitmap to replace.
        if (m_ownedBitmap)
            ::DeleteObject(m_ownedBitmap);
        m_ownedBitmap = bitmap;
        return TRUE;
    }
    return setImages(AfxGetResourceHandle(), reinterpret_cast<UINT_PTR>(name));
}

BOOL CToolBar::SetBitmap(HBITMAP bitmap) { return setImages(nullptr, reinterpret_cast<UINT_PTR>(bitmap)); }

BOOL CToolBar::setImages(HINSTANCE instance, UINT_PTR id)
{
    // The id is a resource number when instance is set and a bitmap handle when it is null.
    // Checking the resource first leaves the current strip in place when the new one does not
    // exist.
    if (instance && !::FindResourceA(instance, MAKEINTRESOURCEA(id), RT_BITMAP))
        return FALSE;
    // The image count is taken from the buttons that are not gaps, with a minimum of one, so the
    // buttons should be set before the bitmap is loaded.
    int images = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (!(GetButtonStyle(i) & TBBS_SEPARATOR))
            ++images;
    images = std::max(images, 1);
    BOOL done;
    // Later strips replace the first instead of being appended, so image numbers keep starting at
    // 0 and the buttons need no renumbering.
    if (m_hasImages) {
        TBREPLACEBITMAP replace{m_imagesInstance, m_imagesId, instance, id, images};
        done = static_cast<BOOL>(SendMessage(TB_REPLACEBITMAP, 0, reinterpret_cast<LPARAM>(&replace)));
    } else {
        TBADDBITMAP add{instance, id};
        done = SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) >= 0;
    }
    // The source is remembered only on success, since the next replacement must name the strip the
    // control really holds.
    if (done) {
        m_hasImages = true;
        m_imagesInstance = instance;
        m_imagesId = id;
    }
    return done;
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    // Deleting from the end keeps the remaining indexes valid.
    for (int i = GetCount() - 1; i >= 0; --i)
        SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(i));
    std::vector<TBBUTTON> buttons;
    // Gaps use up no image: for a command, a gap and a command, the two buttons get images 0 and
    // 1.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        b.idCommand = ids ? static_cast<int>(ids[i]) : 0;
        b.fsState = TBSTATE_ENABLED;
        if (b.idCommand == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            // For a separator this field is its width in pixels, not an image number.
            b.iBitmap = 8;
        } else {
            b.fsStyle = TBSTYLE_BUTTON;
            b.iBitmap = image++;
        }
        // -1 means no string; 0 would name the first string in the control's own list.
        b.iString = -1;
        buttons.push_back(b);
    }
    if (!buttons.empty())
        SendMessage(TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    // The number of buttons decides the length the bar asks for, so the frame has to lay out
    // again.
    if (CFrameWnd* frame = GetParentFrame())
        frame->DelayRecalcLayout();
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id)
{
    // The tool-bar resource (type 241): version, width, height, count, then the ids.
    auto bytes = platform::ResourceModules::find(AfxGetResourceHandle(), platform::ResourceId(241),
                                                 platform::ResourceId(static_cast<WORD>(id)));
    // The fixed header is 8 bytes and must be present before any field of it is read.
    if (!bytes || bytes->size() < 8)
        return FALSE;
    auto word = [&](size_t at) { return platform::getLE16(bytes->data() + at); };
    WORD width = word(2), height = word(4), count = word(6);
    // The stated count is checked against the real size before the ids are read: 3 ids need 8 + 2
    // * 3 = 14 bytes.
    if (bytes->size() < 8 + 2u * count)
        return FALSE;
    std::vector<UINT> ids;
    for (WORD i = 0; i < count; ++i)
        ids.push_back(word(8 + 2u * i));
    // A button is 7 pixels larger than its image each way, so 16×15 images give the default 23×22
    // buttons.
    SetSizes(CSize(width + 7, height + 7), CSize(width, height));
    // The order matters: setImages counts the buttons, so they must be in place first. A failure
    // of the bitmap leaves the new buttons set but returns FALSE.
    return SetButtons(ids.data(), count) && LoadBitmap(id);
}

// Without a window the count is 0, so loops over the buttons do nothing and checkIndex rejects
// every index.
int CToolBar::GetCount() const { return m_hWnd ? static_cast<int>(::SendMessageA(m_hWnd, TB_BUTTONCOUNT, 0, 0)) : 0; }

int CToolBar::CommandToIndex(UINT id) const
{
    // Gives the first match, and ID_SEPARATOR finds the first gap because GetItemID reports gaps
    // that way.
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemID(i) == id)
            return i;
    return -1;
}

void CToolBar::checkIndex(int index) const
{
    if (index < 0 || index >= GetCount())
        AfxThrowInvalidArgException();
}

UINT CToolBar::GetItemID(int index) const
{
    checkIndex(index);
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    // A gap reports ID_SEPARATOR whatever command number the control holds for it; GetButtonInfo
    // returns the raw number.
    return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int index, RECT* rect) const
{
    checkIndex(index);
    ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

UINT CToolBar::GetButtonStyle(int index) const
{
    checkIndex(index);
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    return styleOf(b);
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    checkIndex(index);
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    // Rewriting an equal style would make the control redraw the button for nothing.
    if (styleOf(b) == style)
        return;
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    // TBIF_BYINDEX makes the control read wParam as a position; without it the number would be
    // taken for a command id.
    info.dwMask = TBIF_BYINDEX | TBIF_STYLE | TBIF_STATE;
    info.fsStyle = controlStyleOf(style);
    // The hidden bit is carried over from the button just read, so a style change does not show a
    // hidden button.
    info.fsState = controlStateOf(style, b.fsState & TBSTATE_HIDDEN);
    SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    checkIndex(index);
    TBBUTTON b{};
    ::SendMessageA(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b));
    id = static_cast<UINT>(b.idCommand);
    style = styleOf(b);
    image = b.iBitmap;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    checkIndex(index);
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE;
    info.idCommand = static_cast<int>(id);
    info.fsStyle = controlStyleOf(style);
    // The state is built afresh with no hidden bit, so this call also shows a button that was
    // hidden.
    info.fsState = controlStateOf(style, 0);
    info.iImage = image;
    SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    if (CFrameWnd* frame = GetParentFrame())
        frame->DelayRecalcLayout();
}

BOOL CToolBar::SetButtonText(int index, const char* text)
{
    // Unlike the style and info calls, the text calls do not throw on a bad index: this one
    // returns FALSE and GetButtonText an empty string.
    if (index < 0 || index >= GetCount())
        return FALSE;
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    // Null clears the text. The cast is needed because the same structure also serves for reading;
    // the control only reads the string here.
    info.pszText = const_cast<char*>(text ? text : "");
    return static_cast<BOOL>(SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info)));
}

CString CToolBar::GetButtonText(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    char buffer[256] = {};
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_TEXT;
    info.pszText = buffer;
    // The size includes the terminator, so at most 255 characters come back.
    info.cchText = sizeof buffer;
    ::SendMessageA(m_hWnd, TB_GETBUTTONINFOA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&info));
    return CString(buffer);
}

int CToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        ::SendMessageA(m_hWnd, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        // Gaps never count as hits. PtInRect leaves out the right and bottom edges, so a point on
        // the border between two buttons belongs to the second.
        if (GetItemID(i) != ID_SEPARATOR && r.PtInRect(point))
            return i;
    }
    return -1;
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    // Three 23-pixel buttons and an 8-pixel gap give 6 + 0 + 69 + 8 = 83. The thickness for the
    // default CBRS_TOP style is 22 + 2 + 2 plus 1 for the bottom line, 27.
    int length = m_cxLeftBorder + m_cxRightBorder;
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        length += r.Width();
    }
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
    // The count is taken once before the walk, so an update handler must not remove buttons;
    // GetItemID would throw on an index past the new end.
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        UINT id = GetItemID(static_cast<int>(state.m_nIndex));
        if (id == ID_SEPARATOR)
            continue;
        state.m_nID = id;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

// --- CStatusBar -------------------------------------------------------------------------------

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, id); }

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id)
{
    m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    // The panes start 2 pixels from the left, and the top border adds 2 to the height; these
    // replace the defaults of the base class, which suit buttons.
    m_cxLeftBorder = 2;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 0;
    DWORD windowStyle = (style & 0xFFFF0000u) | WS_CHILD | CCS_NORESIZE | CCS_NOPARENTALIGN |
                        CCS_NODIVIDER | (ctrlStyle & 0xFFFFu);
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, windowStyle, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // Pane widths and the bar's height are measured with this font, so the control must draw with
    // the same one. It is a stock object and needs no deleting.
    m_hFont = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    SetOwner(parent);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // The old panes, with their texts and styles, are dropped and rebuilt from the ids.
    m_panes.clear();
    HDC hdc = ::GetDC(m_hWnd);
    // A fresh device context has the system font selected, so the bar's font must go in before
    // measuring, and the old one back before release.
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
            // Only a separator in first place stretches; a later one starts with width 0 and needs
            // SetPaneInfo to get a size.
            p.style = i == 0 ? (SBPS_NOBORDERS | SBPS_STRETCH) : 0;
        }
        m_panes.push_back(p);
    }
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    // Emptying the known edges forces layoutPanes to send everything, even when new panes happen
    // to end at the same positions as the old ones.
    m_edges.clear();
    layoutPanes();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    // Returns the first match, which makes the first ID_SEPARATOR pane the one that WM_SETTEXT and
    // WM_GETTEXT work on.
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
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        AfxThrowInvalidArgException();
    ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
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
    // A change of style alone can leave all edges equal, and layoutPanes would then return before
    // showing it. The pane's text is kept.
    m_edges.clear();
    layoutPanes();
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
    Pane& p = m_panes[static_cast<size_t>(index)];
    if (p.style == style)
        return;
    // Only the stretch bit affects widths; for any other change it is enough to send this one pane
    // again.
    bool resize = (p.style & SBPS_STRETCH) != (style & SBPS_STRETCH);
    p.style = style;
    if (resize) {
        m_edges.clear();
        layoutPanes();
    } else {
        showPane(index);
    }
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return CString();
    // This is the stored text, which a disabled pane also has although it shows nothing.
    return m_panes[static_cast<size_t>(index)].text;
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL)
{
    if (index < 0 || static_cast<size_t>(index) >= m_panes.size())
        return FALSE;
    Pane& p = m_panes[static_cast<size_t>(index)];
    // Setting the same text again succeeds without a message, which spares a repaint when handlers
    // set the text at every idle pass.
    if (p.text == CString(text))
        return TRUE;
    p.text = text;
    showPane(index);
    return TRUE;
}

void CStatusBar::showPane(int index)
{
    // Before creation the text is only stored. The index is not checked here, so callers must pass
    // a valid one.
    if (!m_hWnd)
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    // Tab characters are shown as text instead of aligning what follows them.
    UINT flags = SBT_NOTABPARSING;
    if (p.style & SBPS_NOBORDERS)
        flags |= SBT_NOBORDERS;
    if (p.style & SBPS_POPOUT)
        flags |= SBT_POPOUT;
    // A disabled pane shows no text.
    const char* text = (p.style & SBPS_DISABLED) ? "" : p.text.GetString();
    // The control expects the pane number in the low byte and the drawing flags above it, both in
    // one word.
    SendMessage(SB_SETTEXTA, static_cast<WPARAM>(index) | flags, reinterpret_cast<LPARAM>(text));
}

void CStatusBar::layoutPanes()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    constexpr int kGap = 2, kEdge = 6;
    // Each pane costs a gap, and each fixed pane also its text width plus 6. With client width
    // 400, a stretching pane and indicators of 30 and 20, fixed is 2 + 2 + 38 + 28 = 70, extra is
    // 330, and the right edges are 332, 370 and 398.
    int fixed = m_cxLeftBorder;
    int stretchers = 0;
    for (const Pane& p : m_panes) {
        if (p.style & SBPS_STRETCH)
            ++stretchers;
        else
            fixed += p.width + kEdge;
        fixed += kGap;
    }
    // In a window too narrow for the fixed panes the stretching ones shrink to 0 instead of going
    // negative.
    int extra = std::max(0, static_cast<int>(client.Width()) - fixed);
    std::vector<int> edges;
    int x = m_cxLeftBorder;
    for (const Pane& p : m_panes) {
        // Several stretching panes share the space equally, and the remainder of the division is
        // left unused at the right.
        int w = (p.style & SBPS_STRETCH) ? extra / std::max(1, stretchers) : p.width + kEdge;
        x += w;
        edges.push_back(x);
        x += kGap;
    }
    if (edges == m_edges)
        return;  // a move that changes nothing repaints nothing
    m_edges = edges;
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // Texts and drawing flags go out after the parts are set, because they are addressed to parts
    // that must already exist.
    for (size_t i = 0; i < m_panes.size(); ++i)
        showPane(static_cast<int>(i));
}

void CStatusBar::OnSize(UINT type, int cx, int cy)
{
    // The base handles the size first; the edges are then worked out from the new client width.
    CControlBar::OnSize(type, cx, cy);
    layoutPanes();
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(hdc, m_hFont ? static_cast<HGDIOBJ>(m_hFont) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    ::GetTextMetricsA(hdc, &tm);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    // A font 13 pixels high gives 13 + 4 + 2 + 0 = 19.
    int height = tm.tmHeight + 4 + m_cyTopBorder + m_cyBottomBorder;
    return CSize(stretch && horz ? 32767 : 0, height);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    StatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        // The id is read from the stored panes, and the update object writes back through
        // SetPaneStyle and SetPaneText by index.
        state.m_nID = m_panes[state.m_nIndex].id;
        // The message pane is set by the frame's messages, not by updates.
        if (state.m_nID == ID_SEPARATOR)
            continue;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // Window text is redirected to the message pane, so SetWindowText on the bar changes that
    // pane; without such a pane the call reports failure.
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
    // A zero size must be turned away before the next step, where wParam - 1 would wrap to a huge
    // number.
    if (!lParam || wParam == 0)
        return 0;
    // The buffer size includes the terminator: "Ready" into 4 bytes copies "Rea" plus the zero and
    // returns 3.
    size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), wParam - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), text.GetString(), n);
    reinterpret_cast<char*>(lParam)[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    int index = CommandToIndex(ID_SEPARATOR);
    // The length excludes the terminator, so a caller needs a buffer one larger.
    return index >= 0 ? GetPaneText(index).GetLength() : 0;
}
