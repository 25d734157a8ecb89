/*
 * Gives a dialog the bars, prompts and idle updates of a frame window. createBars makes the bars,
 * grows the dialog by their room and, when modeless, starts a timer; updateBars then runs from
 * that timer, the modal loop's idle message or menu idling, and asks the dialog's update handlers
 * for the state of panes and buttons. Prompts travel as WM_SETMESSAGESTRING, whose handler records
 * the id so that menus, tool tips and mouse moves can replace or restore the text. DoModal sets
 * the modal flag before createBars can read it.
 */
#include "reusable/windows/TBDialog.h"

#include <algorithm>

#include "platform/framework/Frame.h"
#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/os/StringTable.h"

namespace BRReusable::MFCHelpers {

namespace {

const UINT kDefaultIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                   ID_INDICATOR_SCRL};

// The wide form of the tool-tip text request.
struct ToolTipTextW {
    NMHDR hdr;
    char16_t* lpszText;
    // Holds 79 characters and the ending null; onToolTipText cuts its tip to match.
    char16_t szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
};

// The state an update handler sets on one indicator pane: a disabled pane shows no text.
class PaneCmdUI : public CCmdUI {
public:
    explicit PaneCmdUI(CStatusBar& bar) : bar_(bar) {}
    void Enable(BOOL on) override
    {
        // Tells DoUpdate that a handler has decided the state, so it does not apply its own
        // default.
        m_bEnableChanged = TRUE;
        const int index = static_cast<int>(m_nIndex);
        const UINT style = bar_.GetPaneStyle(index);
        const UINT next = on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            bar_.SetPaneStyle(index, next);
    }
    // A checked pane is drawn raised; zero takes the raised border away.
    void SetCheck(int check) override
    {
        const int index = static_cast<int>(m_nIndex);
        const UINT style = bar_.GetPaneStyle(index);
        const UINT next = check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            bar_.SetPaneStyle(index, next);
    }
    void SetText(const char* text) override { bar_.SetPaneText(static_cast<int>(m_nIndex), text); }

private:
    CStatusBar& bar_;
};

// Whether the bar is shown in its dialog (whether or not the dialog is).
bool shown(const CControlBar& bar) { return (bar.GetStyle() & WS_VISIBLE) != 0; }

// The prompt of a command string: the text before the first line break found from its second
// character on; empty when there is none.
std::string promptOf(const std::string& text)
{
    // "Save the file\nSave" gives "Save the file", while "Save" and "\nSave" both give an empty
    // prompt.
    const size_t newline = text.size() > 1 ? text.find('\n', 1) : std::string::npos;
    return newline == std::string::npos ? std::string() : text.substr(0, newline);
}

}  // namespace

// --- TBDlgToolBar ----------------------------------------------------------------------------

CSize TBDlgToolBar::buttonSize() const
{
    // The reply packs the width in the low word and the height in the high word: 0x00160018 is 24
    // wide and 22 high.
    const auto size = static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETBUTTONSIZE, 0, 0));
    return CSize(LOWORD(size), HIWORD(size));
}

void TBDlgToolBar::setButtonTexts(const ButtonText* texts, int count, bool show)
{
    // A call before the window exists leaves the flag unset, so a later call can still do the
    // work.
    if (textsSet_ || !m_hWnd)
        return;
    textsSet_ = true;
    // Remembered now because showButtonTexts takes the style off the control when it hides the
    // texts, and could not tell afterwards whether to put it back.
    listStyle_ = (::SendMessageA(m_hWnd, TB_GETSTYLE, 0, 0) & TBSTYLE_LIST) != 0;
    plainSize_ = buttonSize();
    for (int i = 0; i < count; ++i) {
        // The index is negative for a command that has no button on this bar; its text is skipped.
        const int index = CommandToIndex(texts[i].command);
        if (index >= 0)
            SetButtonText(index, texts[i].text);
    }
    ::SendMessageA(m_hWnd, TB_AUTOSIZE, 0, 0);
    // Measured after the texts are in and the control has resized itself, so it differs from
    // plainSize_ by the room the texts need.
    textSize_ = buttonSize();
    showButtonTexts(show);
}

// Relies on the sizes measured by setButtonTexts, which therefore has to run first.
void TBDlgToolBar::showButtonTexts(bool show)
{
    if (!m_hWnd)
        return;
    if (listStyle_) {
        auto style = static_cast<DWORD>(::SendMessageA(m_hWnd, TB_GETSTYLE, 0, 0));
        style = show ? (style | TBSTYLE_LIST) : (style & ~TBSTYLE_LIST);
        ::SendMessageA(m_hWnd, TB_SETSTYLE, 0, static_cast<LPARAM>(style));
    }
    // The control sizes its buttons to fit any texts it shows, so hiding them takes a text row
    // count of 0.
    ::SendMessageA(m_hWnd, TB_SETMAXTEXTROWS, show ? 1 : 0, 0);
    SetSizes(show ? textSize_ : plainSize_, m_sizeImage);
}

// --- TBDlgToolBarCmdUI -----------------------------------------------------------------------

TBDlgToolBarCmdUI::TBDlgToolBarCmdUI(CToolBar& toolBar, int index, UINT command)
    : toolBar_(toolBar)
{
    m_nIndex = static_cast<UINT>(index);
    m_nID = command;
    m_pOther = &toolBar;
}

// Works on the button by command id, not by index. Bits are added before others are removed, so a
// bit named in both ends up cleared. The button is written and the bar repainted only on a change,
// which keeps the repeated idle updates from flickering. Disabling a checked, enabled button turns
// 0x05 into 0x01: it stays checked.
void TBDlgToolBarCmdUI::setState(BYTE add, BYTE remove)
{
    HWND bar = toolBar_.m_hWnd;
    const auto state = static_cast<BYTE>(::SendMessageA(bar, TB_GETSTATE, m_nID, 0));
    const auto next = static_cast<BYTE>((state | add) & ~remove);
    if (next != state) {
        ::SendMessageA(bar, TB_SETSTATE, m_nID, MAKELONG(next, 0));
        ::InvalidateRect(bar, nullptr, TRUE);
    }
}

void TBDlgToolBarCmdUI::Enable(BOOL on)
{
    m_bEnableChanged = TRUE;
    // Disabling also releases the button, which could otherwise stay drawn as pressed.
    if (on)
        setState(TBSTATE_ENABLED, 0);
    else
        setState(0, TBSTATE_ENABLED | TBSTATE_PRESSED);
}

void TBDlgToolBarCmdUI::SetCheck(int check)
{
    // Checked and indeterminate exclude each other: 1 sets the first and clears the second, 2 does
    // the reverse, and any other value clears both.
    const BYTE add = check == 1 ? TBSTATE_CHECKED : check == 2 ? TBSTATE_INDETERMINATE : 0;
    setState(add, static_cast<BYTE>((TBSTATE_CHECKED | TBSTATE_INDETERMINATE) & ~add));
}

// --- TBDialog --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TBDialog, CDialog)
    ON_WM_ENTERIDLE()
    ON_MESSAGE(WM_POPMESSAGESTRING, onPopMessageString)
    ON_MESSAGE(WM_SETMESSAGESTRING, onSetMessageString)
    ON_WM_MENUSELECT()
    ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, onUpdateKeyIndicator)
    ON_COMMAND_EX_RANGE(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, onBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, onUpdateBarMenu)
    ON_WM_MOUSEMOVE()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_KICKIDLE, onKickIdle)
    ON_COMMAND(IDOK, onOkCommand)
    ON_COMMAND(IDCANCEL, onCancelCommand)
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, onToolTipText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, onToolTipText)
END_MESSAGE_MAP()

TBDialog::TBDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

TBDialog::~TBDialog() = default;

INT_PTR TBDialog::DoModal()
{
    // Set before the modal loop starts, because the dialog's initialisation runs inside the base
    // call and createBars reads the flag there. It is not reset afterwards.
    modal_ = true;
    return CDialog::DoModal();
}

// Runs in a fixed order: make the bars, measure the room they need, move the controls, grow the
// window, then place the bars. A bar that fails returns before the measuring, so the dialog keeps
// its designed size and no idle timer is started.
bool TBDialog::createBars(bool toolTips, bool statusBar, const UINT* indicators,
                          int indicatorCount, UINT toolBarId, DWORD toolBarStyle)
{
    if (toolTips) {
        EnableToolTips(TRUE);
        toolTips_ = true;
    }
    if (statusBar) {
        if (!indicators || indicatorCount <= 0) {
            indicators = kDefaultIndicators;
            indicatorCount = static_cast<int>(std::size(kDefaultIndicators));
        }
        if (!statusBar_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
            !statusBar_.SetIndicators(indicators, indicatorCount))
            return false;
        // Set only once both the window and its panes exist; layout, prompts and updates test this
        // flag.
        hasStatusBar_ = true;
        statusBar_.SetPaneText(0, fw::loadResourceString(AFX_IDS_IDLEMESSAGE).c_str());
        UINT id = 0, style = 0;
        int width = 0;
        // Reads the pane's id and width back so that only its style changes; stretching lets the
        // message pane take the width the indicators leave.
        statusBar_.GetPaneInfo(0, id, style, width);
        statusBar_.SetPaneInfo(0, id, style | SBPS_STRETCH, width);
    }
    if (toolBarId) {
        const DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | (toolTips ? CBRS_TOOLTIPS : 0);
        if (!toolBar_.CreateEx(this, toolBarStyle | (toolTips ? TBSTYLE_TOOLTIPS : 0), barStyle,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR))
            return false;
        hasToolBar_ = true;
        toolBar_.LoadToolBar(toolBarId);
    }
    if (hasStatusBar_ || hasToolBar_) {
        CRect start, left;
        GetClientRect(&start);
        // The query mode moves nothing; it only reports the client area left between the bars.
        // With a client area of 300 by 200, a tool bar 28 high and a status bar 20 high, the rest
        // runs from y 28 to 180: the controls move down by 28 and the window grows by 200 - 152 =
        // 48.
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &left);
        moveChildren(left.left - start.left, left.top - start.top);
        CRect window;
        GetWindowRect(&window);
        window.right += start.Width() - left.Width();
        window.bottom += start.Height() - left.Height();
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        layoutBars();
    }
    // A modal loop sends WM_KICKIDLE to its dialog; a modeless dialog has no loop of its own, so a
    // timer drives its updates.
    if (!modal_)
        SetTimer(kIdleTimer, kIdleTimerMs, nullptr);
    return true;
}

void TBDialog::moveChildren(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The walk follows the z-order, which SWP_NOZORDER leaves alone, so moving a child does not
    // disturb the walk.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // The bars are placed by RepositionBars instead.
        if (child == statusBar_.m_hWnd || child == toolBar_.m_hWnd)
            continue;
        // GetWindowRect answers in screen coordinates, but a child is positioned in its parent's
        // client coordinates, hence the mapping.
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TBDialog::layoutBars()
{
    // Moves the bars to the edges of the client area. The leftover id of 0 names no pane to fill
    // the rest, so the dialog's controls stay where they are.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
}

void TBDialog::updateBars()
{
    // A hidden status bar is skipped, but the tool bar below is updated whether or not it shows.
    if (hasStatusBar_ && shown(statusBar_)) {
        PaneCmdUI pane(statusBar_);
        pane.m_pOther = &statusBar_;
        pane.m_nIndexMax = static_cast<UINT>(statusBar_.GetCount());
        for (pane.m_nIndex = 0; pane.m_nIndex < pane.m_nIndexMax; ++pane.m_nIndex) {
            pane.m_nID = statusBar_.GetItemID(static_cast<int>(pane.m_nIndex));
            // FALSE leaves a pane without a handler as it is; the buttons below pass TRUE, which
            // disables a button whose command has no handler.
            if (pane.m_nID != ID_SEPARATOR)
                pane.DoUpdate(this, FALSE);
        }
    }
    if (hasToolBar_) {
        const auto count = static_cast<int>(::SendMessageA(toolBar_.m_hWnd, TB_BUTTONCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            TBBUTTON button{};
            ::SendMessageA(toolBar_.m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(i),
                           reinterpret_cast<LPARAM>(&button));
            // Separators count as buttons in the control's index but have no command to update.
            if (button.fsStyle & TBSTYLE_SEP)
                continue;
            TBDlgToolBarCmdUI ui(toolBar_, i, static_cast<UINT>(button.idCommand));
            ui.m_nIndexMax = static_cast<UINT>(count);
            ui.DoUpdate(this, TRUE);
        }
    }
}

LRESULT TBDialog::onKickIdle(WPARAM, LPARAM count)
{
    // Counts 0, 1 and 2 ask for another pass and 3 ends them, so a quiet spell starting at 0 gets
    // four updates.
    updateBars();
    // A few idle passes, tool bar or not: asking for idle time for ever would keep a modal
    // loop busy while nothing happens. The next message starts the passes again.
    return count < 3;
}

void TBDialog::OnTimer(UINT_PTR id)
{
    if (id != kIdleTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // As the program's main window the main loop's idle work updates the bars.
    if (AfxGetMainWnd() == this) {
        // Nothing but another createBars call starts the timer again.
        KillTimer(kIdleTimer);
        return;
    }
    updateBars();
}

// Arrives while a menu or a modal dialog owned by this one waits for input, when the usual idle
// updates do not reach it.
void TBDialog::OnEnterIdle(UINT why, CWnd* who)
{
    CDialog::OnEnterIdle(why, who);
    if (AfxGetMainWnd() == this)
        return;
    updateBars();
    // OnMenuSelect only notes the id, so the prompt text is loaded when the menu comes to rest,
    // not for each item passed over. The handler makes both ids equal, which stops the next idle
    // message from sending it again.
    if (why == MSGF_MENU && menuPromptId_ != shownPromptId_)
        SendMessage(WM_SETMESSAGESTRING, menuPromptId_);
}

void TBDialog::showPrompt(const std::string& text)
{
    // Without a status bar the text is dropped, though onSetMessageString still records the id.
    if (hasStatusBar_)
        statusBar_.SetPaneText(0, text.c_str());
}

// A text in lParam wins over the id in wParam; the id is recorded either way. Returns the id that
// was recorded before.
LRESULT TBDialog::onSetMessageString(WPARAM wParam, LPARAM lParam)
{
    const UINT previous = shownPromptId_;
    const auto id = static_cast<UINT>(wParam);
    if (lParam) {
        showPrompt(reinterpret_cast<const char*>(lParam));
    } else if (id == 0) {
        showPrompt("");
    } else if (id == AFX_IDS_IDLEMESSAGE) {
        // Shown whole: promptOf would return nothing for a text without a line break.
        showPrompt(fw::loadResourceString(AFX_IDS_IDLEMESSAGE));
    } else {
        // Longer strings are cut to 255 characters. An id without a string leaves the old text in
        // the pane.
        char text[256] = {};
        if (LoadStringA(AfxGetResourceHandle(), id, text, sizeof text) > 0)
            showPrompt(promptOf(text));
    }
    // Recorded even when no text was found, so that OnEnterIdle does not ask for the same id over
    // and over.
    menuPromptId_ = id;
    shownPromptId_ = id;
    return previous;
}

LRESULT TBDialog::onPopMessageString(WPARAM wParam, LPARAM lParam)
{
    // No earlier prompt is kept to go back to: the given id or text simply becomes the new prompt.
    return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

void TBDialog::OnMenuSelect(UINT item, UINT flags, HMENU menu)
{
    // Flags of 0xFFFF with a null menu mean that the menu has closed. The idle text is then set at
    // once, since no menu idling follows to show it.
    if (flags == 0xFFFF && !menu) {
        menuPromptId_ = AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    } else {
        menuPromptId_ = fw::menuItemPrompt(item, flags, fw::kDialogPromptlessItems);
    }
}

void TBDialog::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu)
{
    // The window menu is left to the system; other popups get their item states from the dialog's
    // update handlers just before they show.
    if (!sysMenu && popup)
        fw::updatePopupItems(*popup, this, true);
}

void TBDialog::OnMouseMove(UINT flags, CPoint point)
{
    // Set by onToolTipText: the first mouse move after a tip's prompt brings the idle text back,
    // and later moves cost nothing.
    if (promptShown_) {
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        promptShown_ = false;
    }
    CDialog::OnMouseMove(flags, point);
}

void TBDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Sizes that arrive before createBars has finished a bar find both flags false and lay out
    // nothing.
    if (hasStatusBar_ || hasToolBar_)
        layoutBars();
}

void TBDialog::onUpdateKeyIndicator(CCmdUI* ui)
{
    const int key = ui->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
                    : ui->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                    : VK_SCROLL;
    // The low bit of GetKeyState is the toggle state, not whether the key is held down. A pane of
    // a key that is off is disabled and so shows no text.
    ui->Enable((GetKeyState(key) & 1) != 0);
}

// Returning FALSE when the bar was never made lets the command go on to other handlers.
BOOL TBDialog::onBarCheck(UINT id)
{
    CControlBar* bar = id == AFX_IDW_TOOLBAR ? static_cast<CControlBar*>(&toolBar_)
                                             : static_cast<CControlBar*>(&statusBar_);
    if (!bar->m_hWnd)
        return FALSE;
    // Goes by the bar's own style, so the toggle also works while the dialog itself is hidden.
    const bool show = !shown(*bar);
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    const bool owned = id == AFX_IDW_TOOLBAR ? hasToolBar_ : hasStatusBar_;
    if (owned) {
        CRect barRect;
        bar->GetWindowRect(&barRect);
        // The window changes by the bar's height: hiding a bar 20 high takes a window of 300 to
        // 280, and showing it again restores 300.
        const int height = show ? barRect.Height() : -barRect.Height();
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height() + height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Only the tool bar lies above the controls, so only it shifts them.
        if (id == AFX_IDW_TOOLBAR)
            moveChildren(0, height);
    }
    layoutBars();
    return TRUE;
}

void TBDialog::onUpdateBarMenu(CCmdUI* ui)
{
    const CControlBar& bar = ui->m_nID == AFX_IDW_TOOLBAR ? static_cast<CControlBar&>(toolBar_)
                                                          : static_cast<CControlBar&>(statusBar_);
    // A bar that was never made shows as unchecked.
    ui->SetCheck(bar.m_hWnd && shown(bar));
}

BOOL TBDialog::onToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    // Both views lie over the same header; its code tells which one is real, and only that one is
    // read or written.
    auto* narrow = reinterpret_cast<NMTTDISPINFOA*>(header);
    auto* wide = reinterpret_cast<ToolTipTextW*>(header);
    const bool isWide = header->code == TTN_NEEDTEXTW;
    const UINT flags = isWide ? wide->uFlags : narrow->uFlags;
    // idFrom is a command id for a tool-bar button, but a window handle when TTF_IDISHWND is set;
    // the control's id then picks the string.
    UINT id = static_cast<UINT>(header->idFrom);
    if (flags & TTF_IDISHWND)
        id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    if (id == 0 || id == AFX_IDW_STATUS_BAR)
        return FALSE;
    const std::string text = fw::loadResourceString(id);
    // "Save the file\nSave" gives the tip "Save" and the prompt "Save the file". A string without
    // a break is all tip and leaves the status bar alone.
    const size_t newline = text.find('\n');
    std::string tip = newline == std::string::npos ? text : text.substr(newline + 1);
    tip.resize(std::min<size_t>(tip.size(), 79));
    if (isWide) {
        size_t n = 0;
        // Going through unsigned char keeps a byte such as 0xE9 at U+00E9; a signed char would be
        // widened to 0xFFE9.
        for (char c : tip)
            wide->szText[n++] = static_cast<char16_t>(static_cast<unsigned char>(c));
        wide->szText[n] = u'\0';
        wide->lpszText = wide->szText;
    } else {
        tip.copy(narrow->szText, tip.size());
        narrow->szText[tip.size()] = '\0';
        narrow->lpszText = narrow->szText;
    }
    const std::string prompt = newline == std::string::npos ? std::string() : text.substr(0, newline);
    if (!prompt.empty()) {
        // Sent, not posted, so the local string outlives its use. The id of 0 marks that no string
        // id stands behind the text.
        SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(prompt.c_str()));
        promptShown_ = true;
    }
    ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    *result = 0;
    return TRUE;
}

// Goes through the virtual OnOK, so a derived dialog's override is reached.
void TBDialog::onOkCommand() { OnOK(); }

void TBDialog::onCancelCommand() { OnCancel(); }

void TBDialog::OnOK()
{
    // The base ends a modal loop, which a modeless dialog does not have; that one is destroyed
    // here instead.
    if (modal_) {
        CDialog::OnOK();
        return;
    }
    // When the data exchange fails, the dialog stays open with the user's input.
    if (UpdateData(TRUE))
        DestroyWindow();
}

void TBDialog::OnCancel()
{
    if (modal_) {
        CDialog::OnCancel();
        return;
    }
    // Unlike OnOK, no data is read from the controls.
    DestroyWindow();
}

}  // namespace BRReusable::MFCHelpers
