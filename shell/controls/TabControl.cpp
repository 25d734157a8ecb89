/*
 * Shows one dialog page at a time inside a tab control, with pages_ and the tabs sharing the same
 * index. A click on a tab arrives first as OnSelChanging, where the current page may refuse, and
 * then as OnSelChange, which calls selectPage; the mnemonic keys reach selectPage through
 * selectByMnemonic. selected_ remembers the page selectPage last showed, while page(-1) asks the
 * control for its current tab. The owner has to forward both notifications and keep the pages
 * alive as long as the control uses them.
 */
#include "shell/controls/TabControl.h"

#include "platform/framework/Frame.h"
#include "platform/framework/WinApp.h"
#include "shell/services/ShellCommands.h"

namespace kez {

// --- TabPage --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TabPage, CDialog)
    ON_WM_SYSKEYDOWN()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TabPage::TabPage(const std::string& caption, UINT templateId, TabControl* parent)
    : CDialog(templateId, parent), templateId_(templateId), caption_(caption), tabs_(parent)
{
    tabItem_.mask = TCIF_TEXT | TCIF_PARAM;
    // The item points into the buffer of caption_, so the caption must not be reassigned while the
    // item is in use.
    tabItem_.pszText = caption_.data();
    tabItem_.cchTextMax = static_cast<int>(caption_.size());
    tabItem_.lParam = reinterpret_cast<LPARAM>(this);
}

BOOL TabPage::PreTranslateMessage(MSG* msg)
{
    // Letter keys have their upper-case character as key code, so they compare directly with 'A'
    // to 'Z'. The message is not consumed here and may reach OnSysKeyDown as well; the second
    // selectPage for the same index then returns at once.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam >= 'A' && msg->wParam <= 'Z' && tabs_)
        tabs_->selectByMnemonic(static_cast<UINT>(msg->wParam));
    // A page is a dialog inside the main window, whose keyboard handling hands every key to the
    // focused control: the main window's accelerators held with Ctrl or Alt (Ctrl+P) go first,
    // as on a form view; plain keys (F2 in the grid) stay the control's.
    const bool chord = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    if (chord && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN))
        if (CFrameWnd* frame = GetTopLevelFrame(); frame && frame->PreTranslateMessage(msg))
            return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void TabPage::OnSysKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (tabs_)
        tabs_->selectByMnemonic(key);
    CDialog::OnSysKeyDown(key, repeat, flags);
}

void TabPage::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_ESCAPE) {
        OnCancel();
        return;
    }
    CDialog::OnKeyDown(key, repeat, flags);
}

void TabPage::OnCancel()
{
    // Only the page of the current tab is asked; if it refuses, the command is not sent and the
    // worksheet stays.
    if (tabs_ && tabs_->page(-1) == this && !allowsChange())
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kPreviousFeatureCommand);
}

bool TabPage::refresh()
{
    Invalidate(TRUE);
    return true;
}

// --- TabControl -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(TabControl, CTabCtrl)
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void TabControl::addPage(TabPage* page)
{
    pages_.push_back(page);
    // Inserting at the item count appends the tab, which keeps its index equal to the page's: the
    // third page is 2 in both.
    InsertItem(GetItemCount(), &page->tabItem());
}

CRect TabControl::displayArea(const CRect& client)
{
    CRect area = client;
    AdjustRect(FALSE, &area);
    return area;
}

void TabControl::selectPage(int index)
{
    // Also covers a mnemonic without a page: with three pages, 'T' asks for index 3 and nothing
    // happens.
    if (index == selected_ || index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    // selected_ is -1 until the first page is shown, so there may be nothing to hide.
    if (selected_ >= 0) {
        TabPage* old = pages_[static_cast<size_t>(selected_)];
        if (old->m_hWnd) {
            old->ShowWindow(SW_HIDE);
            // Disabling the hidden page keeps it from taking keyboard input.
            old->EnableWindow(FALSE);
        }
    }
    TabPage* next = pages_[static_cast<size_t>(index)];
    // The window is made once and afterwards only hidden, so a page keeps the contents of its
    // controls between visits.
    if (!next->m_hWnd)
        next->Create(next->templateId(), this);
    CRect client;
    GetClientRect(&client);
    CRect area = displayArea(client);
    next->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    next->refresh();
    next->ShowWindow(SW_SHOW);
    next->EnableWindow(TRUE);
    next->SetFocus();
    selected_ = index;
    // After a click the control has already moved its tab, but after a mnemonic it has not.
    // SetCurSel sends no selection notification, so this does not call back into selectPage.
    SetCurSel(index);
}

TabPage* TabControl::page(int index) const
{
    if (index < 0) {
        // Without a window there is no current tab to ask for, and the answer is null.
        int tab = m_hWnd ? GetCurSel() : -1;
        return tab >= 0 && tab < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(tab)]
                                                                 : nullptr;
    }
    return index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

bool TabControl::currentPageAllowsChange() const
{
    // With no current page the answer is false, so the change is refused.
    TabPage* current = page(-1);
    return current && current->allowsChange();
}

// A non-zero result tells the control to stay on its present tab.
void TabControl::OnSelChanging(NMHDR*, LRESULT* result)
{
    *result = currentPageAllowsChange() ? 0 : TRUE;
}

void TabControl::OnSelChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    selectPage(GetCurSel());
}

void TabControl::selectByMnemonic(UINT key)
{
    switch (key) {
    case 'E': selectPage(0); break;
    case 'U': selectPage(1); break;
    case 'J': selectPage(2); break;
    case 'T': selectPage(3); break;
    default: break;
    }
}

void TabControl::OnSize(UINT type, int cx, int cy)
{
    CTabCtrl::OnSize(type, cx, cy);
    MoveWindow(0, 0, cx, cy, TRUE);
    // Only the page on show is resized; the others are fitted by selectPage when they are next
    // selected.
    TabPage* current = selected_ >= 0 ? pages_[static_cast<size_t>(selected_)] : nullptr;
    if (current && current->m_hWnd) {
        CRect area = displayArea(CRect(0, 0, cx, cy));
        current->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

void TabControl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_TAB) {
        // Tab moves the focus from the row of tabs into the page, or clears it when the page has
        // no window.
        if (TabPage* current = page(-1); current && current->m_hWnd)
            current->SetFocus();
        else
            ::SetFocus(nullptr);
    }
    CTabCtrl::OnKeyDown(key, repeat, flags);
}

}  // namespace kez
