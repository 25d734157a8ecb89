/*
 * Shows the stored shop jobs in a list on a worksheet tab, where a check box puts a job into the
 * current estimate or takes it out. The store is loaded when the page is constructed and saved
 * when it is destroyed; the list rows hold plain pointers to its entries. Whether a box is checked
 * is not stored: refreshList looks each job up in the estimate by id. So every handler that
 * changes a job or the estimate rebuilds the list afterwards instead of patching a row.
 */
#include "estimates/worksheet/CustomPartsPage.h"

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimatePrintout.h"
#include "estimates/worksheet/CustomItemDlg.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/ShopJobs.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"
#include "shell/controls/Colors.h"

namespace kez {

namespace {

constexpr int kButtonWidth = 100;

}  // namespace

RECT ShopJobList::checkBoxRect(const RECT& line) const
{
    const LONG left = line.right - kBoxRightGap;
    return RECT{left, line.top, left + kBoxSide, line.top + kBoxSide};
}

std::string ShopJobList::amountText(int item) const
{
    // The list box answers a bad index with -1, which arrives here as a pointer, so both that and
    // null give an empty text.
    auto* part = reinterpret_cast<CustomPart*>(GetItemDataPtr(item));
    // The job's total is its sub total as the estimate takes it: percentage charges included.
    return part && part != reinterpret_cast<CustomPart*>(-1) ? part->job->totalText() : "";
}

void ShopJobList::DrawItem(DRAWITEMSTRUCT* item)
{
    // The box is drawn by the list; a change of focus changes nothing else.
    if (!item || item->itemID == static_cast<UINT>(-1) ||
        !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    auto* part = reinterpret_cast<CustomPart*>(item->itemData);
    const ColorTable& c = colors();
    bool selected = (item->itemState & ODS_SELECTED) != 0;
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    HBRUSH brush = CreateSolidBrush(selected ? c.buttonShadow : c.window);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    // Tested only after the background is painted, so a row without a job is still cleared.
    if (!part)
        return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, selected ? GetSysColor(COLOR_BTNTEXT) : c.windowText);
    std::string name = customJobName(*part->job);
    TextOutA(dc, r.left + 5, r.top + 1, name.c_str(), static_cast<int>(name.size()));
    const std::string amount = amountText(static_cast<int>(item->itemID));
    // The amount's width is needed to make it end at a fixed distance from the right edge, which
    // lines the amounts up.
    SIZE size{};
    GetTextExtentPoint32A(dc, amount.c_str(), static_cast<int>(amount.size()), &size);
    TextOutA(dc, r.right - kAmountRightGap - size.cx, r.top + 1, amount.c_str(),
             static_cast<int>(amount.size()));
}

BEGIN_MESSAGE_MAP(CustomPartsPage, TabPage)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CustomPartsPage::CustomPartsPage(TabControl* tabs)
    : TabPage("Shop &Jobs", IDD_WORKSHEET_SHOP_JOBS, tabs),
      store_(std::make_unique<CustomPartStore>(CustomPartStore::defaultPath()))
{
    // The page has no window yet at this point, so the message is shown without an owner.
    store_->load([] {
        platform::showMessageBox(nullptr, fw::loadResourceString(IDS_SHOP_JOB_UNREADABLE), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, IDH_SHOP_JOB_UNREADABLE);
    });
}

CustomPartsPage::~CustomPartsPage()
{
    store_->save();
    // Done here, while the buttons and the list are still alive as members; they are destroyed
    // after this body.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CustomPartsPage::OnInitDialog()
{
    TabPage::OnInitDialog();
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    // The sizes given here are placeholders, replaced by the OnSize call at the end.
    newButton_.Create("&New...", button, CRect(0, 0, kButtonWidth, 20), this,
                      IDC_SHOP_JOB_NEW);
    editButton_.Create("Ed&it...", button, CRect(0, 0, kButtonWidth, 20), this, IDC_SHOP_JOB_EDIT);
    deleteButton_.Create("De&lete...", button, CRect(0, 0, kButtonWidth, 20), this,
                         IDC_SHOP_JOB_DELETE);
    okButton_.Create("&OK", button, CRect(0, 0, kButtonWidth, 20), this, IDC_SHOP_JOB_OK);
    list_.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY |
                     LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                 CRect(10, 10, 200, 200), this, IDC_SHOP_JOB_LIST);
    refreshList(false);
    CRect client;
    GetClientRect(&client);
    // Called by hand because a size message that came before the list existed was passed over.
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

void CustomPartsPage::OnSize(UINT type, int cx, int cy)
{
    TabPage::OnSize(type, cx, cy);
    if (!list_.m_hWnd)
        return;
    const int a = systemFontHeightOr16();
    // With a font height of 16 and a page of 500 by 300, the list starts at 10, 35 and is 370 by
    // 245. That leaves 10 pixels to the buttons and 20 below. The lower limits keep the sizes from
    // going negative on a very small page.
    list_.MoveWindow(10, 2 * a + 3, std::max(50, cx - 130), std::max(20, cy - 2 * a - 23));
    // In the same example the buttons stand at x = 390 and are 22 high: New at 30, Edit at 62 and
    // Delete at 94, 10 pixels apart. OK hangs from the bottom edge, at 268.
    const int x = cx - 110;
    newButton_.MoveWindow(x, 30, kButtonWidth, a + 6);
    editButton_.MoveWindow(x, a + 46, kButtonWidth, a + 6);
    deleteButton_.MoveWindow(x, 2 * a + 62, kButtonWidth, a + 6);
    okButton_.MoveWindow(x, cy - a - 16, kButtonWidth, a + 6);
    Invalidate();
}

BOOL CustomPartsPage::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'X' && list_.m_hWnd) {
        list_.SetFocus();
        return TRUE;
    }
    return TabPage::PreTranslateMessage(msg);
}

bool CustomPartsPage::jobInEstimate(const EstimateNode& job)
{
    Estimate* estimate = currentEstimate().estimate(true);
    // Without an estimate no job counts as being in it.
    return estimate && estimate->findNode(job.id(), EstimateNode::ById) != nullptr;
}

void CustomPartsPage::putInEstimate(const EstimateNode& job, bool in)
{
    Estimate* estimate = currentEstimate().estimate(true);
    // A refusal is silent, so callers refresh the list afterwards to show what the estimate really
    // holds.
    if (!estimate || !takesChanges(*estimate))
        return;
    // The estimate gets a copy of its own and the store keeps its job. Taking out a job that is
    // not there does nothing.
    if (in)
        estimate->addNode(std::make_unique<EstimateNode>(job, true),
                          Estimate::OtherVehicle::TakeLine, Estimate::AccessCharge::Add);
    else if (EstimateNode* line = estimate->findNode(job.id(), EstimateNode::ById))
        estimate->removeNode(line);
}

void CustomPartsPage::enableJobButtons(bool on)
{
    if (editButton_.m_hWnd)
        editButton_.EnableWindow(on);
    if (deleteButton_.m_hWnd)
        deleteButton_.EnableWindow(on);
}

void CustomPartsPage::refreshList(bool keepSelection)
{
    if (!list_.m_hWnd)
        return;
    list_.SetRedraw(FALSE);
    // Both are read before the list is emptied, which would lose them.
    int top = list_.GetTopIndex();
    int selected = list_.GetCurSel();
    list_.ResetContent();
    for (int i = 0; i < store_->count(); ++i) {
        CustomPart* part = store_->entry(i);
        int at = list_.AddString(customJobName(*part->job).c_str());
        // The store keeps ownership, so a row must not be used once its entry is gone.
        list_.SetItemDataPtr(at, part);
        list_.SetCheck(at, jobInEstimate(*part->job) ? 1 : 0);
    }
    list_.SetTopIndex(top);
    list_.SetRedraw(TRUE);
    // Turning redraw back on does not by itself repaint what changed meanwhile.
    list_.Invalidate();
    // The selection is kept by row, not by job: if a job lands above row 2, row 2 stays selected
    // but shows another one. With 4 rows left, a selection of 4 is out of range and is dropped.
    bool keep = keepSelection && selected >= 0 && selected < list_.GetCount();
    if (keep)
        list_.SetCurSel(selected);
    // Selecting from code sends no LBN_SELCHANGE, so the buttons are set here as well.
    enableJobButtons(keep);
}

bool CustomPartsPage::refresh()
{
    refreshList(true);
    return TabPage::refresh();
}

void CustomPartsPage::OnNew()
{
    CustomItemDlg dialog(this);
    std::unique_ptr<EstimateNode> job = dialog.create();
    if (!job)
        return;
    CustomPart* part = store_->add(std::move(job));
    refreshList(true);
    // The copy is made after the list gave the new lines their ids.
    putInEstimate(*part->job, true);
    // The new row was listed before the estimate had the job; this second pass checks its box.
    refreshList(true);
    SetFocus();
}

void CustomPartsPage::OnEdit()
{
    int selected = list_.GetCurSel();
    auto* part = selected < 0 ? nullptr : static_cast<CustomPart*>(list_.GetItemDataPtr(selected));
    if (!part)
        return;
    CustomItemDlg dialog(this);
    // The edit changes the stored job in place, so the entry pointer stays good. A kept edit may
    // have changed the name, so the entry is placed anew.
    if (dialog.edit(*part->job))
        store_->reposition(part);
    refreshList(true);
    SetFocus();
}

void CustomPartsPage::OnDelete()
{
    int selected = list_.GetCurSel();
    if (selected < 0)
        return;
    if (platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_SHOP_JOB_DELETE), "",
                                 MB_YESNO | MB_ICONEXCLAMATION | MB_HELP, IDH_SHOP_JOB_DELETE) == IDYES) {
        // Only the store's entry is marked; nothing here takes the job out of the estimate.
        store_->markDeleted(static_cast<CustomPart*>(list_.GetItemDataPtr(selected)));
        // The old row now shows another job or none, so the selection is dropped and Edit and
        // Delete stay off until a new choice.
        refreshList(false);
    }
    SetFocus();
}

BOOL CustomPartsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDC_SHOP_JOB_LIST:
        // The rows are compared with the estimate, so one that already agrees is left alone and a
        // repeated notification changes nothing.
        if (code == CLBN_CHKCHANGE) {
            // The line whose box no longer says what the estimate holds is the one changed; a
            // read-only estimate refuses it and the list shows the estimate as it stands.
            for (int at = 0; at < list_.GetCount(); ++at) {
                auto* part = static_cast<CustomPart*>(list_.GetItemDataPtr(at));
                bool checked = list_.GetCheck(at) == 1;
                if (part && checked != jobInEstimate(*part->job))
                    putInEstimate(*part->job, checked);
            }
            refreshList(true);
            return TRUE;
        }
        if (code == LBN_DBLCLK) {
            // Does nothing when no row is selected, as OnEdit checks that itself.
            OnEdit();
            return TRUE;
        }
        if (code == LBN_SELCHANGE) {
            enableJobButtons(list_.GetCurSel() >= 0);
            return TRUE;
        }
        // Other list notifications go on to the base class.
        break;
    case IDC_SHOP_JOB_NEW: OnNew(); return TRUE;
    case IDC_SHOP_JOB_EDIT: OnEdit(); return TRUE;
    case IDC_SHOP_JOB_DELETE: OnDelete(); return TRUE;
    case IDC_SHOP_JOB_OK:
        // Only goes to the first page; the jobs are saved when this page is destroyed.
        if (auto* tabs = dynamic_cast<TabControl*>(GetParent()))
            tabs->selectPage(0);
        return TRUE;
    default: break;
    }
    return TabPage::OnCommand(wParam, lParam);
}

void CustomPartsPage::print(PrinterManager* printer, const std::string& title)
{
    if (!printer)
        return;
    // Asked for first, because the text is made to fit the digits pageDigits finds for this page.
    LayoutContext page = printer->pageInfo();
    printer->printText(shopJobsPrintText(*store_, pageDigits(page), title), 2);
}

}  // namespace kez
