#pragma once
// Command targets and message maps.
//
// A class that handles messages or commands derives from CCmdTarget (or CWnd, which does),
// declares its map in the class body and fills it in its source file:
//
//     class Page : public CCmdTarget {
//         ...
//         void OnPrint();
//         BOOL OnShowPartner(UINT id);        // may decline: false lets the command go on
//         void OnUpdatePrint(CCmdUI* cmdUI);
//         DECLARE_MESSAGE_MAP()               // leaves the class in `protected:` access
//     };
//
//     BEGIN_MESSAGE_MAP(Page, CCmdTarget)
//         ON_COMMAND(ID_PRINT, OnPrint)
//         ON_COMMAND_EX(ID_PARTNER, OnShowPartner)
//         ON_UPDATE_COMMAND_UI(ID_PRINT, OnUpdatePrint)
//     END_MESSAGE_MAP()
//
// A map is searched entry by entry, then its base class's map, so a subclass's entry wins over
// its base's. Handlers are called through the object, so virtual ones dispatch as usual.
//
// Routing: OnCmdMsg(id, code, extra, handlerInfo) looks the command up in the object's own map
// chain. Classes that own other targets override it to offer the command along their route
// (a frame asks its active view, then itself, then the application; a view may ask its page
// first). The first handler that takes the command ends the search. Two things let a handler
// pass it on: an ON_COMMAND_EX handler that answers FALSE, and an update handler that calls
// CCmdUI::ContinueRouting. With `handlerInfo` set, OnCmdMsg only answers whether a handler
// exists ("probe"): no handler runs, ON_COMMAND_EX ones included.
//
// `code` is CN_COMMAND (0) for menu, accelerator and tool-bar commands, a control notification
// code (BN_CLICKED, EN_CHANGE...) for WM_COMMAND from a control, CN_UPDATE_COMMAND_UI for update
// queries (extra is the CCmdUI), and MAKELONG(code, WM_NOTIFY) for WM_NOTIFY notifications
// (extra is an AFX_NOTIFY).

#include <cstdint>

using INT_PTR = std::intptr_t;

#include "platform/framework/Object.h"
#include "platform/gui/Messages.h"
#include "platform/os/Guid.h"

class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;
struct NMHDR;
struct IDispatch;
struct DISPPARAMS;

inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

// Framework messages (their numbers are the framework's).
inline constexpr UINT WM_SIZEPARENT = 0x0361;
inline constexpr UINT WM_SETMESSAGESTRING = 0x0362;
inline constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
inline constexpr UINT WM_INITIALUPDATE = 0x0364;
inline constexpr UINT WM_COMMANDHELP = 0x0365;
inline constexpr UINT WM_RECALCPARENT = 0x0368;
inline constexpr UINT WM_KICKIDLE = 0x036A;
inline constexpr UINT WM_POPMESSAGESTRING = 0x0375;
// A child's notification reflected back to it has this added to its message number.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// A hosted control's event, offered to the control's parent window as
// OnCmdMsg(control id, CN_EVENT, AFX_EVENT*): its DISPID and arguments (see OleControl.h).
inline constexpr int CN_EVENT = -6;
struct AFX_EVENT {
    std::int32_t m_dispid = 0;
    DISPPARAMS* m_pDispParams = nullptr;
};

// What a probe (OnCmdMsg with handler information) fills in.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// The extra argument of a WM_NOTIFY routed as a command.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

namespace fw {

class Automation;

// The entries of dispatch maps and event sink maps are marked with these message numbers.
inline constexpr UINT kDispatchEntry = 0xFFFF0001;
inline constexpr UINT kEventSinkEntry = 0xFFFF0002;

// What the thunk of a dispatch or event entry is called with (MessageCall::extra): the
// arguments, and the handler's answer.
struct AutomationCall {
    DISPPARAMS* params = nullptr;
    std::int32_t result = 0;
};

// What a handler thunk is called with: the message and, for commands, the id, code and extra.
struct MessageCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT id = 0;
    int code = 0;
    void* extra = nullptr;
    LRESULT result = 0;
};

// Calls the handler; answers whether it took the message or command.
using HandlerThunk = bool (*)(CCmdTarget* target, MessageCall& call);

struct MessageMapEntry {
    UINT message = 0;            // a window message, WM_COMMAND or WM_NOTIFY; 0 ends the map
    int code = 0;                // command or notification code (window messages: 0)
    UINT firstId = 0;
    UINT lastId = 0;
    const UINT* registered = nullptr;  // ON_REGISTERED_MESSAGE: the variable holding the number
    HandlerThunk thunk = nullptr;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

// The entry of a map chain that handles a window message (not WM_COMMAND/WM_NOTIFY), or null.
const MessageMapEntry* findMessageEntry(const MessageMap* map, UINT message);
// The entry of a map chain for a command or notification (message, code, id), or null.
const MessageMapEntry* findCommandEntry(const MessageMap* map, UINT message, int code, UINT id);

}  // namespace fw

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers a command along this target's route; see the top of this file.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The wait cursor of the application (BeginWaitCursor/EndWaitCursor count up and down).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // Automation (Automation.h): after EnableAutomation the object has an IDispatch whose
    // calls go to its dispatch map. The COM references count apart from the C++ object; when
    // the last one goes, OnFinalRelease runs (by default it deletes the object).
    void EnableAutomation();
    // The object's IDispatch (null before EnableAutomation); with addRef, a counted reference.
    IDispatch* GetIDispatch(BOOL addRef);
    // The dispatch interface the IDispatch also answers to (an event interface, for a sink);
    // FALSE when there is none.
    virtual BOOL GetDispatchIID(GUID* iid);
    virtual void OnFinalRelease();

protected:
    static const fw::MessageMap* GetThisMessageMap();
    virtual const fw::MessageMap* GetMessageMap() const;
    // Searches this object's map chain for a command and calls its handler (or only answers,
    // for a probe). CN_EVENT goes to the event sink map.
    BOOL DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    // The maps of hosted controls' events (OleControl.h) and of automation calls
    // (Automation.h); empty unless a class declares one.
    static const fw::MessageMap* GetThisEventSinkMap();
    virtual const fw::MessageMap* GetEventSinkMap() const;
    static const fw::MessageMap* GetThisDispatchMap();
    virtual const fw::MessageMap* GetDispatchMap() const;

private:
    fw::Automation* m_pAutomation = nullptr;
    friend class fw::Automation;

    friend class CWnd;
};

// The state a command update sets on a menu item, a tool-bar button, a status-bar pane or a
// control. Subclasses (the tool bar's, the status bar's) apply the state to their own item.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;       // the popup holding the item, for menu updates
    CMenu* m_pSubMenu = nullptr;    // the item's own popup, when it opens one
    CMenu* m_pParentMenu = nullptr;
    CWnd* m_pOther = nullptr;       // the bar or control, for other updates
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    // The selected mark of one of a group (a bullet in a menu).
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    // The handler's answer does not end the route: the next handler is asked too.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks `target` to update the item. With `disableIfNoHandler`, an item that no update
    // handler enabled is enabled exactly when some target has a command handler for it.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

namespace fw {
// Whether a menu or an accelerator sending the command to the target would have it carried
// out: the update query along the target's route leaves it enabled (a command nobody's update
// handler disables is).
bool commandEnabled(CCmdTarget& target, UINT id);
}  // namespace fw

// -------------------------------------------------------------------------------------------
// Map declaration macros.

#define DECLARE_MESSAGE_MAP()                                        \
protected:                                                           \
    static const fw::MessageMap* GetThisMessageMap();                \
    const fw::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
    const fw::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const fw::MessageMap* theClass::GetThisMessageMap()                                 \
    {                                                                                   \
        using ThisClass = theClass;                                                     \
        using TheBaseClass = baseClass;                                                 \
        static const fw::MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                            \
            fw::MessageMapEntry{}};                                                  \
        static const fw::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                                 \
    }

// Event sink maps (entries: ON_EVENT, OleControl.h) and dispatch maps (entries:
// DISP_FUNCTION_ID, Automation.h) are declared and filled the same way.
#define DECLARE_EVENTSINK_MAP()                                \
protected:                                                     \
    static const fw::MessageMap* GetThisEventSinkMap();        \
    const fw::MessageMap* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                              \
    const fw::MessageMap* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
    const fw::MessageMap* theClass::GetThisEventSinkMap()                                     \
    {                                                                                         \
        using ThisClass = theClass;                                                           \
        using TheBaseClass = baseClass;                                                       \
        static const fw::MessageMapEntry entries[] = {

#define END_EVENTSINK_MAP()                                                            \
            fw::MessageMapEntry{}};                                                    \
        static const fw::MessageMap map{&TheBaseClass::GetThisEventSinkMap, entries}; \
        return &map;                                                                   \
    }

#define DECLARE_DISPATCH_MAP()                                 \
protected:                                                     \
    static const fw::MessageMap* GetThisDispatchMap();         \
    const fw::MessageMap* GetDispatchMap() const override;

#define BEGIN_DISPATCH_MAP(theClass, baseClass)                                             \
    const fw::MessageMap* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const fw::MessageMap* theClass::GetThisDispatchMap()                                    \
    {                                                                                       \
        using ThisClass = theClass;                                                         \
        using TheBaseClass = baseClass;                                                     \
        static const fw::MessageMapEntry entries[] = {

#define END_DISPATCH_MAP()                                                            \
            fw::MessageMapEntry{}};                                                   \
        static const fw::MessageMap map{&TheBaseClass::GetThisDispatchMap, entries}; \
        return &map;                                                                  \
    }

// The thunk of one entry: a captureless lambda in the scope of ThisClass, so protected and
// private handlers can be named.
#define FW_THUNK_(body) \
    [](CCmdTarget* fwTarget_, fw::MessageCall& c) -> bool { auto* self = static_cast<ThisClass*>(fwTarget_); (void)self; (void)c; body }

// Commands (menu items, accelerators, tool-bar buttons, BN_CLICKED).
#define ON_COMMAND(nid_, fn) \
    fw::MessageMapEntry{WM_COMMAND, CN_COMMAND, (nid_), (nid_), nullptr, FW_THUNK_(self->fn(); return true;)},
// BOOL fn(UINT id): FALSE lets the command go on along the route.
#define ON_COMMAND_EX(nid_, fn) \
    fw::MessageMapEntry{WM_COMMAND, CN_COMMAND, (nid_), (nid_), nullptr, FW_THUNK_(return self->fn(c.id) != 0;)},
// void fn(UINT id) for every id from first to last.
#define ON_COMMAND_RANGE(first, last, fn) \
    fw::MessageMapEntry{WM_COMMAND, CN_COMMAND, (first), (last), nullptr, FW_THUNK_(self->fn(c.id); return true;)},
#define ON_COMMAND_EX_RANGE(first, last, fn) \
    fw::MessageMapEntry{WM_COMMAND, CN_COMMAND, (first), (last), nullptr, FW_THUNK_(return self->fn(c.id) != 0;)},
// void fn(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(nid_, fn)                                                           \
    fw::MessageMapEntry{WM_COMMAND, CN_UPDATE_COMMAND_UI, (nid_), (nid_), nullptr, FW_THUNK_(      \
        auto* ui = static_cast<CCmdUI*>(c.extra); ui->m_bContinueRouting = FALSE; self->fn(ui); \
        return !ui->m_bContinueRouting;)},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                            \
    fw::MessageMapEntry{WM_COMMAND, CN_UPDATE_COMMAND_UI, (first), (last), nullptr, FW_THUNK_( \
        auto* ui = static_cast<CCmdUI*>(c.extra); ui->m_bContinueRouting = FALSE; self->fn(ui); \
        return !ui->m_bContinueRouting;)},

// WM_COMMAND notifications from controls: void fn() (ranges: void fn(UINT id)).
#define ON_CONTROL(code, nid_, fn) \
    fw::MessageMapEntry{WM_COMMAND, static_cast<int>(code), (nid_), (nid_), nullptr, FW_THUNK_(self->fn(); return true;)},
#define ON_CONTROL_RANGE(code, first, last, fn) \
    fw::MessageMapEntry{WM_COMMAND, static_cast<int>(code), (first), (last), nullptr, FW_THUNK_(self->fn(c.id); return true;)},
#define ON_BN_CLICKED(nid_, fn) ON_CONTROL(0 /*BN_CLICKED*/, nid_, fn)
#define ON_BN_DOUBLECLICKED(nid_, fn) ON_CONTROL(5 /*BN_DOUBLECLICKED*/, nid_, fn)
#define ON_BN_SETFOCUS(nid_, fn) ON_CONTROL(6, nid_, fn)
#define ON_BN_KILLFOCUS(nid_, fn) ON_CONTROL(7, nid_, fn)
#define ON_EN_SETFOCUS(nid_, fn) ON_CONTROL(0x0100, nid_, fn)
#define ON_EN_KILLFOCUS(nid_, fn) ON_CONTROL(0x0200, nid_, fn)
#define ON_EN_CHANGE(nid_, fn) ON_CONTROL(0x0300, nid_, fn)
#define ON_EN_UPDATE(nid_, fn) ON_CONTROL(0x0400, nid_, fn)
#define ON_EN_MAXTEXT(nid_, fn) ON_CONTROL(0x0501, nid_, fn)
#define ON_LBN_SELCHANGE(nid_, fn) ON_CONTROL(1, nid_, fn)
#define ON_LBN_DBLCLK(nid_, fn) ON_CONTROL(2, nid_, fn)
#define ON_LBN_SELCANCEL(nid_, fn) ON_CONTROL(3, nid_, fn)
#define ON_LBN_SETFOCUS(nid_, fn) ON_CONTROL(4, nid_, fn)
#define ON_LBN_KILLFOCUS(nid_, fn) ON_CONTROL(5, nid_, fn)
// A check list box's notification that the user changed a line's check.
inline constexpr UINT CLBN_CHKCHANGE = 40;
#define ON_CLBN_CHKCHANGE(nid_, fn) ON_CONTROL(CLBN_CHKCHANGE, nid_, fn)
#define ON_CBN_SELCHANGE(nid_, fn) ON_CONTROL(1, nid_, fn)
#define ON_CBN_DBLCLK(nid_, fn) ON_CONTROL(2, nid_, fn)
#define ON_CBN_SETFOCUS(nid_, fn) ON_CONTROL(3, nid_, fn)
#define ON_CBN_KILLFOCUS(nid_, fn) ON_CONTROL(4, nid_, fn)
#define ON_CBN_EDITCHANGE(nid_, fn) ON_CONTROL(5, nid_, fn)
#define ON_CBN_EDITUPDATE(nid_, fn) ON_CONTROL(6, nid_, fn)
#define ON_CBN_DROPDOWN(nid_, fn) ON_CONTROL(7, nid_, fn)
#define ON_CBN_CLOSEUP(nid_, fn) ON_CONTROL(8, nid_, fn)
#define ON_CBN_SELENDOK(nid_, fn) ON_CONTROL(9, nid_, fn)
#define ON_CBN_SELENDCANCEL(nid_, fn) ON_CONTROL(10, nid_, fn)

// WM_NOTIFY: void fn(NMHDR*, LRESULT*); the _EX forms are BOOL fn(UINT id, NMHDR*, LRESULT*)
// and may decline.
#define ON_NOTIFY(code, nid_, fn)                                                                    \
    fw::MessageMapEntry{WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), (nid_), (nid_), nullptr, \
                        FW_THUNK_(auto* n = static_cast<AFX_NOTIFY*>(c.extra);                    \
                                  self->fn(n->pNMHDR, n->pResult); return true;)},
#define ON_NOTIFY_RANGE(code, first, last, fn)                                                      \
    fw::MessageMapEntry{WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), (first), (last),      \
                        nullptr, FW_THUNK_(auto* n = static_cast<AFX_NOTIFY*>(c.extra);             \
                                           self->fn(c.id, n->pNMHDR, n->pResult); return true;)},
#define ON_NOTIFY_EX(code, nid_, fn)                                                                 \
    fw::MessageMapEntry{WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), (nid_), (nid_), nullptr, \
                        FW_THUNK_(auto* n = static_cast<AFX_NOTIFY*>(c.extra);                    \
                                  return self->fn(c.id, n->pNMHDR, n->pResult) != 0;)},
#define ON_NOTIFY_EX_RANGE(code, first, last, fn)                                                  \
    fw::MessageMapEntry{WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), (first), (last),     \
                        nullptr, FW_THUNK_(auto* n = static_cast<AFX_NOTIFY*>(c.extra);            \
                                           return self->fn(c.id, n->pNMHDR, n->pResult) != 0;)},

// Reflected notifications, handled by the control that sent them: void fn() for WM_COMMAND
// codes, void fn(NMHDR*, LRESULT*) for WM_NOTIFY codes.
#define ON_CONTROL_REFLECT(code, fn) \
    fw::MessageMapEntry{WM_REFLECT_BASE + WM_COMMAND, static_cast<int>(code), 0, 0, nullptr, FW_THUNK_(self->fn(); return true;)},
#define ON_NOTIFY_REFLECT(code, fn)                                                                   \
    fw::MessageMapEntry{WM_REFLECT_BASE + WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), 0, 0, \
                        nullptr, FW_THUNK_(auto* n = static_cast<AFX_NOTIFY*>(c.extra);               \
                                           self->fn(n->pNMHDR, n->pResult); return true;)},

// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn) \
    fw::MessageMapEntry{(message), 0, 0, 0, nullptr, FW_THUNK_(c.result = self->fn(c.wParam, c.lParam); return true;)},
// A message registered at run time; `variable` is a UINT holding its number.
#define ON_REGISTERED_MESSAGE(variable, fn) \
    fw::MessageMapEntry{0xC000, 0, 0, 0, &(variable), FW_THUNK_(c.result = self->fn(c.wParam, c.lParam); return true;)},
// A thread message posted with PostThreadMessage: void fn(WPARAM, LPARAM).
#define ON_THREAD_MESSAGE(message, fn) \
    fw::MessageMapEntry{(message), 0, 0, 0, nullptr, FW_THUNK_(self->fn(c.wParam, c.lParam); return true;)},

// Window messages to the standard handlers of CWnd (each handler's signature is CWnd's).
#define FW_ON_WM_(msg, body) fw::MessageMapEntry{(msg), 0, 0, 0, nullptr, FW_THUNK_(body)},
#define ON_WM_CREATE() FW_ON_WM_(WM_CREATE, c.result = self->OnCreate(reinterpret_cast<CREATESTRUCTA*>(c.lParam)); return true;)
#define ON_WM_DESTROY() FW_ON_WM_(WM_DESTROY, self->OnDestroy(); return true;)
#define ON_WM_NCDESTROY() FW_ON_WM_(WM_NCDESTROY, self->OnNcDestroy(); return true;)
#define ON_WM_CLOSE() FW_ON_WM_(WM_CLOSE, self->OnClose(); return true;)
#define ON_WM_SIZE() FW_ON_WM_(WM_SIZE, self->OnSize(static_cast<UINT>(c.wParam), GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); return true;)
#define ON_WM_MOVE() FW_ON_WM_(WM_MOVE, self->OnMove(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)); return true;)
#define ON_WM_PAINT() FW_ON_WM_(WM_PAINT, self->OnPaint(); return true;)
#define ON_WM_ERASEBKGND() FW_ON_WM_(WM_ERASEBKGND, c.result = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam))); return true;)
#define ON_WM_TIMER() FW_ON_WM_(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(c.wParam)); return true;)
#define FW_MOUSE_(msg, name) FW_ON_WM_(msg, self->name(static_cast<UINT>(c.wParam), CPoint(c.lParam)); return true;)
#define ON_WM_MOUSEMOVE() FW_MOUSE_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() FW_MOUSE_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_MOUSE_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() FW_MOUSE_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() FW_MOUSE_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() FW_MOUSE_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MOUSEWHEEL() FW_ON_WM_(WM_MOUSEWHEEL, c.result = self->OnMouseWheel(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), CPoint(c.lParam)); return true;)
#define ON_WM_SETCURSOR() FW_ON_WM_(WM_SETCURSOR, c.result = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)); return true;)
#define ON_WM_HSCROLL() FW_ON_WM_(WM_HSCROLL, self->OnHScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))); return true;)
#define ON_WM_VSCROLL() FW_ON_WM_(WM_VSCROLL, self->OnVScroll(LOWORD(c.wParam), static_cast<short>(HIWORD(c.wParam)), reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)))); return true;)
#define FW_KEY_(msg, name) FW_ON_WM_(msg, self->name(static_cast<UINT>(c.wParam), LOWORD(c.lParam), HIWORD(c.lParam)); return true;)
#define ON_WM_KEYDOWN() FW_KEY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() FW_KEY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() FW_KEY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() FW_KEY_(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SETFOCUS() FW_ON_WM_(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return true;)
#define ON_WM_KILLFOCUS() FW_ON_WM_(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return true;)
#define ON_WM_GETMINMAXINFO() FW_ON_WM_(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c.lParam)); return true;)
#define ON_WM_ACTIVATE() FW_ON_WM_(WM_ACTIVATE, self->OnActivate(LOWORD(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), HIWORD(c.wParam)); return true;)
#define ON_WM_ACTIVATEAPP() FW_ON_WM_(WM_ACTIVATEAPP, self->OnActivateApp(static_cast<BOOL>(c.wParam), static_cast<DWORD>(c.lParam)); return true;)
#define ON_WM_SYSCOMMAND() FW_ON_WM_(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(c.wParam), c.lParam); return true;)
#define ON_WM_QUERYDRAGICON() FW_ON_WM_(0x0037 /*WM_QUERYDRAGICON*/, c.result = reinterpret_cast<LRESULT>(self->OnQueryDragIcon()); return true;)
#define ON_WM_DRAWITEM() FW_ON_WM_(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(c.wParam), reinterpret_cast<DRAWITEMSTRUCT*>(c.lParam)); c.result = TRUE; return true;)
#define ON_WM_MEASUREITEM() FW_ON_WM_(WM_MEASUREITEM, self->OnMeasureItem(static_cast<int>(c.wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(c.lParam)); c.result = TRUE; return true;)
#define ON_WM_CTLCOLOR() \
    FW_ON_WM_(WM_CTLCOLORSTATIC, c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), CTLCOLOR_STATIC)); return true;) \
    FW_ON_WM_(WM_CTLCOLOREDIT, c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), CTLCOLOR_EDIT)); return true;) \
    FW_ON_WM_(WM_CTLCOLORLISTBOX, c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), CTLCOLOR_LISTBOX)); return true;) \
    FW_ON_WM_(WM_CTLCOLORBTN, c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), CTLCOLOR_BTN)); return true;) \
    FW_ON_WM_(WM_CTLCOLORDLG, c.result = reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(c.wParam)), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam)), CTLCOLOR_DLG)); return true;)
#define ON_WM_INITMENUPOPUP() FW_ON_WM_(WM_INITMENUPOPUP, self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)); return true;)
#define ON_WM_MENUSELECT() FW_ON_WM_(WM_MENUSELECT, self->OnMenuSelect(LOWORD(c.wParam), HIWORD(c.wParam), reinterpret_cast<HMENU>(c.lParam)); return true;)
#define ON_WM_ENTERIDLE() FW_ON_WM_(WM_ENTERIDLE, self->OnEnterIdle(static_cast<UINT>(c.wParam), CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))); return true;)
#define ON_WM_PALETTECHANGED() FW_ON_WM_(WM_PALETTECHANGED, self->OnPaletteChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam))); return true;)
#define ON_WM_QUERYNEWPALETTE() FW_ON_WM_(WM_QUERYNEWPALETTE, c.result = self->OnQueryNewPalette(); return true;)
#define ON_WM_SYSCOLORCHANGE() FW_ON_WM_(WM_SYSCOLORCHANGE, self->OnSysColorChange(); return true;)
#define ON_WM_CONTEXTMENU() FW_ON_WM_(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), CPoint(c.lParam)); return true;)
#define ON_WM_SHOWWINDOW() FW_ON_WM_(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam)); return true;)
#define ON_WM_WINDOWPOSCHANGED() FW_ON_WM_(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c.lParam)); return true;)
#define ON_WM_GETDLGCODE() FW_ON_WM_(WM_GETDLGCODE, c.result = self->OnGetDlgCode(); return true;)
#define ON_WM_MOUSEACTIVATE() FW_ON_WM_(WM_MOUSEACTIVATE, c.result = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(c.wParam)), LOWORD(c.lParam), HIWORD(c.lParam)); return true;)
#define ON_WM_NCHITTEST() FW_ON_WM_(WM_NCHITTEST, c.result = self->OnNcHitTest(CPoint(c.lParam)); return true;)
#define ON_WM_CAPTURECHANGED() FW_ON_WM_(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c.lParam))); return true;)
#define ON_WM_CANCELMODE() FW_ON_WM_(WM_CANCELMODE, self->OnCancelMode(); return true;)
#define ON_WM_ENABLE() FW_ON_WM_(WM_ENABLE, self->OnEnable(static_cast<BOOL>(c.wParam)); return true;)
