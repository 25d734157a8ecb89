/*
 * Lists the saved estimates in an owner-drawn list box and gives back the file name of the one
 * chosen. chooseFile reads the index and runs the dialog; the rows are built by sortBy from
 * sorted_, which holds one ready order per column. Both sorted_ and the rows' item data point into
 * the entries of directory_, so after each load the orders must be rebuilt and the rows filled
 * again before an entry is used. A row's text is joined with tabs in sortBy and split at them in
 * OnDrawItem.
 */
#include "estimates/worksheet/EstimateLoadDlg.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <strings.h>

#include "estimates/EstimateFiles.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateTime.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/OwnerDraw.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// The position equals the EstimateLoadSort value, which lets sortBy press the button of the shown
// order by index.
constexpr int kSortButtons[4] = {IDC_LOAD_BY_NAME, IDC_LOAD_BY_VID, IDC_LOAD_BY_DATE, IDC_LOAD_BY_NUMBER};
// The columns' edges in dialog units.
constexpr int kColumnEdges[4][2] = {{5, 78}, {82, 184}, {188, 261}, {265, 355}};
// Set on the list box in OnInitDialog; the drawn columns take their places from kColumnEdges
// instead.
constexpr int kTabStops[3] = {94, 245, 355};

bool lessNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string vidText(const EstimateDirEntry& entry) { return entry.vid.empty() ? " " : entry.vid; }

}  // namespace

// The pointers refer to the caller's vector and hold only until it is changed. std::sort is not
// stable, so entries with equal keys may come in either order.
std::vector<EstimateDirEntry*> sortedEstimateEntries(std::vector<EstimateDirEntry>& entries, int sort)
{
    std::vector<EstimateDirEntry*> sorted;
    sorted.reserve(entries.size());
    for (EstimateDirEntry& entry : entries)
        sorted.push_back(&entry);
    auto by = [&](auto less) { std::sort(sorted.begin(), sorted.end(), less); };
    switch (sort) {
    case kSortByVid: by([](auto* a, auto* b) { return lessNoCase(a->vid, b->vid); }); break;
    case kSortBySaved:
        // Newest first; entries without a save time last.
        by([](auto* a, auto* b) {
            // When just one of the two has a save time, that one goes first. This test must
            // precede the text comparison to keep the ordering consistent.
            if (a->savedText.empty() != b->savedText.empty())
                return b->savedText.empty();
            // The arguments are swapped for descending order. Times are compared as text, so the
            // order is right as long as later times have greater texts.
            return lessNoCase(b->savedText, a->savedText);
        });
        break;
    case kSortByNumber: by([](auto* a, auto* b) { return a->serialNumber < b->serialNumber; }); break;
    default: by([](auto* a, auto* b) { return lessNoCase(a->name, b->name); }); break;
    }
    return sorted;
}

std::string fitColumnText(const std::string& text, int width,
                          const std::function<int(const std::string&)>& measure)
{
    if (measure(text) <= width)
        return text;
    std::string cut = text;
    // Room for the dots is counted at each step. At 10 pixels a character and a width of 60,
    // "ABCDEFGH" shrinks to "ABC...". If not even the dots fit, they are returned alone and the
    // clipping in drawColumnText cuts them.
    while (!cut.empty() && measure(cut + "...") > width)
        cut.pop_back();
    return cut + "...";
}

BEGIN_MESSAGE_MAP(EstimateLoadDlg, CDialog)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_BN_CLICKED(IDC_LOAD_BY_NAME, OnSortByName)
    ON_BN_CLICKED(IDC_LOAD_BY_VID, OnSortByVid)
    ON_BN_CLICKED(IDC_LOAD_BY_DATE, OnSortBySaved)
    ON_BN_CLICKED(IDC_LOAD_BY_NUMBER, OnSortByNumber)
    ON_BN_CLICKED(IDC_LOAD_DELETE, OnDelete)
    ON_LBN_SELCHANGE(IDC_LOAD_LIST, OnSelChange)
    ON_LBN_DBLCLK(IDC_LOAD_LIST, OnDoubleClick)
END_MESSAGE_MAP()

EstimateLoadDlg::EstimateLoadDlg(CWnd* parent)
    : CDialog(kTemplate, parent), directory_(std::make_unique<EstimateDirectory>(EstimateFiles::current()))
{
}

EstimateLoadDlg::~EstimateLoadDlg() = default;

std::string EstimateLoadDlg::chooseFile()
{
    // Cleared first because the result of DoModal is not looked at: only OnOK fills the name, so
    // it stays empty after Cancel.
    chosenFile_.clear();
    directory_->load();
    // An index too large to read whole is named; the estimates read within it are listed.
    if (directory_->tooLarge())
        fileTooLarge(directory_->folder().file(EstimateFiles::kIndexName)).report();
    if (directory_->entries().empty()) {
        platform::showMessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr,
                                 fw::loadResourceString(IDS_NO_SAVED_ESTIMATES), "",
                                 MB_OK | MB_ICONINFORMATION | MB_HELP, IDH_NO_SAVED_ESTIMATES);
        return {};
    }
    DoModal();
    return chosenFile_;
}

BOOL EstimateLoadDlg::OnInitDialog()
{
    EstimateWaitCursor wait;
    CDialog::OnInitDialog();
    list().SetTabStops(3, kTabStops);
    // This load replaces the entries chooseFile has read, so the orders are built after it and the
    // rows after the orders.
    directory_->load();
    buildSortedLists();
    // A new dialog has sortColumn_ -1, so this first call also writes the order to the profile,
    // even when it was just read from there.
    sortBy(getProfileInt(EstimateSetup::kSection, kSortKey, kSortBySaved));
    // FALSE keeps the focus that sortBy has given to the list; TRUE would let the dialog manager
    // set its own.
    return FALSE;
}

void EstimateLoadDlg::buildSortedLists()
{
    for (int sort = 0; sort < 4; ++sort)
        sorted_[static_cast<std::size_t>(sort)] = sortedEstimateEntries(directory_->entries(), sort);
}

void EstimateLoadDlg::sortBy(int sort)
{
    if (sort != sortColumn_)
        writeProfileInt(EstimateSetup::kSection, kSortKey, sort);
    sortColumn_ = sort;
    // A value outside 1 to 3, say 7 from the profile, shows the name order, while sortColumn_ and
    // the profile keep the 7.
    const int shown = sort >= 1 && sort <= 3 ? sort : kSortByName;
    for (int column = 0; column < 4; ++column)
        if (CWnd* button = GetDlgItem(kSortButtons[column]))
            button->SendMessage(BM_SETSTATE, column == shown ? TRUE : FALSE);
    CListBox& box = list();
    box.ResetContent();
    for (EstimateDirEntry* entry : sorted_[static_cast<std::size_t>(shown)]) {
        char text[1024];
        // The order of the fields must match kColumnEdges. A longer text is cut to the buffer's
        // 1023 characters.
        std::snprintf(text, sizeof text, "%s\t%s\t%s\t%d", entry->name.c_str(), vidText(*entry).c_str(),
                      EstimateInfo::formatTimeText(timeStampText(entry->displayTime(directory_->folder())))
                          .c_str(),
                      entry->serialNumber);
        const int index = box.AddString(text);
        // The entry travels with its row, so OnOK and OnDelete need not work out from the sort
        // order which estimate a row stands for.
        box.SetItemDataPtr(index, entry);
    }
    box.SetFocus();
    // Refilling the list has dropped the selection, so both buttons wait for OnSelChange.
    GetDlgItem(IDC_LOAD_DELETE)->EnableWindow(FALSE);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
}

void EstimateLoadDlg::OnSelChange()
{
    // Several estimates can be deleted together, but only one can be loaded. Delete is enabled
    // without a count, as OnDelete checks it itself.
    GetDlgItem(IDOK)->EnableWindow(list().GetSelCount() == 1);
    GetDlgItem(IDC_LOAD_DELETE)->EnableWindow(TRUE);
}

void EstimateLoadDlg::OnDoubleClick()
{
    if (list().GetSelCount() == 1)
        OnOK();
}

void EstimateLoadDlg::OnOK()
{
    // The list allows several selected items, so the item with the caret is taken.
    const int focused = list().GetCaretIndex();
    if (focused >= 0)
        if (auto* entry = static_cast<EstimateDirEntry*>(list().GetItemDataPtr(focused)))
            chosenFile_ = entry->fileName;
    CDialog::OnOK();
}

void EstimateLoadDlg::OnDelete()
{
    CListBox& box = list();
    const int count = box.GetSelCount();
    if (count <= 0)
        return;
    std::string question;
    if (count == 1) {
        question = fw::loadResourceString(IDS_DELETE_ESTIMATE);
    } else {
        char text[512];
        // The resource text serves as the format string and must hold one placeholder for an int.
        std::snprintf(text, sizeof text, fw::loadResourceString(IDS_DELETE_ESTIMATES).c_str(), count);
        question = text;
    }
    if (platform::showMessageBox(m_hWnd, question, "", MB_YESNO | MB_ICONINFORMATION | MB_HELP,
                                 IDH_DELETE_ESTIMATES) != IDYES)
        return;
    std::vector<int> items(static_cast<std::size_t>(count));
    box.GetSelItems(count, items.data());
    // The names first: removing reads the index again, and the entries go with it.
    std::vector<std::string> files;
    for (int item : items)
        if (auto* entry = static_cast<EstimateDirEntry*>(box.GetItemDataPtr(item)))
            files.push_back(entry->fileName);
    for (const std::string& file : files) {
        directory_->remove(file);
        std::string companion = file;
        // A file with "KEZ" in its name has a companion with "EST" in the same place, which goes
        // too: "KEZ12" also removes "EST12". Only the first "KEZ" is replaced.
        if (auto at = companion.find("KEZ"); at != std::string::npos) {
            companion.replace(at, 3, "EST");
            directory_->remove(companion);
        }
    }
    // Read before the rows are refilled, which would lose the scroll position; it is set again at
    // the end.
    const int top = box.GetTopIndex();
    directory_->load();
    buildSortedLists();
    sortBy(sortColumn_);
    box.SetTopIndex(top);
}

void EstimateLoadDlg::OnMeasureItem(int, MEASUREITEMSTRUCT* item) { item->itemHeight = kItemHeight; }

void EstimateLoadDlg::OnDrawItem(int, DRAWITEMSTRUCT* item)
{
    // A pure focus change needs no redrawing, since no focus rectangle is drawn here. An item ID
    // of -1 means an empty list, without a row to read.
    if (item->itemAction == ODA_FOCUS || item->itemID == static_cast<UINT>(-1))
        return;
    HDC dc = item->hDC;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // The old colors are kept and put back at the end, because the device context belongs to the
    // list box.
    const COLORREF oldText = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF oldBack = SetBkColor(dc, background);
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &item->rcItem, brush);
    DeleteObject(brush);
    CString text;
    list().GetText(static_cast<int>(item->itemID), text);
    const std::string& line = text.str();
    std::size_t start = 0;
    for (int column = 0; column < 4; ++column) {
        std::size_t end = line.find('\t', start);
        const std::string piece = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
        drawColumnText(dc, piece, kColumnEdges[column][0], kColumnEdges[column][1], item->rcItem);
        // The last field has no tab after it, which ends the loop; a row with fewer fields ends it
        // early.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

void EstimateLoadDlg::drawColumnText(HDC dc, const std::string& text, int left, int right,
                                     const RECT& item)
{
    RECT edges{left, 0, right, 0};
    // Turns dialog units into pixels by the dialog's font. With a base width of 8 the first
    // column, 5 to 78, becomes 10 to 156 and is 146 pixels wide.
    MapDialogRect(&edges);
    auto measure = [dc](const std::string& t) {
        SIZE size{};
        GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::string shown = fitColumnText(text, edges.right - edges.left, measure);
    RECT clip{edges.left, item.top, edges.right, item.bottom};
    ExtTextOutA(dc, edges.left, item.top + 1, ETO_CLIPPED, &clip, shown.c_str(),
                static_cast<UINT>(shown.size()), nullptr);
}

}  // namespace kez
