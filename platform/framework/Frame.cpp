/*
 * Runs a top-level window from creation to self-deletion. Creation loads the menu, builds the view
 * from the context passed through the create parameters, and lays out the bars around it. From
 * then on the active view is the shared hub: commands, focus, activation, the title and the
 * closing question go through it. Status prompts pass through WM_SETMESSAGESTRING, whose handler
 * keeps the last shown and the tracked id equal. Layout can run at once or be flagged for the next
 * idle update. Closing the application's main frame hands over to the document template; other
 * frames destroy themselves.
 */
#include "platform/framework/Frame.h"

#include "platform/framework/ControlBars.h"
#include "platform/framework/Document.h"
#include "platform/framework/Menu.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_ENTERIDLE()
    ON_WM_ACTIVATE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_HELP, OnHelpInfo)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

namespace {
constexpr UINT kMsgfMenu = 2;               // MSGF_MENU
constexpr UINT kFirstSystemCommandPrompt = 0xEF00;  // AFX_IDS_SCFIRST
}  // namespace

namespace fw {

// For a popup entry, WM_MENUSELECT passes a position rather than a command id, so the flags must
// be tested before `item` is used as an id.
UINT menuItemPrompt(UINT item, UINT flags, UINT promptlessFlags)
{
    if (item == 0 || (flags & promptlessFlags))
        return 0;
    // System commands are spaced 16 apart and the shift drops their low four bits: SC_CLOSE,
    // 0xF060, gives 0xEF00 + 6 = 0xEF06. The last value accepted, 0xF1EF, gives 0xEF1E.
    if (item >= 0xF000 && item < 0xF1F0)
        return kFirstSystemCommandPrompt + ((item - 0xF000) >> 4);
    return item;
}

// Walks the popup by position with a single CCmdUI that is reused for each item, so fields left
// from the previous item must be reset. The item count is read again after each update because
// handlers may edit the menu while it is being walked.
void updatePopupItems(CMenu& popup, CCmdTarget* target, bool autoEnable)
{
    CCmdUI state;
    state.m_pMenu = &popup;
    state.m_nIndexMax = static_cast<UINT>(popup.GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup.GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0)
            continue;  // a separator
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A popup: its state follows the first item of the submenu.
            state.m_pSubMenu = popup.GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!state.m_pSubMenu)
                continue;
            // The popup has no command id of its own, so it borrows the first item's. A submenu
            // that is empty, or that starts with a separator or another popup, offers no usable id
            // and is skipped.
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
                continue;
            state.DoUpdate(target, FALSE);
        } else {
            // Clears the submenu left by an earlier popup item; otherwise this plain item would be
            // updated as if it were that popup.
            state.m_pSubMenu = nullptr;
            // Ids from 0xF000 up are system commands, which the window procedure carries out
            // without a command handler. Automatic enabling would therefore grey them.
            state.DoUpdate(target, autoEnable && state.m_nID < 0xF000);
        }
        // The handler may have removed or added items.
        auto count = static_cast<UINT>(popup.GetMenuItemCount());
        if (count < state.m_nIndexMax) {
            // Moves back by the number of items removed. With five items, if the handler at index
            // 2 deletes its own, the count is 4 and the index becomes 1; the loop's increment then
            // lands on 2, where the following item now sits. Deleting the item at index 0 wraps
            // the unsigned index, and the increment brings it back to 0. The inner loop steps over
            // items that still carry the id just handled.
            state.m_nIndex -= state.m_nIndexMax - count;
            while (state.m_nIndex < count &&
                   popup.GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        state.m_nIndexMax = count;
    }
}

}  // namespace fw

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd()
{
    // Windows destroys a menu attached to a window along with that window. Only a default menu
    // that is still alive and not attached, for example after another menu took its place, has to
    // be destroyed here.
    if (m_hMenuDefault && ::IsMenu(m_hMenuDefault) && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    // A class is supplied only when the caller named none. The brush is a system colour index plus
    // one, the form Windows expects in place of a real brush handle.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1)));
    if ((cs.style & FWS_ADDTOTITLE) && !(cs.style & WS_CHILD))
        cs.style |= FWS_PREFIXTITLE;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

// A null `menuName` means a frame without a menu, but a name that cannot be loaded fails before
// any window is made.
BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                       CWnd* parent, const char* menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName) {
        menu = ::LoadMenuA(AfxGetResourceHandle(), menuName);
        if (!menu)
            return FALSE;
    }
    m_hMenuDefault = menu;
    m_strTitle = title;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // A default left edge, as in rectDefault, makes the computed size meaningless, so the system
    // is asked to choose the size too.
    if (rect.left == CW_USEDEFAULT)
        width = height = CW_USEDEFAULT;
    if (!CreateEx(exStyle, className, title, style, rect.left, rect.top, width, height,
                  parent->GetSafeHwnd(), menu, context)) {
        if (menu)
            ::DestroyMenu(menu);
        m_hMenuDefault = nullptr;
        return FALSE;
    }
    return TRUE;
}

// Unlike Create, this goes on without a menu or icon if the resource has none. Only a failed
// window creation returns FALSE; a missing accelerator table does not.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = resourceId;
    CString title(fw::loadResourceString(resourceId));
    int newline = title.Find('\n');
    if (newline >= 0)
        title = title.Left(newline);
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
    const char* cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1)),
                                          icon);
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId));
    m_hMenuDefault = menu;
    m_strTitle = title;
    if (!CreateEx(0, cls, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  parent->GetSafeHwnd(), menu, context)) {
        return FALSE;
    }
    // A table loaded before this call is kept.
    if (!m_hAccelTable)
        LoadAccelTable(MAKEINTRESOURCEA(resourceId));
    // With a context, the first update is left to InitialUpdateFrame, which sends the same
    // message; sending it here as well would initialise the views twice.
    if (!context)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(const char* name)
{
    m_hAccelTable = ::LoadAcceleratorsA(AfxGetResourceHandle(), name);
    return m_hAccelTable != nullptr;
}

// Returning -1 makes Windows abandon the window, so a view that cannot be created fails the whole
// frame. The layout comes last because it sizes the view made by OnCreateClient.
int CFrameWnd::OnCreate(CREATESTRUCTA* cs)
{
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!OnCreateClient(cs, context))
        return -1;
    RecalcLayout();
    return 0;
}

// Having no view class counts as success: the frame simply starts without a client view.
BOOL CFrameWnd::OnCreateClient(CREATESTRUCTA*, CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    auto* view = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    // The empty rectangle is temporary; RecalcLayout gives the view its real size through its pane
    // id.
    if (!view->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context)) {
        delete view;
        return nullptr;
    }
    return view;
}

// The order matters: the title comes from the active view's document, so a view has to be active
// first, and the views get their initial update before the frame is shown. The view is activated
// without notification.
void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible)
{
    CView* view = GetActiveView();
    if (!view)
        view = dynamic_cast<CView*>(GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE));
    if (view && !GetActiveView())
        SetActiveView(view, FALSE);
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    OnUpdateFrameTitle(TRUE);
    if (makeVisible)
        ActivateFrame();
}

// The value -1 asks for the default: the application's start-up show command for the main window's
// first show, SW_SHOW afterwards, and SW_RESTORE whenever the frame is minimised. Any other value
// is used unchanged.
void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (cmdShow == -1) {
        cmdShow = SW_SHOW;
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
            cmdShow = app->m_nCmdShow;
            app->m_nCmdShow = SW_SHOW;  // the first show only
        }
        if (IsIconic())
            cmdShow = SW_RESTORE;
    }
    ShowWindow(cmdShow);
    BringWindowToTop();
    UpdateWindow();
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // While the old view is told it is losing activation, the frame has no active view, so a
    // command sent from that handler is not routed to it. The new view is stored before its own
    // notification, so it already finds itself active.
    m_pViewActive = nullptr;
    if (notify && old)
        old->OnActivateView(FALSE, view, old);
    m_pViewActive = view;
    if (notify && view && ::IsWindow(view->m_hWnd))
        view->OnActivateView(TRUE, view, old);
}

// The first target to handle the command ends the search, so a view's handler takes precedence
// over one for the same command in the frame or application.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return FALSE;
}

// A matched key becomes a WM_COMMAND sent to this frame, and so follows the same route as a menu
// choice. Overriding GetDefaultAccelerator switches tables without touching this method.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        HACCEL accel = GetDefaultAccelerator();
        return accel && ::TranslateAcceleratorA(m_hWnd, accel, msg);
    }
    return FALSE;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // Clearing the flags first lets a direct call also settle an earlier DelayRecalcLayout, so the
    // idle update does not repeat the work.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
}

CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    return dynamic_cast<CControlBar*>(GetDescendantWindow(static_cast<int>(id), TRUE));
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay)
{
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (delay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

// For "Save the file\nSave" this yields "Save the file"; OnToolTipText takes "Save" from the same
// string. A string without a newline is used whole.
void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    std::string text = fw::loadResourceString(id);
    size_t newline = text.find('\n');
    message = newline == std::string::npos ? text : text.substr(0, newline);
}

void CFrameWnd::SetMessageText(const char* text)
{
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(text));
}

void CFrameWnd::SetMessageText(UINT id) { SendMessage(WM_SETMESSAGESTRING, id, 0); }

// Explicit text in `lParam` wins over the id in `wParam`; when both are 0 the pane is blanked. The
// ids are recorded even if there is no status bar, and the previous id is returned so a caller can
// put it back.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT previous = m_nIDLastMessage;
    m_nIDLastMessage = static_cast<UINT>(wParam);
    CWnd* bar = GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
    if (bar) {
        CString text;
        if (lParam)
            text = reinterpret_cast<const char*>(lParam);
        else if (wParam == AFX_IDS_IDLEMESSAGE)
            GetMessageString(AFX_IDS_IDLEMESSAGE, text);
        else if (wParam)
            GetMessageString(static_cast<UINT>(wParam), text);
        bar->SetWindowText(text);
    }
    // Keeps OnEnterIdle from sending the same prompt again.
    m_nIDTracking = m_nIDLastMessage;
    return previous;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    UINT id = static_cast<UINT>(header->idFrom);
    // With this flag `idFrom` holds a window handle, so the command id is read from that control.
    if (info->uFlags & TTF_IDISHWND)
        id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    if (id == 0)
        return FALSE;
    // The tip is the part of the command's string after its "\n".
    std::string text = fw::loadResourceString(id);
    size_t newline = text.find('\n');
    text = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    // Cuts a long tip to the structure's own buffer, leaving one byte for the terminator. The text
    // has to be copied there because the local string is gone once the handler returns.
    size_t n = std::min(text.size(), sizeof info->szText - 1);
    text.copy(info->szText, n);
    info->szText[n] = '\0';
    info->lpszText = info->szText;
    *result = 0;
    return TRUE;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void CFrameWnd::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    // Flags of 0xFFFF with a null menu are how Windows reports that the menu has closed, so the
    // idle text returns.
    if (flags == 0xFFFF && !menu) {
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        return;
    }
    m_nIDTracking = fw::menuItemPrompt(item, flags, fw::kFramePromptlessItems);
    // A separator or popup yields id 0, which blanks the pane; moving between two such items sends
    // nothing more.
    if (m_nIDTracking != m_nIDLastMessage)
        SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT why, CWnd*)
{
    if (why == kMsgfMenu && m_nIDTracking != m_nIDLastMessage)
        SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The system looks after the items of the window menu itself.
    if (!sysMenu && popup)
        fw::updatePopupItems(*popup, this, m_bAutoMenuEnable);
}

// The final reset also drops any flag raised while the layout or title was being updated.
LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (m_nIdleFlags & idleLayout)
        RecalcLayout(m_nIdleFlags & idleNotify);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    m_nIdleFlags = 0;
    return 0;
}

LRESULT CFrameWnd::OnHelpInfo(WPARAM, LPARAM lParam)
{
    // The help request of a message box or control: its context id goes to the application.
    CWinApp* app = AfxGetApp();
    return app ? app->answerHelpRequest(lParam, m_nIDHelp) : FALSE;
}

// With the document "Notes" and the frame title "Editor", the caption reads "Notes - Editor".
// Without FWS_ADDTOTITLE, an active document or a document title, it is "Editor" alone.
void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (GetStyle() & FWS_ADDTOTITLE) {
        CDocument* doc = GetActiveDocument();
        if (addToTitle && doc && !doc->GetTitle().IsEmpty()) {
            SetWindowText(doc->GetTitle() + " - " + m_strTitle);
            return;
        }
    }
    SetWindowText(m_strTitle);
}

// The command id doubles as the bar's window id. If this frame has no such bar, routing continues
// so that another target can answer; OnBarCheck returns FALSE for the same reason.
void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI)
{
    CControlBar* bar = GetControlBar(cmdUI->m_nID);
    if (!bar) {
        cmdUI->ContinueRouting();
        return;
    }
    cmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* cmdUI)
{
    int key = cmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
              : cmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                  : VK_SCROLL;
    // The low bit of GetKeyState is the toggle state; the high bit would only tell whether the key
    // is held down.
    cmdUI->Enable(::GetKeyState(key) & 1);
}

void CFrameWnd::OnDestroy()
{
    // WM_DESTROY reaches the frame before its children, so the pointer is dropped while the view
    // still exists and later messages cannot reach a destroyed view.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Every question that can cancel comes before anything is closed: the document may refuse first,
// then SaveAllModified. Without a template, or when this is not the main window, the frame
// destroys itself.
void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (CDocument* doc = GetActiveDocument(); doc && !doc->CanCloseFrame(this))
        return;
    if (app && app->m_pMainWnd == this) {
        if (CDocTemplate* docTemplate = app->GetFirstDocTemplate()) {
            if (!docTemplate->SaveAllModified())
                return;
            docTemplate->CloseAllDocuments(FALSE);
            return;  // closing the documents destroyed the frame
        }
    }
    DestroyWindow();
}

// Frames must be allocated with `new`, and no member may be used once the window is gone.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnSize(UINT type, int, int)
{
    Default();
    // A minimised frame has no useful client area to share out, so the layout waits until it is
    // restored.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* dc)
{
    // The view covers the client area: erasing it would only flicker.
    if (GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE))
        return TRUE;
    return CWnd::OnEraseBkgnd(dc);
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    // Passing the focus on lets keystrokes reach the view when the frame itself receives it.
    if (CView* view = GetActiveView(); view && ::IsWindow(view->m_hWnd))
        view->SetFocus();
    else
        CWnd::OnSetFocus(oldWnd);
}

void CFrameWnd::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CWnd::OnActivate(state, other, minimized);
    if (CView* view = GetActiveView())
        view->OnActivateFrame(state, this);
}
