/*
 * Turns a routed command, update query or control event into a call of the handler that a class's
 * map names, and applies the state that update handlers choose to menu items and controls.
 * DispatchCmdMsg picks the map and the key, findCommandEntry walks the map from the most derived
 * class to its bases, and the entry's thunk makes the call. CCmdUI::DoUpdate sends its query along
 * the same route through OnCmdMsg, and the handlers answer by calling back into the CCmdUI.
 * m_bEnableChanged records whether one of them decided the enabling.
 */
#include "platform/framework/CmdTarget.h"

#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/framework/Wnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

// Control messages the updates use (numbers of the window system's controls).
constexpr UINT kNextDlgCtl = 0x0028;     // kNextDlgCtl
constexpr UINT kButtonSetCheck = 0x00F1; // BM_SETCHECK
constexpr LRESULT kDlgCodeButton = 0x2000; // DLGC_BUTTON

// A lone terminator: the lookups stop at a null thunk, so the root maps need this entry even
// though they are empty.
const fw::MessageMapEntry kNoEntries[] = {fw::MessageMapEntry{}};

// Splits the routed code into the message and the code the map entries hold.
void splitCode(int packed, UINT& message, int& code)
{
    // Must be tested first: -1 has 0xFFFF in its high word, which the split below would take for a
    // message number.
    if (packed == CN_UPDATE_COMMAND_UI) {
        message = WM_COMMAND;
        code = CN_UPDATE_COMMAND_UI;
        return;
    }
    auto bits = static_cast<UINT>(packed);
    // EN_CHANGE (0x0300) has a zero high word and becomes WM_COMMAND with code 0x0300;
    // MAKELONG(code, WM_NOTIFY) gives WM_NOTIFY. The code comes out zero-extended, as the WORD
    // cast in the ON_NOTIFY macros stores it, so a notification code of -2 is 0xFFFE on both
    // sides.
    message = HIWORD(bits) ? HIWORD(bits) : WM_COMMAND;
    code = LOWORD(bits);
}

// The update state of a command before it runs.
class TestCmdUI : public CCmdUI {
public:
    // Starts TRUE, so a command without an update handler counts as enabled.
    BOOL enabled = TRUE;
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
};

}  // namespace

bool fw::commandEnabled(CCmdTarget& target, UINT id)
{
    TestCmdUI state;
    state.m_nID = id;
    target.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    return state.enabled != FALSE;
}

const fw::MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const fw::MessageMap map{nullptr, kNoEntries};
    return &map;
}

const fw::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const fw::MessageMap* CCmdTarget::GetThisEventSinkMap()
{
    static const fw::MessageMap map{nullptr, kNoEntries};
    return &map;
}

const fw::MessageMap* CCmdTarget::GetEventSinkMap() const { return GetThisEventSinkMap(); }

const fw::MessageMap* CCmdTarget::GetThisDispatchMap()
{
    static const fw::MessageMap map{nullptr, kNoEntries};
    return &map;
}

const fw::MessageMap* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }

// The first match wins, so a derived class's entry hides its base's. A registered message is
// compared through its variable at each lookup, because its number is not known until run time.
const fw::MessageMapEntry* fw::findMessageEntry(const MessageMap* map, UINT message)
{
    for (; map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e) {
            if (e->registered ? *e->registered == message
                              : (e->message == message && e->code == 0 && e->firstId == 0))
                return e;
        }
    return nullptr;
}

// The id range includes both ends. Registered entries are skipped because their message field
// holds a placeholder.
const fw::MessageMapEntry* fw::findCommandEntry(const MessageMap* map, UINT message, int code, UINT id)
{
    for (; map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* e = map->entries; e->thunk; ++e)
            if (!e->registered && e->message == message && e->code == code && id >= e->firstId &&
                id <= e->lastId)
                return e;
    return nullptr;
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = 0;
    int code = 0;
    fw::AutomationCall event;
    const fw::MessageMapEntry* e = nullptr;
    if (nCode == CN_EVENT) {
        auto* fired = static_cast<AFX_EVENT*>(pExtra);
        if (!fired)
            return FALSE;
        message = fw::kEventSinkEntry;
        code = fired->m_dispid;
        event.params = fired->m_pDispParams;
        // The thunk of an event entry expects an AutomationCall, not the AFX_EVENT. This one lives
        // on the stack, for the duration of the call.
        pExtra = &event;
        e = fw::findCommandEntry(GetEventSinkMap(), message, code, nID);
    } else {
        splitCode(nCode, message, code);
        e = fw::findCommandEntry(GetMessageMap(), message, code, nID);
    }
    if (!e)
        return FALSE;
    // A probe has to return before the thunk runs, since callers use it to ask about a command
    // without carrying it out.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        return TRUE;
    }
    fw::MessageCall call;
    call.message = message;
    call.id = nID;
    call.code = code;
    call.extra = pExtra;
    // A handler that declines gives FALSE here; a base class's entry for the same id is not tried,
    // and going on is left to the caller's route.
    return e->thunk(this, call) ? TRUE : FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

// --- CCmdUI ------------------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            ::EnableMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
    } else if (m_pOther) {
        // A control losing its enabling while it has the focus hands the focus on first.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
            if (CWnd* parent = m_pOther->GetParent())
                parent->SendMessage(kNextDlgCtl, 0, FALSE);
        m_pOther->EnableWindow(on);
    }
    // Set even when nothing was applied, as for an item with a submenu, so that DoUpdate leaves
    // the handler's decision alone.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    if (m_pMenu) {
        // A menu has no indeterminate mark: 2 shows as checked, like 1.
        if (!m_pSubMenu)
            ::CheckMenuItem(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // The check message is meant for buttons, so the control is first asked whether it is one.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & kDlgCodeButton)
            m_pOther->SendMessage(kButtonSetCheck, static_cast<WPARAM>(check));
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    if (m_pMenu && !m_pSubMenu) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE;
        // Type and state are written back whole, so they are read first to keep the item's other
        // flags, such as its graying.
        if (::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info)) {
            info.fType |= MFT_RADIOCHECK;
            info.fState = on ? (info.fState | MFS_CHECKED) : (info.fState & ~MFS_CHECKED);
            ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &info);
        }
        return;
    }
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        UINT state = ::GetMenuState(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION);
        // ModifyMenu replaces all the item's flags, so the current ones are passed back: a grayed
        // and checked item (0x0009) stays so. The bits cleared are those that would make it
        // something other than a text item, and the high byte, which holds an item count for
        // popups.
        state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_POPUP | 0xFF00u);
        ::ModifyMenuA(m_pMenu->m_hMenu, m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
    } else if (m_pOther) {
        CString current;
        m_pOther->GetWindowText(current);
        // Text that has not changed is not set again, which spares the control a redraw on
        // repeated updates.
        if (current != CString(text))
            m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;  // separators and popups update nothing
    // Cleared for each query, or an earlier item's Enable would pass for this one's when the
    // object is reused.
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler can call Enable and then ContinueRouting, which leaves the query unhandled; the
    // flag keeps its choice from being overridden.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        // Passing info makes this a probe; with null the command itself would run during the
        // update.
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
