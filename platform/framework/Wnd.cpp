/*
 * Binds window handles to CWnd objects and carries window messages to them. CreateEx leaves the
 * object in the thread's state, a creation hook attaches it to the new window and installs
 * AfxWndProc, and from then on AfxWndProc looks the handle up in a per-thread map and calls the
 * object's WindowProc. OnWndMsg tries commands, notifications and message map entries; what they
 * leave goes to the window's earlier procedure or the system default. The current message is kept
 * in the thread state, where Default() and ReflectLastMsg read it, so both depend on running
 * inside a message. The rest covers tree walks, dialog items, bar layout and tool tips.
 */
#include "platform/framework/Wnd.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Frame.h"
#include "platform/framework/HandleMap.h"
#include "platform/framework/Menu.h"
#include "platform/framework/OleControl.h"
#include "platform/gui/controls/ToolTips.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

// Both the state and the map are per thread, so an object can be found only from the thread that
// attached it. Looked up from another thread, the same handle has no permanent object.
thread_local AFX_THREAD_STATE t_state;
// The callback empties a wrapper's handle. With m_hWnd null, ~CWnd finds no window to destroy, so
// dropping a wrapper leaves the real window standing.
thread_local fw::HandleMap<HWND, CWnd> t_windows([](CWnd* w) { w->m_hWnd = nullptr; });

// The procedure that every window made by CreateEx starts with: the object waiting in the
// thread state takes the window before its first message.
void attachNewWindow(HWND hwnd, CREATESTRUCTA*)
{
    // Null means the window is being made without a waiting object, as with a plain
    // CreateWindowExA call; it keeps its own procedure and gets no CWnd.
    CWnd* wnd = t_state.m_pWndInit;
    if (!wnd)
        return;
    // Cleared before anything else happens: windows created while this one handles its first
    // messages would otherwise be attached to the same object.
    t_state.m_pWndInit = nullptr;
    wnd->Attach(hwnd);
    // Swapping the procedure here, inside the creation hook, lets the object see its creation
    // messages as well as the later ones.
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The earlier procedure becomes the target of DefWindowProc. AfxWndProc itself must not be
    // stored there, because DefWindowProc would then call back into the object without end.
    if (old != &AfxWndProc)
        wnd->m_pfnSuper = old;
}

// Calls an object's WindowProc as the window procedure would: the message becomes the current
// one for Default(), and the previous one comes back afterwards.
LRESULT callWindowProc(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls nest, because a handler may send more messages. If a WM_SIZE handler sends WM_SETFONT
    // and calls Default() afterwards, it must find WM_SIZE here again, so the older message is
    // held in a local copy.
    MSG saved = t_state.m_lastSentMsg;
    t_state.m_lastSentMsg = MSG{hwnd, message, wParam, lParam, 0, {0, 0}, 0};
    // Stays 0 when a CUserException ends the handler. That path goes on to the cleanup below,
    // unlike the one for other exceptions, which returns early.
    LRESULT result = 0;
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (const CUserException&) {
        // The user has been told already.
    } catch (const std::exception& e) {
        t_state.m_lastSentMsg = saved;
        if (CWinThread* thread = AfxGetThread())
            thread->ProcessWndProcException(e, &t_state.m_lastSentMsg);
        return 0;
    }
    // The handler may have deleted the object (PostNcDestroy of a view or frame): whether it
    // still holds the window is asked of the map, never of the object.
    const bool stillAttached = t_windows.permanent(hwnd) == wnd;
    if (message == WM_DESTROY && stillAttached && wnd->m_pCtrlCont) {
        // The window's controls close while their windows still stand.
        delete wnd->m_pCtrlCont;
        wnd->m_pCtrlCont = nullptr;
    }
    // OnNcDestroy normally detaches the object itself, which makes stillAttached false here, so
    // PostNcDestroy does not run a second time.
    if (message == WM_NCDESTROY && stillAttached) {
        // A map that took WM_NCDESTROY without the base handler: detach all the same.
        wnd->Detach();
        wnd->PostNcDestroy();
    }
    t_state.m_lastSentMsg = saved;
    return result;
}

// The set lives inside a function so that it exists on first use, even when a class is registered
// from a static constructor.
std::set<std::string>& registeredClassNames()
{
    static std::set<std::string> names;
    return names;
}

constexpr UINT kButtonGetCheck = 0x00F0;  // BM_GETCHECK
constexpr UINT kButtonSetCheck = 0x00F1;  // BM_SETCHECK

}  // namespace

// These wrap the special insert-after values and are no real windows. They are not entered in the
// map, so their destructors destroy nothing; SetWindowPos just reads their m_hWnd. HWND_TOP is
// null, so passing &wndTop equals passing a null pointer.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

AFX_THREAD_STATE* AfxGetThreadState() { return &t_state; }

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window can keep this procedure after its object has gone, for instance when Detach ran
    // without a procedure to restore. Its messages then get the system default.
    CWnd* wnd = t_windows.permanent(hwnd);
    if (!wnd)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    return callWindowProc(wnd, hwnd, message, wParam, lParam);
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    return CWnd::RegisterClass(classStyle, cursor, background, icon);
}

// Builds the class name from the four arguments, so equal arguments give the same name and share
// one window class, while a different cursor or brush gives another class.
const char* CWnd::RegisterClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    char name[96];
    std::snprintf(name, sizeof name, "Kez:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    // Inserting a name that is already there yields the existing element, and elements of a
    // std::set do not move. The returned pointer therefore stays valid after later registrations,
    // and callers may keep it.
    auto [it, added] = registeredClassNames().insert(name);
    WNDCLASSA existing{};
    // The system is asked, rather than the set, whether the class exists; only an unknown name is
    // registered.
    if (!::GetClassInfoA(AfxGetInstanceHandle(), name, &existing)) {
        WNDCLASSA wc{};
        wc.style = classStyle;
        // The class gets the plain default procedure. For windows of CWnd objects attachNewWindow
        // puts AfxWndProc in its place, and the default one ends up in m_pfnSuper.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        ::RegisterClassA(&wc);
    }
    return it->c_str();
}

// For windows created by calls other than CWnd::CreateEx: while this object lives, the next window
// made on the thread is taken by wnd. The object that was waiting before is remembered.
fw::AttachNextWindow::AttachNextWindow(CWnd* wnd) : wnd_(wnd), outer_(t_state.m_pWndInit)
{
    platform::setCreationHook(&attachNewWindow);
    t_state.m_pWndInit = wnd;
}

fw::AttachNextWindow::~AttachNextWindow()
{
    // If wnd is still waiting, no window was made for it. Taking it out keeps a later, unrelated
    // window from attaching to it.
    if (t_state.m_pWndInit == wnd_)
        t_state.m_pWndInit = outer_;
}

CWnd::~CWnd()
{
    DestroyControlContainment();
    // The map tells an owner from a borrower. Temporary wrappers and the z-order constants also
    // hold a value in m_hWnd but are not permanent entries, so they must not destroy anything.
    if (m_hWnd && t_windows.permanent(m_hWnd) == this) {
        // The window outlives no object: destroy it without calling back into this object.
        HWND hwnd = m_hWnd;
        Detach();
        // The detached window gets its former procedure back, so that a subclassed control still
        // does its own cleanup when it is destroyed.
        if (m_pfnSuper)
            ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        ::DestroyWindow(hwnd);
    }
}

// Answers the attached object or a temporary wrapper. The wrapper sets m_hWnd directly instead of
// calling Attach, so it does not own the window and receives no messages. DeleteTempMap removes
// such wrappers, so the pointer must not be stored; use FromHandlePermanent where only a real
// object will do.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    return t_windows.fromHandle(hwnd, [hwnd] {
        auto* w = new CWnd;
        w->m_hWnd = hwnd;
        return w;
    });
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) { return hwnd ? t_windows.permanent(hwnd) : nullptr; }

void CWnd::DeleteTempMap()
{
    t_windows.deleteTemporary();
}

// Refuses a null handle and an object that already holds a window, since a second handle would
// leave the first one's map entry behind. It only records the pair: the window procedure stays as
// it is, so messages arrive only once SubclassWindow or the creation hook has changed it.
BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd)
        return FALSE;
    m_hWnd = hwnd;
    t_windows.setPermanent(hwnd, this);
    return TRUE;
}

// Breaks the pair and hands the handle back; the window lives on and its procedure is not restored
// here. An object without a window answers null.
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd)
        t_windows.removePermanent(hwnd, this);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || !Attach(hwnd))
        return FALSE;
    // Runs after Attach, so an override can already use m_hWnd, and before the procedure is
    // swapped, so messages it sends to the window still go to the old procedure.
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND control = ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id));
    return control ? SubclassWindow(control) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The procedure is restored first because Detach clears m_hWnd. The window itself survives and
    // its handle goes to the caller.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A null class name gets a shared class with double clicks and the arrow cursor. Overrides may
    // change any field of cs: CreateEx makes the window from the struct, not from its own
    // arguments.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* context)
{
    // WS_CHILD is added whatever the caller passes, so popup and top-level windows have to go
    // through CreateEx.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param)
{
    // Turns the rectangle into position and size: {10, 20, 110, 70} becomes x 10, y 20, width 100,
    // height 50. The child id travels in the menu parameter, as CreateWindowEx expects for child
    // windows.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent->GetSafeHwnd(),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, HMENU idOrMenu, void* param)
{
    // Filled in the field order of CREATESTRUCTA, where height comes before width and y before x.
    // Swapping them would compile without complaint.
    CREATESTRUCTA cs{param, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x,
                     static_cast<LONG>(style), windowName, className, exStyle};
    // A refused creation still calls PostNcDestroy, so a class that deletes itself there is freed
    // although it never had a window. The caller must not touch such an object after FALSE.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    platform::setCreationHook(&attachNewWindow);
    CWnd* outer = t_state.m_pWndInit;
    t_state.m_pWndInit = this;
    HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // The hook clears the slot when it takes the object. Finding this object still there means no
    // window was attached, so the previous entry comes back.
    if (t_state.m_pWndInit == this)
        t_state.m_pWndInit = outer;
    if (!hwnd) {
        if (m_hWnd)
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    // A hosted control is closed through its site and reports TRUE without looking at m_hWnd.
    if (m_pCtrlSite) {
        // A hosted control's window goes with the control.
        DestroyControlContainment();
        return TRUE;
    }
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// --- Messages ---------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The default procedure runs only when nothing handled the message; a handler that wants it as
    // well calls Default() itself.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Repeats the message as it arrived, not the values a handler was given. It is meaningful only
    // while callWindowProc is handling a message on this thread.
    const MSG& m = t_state.m_lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Commands and notifications have their own routes because they are matched by id and code as
    // well as by message number. FALSE from either one sends the message on to DefWindowProc.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *result = r;
        return TRUE;
    }
    const fw::MessageMapEntry* e = fw::findMessageEntry(GetMessageMap(), message);
    if (!e)
        return FALSE;
    fw::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    // A thunk may decline after its entry was found; the message then counts as unhandled and its
    // result is dropped.
    if (!e->thunk(this, call))
        return FALSE;
    *result = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the id, the high word the notification code, and lParam the control's
    // window. A null control means a menu or an accelerator.
    UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        // Disabled commands (from menus and accelerators) are not carried out.
        if (!fw::commandEnabled(*this, id))
            return TRUE;
        // Menus and accelerators put different values in the high word; one common code lets a
        // single map entry serve both.
        code = CN_COMMAND;
    } else {
        // The control's own object gets the first chance; the parent's handlers run only when it
        // declines.
        if (ReflectLastMsg(control))
            return TRUE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header)
        return FALSE;
    if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, result))
        return TRUE;
    // Handlers write their answer through this pointer, straight into the result that OnWndMsg
    // returns.
    AFX_NOTIFY notify{result, header};
    auto id = static_cast<UINT>(header->idFrom);
    // A tip for a whole window names the window: its id routes the request.
    if (header->code == TTN_NEEDTEXTA && (reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags & TTF_IDISHWND))
        id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    // Packs the notification code into the low word and WM_NOTIFY into the high one, so
    // notifications cannot be confused with command codes. TTN_NEEDTEXTA (-530, as a word 0xFDEE)
    // with WM_NOTIFY (0x4E) gives 0x004EFDEE.
    return OnCmdMsg(id,
                    static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY)),
                    &notify, nullptr);
}

BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    // Only an attached object can have handlers of its own, so no temporary wrapper is made for a
    // child without one.
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd)
        return FALSE;
    // Passes on the message being handled right now, whatever the caller's arguments were. It must
    // therefore be called before anything replaces that message.
    const MSG& m = t_state.m_lastSentMsg;
    LRESULT ignored = 0;
    return wnd->OnChildNotify(m.message, m.wParam, m.lParam, result ? result : &ignored);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Reflected messages are looked up under WM_REFLECT_BASE plus their number, which keeps a
    // control's handler for its own notification apart from its handlers for its children's
    // messages. FALSE hands the message back to the parent.
    const fw::MessageMap* map = GetMessageMap();
    if (message == WM_COMMAND) {
        // The id passed is 0: a control answering for itself is matched by notification code
        // alone, whatever id the parent gave it.
        const fw::MessageMapEntry* e = fw::findCommandEntry(map, WM_REFLECT_BASE + WM_COMMAND,
                                                            HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        fw::MessageCall call;
        call.message = message;
        call.code = HIWORD(wParam);
        return e->thunk(this, call);
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const fw::MessageMapEntry* e = fw::findCommandEntry(
            map, WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(header->code), 0);
        if (!e)
            return FALSE;
        AFX_NOTIFY notify{result, header};
        fw::MessageCall call;
        call.message = message;
        call.extra = &notify;
        return e->thunk(this, call);
    }
    // Other reflected messages: an ON_MESSAGE(WM_REFLECT_BASE + message) entry.
    const fw::MessageMapEntry* e = fw::findMessageEntry(map, WM_REFLECT_BASE + message);
    if (!e)
        return FALSE;
    fw::MessageCall call;
    call.message = message;
    call.wParam = wParam;
    call.lParam = lParam;
    if (!e->thunk(this, call))
        return FALSE;
    *result = call.result;
    return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep,
                                    BOOL permanentOnly)
{
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, deep, permanentOnly);
}

void CWnd::SendMessageToDescendants(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    BOOL deep, BOOL permanentOnly)
{
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child;) {
        // Fetched before the message goes out, because the handler may destroy the child and its
        // place in the sibling chain with it. The IsWindow test below guards the descent for the
        // same reason.
        HWND next = ::GetWindow(child, GW_HWNDNEXT);
        if (permanentOnly) {
            // Calls the object directly, so children without an attached object are skipped, yet
            // their own children are still visited when deep is set.
            if (CWnd* wnd = FromHandlePermanent(child))
                callWindowProc(wnd, child, message, wParam, lParam);
        } else {
            ::SendMessageA(child, message, wParam, lParam);
        }
        if (deep && ::IsWindow(child) && ::GetWindow(child, GW_CHILD))
            SendMessageToDescendants(child, message, wParam, lParam, deep, permanentOnly);
        child = next;
    }
}

BOOL CWnd::PreTranslateMessage(MSG* msg)
{
    if (m_bToolTips)
        FilterToolTipMessage(msg);
    return FALSE;
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Climbs from the message's target to stop, which is itself included, until someone takes the
    // message. For a popup GetParent answers the owner, so the walk can pass from a dialog to its
    // frame. A message without a window is offered to nobody.
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = FromHandlePermanent(hwnd))
            if (wnd->PreTranslateMessage(msg))
                return TRUE;
        if (hwnd == stop)
            break;
    }
    return FALSE;
}

// --- Tree -------------------------------------------------------------------------------------

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const
{
    return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd)
        return nullptr;
    HWND top = m_hWnd;
    // Stops at the first window without WS_CHILD. For a button in a dialog owned by a frame this
    // gives the dialog, whereas GetTopLevelOwner goes on through the owner to the frame.
    for (HWND p = ::GetParent(top); p && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD); p = ::GetParent(top))
        top = p;
    return FromHandle(top);
}

CWnd* CWnd::GetTopLevelOwner() const
{
    if (!m_hWnd)
        return nullptr;
    HWND top = m_hWnd;
    for (HWND p = ::GetParent(top); p; p = ::GetParent(top))
        top = p;
    return FromHandle(top);
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    // Starts at the parent, so a frame asking for its parent frame does not get itself.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(p);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!m_hWnd)
        return nullptr;
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd))
                           ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                           : GetParentFrame();
    // Each round moves to the next frame further out, so from a nested frame the outermost one is
    // reached.
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up)
            break;
        frame = up;
    }
    return frame;
}

CWnd* CWnd::GetSafeOwner(CWnd* parent, HWND* topLevel)
{
    HWND hwnd = parent ? parent->GetSafeHwnd() : nullptr;
    // Without a usable parent the main window stands in. The climb below then leaves child
    // windows, since an owner has to be a top-level window; the result may be null.
    if (!hwnd)
        if (CWnd* main = AfxGetMainWnd())
            hwnd = main->GetSafeHwnd();
    while (hwnd && (::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD))
        hwnd = ::GetParent(hwnd);
    if (topLevel)
        *topLevel = hwnd;
    return FromHandle(hwnd);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id) {
            CWnd* w = onlyPermanent ? FromHandlePermanent(child) : FromHandle(child);
            if (w)
                return w;
        }
        // Borrows the child's handle to search below it, which makes the search depth first. The
        // handle is cleared again before the probe ends. A match without a permanent object does
        // not end the search when onlyPermanent is set.
        CWnd probe;
        probe.m_hWnd = child;
        CWnd* found = probe.GetDescendantWindow(id, onlyPermanent);
        probe.m_hWnd = nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

int CWnd::SetDlgCtrlID(int id)
{
    return static_cast<int>(::SetWindowLongA(m_hWnd, GWL_ID, id));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = GetStyle();
    // Removal comes first, so a bit named in both arguments ends up set. Style 6 with remove 2 and
    // add 1 gives 5. FALSE means nothing changed, not that something failed.
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // Position, size and order are all left alone by the fixed flags; the call exists to carry
    // extra ones such as SWP_FRAMECHANGED, which makes a new border style take effect.
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~remove) | add;
    if (style == next)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

// --- Text, geometry, state ----------------------------------------------------------------

void CWnd::GetWindowText(CString& text) const { text = platform::windowText(m_hWnd); }

void CWnd::ClientToScreen(RECT* r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::ScreenToClient(RECT* r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&r->right));
}

void CWnd::MapWindowPoints(CWnd* to, RECT* r) const
{
    ::MapWindowPoints(m_hWnd, to->GetSafeHwnd(), reinterpret_cast<POINT*>(r), 2);
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags)
{
    HWND insertAfter = after ? after->m_hWnd : nullptr;
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CRect area;
    HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    DWORD style = GetStyle();
    // With no window given, a child is centred in its parent and any other window over its owner.
    // A hidden or minimized reference has no useful rectangle, so the screen replaces it.
    if (!center)
        center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &area);
        // A child is positioned in its parent's client coordinates, so the reference area is
        // converted to those; a top-level window keeps screen coordinates.
        if (style & WS_CHILD) {
            ::GetClientRect(center, &area);
            ::MapWindowPoints(center, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&area), 2);
        }
    } else {
        SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        area = CRect(0, 0, screen.cx, screen.cy);
    }
    CRect self;
    GetWindowRect(&self);
    if (style & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&self), 2);
    // Half of the spare room goes on each side: a 300 wide window in an 800 wide area starting at
    // 0 lands at 250. A window larger than the area gets a position before its edge.
    int x = area.left + (area.Width() - self.Width()) / 2;
    int y = area.top + (area.Height() - self.Height()) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::RedrawWindow(const RECT* r, CRgn* region, UINT flags)
{
    return ::RedrawWindow(m_hWnd, r, region ? static_cast<HRGN>(*region) : nullptr, flags);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc)
{
    HDC hdc = dc ? dc->m_hDC : nullptr;
    return ::ReleaseDC(m_hWnd, hdc);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    return fw::systemMenuOf(m_hWnd, revert);
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? 1 : 0, 0));
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    std::string title = caption ? caption : (AfxGetAppName() ? AfxGetAppName() : "");
    return platform::showMessageBox(m_hWnd, text ? text : "", title, type);
}

BOOL CWnd::GetScrollInfo(int bar, SCROLLINFO* info, UINT mask) const
{
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

int CWnd::GetScrollLimit(int bar) const
{
    SCROLLINFO info{};
    if (!GetScrollInfo(bar, &info, SIF_RANGE | SIF_PAGE))
        return 0;
    // The last position is short of nMax by the page size less one: nMax 99 with a page of 10
    // gives 90, where the last page shows 90 to 99. Without a page size the limit is nMax itself.
    int limit = info.nMax - std::max<int>(static_cast<int>(info.nPage) - 1, 0);
    return std::max(limit, 0);
}

// --- Dialog items -----------------------------------------------------------------------------

void CWnd::CheckDlgButton(int id, UINT check) { SendDlgItemMessage(id, kButtonSetCheck, check); }

UINT CWnd::IsDlgButtonChecked(int id) const
{
    return static_cast<UINT>(SendDlgItemMessage(id, kButtonGetCheck));
}

void CWnd::CheckRadioButton(int first, int last, int check)
{
    // Every id in the range is set or cleared, so a check value outside it clears the whole group.
    for (int id = first; id <= last; ++id)
        SendDlgItemMessage(id, kButtonSetCheck, id == check ? 1 : 0);
}

int CWnd::GetCheckedRadioButton(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    // 0 stands for no checked button, so a group should not use 0 as an id.
    return 0;
}

void CWnd::SetDlgItemText(int id, const char* text) { ::SetWindowTextA(::GetDlgItem(m_hWnd, id), text); }

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text = platform::windowText(::GetDlgItem(m_hWnd, id));
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    // Room for the longest text, "-2147483648", and its terminator. The same bits print as -1 or
    // 4294967295 depending on isSigned.
    char buffer[16];
    if (isSigned)
        std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%u", value);
    SetDlgItemText(id, buffer);
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text = platform::windowText(::GetDlgItem(m_hWnd, id));
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    // A minus sign is accepted only for signed reading; otherwise it stops the digit loop at once
    // and the text fails.
    if (i < text.size() && text[i] == '-' && isSigned) {
        negative = true;
        ++i;
    }
    size_t digits = i;
    long long value = 0;
    // Stops as soon as the value passes 32 bits, so the 64-bit sum cannot overflow however long
    // the text is.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 0xFFFFFFFFLL)
        value = value * 10 + (text[i++] - '0');
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // At least one digit is needed and nothing but blanks may follow. " -12 " read as signed
    // passes and returns 0xFFFFFFF4; "12a" and an empty text fail. Failure also returns 0, so only
    // translated tells it from a real zero.
    bool ok = i > digits && i == text.size() &&
              (isSigned ? value <= (negative ? 2147483648LL : 2147483647LL) : value <= 0xFFFFFFFFLL);
    if (translated)
        *translated = ok;
    if (!ok)
        return 0;
    return static_cast<UINT>(negative ? -value : value);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(::GetDlgItem(m_hWnd, id), message, wParam, lParam);
}

void CWnd::MapDialogRect(RECT* rect) const
{
    // Dialog base units of the window's font: the average width of the letters and the height.
    HDC hdc = ::GetDC(m_hWnd);
    auto font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = ::SelectObject(hdc, font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(SYSTEM_FONT));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    ::GetTextExtentPoint32A(hdc, kLetters, 52, &extent);
    TEXTMETRICA tm{};
    ::GetTextMetricsA(hdc, &tm);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    // Average letter width, rounded: the text has 52 letters, so dividing by 26 gives twice the
    // average. A width of 312 gives 12, then 13 / 2 = 6.
    int cx = (extent.cx / 26 + 1) / 2;
    int cy = tm.tmHeight;
    // Horizontal units are quarters of the average width, vertical ones eighths of the height.
    // With 6 by 16, a rectangle edge at 40 across and 14 down becomes 60 and 28.
    rect->left = rect->left * cx / 4;
    rect->right = rect->right * cx / 4;
    rect->top = rect->top * cy / 8;
    rect->bottom = rect->bottom * cy / 8;
}

// --- Control bars and tool tips -------------------------------------------------------------

void CWnd::RepositionBars(UINT first, UINT last, UINT idLeftOver, UINT flags, RECT* rectParam,
                          const RECT* rectClient, BOOL stretch)
{
    // This one struct goes to every bar in turn, so what one bar leaves in rect is what the next
    // starts from. The order of the children therefore decides which bar gets an edge first.
    AFX_SIZEPARENTPARAMS layout{};
    bool query = (flags & reposQuery) != 0;
    layout.bStretch = stretch;
    // A query defers nothing and moves no window, including the pane that gets the remaining
    // space; its answer goes back through rectParam.
    layout.hDWP = query ? nullptr : ::BeginDeferWindowPos(8);
    if (rectClient)
        layout.rect = *rectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    // Here rectParam holds insets, not coordinates: 2 on each side turns {0, 0, 200, 100} into {2,
    // 2, 198, 98}. The query branch below overwrites the same rectangle with its result.
    if (flags & reposExtra) {
        layout.rect.left += rectParam->left;
        layout.rect.top += rectParam->top;
        layout.rect.right -= rectParam->right;
        layout.rect.bottom -= rectParam->bottom;
    }
    HWND leftOver = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        auto id = static_cast<UINT>(::GetDlgCtrlID(child));
        if (id == idLeftOver) {
            // A hidden pane may share the id with the one that shows (a view and a splitter
            // that took its place): the visible one gets the space.
            bool visible = ::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE;
            if (!leftOver || visible || !(::GetWindowLongA(leftOver, GWL_STYLE) & WS_VISIBLE))
                leftOver = child;
        }
        else if (id >= first && id <= last && FromHandlePermanent(child))
            ::SendMessageA(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (query) {
        // A stretched query answers the space left over; otherwise the answer is the total size
        // the bars reported, placed at the origin.
        if (stretch)
            *rectParam = layout.rect;
        else
            *rectParam = RECT{0, 0, layout.sizeTotal.cx, layout.sizeTotal.cy};
        return;
    }
    if (idLeftOver && leftOver && !(flags & reposNoPosLeftOver)) {
        CRect r = layout.rect;
        // The call may hand back another handle, or null when it fails, so the result replaces the
        // old one and is tested before the batch is ended.
        layout.hDWP = ::DeferWindowPos(layout.hDWP, leftOver, nullptr, r.left, r.top, r.Width(),
                                       r.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

void CWnd::CalcWindowRect(RECT* clientRect, UINT)
{
    // The client edge is masked out of the system's calculation and added by hand below, so it
    // counts once. The menu argument is FALSE, so a menu bar's height is not included.
    DWORD exStyle = GetExStyle();
    ::AdjustWindowRectEx(clientRect, GetStyle(), FALSE, exStyle & ~WS_EX_CLIENTEDGE);
    if (exStyle & WS_EX_CLIENTEDGE)
        ::InflateRect(clientRect, ::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
}

BOOL CWnd::EnableToolTips(BOOL enable)
{
    m_bToolTips = enable;
    // Switching off removes the tool that is held but keeps the tip window, which a later
    // switch-on uses again.
    if (!enable && m_hWndToolTip && ::IsWindow(m_hWndToolTip)) {
        TOOLINFOA tool{};
        tool.cbSize = sizeof tool;
        if (::SendMessageA(m_hWndToolTip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)))
            ::SendMessageA(m_hWndToolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* info) const
{
    // Takes the first visible child under the point, which is in client coordinates. Children with
    // id 0 or -1 cannot be told apart by id, so they end the search without a tool, and so do
    // attached control bars.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child))
            continue;
        CRect r;
        ::GetWindowRect(child, &r);
        ScreenToClient(&r);
        if (!r.PtInRect(point))
            continue;
        int id = ::GetDlgCtrlID(child);
        if (id == 0 || static_cast<WORD>(id) == 0xFFFF)
            return -1;
        if (CWnd* bar = FromHandlePermanent(child); bar && bar->IsKindOf(RUNTIME_CLASS(CControlBar)))
            return -1;
        info->hwnd = m_hWnd;
        // The child's window serves as the tool id and the text is left to be asked for. OnNotify
        // turns that window back into a control id when the request arrives.
        info->uId = reinterpret_cast<UINT_PTR>(child);
        info->uFlags = TTF_IDISHWND;
        info->lpszText = LPSTR_TEXTCALLBACKA;
        return id;
    }
    return -1;
}

void CWnd::FilterToolTipMessage(MSG* msg)
{
    // Only mouse moves and button messages matter to the tip; everything else leaves at once. The
    // message is only watched here, and PreTranslateMessage still lets it through to its window.
    switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: break;
    default: return;
    }
    if (!m_hWnd || (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)))
        return;
    // The tip window is made on first need, and again if the old one was destroyed. Should that
    // fail, tips simply do not appear.
    if (!m_hWndToolTip || !::IsWindow(m_hWndToolTip)) {
        m_hWndToolTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0,
                                          m_hWnd, nullptr, nullptr, nullptr);
        if (!m_hWndToolTip)
            return;
    }
    CPoint point(msg->lParam);
    ::MapWindowPoints(msg->hwnd, m_hWnd, &point, 1);
    TOOLINFOA hit{};
    hit.cbSize = sizeof hit;
    bool found = OnToolHitTest(point, &hit) != -1;

    // The control holds only the tool under the pointer: a tool left behind goes, which also
    // takes its tip down.
    TOOLINFOA held{};
    held.cbSize = sizeof held;
    bool holding = ::SendMessageA(m_hWndToolTip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&held));
    // A tool is recognised by window and id together, so moving from one child to the next drops
    // the old tool and adds the new one, while moving within a child changes nothing.
    if (holding && (!found || held.hwnd != hit.hwnd || held.uId != hit.uId)) {
        ::SendMessageA(m_hWndToolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&held));
        holding = false;
    }
    if (found && !holding)
        ::SendMessageA(m_hWndToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&hit));

    // Relayed as a message of the tool's own window, where the control looks for it.
    MSG relayed = *msg;
    if (found) {
        // The coordinates have to match the window named in the relayed message, so the point is
        // converted to the tool's own client area. Without a hit the message is relayed unchanged.
        HWND window = (hit.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(hit.uId) : hit.hwnd;
        POINT p = point;
        ::MapWindowPoints(m_hWnd, window, &p, 1);
        relayed.hwnd = window;
        relayed.lParam = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    ::SendMessageA(m_hWndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// --- Standard handlers --------------------------------------------------------------------

int CWnd::OnCreate(CREATESTRUCTA*) { return static_cast<int>(Default()); }
// These base handlers ignore their parameters and repeat the current message through Default(). An
// override that passes altered values to its base does not change what the default procedure
// receives.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy()
{
    // Remembered so that the test after Default() can tell whether the object still holds this
    // window.
    HWND hwnd = m_hWnd;
    if (m_hWndToolTip && ::IsWindow(m_hWndToolTip))
        ::DestroyWindow(m_hWndToolTip);
    m_hWndToolTip = nullptr;
    // The main window going away ends its thread's message loop.
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == this) {
        ::PostQuitMessage(0);
        // Cleared so that code looking for the main window after this point does not get an object
        // that is about to go away.
        thread->m_pMainWnd = nullptr;
    }
    Default();
    // Default() comes first because it needs m_hWnd. PostNcDestroy comes last because an override
    // may delete the object, so nothing may touch members after it.
    if (m_hWnd == hwnd) {
        Detach();
        PostNcDestroy();
    }
}
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }
BOOL CWnd::OnQueryNewPalette() { return static_cast<BOOL>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* item)
{
    // For a menu item the window field holds the menu's handle, so the menu object draws it. A
    // control's item is reflected to the control instead, and without a taker the default
    // procedure gets it.
    if (item->CtlType == ODT_MENU) {
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(item->hwndItem))) {
            menu->DrawItem(item);
            return;
        }
    } else if (ReflectLastMsg(item->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int id, MEASUREITEMSTRUCT* item)
{
    if (item->CtlType == ODT_MENU) {
        // The menu is found through the item's owner: the window's menus and popups are
        // searched for an owner-drawn menu object that holds the item.
        if (CMenu* menu = fw::ownerDrawMenuOf(item->itemID)) {
            menu->MeasureItem(item);
            return;
        }
    } else if (HWND control = ::GetDlgItem(m_hWnd, id)) {
        if (ReflectLastMsg(control))
            return;
    }
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT)
{
    LRESULT result = 0;
    // The control chooses its own brush when it has a reflected handler; otherwise the default
    // procedure's brush is used.
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}
