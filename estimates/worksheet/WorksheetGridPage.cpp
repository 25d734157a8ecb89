/*
 * Runs the estimate worksheet as a tab page: a grid of estimate lines under its headings, totals
 * and buttons below, and information boxes above when there is room. The handlers fetch the
 * current estimate, change it or have it loaded, and then bring the grid, totals, buttons and
 * boxes back in step with it by separate calls. Text typed in a cell goes through OnCellCommit to
 * the line editor, and a refusal is remembered in editRefused_ so that allowsChange can report it.
 * Positions come from layout, which works from the last client size and must run again whenever
 * the grid window is recreated.
 */
#include "estimates/worksheet/WorksheetGridPage.h"

#include <algorithm>
#include <cstdio>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateService.h"
#include "estimates/EstimateSetup.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/EstimatePrinting.h"
#include "estimates/worksheet/WorksheetDialogs.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

using platform::grid::cellField;
using platform::grid::cellRecord;
using platform::grid::HGN_CELLENTERED;
using platform::grid::HGN_EDITEND;
using platform::grid::HGN_KILLFOCUS;
using platform::grid::HGN_SETFOCUS;
using platform::grid::kNoRecord;
using platform::grid::packCell;

// Profile setting for the information boxes; it counts as 1 when absent, so they show by default.
constexpr const char* kShowCustomerFieldsKey = "ShowCustomerFields";
constexpr int kNarrowScreen = 640;
constexpr int kButtonWidth = 170;
constexpr DWORD kGridKitStyle = 0xC088;

// The buttons in the order they are made, with their captions.
struct ButtonSpec {
    int id;
    const char* caption;
};
// The index here is also the index in buttons_: OnCreate makes the buttons in this order and
// button() finds one by the same position, so the table and the array must keep the same length.
constexpr ButtonSpec kButtons[] = {
    {IDC_ESTIMATE_ADD, "&Add Item..."},       {IDC_ESTIMATE_REMOVE, "&Remove Item..."},
    {IDC_ESTIMATE_PREVIOUS, "&Previous Estimate..."}, {IDC_ESTIMATE_SAVE, "&Save..."},
    {IDC_ESTIMATE_CLEAR, "&Clear..."},         {IDC_ESTIMATE_NEW_FROM_PREV, "&New From Prev..."},
};

// The boxes in the order of their control ids, from IDC_ESTIMATE_BOX_FIRST.
struct BoxSpec {
    const char* title;
    std::vector<const char*> labels;
};
// OnCreate gives a box as many rows as it has labels, and refreshInfo addresses those rows by
// number. Customer Information has five labels, so rows 0 to 4; a label added or moved here needs
// the matching setValue call changed too.
const BoxSpec kBoxes[] = {
    {"Estimate #", {""}},
    {"Saved Date", {""}},
    {"Service Writer", {""}},
    {"Customer Information", {"Name: ", "Address: ", " ", "Day:", "Evening:"}},
    {"Vehicle Information", {"Id: ", "Vehicle: ", "Engine: "}},
    {"Technician", {""}},
    {"Mileage", {""}},
};
// Indexes into boxes_, so the order must be that of kBoxes and of the rectangles in layout.
enum Box { NumberBox, SavedBox, WriterBox, CustomerBox, VehicleBox, TechBox, MileageBox };
// A heading's band frames its title with a pixel on either side; a column too narrow for title
// and frame is widened to the title and this much room about it.
constexpr int kHeadingFrame = 2;
// With a title 60 pixels wide, a column of 61 is below 60 + 2 and is widened to 70, while a column
// of 62 stays as it is.
constexpr int kHeadingPadding = 10;
constexpr const char* kHeadings[5] = {"Description", "Part / Rate", "Qty", "Price/Hours",
                                      "Extended"};

// The boxes need both a screen wider than 640 pixels and a setting of exactly 1. On a screen of
// 640 they stay hidden whatever the setting says.
bool screenShowsCustomerFields()
{
    return GetSystemMetrics(SM_CXSCREEN) > kNarrowScreen &&
           getProfileInt(EstimateSetup::kSection, kShowCustomerFieldsKey, 1) == 1;
}

// Reads handOverOpen, not the separate handOverPending flag that OnSave clears.
bool handOverPending() { return estimateServiceState().handOverOpen; }

// The resource string is used as the printf format, so it may hold one integer conversion and no
// other. A result over 511 characters is cut off.
std::string formatted(UINT stringId, int number)
{
    std::string format = fw::loadResourceString(stringId);
    char text[512];
    std::snprintf(text, sizeof text, format.c_str(), number);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(WorksheetGridPage, TabPage)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_COMMAND(IDC_ESTIMATE_PREVIOUS, OnPrevious)
    ON_COMMAND(IDC_ESTIMATE_SAVE, OnSave)
    ON_COMMAND(IDC_ESTIMATE_ADD, OnAddItem)
    ON_COMMAND(IDC_ESTIMATE_REMOVE, OnRemoveItem)
    ON_COMMAND(IDC_ESTIMATE_CLEAR, OnClear)
    ON_COMMAND(IDC_ESTIMATE_NEW_FROM_PREV, OnNewFromPrevious)
    ON_CONTROL(HGN_EDITEND, IDC_ESTIMATE_GRID, OnCellCommit)
    ON_CONTROL(HGN_CELLENTERED, IDC_ESTIMATE_GRID, OnCellEntered)
    ON_CONTROL(HGN_SETFOCUS, IDC_ESTIMATE_GRID, OnGridNotice)
    ON_CONTROL(HGN_KILLFOCUS, IDC_ESTIMATE_GRID, OnGridNotice)
    ON_COMMAND(kFontsChangedCommand, recreateGrid)
    ON_COMMAND(EstimateChangedCommand, OnEstimateChanged)
END_MESSAGE_MAP()

WorksheetGridPage::WorksheetGridPage(TabControl* tabs)
    : TabPage("&Estimate", kTemplate, tabs),
      editor_(grid_, *this,
              {[this](std::unique_ptr<EstimateNode> line) {
                   // A line the editor creates while committing a cell enters the estimate here,
                   // under the same other-vehicle rule as OnAddItem uses.
                   return estimate().addNode(std::move(line),
                                             Estimate::OtherVehicle::RefuseAndShow);
               },
               [this] { return &estimate().rates(); }, [this] { totals_.Invalidate(); }, {}})
{
}

WorksheetGridPage::~WorksheetGridPage()
{
    // The window is destroyed while the members that wrap its child windows still exist; they are
    // gone once this body has ended.
    if (m_hWnd)
        DestroyWindow();
}

// The page stores no pointer to the estimate but asks for the current one at each call. The result
// is dereferenced untested, so estimate(true) has to yield one.
Estimate& WorksheetGridPage::estimate() { return *currentEstimate().estimate(true); }

CButton& WorksheetGridPage::button(int id)
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (kButtons[i].id == id)
            return buttons_[i];
    // An id missing from kButtons yields the first button, Add Item, so a caller with a wrong id
    // would act on that one without notice.
    return buttons_[0];
}

bool WorksheetGridPage::createGrid()
{
    // The rectangle is only provisional; layout gives the grid its real place and column widths.
    return grid_.create("", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | kGridKitStyle,
                        CRect(0, 0, 100, 100), this, IDC_ESTIMATE_GRID) != FALSE;
}

int WorksheetGridPage::OnCreate(CREATESTRUCTA* create)
{
    if (CDialog::OnCreate(create) == -1)
        return -1;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i].Create(kButtons[i].caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                           CRect(0, 0, kButtonWidth, 20), this, static_cast<UINT>(kButtons[i].id));
    totals_.CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "", WS_CHILD | WS_VISIBLE,
                     CRect(0, 0, 100, 60), this, IDC_ESTIMATE_TOTALS);
    createGrid();
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const BoxSpec& spec = kBoxes[i];
        // Control ids run on from IDC_ESTIMATE_BOX_FIRST by index, so that range must stay free
        // for as many ids as there are boxes.
        boxes_[i].Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this,
                         static_cast<UINT>(IDC_ESTIMATE_BOX_FIRST + i));
        boxes_[i].setTitle(spec.title);
        boxes_[i].setRowCount(static_cast<int>(spec.labels.size()));
        for (std::size_t row = 0; row < spec.labels.size(); ++row)
            boxes_[i].setLabel(static_cast<int>(row), spec.labels[row]);
    }
    for (int box : {CustomerBox, VehicleBox, MileageBox})
        boxes_[static_cast<std::size_t>(box)].ShowWindow(SW_HIDE);
    // Must be set before the MoveWindow below, whose size change reaches layout through OnSize,
    // and layout chooses between showing and hiding the boxes by this flag.
    showCustomerFields_ = screenShowsCustomerFields();
    for (std::size_t i = 0; i < headings_.size(); ++i) {
        headings_[i].Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this,
                            static_cast<UINT>(IDC_ESTIMATE_HEADING_FIRST + i));
        headings_[i].setTitle(kHeadings[i]);
    }
    // Done last, because the resize lays out the children and measures the heading titles, which
    // needs the grid and headings to exist.
    if (CWnd* parent = GetParent()) {
        CRect client;
        parent->GetClientRect(&client);
        MoveWindow(0, 0, client.Width(), client.Height());
    }
    return 0;
}

void WorksheetGridPage::OnSize(UINT type, int cx, int cy)
{
    TabPage::OnSize(type, cx, cy);
    // The size is kept so that recreateGrid and toggleCustomerFields can lay the page out again
    // without a resize.
    clientWidth_ = cx;
    clientHeight_ = cy;
    layout(cx, cy);
}

void WorksheetGridPage::layout(int W, int H)
{
    // A size message can arrive before OnCreate has made the grid; there is nothing to place then.
    if (!grid_.m_hWnd)
        return;
    const int f = systemFontHeightOr16();
    int headingY = 5;
    if (showCustomerFields_) {
        // The boxes stand on a grid of four columns of width q. With W = 810 and f = 16, q is 200:
        // the first row runs from y 5 to 37, the customer box from 39 to 137 across two columns,
        // and the headings start at 142. The rectangles follow the order of the Box enum.
        const int q = (W - 10) / 4;
        const CRect places[] = {
            {5, 5, 5 + 2 * q, 5 + 2 * f},
            {2 * q + 5, 5, 3 * q + 5, 5 + 2 * f},
            {3 * q + 5, 5, 4 * q + 5, 5 + 2 * f},
            {5, 2 * f + 7, 5 + 2 * q, 8 * f + 9},
            {2 * q + 5, 2 * f + 7, 4 * q + 5, 6 * f + 7},
            {2 * q + 5, 6 * f + 9, 3 * q + 5, 8 * f + 9},
            {3 * q + 5, 6 * f + 9, 4 * q + 5, 8 * f + 9},
        };
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            boxes_[i].MoveWindow(&places[i]);
            boxes_[i].ShowWindow(SW_SHOW);
        }
        headingY = 8 * f + 14;
    } else {
        for (CVRMLabel& box : boxes_)
            box.ShowWindow(SW_HIDE);
    }
    // Two rows of buttons of height f + 10 are measured up from the bottom. With H = 600 and f =
    // 16 the lower row spans 569 to 595 and the upper 538 to 564, leaving 5 pixels below and
    // between them. Columns 175 apart leave the same gap beside buttons 170 wide.
    const int lower = H - f - 15;
    const int upper = H - 2 * f - 30;
    const struct {
        int id, x, y;
    } buttonPlaces[] = {
        {IDC_ESTIMATE_CLEAR, W - 175, lower},   {IDC_ESTIMATE_SAVE, W - 350, lower},
        {IDC_ESTIMATE_PREVIOUS, W - 525, lower}, {IDC_ESTIMATE_REMOVE, W - 175, upper},
        {IDC_ESTIMATE_ADD, W - 350, upper},     {IDC_ESTIMATE_NEW_FROM_PREV, W - 525, upper},
    };
    for (const auto& place : buttonPlaces)
        button(place.id).MoveWindow(place.x, place.y, kButtonWidth, f + 10);
    // Ends 5 pixels above the upper button row: with H = 600 and f = 16 it spans 469 to 533, and
    // that row starts at 538.
    totals_.MoveWindow(5, H - 6 * f - 35, W - 10, 4 * f);

    const int g = grid_.message1336();
    int others = 0;
    for (int column = 1; column <= 4; ++column) {
        // A column keeps its field width unless that would cut its heading's title.
        const int title = headingTextWidth(column);
        if (grid_.message1438(column) < title + kHeadingFrame)
            grid_.message1439(column, title + kHeadingPadding);
        // Read back after the possible widening, so that the first column below is reduced by the
        // widths really in use.
        others += grid_.message1438(column);
    }
    // The description column takes the width the others leave, but at least 200. With W = 810, g =
    // 30, the others 400 and a scroll bar of 17 it gets 810 - 459 = 351. When the minimum applies,
    // the columns together can be wider than the grid.
    const int first = std::max(200, W - (g + others + GetSystemMetrics(SM_CXVSCROLL) + 12));
    grid_.message1439(0, first);
    int x = g + 5;
    for (int column = 0; column < 5; ++column) {
        // The headings are separate windows, so they line up with the columns only because they
        // take their widths from the grid, starting at the same offset g plus the grid's left
        // margin of 5.
        const int width = grid_.message1438(column);
        headings_[static_cast<std::size_t>(column)].MoveWindow(x, headingY, width, f);
        x += width;
    }
    // The height is chosen so that the grid's bottom meets the top of the totals, H - 6f - 35.
    // With H = 600, f = 16 and headingY = 142 it starts at 158, is 311 high and ends at 469.
    grid_.MoveWindow(5, f + headingY, W - 10, H - 7 * f - headingY - 35);
    Invalidate();
}

std::string WorksheetGridPage::headingTitle(int column) const
{
    // Only the price heading depends on the settings. It reads flags_, so it is right only after
    // refresh has loaded them.
    if (column == EstimateTable::kPrice)
        return (flags_ & kLaborAsHours) ? "Price/Hours" : "Unit Price";
    return kHeadings[column];
}

int WorksheetGridPage::headingTextWidth(int column)
{
    CVRMLabel& heading = headings_[static_cast<std::size_t>(column)];
    // Zero lets layout leave the column width alone when there is no heading window to measure
    // with.
    if (!heading.m_hWnd)
        return 0;
    const std::string title = headingTitle(column);
    CClientDC dc(&heading);
    // The text is measured in the heading's own font, since a fresh device context has another one
    // selected. The old font is put back before the context is released.
    HGDIOBJ old = dc.SelectObject(reinterpret_cast<HGDIOBJ>(heading.SendMessage(WM_GETFONT)));
    const int width = dc.GetTextExtent(title.c_str(), static_cast<int>(title.size())).cx;
    dc.SelectObject(old);
    return width;
}

BOOL WorksheetGridPage::PreTranslateMessage(MSG* msg)
{
    // Alt+G gives the grid the focus and goes on as the key it is (the menu bar's Go).
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'G' && grid_.m_hWnd)
        grid_.SetFocus();
    return TabPage::PreTranslateMessage(msg);
}

void WorksheetGridPage::print(PrinterManager* printer, const std::string&)
{
    if (!printer)
        return;
    try {
        printAndNumber(estimate(), *printer);
    } catch (const KezException& e) {  // the number file could not be written
        e.report();
    }
    // Runs after a reported failure as well, so the boxes show the estimate as printing left it.
    refreshInfo();
}

bool WorksheetGridPage::refresh()
{
    // Comes before recreateGrid, because layout sizes the price column for the title that flags_
    // selects: "Price/Hours" or "Unit Price".
    flags_ = estimateTableFlags(EstimateSetup());
    recreateGrid();
    headings_[3].setTitle(headingTitle(EstimateTable::kPrice));
    totals_.Invalidate();
    refreshSaveButton();
    refreshInfo();
    MainWindowBars* bars = mainWindowBars();
    CWnd* main = bars ? bars->mainWindow() : nullptr;
    // Passed on to the windows below the main window, so that those showing the estimate's vehicle
    // can follow the change.
    if (main && main->m_hWnd)
        main->SendMessageToDescendants(WM_COMMAND, EstimateVehicleCommand, 0, TRUE);
    return true;
}

void WorksheetGridPage::recreateGrid()
{
    // Also the handler for changed fonts. The new grid starts with the provisional rectangle, so
    // layout has to follow at once; it reads the font height again and so moves the other controls
    // too.
    if (grid_.m_hWnd)
        grid_.DestroyWindow();
    createGrid();
    layout(clientWidth_, clientHeight_);
}

void WorksheetGridPage::OnEstimateChanged()
{
    if (!grid_.m_hWnd)
        return;
    grid_.reload();
    totals_.Invalidate();
    updateButtons();
}

bool WorksheetGridPage::allowsChange()
{
    // Cleared first, because moving the current cell ends an edit still open, and OnCellCommit
    // then sets the flag if the text is refused. Without the reset an old refusal would block the
    // change. With no grid the answer is true.
    editRefused_ = false;
    if (grid_.m_hWnd)
        grid_.setCurrentCell(0, 0, 4);
    return !editRefused_;
}

void WorksheetGridPage::updateButtons()
{
    if (!m_hWnd)
        return;
    Estimate& current = estimate();
    const bool newAndEmpty = current.isNewAndEmpty();
    const bool readOnly = current.info().isReadOnly();
    // During a hand-over the button sends the estimate, so any content is enough; otherwise there
    // must be unsaved data.
    const bool save = handOverPending() ? !newAndEmpty : current.hasUnsavedData();
    const DWORD cell = grid_.m_hWnd ? grid_.currentCell() : packCell(0, kNoRecord);
    const int row = cellRecord(cell);
    const int rows = grid_.rowCount();
    // The last row is the empty one for a new line and cannot be removed: with rows = 3, only rows
    // 0 and 1 qualify. Without a current cell the answer is false.
    const bool remove = row != kNoRecord && row >= 0 && row < rows - 1 && !(row == 0 && rows == 1);
    button(IDC_ESTIMATE_SAVE).EnableWindow(save && !readOnly);
    button(IDC_ESTIMATE_CLEAR).EnableWindow(!newAndEmpty);
    button(IDC_ESTIMATE_REMOVE).EnableWindow(remove && !readOnly);
    button(IDC_ESTIMATE_ADD).EnableWindow(!readOnly);
}

void WorksheetGridPage::refreshSaveButton()
{
    if (!m_hWnd)
        return;
    button(IDC_ESTIMATE_SAVE).SetWindowText(handOverPending() ? "&Send..." : "&Save...");
    updateButtons();
}

void WorksheetGridPage::refreshInfo()
{
    // Hidden boxes are not filled, so whoever shows them must call this afterwards, as
    // toggleCustomerFields does.
    if (!showCustomerFields_ || !m_hWnd)
        return;
    Estimate& current = estimate();
    auto box = [this](Box which) -> CVRMLabel& { return boxes_[static_cast<std::size_t>(which)]; };
    // A serial number of 0 means the estimate has none yet, and the box stays empty.
    box(NumberBox).setValue(0, current.serialNumber() ? std::to_string(current.serialNumber()) : "");
    box(SavedBox).setValue(0, current.firstSavedDisplay());
    box(WriterBox).setValue(0, current.serviceWriter());
    box(CustomerBox).setValue(0, current.customerName());
    box(CustomerBox).setValue(1, current.address());
    box(CustomerBox).setValue(2, current.cityStateZip());
    box(CustomerBox).setValue(3, current.dayPhone());
    box(CustomerBox).setValue(4, current.nightPhone());
    box(VehicleBox).setValue(0, current.vid());
    const std::string year = current.yearText();
    // Without a year the estimate's own vehicle text is shown; otherwise the line is put together,
    // such as "1998 Ford Taurus".
    box(VehicleBox).setValue(1, year.empty() ? current.vehicleText()
                                             : year + " " + current.makeText() + " " +
                                                   current.modelText());
    box(VehicleBox).setValue(2, current.engineText());
    box(TechBox).setValue(0, current.serviceTech());
    box(MileageBox).setValue(0, current.mileage());
    for (CVRMLabel& label : boxes_)
        label.Invalidate();
}

void WorksheetGridPage::toggleCustomerFields()
{
    const int shown = getProfileInt(EstimateSetup::kSection, kShowCustomerFieldsKey, 1);
    // The setting is flipped even on a narrow screen, where the boxes stay hidden; it takes effect
    // there only on a wider one.
    writeProfileInt(EstimateSetup::kSection, kShowCustomerFieldsKey, shown ? 0 : 1);
    showCustomerFields_ = screenShowsCustomerFields();
    layout(clientWidth_, clientHeight_);
    refreshInfo();
}

// Buttons ----------------------------------------------------------------------------------------

void WorksheetGridPage::OnPrevious()
{
    // Reset before the attempt, so that a load that is cancelled or throws leaves it false.
    // OnNewFromPrevious relies on it to tell whether there is an estimate to copy.
    loaded_ = false;
    try {
        Estimate* loaded = currentEstimate().load();
        loaded_ = loaded != nullptr;
        if (loaded_) {
            grid_.reload();
            updateButtons();
            refreshInfo();
            Invalidate();
            grid_.SetFocus();
            // The notice is left out when the load only serves to make a new estimate from the old
            // one.
            if (!silentLoad_ && loaded->info().isReadOnly())
                platform::showMessageBox(m_hWnd,
                                         "This estimate is Read-Only. It can be viewed, but not "
                                         "changed. (INFORMATIONAL MESSAGE #1058)",
                                         "", MB_OK | MB_ICONINFORMATION | MB_HELP,
                                         IDH_LOADED_ESTIMATE_READ_ONLY);
        }
    } catch (const KezException& e) {
        if (OpenData* data = openData())
            data->handleDbError(&e);
        else
            e.report();
    }
    // Outside the try block, so the totals are repainted after a failed or cancelled load too.
    totals_.Invalidate();
}

void WorksheetGridPage::OnSave()
{
    if (handOverPending()) {
        // The answer is built from the open hand-over while the advise is posted; the hand-over
        // closes after it.
        estimateServiceState().endHandOver(0);
        estimateServiceState().handOverPending = false;
        estimateServiceState().storedRequestId = 0;
        // The hand-over path returns without calling save(); the caption and the enabling of the
        // button are worked out again from the hand-over state.
        refreshSaveButton();
        return;
    }
    grid_.message1329(TRUE);
    try {
        estimate().save();
    } catch (const KezException& e) {
        e.report();
    }
    // Worked out from the estimate after a reported failure as well, so Save stays enabled as long
    // as unsaved data remains.
    updateButtons();
    refreshInfo();
    grid_.SetFocus();
}

void WorksheetGridPage::OnAddItem()
{
    if (!takesChanges(estimate()))
        return;
    const int rows = grid_.rowCount();
    const DWORD cell = grid_.currentCell();
    // Positions count from 1 and rows from 0, so the proposal is the current line's own place: row
    // 2 gives position 3. With no current cell the sum is 0 and is raised to 1.
    int position = (cellRecord(cell) == kNoRecord ? -1 : cellRecord(cell)) + 1;
    position = std::max(position, 1);
    // With a single row there is only one place for the line, so the user is not asked. Otherwise
    // the largest position is rows, meaning the empty last row.
    if (rows > 1) {
        NewItem dialog(this);
        if (dialog.askPosition(position, rows) != 1) {
            totals_.SetFocus();
            return;
        }
    }
    auto line = std::make_unique<EstimateNode>();
    // With rows = 4, position 2 takes the line in row 1 and the new one goes before it; position 4
    // leaves this null and the new line is appended.
    EstimateNode* existing = position < rows ? grid_.lineAt(position - 1) : nullptr;
    if (existing) {
        // A line that is the only child of its group stands for that group, so the new line goes
        // before the group and not into it. The climb goes on through nested single-child groups
        // and stops at a node directly under the root or one with siblings.
        while (existing->parent() && existing->parent()->parent() &&
               existing->parent()->childCount() == 1)
            existing = existing->parent();
        estimate().insertBefore(existing, std::move(line));
        grid_.reload();
        totals_.Invalidate();
        grid_.SetFocus();
        grid_.setCurrentCell(0, 0, position - 1);
    } else {
        // Taken before the move empties the unique_ptr. The estimate owns the node from then on,
        // and the grid's list keeps only this plain pointer.
        EstimateNode* raw = line.get();
        if (estimate().addNode(std::move(line), Estimate::OtherVehicle::RefuseAndShow)) {
            grid_.lines().push_back(raw);
            const int record = grid_.addRecord();
            grid_.showLine(raw, record - 2);
            grid_.message1329(FALSE);
            grid_.SetFocus();
            grid_.setCurrentCell(0, 0, position - 1);
        }
    }
    updateButtons();
}

void WorksheetGridPage::OnRemoveItem()
{
    const int row = cellRecord(grid_.currentCell());
    // No current cell is passed on as row -1. A row without a line, such as the empty last one,
    // gives null and nothing is asked.
    EstimateNode* line = grid_.lineAt(row == kNoRecord ? -1 : row);
    if (!line || !takesChanges(estimate()))
        return;
    // Removing a line with children concerns the whole group, so the question, icon and help topic
    // differ. The number shown counts from 1: row 0 is asked about as 1.
    const bool group = line->childCount() > 0;
    const int answer = platform::showMessageBox(
        m_hWnd, formatted(group ? IDS_REMOVE_GROUP : IDS_REMOVE_LINE, row + 1), "",
        MB_YESNO | MB_HELP | (group ? MB_ICONINFORMATION : MB_ICONEXCLAMATION), group ? 3057 : 3041);
    if (answer == IDYES) {
        estimate().removeNode(line);
        // Noted before the reload so that the view can be scrolled back to where the user was;
        // nothing below reads the removed line any more.
        const int top = grid_.topRow();
        grid_.reload();
        totals_.Invalidate();
        grid_.scrollToRow(top);
        grid_.message1385(0, row);
        updateButtons();
        refreshInfo();
    }
    grid_.SetFocus();
}

void WorksheetGridPage::OnClear()
{
    // The outcome is not tested: the page is redrawn from whichever estimate is current
    // afterwards.
    currentEstimate().confirmSave();
    grid_.reload();
    totals_.Invalidate();
    updateButtons();
    refreshInfo();
    grid_.SetFocus();
}

void WorksheetGridPage::OnNewFromPrevious()
{
    // Set only around this call. OnPrevious handles KezException itself, so such a failure still
    // reaches the reset below.
    silentLoad_ = true;
    OnPrevious();
    silentLoad_ = false;
    // Without a successful load the current estimate is left as it is. After one, the boxes
    // already show the loaded texts, so they are filled again below.
    if (loaded_) {
        estimate().newFromPrevious();
        estimate().info().setEstimateName("");
    }
    refreshInfo();
    totals_.Invalidate();
    updateButtons();
}

// Cells ------------------------------------------------------------------------------------------

void WorksheetGridPage::OnCellEntered()
{
    const DWORD cell = grid_.currentCell();
    const int row = cellRecord(cell);
    const int rows = grid_.rowCount();
    const bool readOnly = estimate().info().isReadOnly();
    // Only the Remove button depends on the current cell, so it alone is worked out here, by the
    // same rule as in updateButtons.
    const bool remove = row != kNoRecord && row < rows - 1 && !(row == 0 && rows == 1);
    button(IDC_ESTIMATE_REMOVE).EnableWindow(remove && !readOnly);
    // The drop-down opens on the line's type.
    if (cellField(cell) == EstimateTable::kType && row != kNoRecord)
        grid_.primeTypeCell(row);
}

void WorksheetGridPage::showLine(int row)
{
    // A row without a line is blanked in all five columns, which clears refused text from the
    // empty last row.
    if (EstimateNode* line = grid_.lineAt(row))
        grid_.showLine(line, row);
    else
        for (int column = 0; column < 5; ++column)
            grid_.setCellString(column, row, "");
}

void WorksheetGridPage::OnCellCommit()
{
    const DWORD cell = grid_.currentCell();
    const int column = cellField(cell);
    const int row = cellRecord(cell);
    if (row == kNoRecord || column < 0 || grid_.message1384() == cell)
        return;
    char buffer[1024] = {};
    grid_.getCellText(column, row, buffer, sizeof buffer);
    const std::string text = buffer;
    Estimate& current = estimate();

    // A read-only estimate takes no change: an edit that changed the cell is refused, and the
    // cell shows what is stored again.
    if (current.info().isReadOnly()) {
        if (grid_.message1349())
            reportReadOnlyEstimate();
        showLine(row);
        grid_.setCurrentCell(0, 0, 0);
        // An edit undone here does not count as refused, so allowsChange still answers true.
        editRefused_ = false;
        return;
    }
    // The editor checks and stores the text, and may add a new line through the callback given in
    // the constructor.
    const bool accepted = editor_.commit(column, row, text);
    grid_.SetFocus();
    if (accepted) {
        editRefused_ = false;
        updateButtons();
    } else {
        // Read by allowsChange, which may have caused this commit by moving the cell. The current
        // cell is put back on the refused entry so that the user can correct it.
        editRefused_ = true;
        grid_.setCurrentCell(0, column, row);
    }
}

}  // namespace kez
