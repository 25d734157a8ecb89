#pragma once
// CWnd: a framework object over a window of the window system.
//
// Windows and objects. A window created through Create/CreateEx (or a frame, view, dialog or
// control bar) has a permanent object: every message to it goes through the object's
// WindowProc, then its message map, then the window's previous procedure (Default). An
// existing window becomes permanent through Attach (object only, messages untouched) or
// SubclassWindow (messages too). FromHandle answers the permanent object or a temporary one
// that the application's idle step deletes; FromHandlePermanent answers null for the latter.
// Maps are per thread, as windows are.
//
// Messages. WindowProc calls OnWndMsg, which turns WM_COMMAND into OnCommand (reflection to the
// control first, then OnCmdMsg routing), WM_NOTIFY into OnNotify, and looks every other message
// up in the map chain; what nothing handles goes to DefWindowProc (the previous window
// procedure). Default() passes the message being handled (the thread's current message, saved
// and restored around each call) on to DefWindowProc, so a handler can add to the standard
// behaviour.
//
// Notifications a control sends its parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM,
// WM_CTLCOLOR*) are first offered to the control's own object (OnChildNotify: the reflected
// entries of its map, or an owner-draw DrawItem/MeasureItem); only what it declines reaches the
// parent's map.
//
// Keyboard and mouse messages are offered to PreTranslateMessage of each window object from the
// target window up to the main window, then to the application, before they are dispatched.

#include <string>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/Geometry.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/String.h"
#include "platform/gui/Input.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/Window.h"

class CMenu;
struct TOOLINFOA;
class COleControlContainer;
class COleControlSite;
class CScrollBar;
struct IUnknown;
struct VARIANT;
class CFrameWnd;
class CToolTipCtrl;

inline constexpr UINT CTLCOLOR_MSGBOX = 0;
inline constexpr UINT CTLCOLOR_EDIT = 1;
inline constexpr UINT CTLCOLOR_LISTBOX = 2;
inline constexpr UINT CTLCOLOR_BTN = 3;
inline constexpr UINT CTLCOLOR_DLG = 4;
inline constexpr UINT CTLCOLOR_SCROLLBAR = 5;
inline constexpr UINT CTLCOLOR_STATIC = 6;

// Ids of the framework (decimal values as the programs use them).
inline constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
inline constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;    // 59392
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801; // 59393
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900; // 59648
inline constexpr UINT AFX_IDW_PANE_LAST = 0xE9FF;
inline constexpr UINT AFX_IDW_HSCROLL_FIRST = 0xEA00;
inline constexpr UINT AFX_IDW_SIZE_BOX = 0xEA20;

struct AFX_SIZEPARENTPARAMS;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;  // destroys a window still attached
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return fw::opaque(this) ? m_hWnd : nullptr; }
    HWND GetSafeHwnd() const { return fw::opaque(this) ? m_hWnd : nullptr; }
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }

    // The permanent object of a window, else a temporary one (null for a null handle).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Deletes the thread's temporary objects (the application's idle step calls it).
    static void DeleteTempMap();

    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Routes the window's messages through this object; PreSubclassWindow runs first.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Registers a window class with DefWindowProc as procedure; the answer is its name, the
    // same for the same arguments.
    static const char* RegisterClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon);

    virtual BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  int x, int y, int width, int height, HWND parent, HMENU idOrMenu,
                  void* param = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    virtual BOOL DestroyWindow();

    // --- Hosted controls (OleControl.h)
    // Makes this object the control of class `clsid` in `parent`, with the control id.
    BOOL CreateControl(const GUID& clsid, const char* windowName, DWORD style, const RECT& rect,
                       CWnd* parent, UINT id);
    // The control this object stands for (not counted); null when it is none.
    IUnknown* GetControlUnknown() const;
    // The site of a new control in this window; leaving `site` null gives a plain one.
    virtual BOOL CreateControlSite(COleControlContainer* container, COleControlSite** site,
                                   UINT id, const GUID& clsid);
    // An ambient property a control in this window asks for; FALSE when this window has none.
    virtual BOOL OnAmbientProperty(COleControlSite* site, std::int32_t dispid, VARIANT* value);
    COleControlContainer* m_pCtrlCont = nullptr;  // the controls in this window
    COleControlSite* m_pCtrlSite = nullptr;       // the site of the control this object is

    // --- Messages
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    // Sends to every child (and, when deep, their descendants); with `permanentOnly`, only to
    // windows that have a framework object, calling its WindowProc directly.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL deep = TRUE, BOOL permanentOnly = FALSE);
    static void SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         BOOL deep, BOOL permanentOnly);
    // Calls the window's previous procedure with the current message.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers a message to PreTranslateMessage of each window from its target up to `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    // --- Tree and identity
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner) { m_hWndOwner = owner ? owner->m_hWnd : nullptr; }
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    // The nearest frame among the ancestors (null when none).
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    // The owner a dialog or message box should have: `parent`'s top-level window when given,
    // else the main window's (so a parentless modeless dialog is owned by the main window).
    static CWnd* GetSafeOwner(CWnd* parent = nullptr, HWND* topLevel = nullptr);
    CWnd* GetDlgItem(int id) const;
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int id);
    CWnd* GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const { return GetWindow(relation); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    BOOL IsChild(const CWnd* wnd) const { return ::IsChild(m_hWnd, wnd->GetSafeHwnd()); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);

    // --- Text, geometry, state
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
    void GetWindowText(CString& text) const;
    int GetWindowText(char* buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(POINT* p) const { ::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(POINT* p) const { ::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    void MapWindowPoints(CWnd* to, RECT* r) const;
    void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
    void MoveWindow(const RECT* r, BOOL repaint = TRUE) { MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* GetCapture() { return FromHandle(::GetCapture()); }
    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(const RECT* r, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, r, erase); }
    void ValidateRect(const RECT* r) { ::ValidateRect(m_hWnd, r); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(const RECT* r = nullptr, CRgn* region = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw, 0); }
    void ScrollWindow(int dx, int dy, const RECT* scroll = nullptr, const RECT* clip = nullptr) { ::ScrollWindow(m_hWnd, dx, dy, scroll, clip); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    CMenu* GetSystemMenu(BOOL revert) const;
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = 0);
    BOOL FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, pos, redraw); }
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, bar, minPos, maxPos, redraw); }
    BOOL SetScrollInfo(int bar, SCROLLINFO* info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, bar, info, redraw) != 0; }
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollLimit(int bar) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }

    // --- Dialog-item helpers
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    void SetDlgItemText(int id, const char* text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Dialog units to pixels in this dialog's font.
    void MapDialogRect(RECT* rect) const;

    // --- Control bars and tool tips
    // Lays out the control bars among the children with ids first..last and gives what is
    // left to the child `idLeftOver`. With `flags` reposQuery nothing moves and `rectParam`
    // receives the rectangle left over; reposExtra shrinks the available area by `rectParam`.
    enum RepositionFlags : UINT { reposDefault = 0, reposQuery = 1, reposExtra = 2, reposNoPosLeftOver = 0x8000 };
    void RepositionBars(UINT first, UINT last, UINT idLeftOver, UINT flags = reposDefault,
                        RECT* rectParam = nullptr, const RECT* rectClient = nullptr,
                        BOOL stretch = TRUE);
    // Makes the window's children show tool tips. OnToolHitTest names the tool under the
    // pointer; a tool with LPSTR_TEXTCALLBACKA asks this window for its text with TTN_NEEDTEXT,
    // routed through the map under the child's id (CFrameWnd answers with the text after the
    // "\n" of that id's string). No text, no tip. The tip control is made on first use.
    BOOL EnableToolTips(BOOL enable = TRUE);
    // Passes a mouse message for this window or a window inside it on to the tip control, as a
    // message of the tool under the pointer (PreTranslateMessage calls it while tips are on).
    void FilterToolTipMessage(MSG* msg);
    // The tool at a point of the client area: fills `info` and answers the tool's id, or -1
    // when there is none. Each visible child with an id of its own is a tool (TTF_IDISHWND,
    // text asked for), the pointer anywhere inside it; control bars show their own tips and
    // are not.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const;

    // --- Overridables
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification this control sent its parent, offered back to it first.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Offers the parent's current message to the control `child` (true when it took it).
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    virtual void CalcWindowRect(RECT* clientRect, UINT adjustType = 0);
    void OnFinalRelease() override {}

    // Standard message handlers (each passes the message on with Default()).
    virtual int OnCreate(CREATESTRUCTA* cs);
    virtual void OnDestroy();
    virtual void OnNcDestroy();
    virtual void OnClose();
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnRButtonDblClk(UINT flags, CPoint point);
    virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    virtual BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd* oldWnd);
    virtual void OnKillFocus(CWnd* newWnd);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    virtual void OnActivateApp(BOOL active, DWORD threadId);
    virtual void OnSysCommand(UINT id, LPARAM lParam);
    virtual HCURSOR OnQueryDragIcon();
    virtual void OnDrawItem(int id, DRAWITEMSTRUCT* item);
    virtual void OnMeasureItem(int id, MEASUREITEMSTRUCT* item);
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    virtual void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    virtual void OnMenuSelect(UINT item, UINT flags, HMENU menu);
    virtual void OnEnterIdle(UINT why, CWnd* who);
    virtual void OnPaletteChanged(CWnd* focusWnd);
    virtual BOOL OnQueryNewPalette();
    virtual void OnSysColorChange();
    virtual void OnContextMenu(CWnd* wnd, CPoint point);
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnWindowPosChanged(WINDOWPOS* pos);
    virtual UINT OnGetDlgCode();
    virtual int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnCaptureChanged(CWnd* wnd);
    virtual void OnCancelMode();
    virtual void OnEnable(BOOL enable);

    // Insert-after values for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    HWND m_hWndOwner = nullptr;  // a control bar's owner when it differs from its parent
    WNDPROC m_pfnSuper = nullptr;

protected:
    explicit CWnd(HWND special) : m_hWnd(special) {}
    // Closes the control this object stands for and every control in its window.
    void DestroyControlContainment();
    BOOL m_bToolTips = FALSE;
    HWND m_hWndToolTip = nullptr;  // the tip control of EnableToolTips; holds one tool at a time
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

// The window procedure of every window with a permanent object.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A class name for windows made by the framework (see CWnd::RegisterClass).
const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr,
                                HBRUSH background = nullptr, HICON icon = nullptr);

// The framework's per-thread state: the message being handled (Default() passes it on) and
// the message the loop is dispatching.
struct AFX_THREAD_STATE {
    MSG m_lastSentMsg{};
    MSG m_msgCur{};
    CWnd* m_pWndInit = nullptr;  // the object that the window being created will attach to
    int m_nDisablePumpCount = 0;
};
AFX_THREAD_STATE* AfxGetThreadState();

namespace fw {
// While it lives, the next window the thread creates (through the window system directly, as
// the dialog manager creates a dialog) is attached to `wnd` and routed through its WindowProc
// from its first message.
class AttachNextWindow {
public:
    explicit AttachNextWindow(CWnd* wnd);
    ~AttachNextWindow();
    AttachNextWindow(const AttachNextWindow&) = delete;
    AttachNextWindow& operator=(const AttachNextWindow&) = delete;

private:
    CWnd* wnd_;
    CWnd* outer_;
};
}  // namespace fw

// What RepositionBars sends each bar in WM_SIZEPARENT: the space left, shrinking as bars
// take their part, and the batch their moves join.
struct AFX_SIZEPARENTPARAMS {
    HDWP hDWP;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};
