/*
 * Runs the index dialog's controls and confirms the choice made in them. Opening the dialog has
 * the index fill the tree and the list, and typing refills the list. A selected list line is
 * turned into a tree selection, so going to an entry needs only the tree's selected item. The list
 * and the tree both set chosen_, which OnOK tests before it lets the index go.
 */
#include "pages/views/AtoZDlg.h"

#include <utility>

#include "pages/views/AtoZ.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

namespace {

// How many entries before a list line's entry are looked at for one with a tree item.
constexpr int kTreeItemLookBack = 19;
// How many items stay visible above the item a list line selects.
constexpr int kItemsAbove = 8;

}  // namespace

BEGIN_MESSAGE_MAP(AtoZDlg, CDialog)
    ON_LBN_SELCHANGE(AtoZDlg::GroupList, onListSelChange)
    ON_EN_CHANGE(AtoZDlg::SearchField, onSearchChanged)
    ON_LBN_DBLCLK(AtoZDlg::GroupList, OnOK)
    ON_NOTIFY(NM_DBLCLK, AtoZDlg::IndexTree, onTreeDblClk)
    ON_NOTIFY(NM_CLICK, AtoZDlg::IndexTree, onTreeClick)
    ON_NOTIFY(TVN_ITEMEXPANDEDA, AtoZDlg::IndexTree, onTreeItemExpanded)
    ON_NOTIFY(NM_SETFOCUS, AtoZDlg::IndexTree, onTreeSetFocus)
END_MESSAGE_MAP()

AtoZDlg::AtoZDlg(AtoZ& index, std::string searchText, CWnd* parent)
    : CDialog(kTemplate, parent), index_(index), searchText_(std::move(searchText))
{
}

void AtoZDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IndexTree, tree_);
    DDX_Control(dx, GroupList, list_);
    DDX_Control(dx, SearchField, search_);
    DDX_Text(dx, SearchField, searchText_);
    DDX_LBString(dx, GroupList, listText_);
}

BOOL AtoZDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWaitCursor wait;
    index_.buildTree();
    index_.fillList();
    search_.SetFocus();
    search_.SetSel(0, -1);
    // Cleared after the focus has moved, since a focus on the tree sets it.
    chosen_ = false;
    // FALSE keeps the focus set above; TRUE would let the dialog manager move it to the first
    // control.
    return FALSE;
}

void AtoZDlg::onSearchChanged()
{
    index_.fillList();
    if (auto* full = dynamic_cast<AtoZFull*>(&index_))
        full->searchText = searchText_;
}

void AtoZDlg::OnOK()
{
    CWnd* focus = CWnd::GetFocus();
    // Enter in the search field arrives here as OK too; it only refills the list and leaves the
    // dialog open.
    if (focus && focus->m_hWnd == search_.m_hWnd) {
        index_.fillList();
        return;
    }
    // Chosen counts only with an item to go to: a focused tree with nothing selected has none.
    if (chosen_ && tree_.GetSelectedItem()) {
        index_.goToSelection();
        CDialog::OnOK();
        return;
    }
    AfxMessageBox(IDS_ATOZ_NOTHING_CHOSEN, MB_OK | MB_ICONERROR | MB_HELP,
                  IDH_ATOZ_NOTHING_CHOSEN);
}

void AtoZDlg::OnCancel()
{
    CDialog::OnOK();
}

void AtoZDlg::onListSelChange()
{
    auto* full = dynamic_cast<AtoZFull*>(&index_);
    int line = list_.GetCurSel();
    if (!full || !full->list() || line < 0)
        return;
    const auto& entries = full->list()->entries();
    int i = static_cast<int>(list_.GetItemData(line));
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return;
    // An entry without a tree item borrows the nearest earlier one that has one: from entry 40,
    // with 39 flagged too and 38 not, i becomes 38.
    if (entries[static_cast<size_t>(i)].flags & CComNames::NoTreeItem) {
        for (int back = 1; back <= kTreeItemLookBack; ++back) {
            if (i - back < 0)
                return;  // the start of the list came first
            if (!(entries[static_cast<size_t>(i - back)].flags & CComNames::NoTreeItem)) {
                i -= back;
                break;
            }
        }
    }
    chosen_ = true;
    // An alias is the index of the entry whose tree item stands for this one; it is followed once.
    if (int alias = entries[static_cast<size_t>(i)].alias; alias != -1)
        i = alias;
    HTREEITEM item = full->treeItem(i);
    if (!item)
        return;
    HTREEITEM top = item;
    for (int up = 0; up < kItemsAbove; ++up) {
        HTREEITEM previous = tree_.GetNextItem(top, TVGN_PREVIOUSVISIBLE);
        if (!previous)
            break;
        top = previous;
    }
    // This only scrolls; the selection follows, when the item is already in view with its context
    // above it.
    tree_.SendMessage(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(top));
    tree_.SelectItem(item);
}

void AtoZDlg::onTreeDblClk(NMHDR*, LRESULT* result)
{
    if (doubleClickConfirms_)
        OnOK();
    *result = 0;
}

void AtoZDlg::onTreeClick(NMHDR*, LRESULT* result)
{
    chosen_ = true;
    list_.SetCurSel(-1);
    doubleClickConfirms_ = true;
    *result = 0;
}

void AtoZDlg::onTreeItemExpanded(NMHDR*, LRESULT* result)
{
    // The notification also comes when a branch closes, so either change holds back the
    // confirmation until the next click.
    doubleClickConfirms_ = false;
    *result = 0;
}

void AtoZDlg::onTreeSetFocus(NMHDR*, LRESULT* result)
{
    chosen_ = true;
    *result = 0;
}

}  // namespace kez
