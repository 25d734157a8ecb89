#pragma once
// CFrameWnd: a top-level window with a menu, accelerators, control bars and a client view.
//
// Command routing: OnCmdMsg offers a command to the active view (which offers it to its
// document), then to the frame's own map, then to the application. Subclasses add targets by
// overriding OnCmdMsg and calling the base where they want it in the route.
//
// Updates: menu items are updated when their popup opens (WM_INITMENUPOPUP); an item below
// 0xF000 that no update handler enables is enabled exactly when a command handler exists
// (m_bAutoMenuEnable). Control bars update at idle (see CControlBar). The status bar's first
// pane shows the prompt of the menu item under the mouse (the first line of its string
// resource) and the idle text otherwise.
//
// Layout: RecalcLayout places the control bars (children with ids 0xE800–0xE8FF that are
// control bars), then gives the rest of the client area to the child with id 59648
// (AFX_IDW_PANE_FIRST): the view or the splitter.

#include <vector>

#include "platform/framework/Wnd.h"
#include "platform/gui/Menu.h"

class CView;
class CDocument;
class CControlBar;
class CDocTemplate;

// Frame styles.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
inline constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

inline constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;

namespace fw {

// Menu flags under which a selected item shows no prompt: a frame's (separators and popups), and
// a dialog with bars' (column breaks as well).
inline constexpr UINT kFramePromptlessItems = MF_SEPARATOR | MF_POPUP;
inline constexpr UINT kDialogPromptlessItems = MF_SEPARATOR | MF_POPUP | MF_MENUBARBREAK | MF_MENUBREAK;

// The prompt string shown for the item a WM_MENUSELECT names (not the closing of the menu): 0
// for none, a system command's prompt from 0xEF00 up, else the item's own id.
UINT menuItemPrompt(UINT item, UINT flags, UINT promptlessFlags);

// Runs the update handlers reachable from `target` for the items of a popup about to open. A
// submenu follows its first item. With `autoEnable`, an item below 0xF000 that no update handler
// enabled is enabled exactly when a command handler exists. Handlers may add or remove items.
void updatePopupItems(CMenu& popup, CCmdTarget* target, bool autoEnable);

}  // namespace fw

// What a frame needs to create its view: the view class and the document.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr, const char* menuName = nullptr,
                DWORD exStyle = 0, CCreateContext* context = nullptr);
    // Creates the frame from the resources of `resourceId`: menu, accelerators, icon and title
    // (the first line of the string).
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);
    BOOL LoadAccelTable(const char* name);

    CView* GetActiveView() const { return m_pViewActive; }
    // Makes a view the active one; with `notify`, the old and new views get OnActivateView.
    void SetActiveView(CView* view, BOOL notify = TRUE);
    CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    virtual void ActivateFrame(int cmdShow = -1);

    virtual void RecalcLayout(BOOL notify = TRUE);
    // Lays out again at the next idle update.
    void DelayRecalcLayout(BOOL notify = TRUE) { m_nIdleFlags |= idleLayout | (notify ? idleNotify : 0); }
    CControlBar* GetControlBar(UINT id);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);

    // The prompt of a command: the first line of its string resource.
    virtual void GetMessageString(UINT id, CString& message) const;
    void SetMessageText(const char* text);
    void SetMessageText(UINT id);
    virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void SetTitle(const char* title) { m_strTitle = title; }
    CString GetTitle() const { return m_strTitle; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void PostNcDestroy() override;
    virtual BOOL OnCreateClient(CREATESTRUCTA* cs, CCreateContext* context);

    HACCEL m_hAccelTable = nullptr;
    BOOL m_bAutoMenuEnable = TRUE;
    UINT m_nIDHelp = 0;
    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    UINT m_nIdleFlags = 0;
    CRect m_rectBorder;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    std::vector<CControlBar*> m_listControlBars;

    int OnCreate(CREATESTRUCTA* cs) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    void OnMenuSelect(UINT item, UINT flags, HMENU menu) override;
    void OnEnterIdle(UINT why, CWnd* who) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    // A tool tip's text for a command (a tool-bar button): the part of its string after "\n".
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnHelpInfo(WPARAM wParam, LPARAM lParam);
    void OnUpdateControlBarMenu(CCmdUI* cmdUI);
    BOOL OnBarCheck(UINT id);
    void OnUpdateKeyIndicator(CCmdUI* cmdUI);

protected:
    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    HMENU m_hMenuDefault = nullptr;
    DECLARE_MESSAGE_MAP()
};
