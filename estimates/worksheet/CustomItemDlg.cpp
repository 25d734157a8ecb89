/*
 * Edits one shop job in a modal dialog: create() hands it a fresh node and edit() a copy, so
 * cancelling leaves the stored job as it was. Both go through run(), which sets the job and makes
 * the totals strip before the window opens, because the dialog's setup and handlers use them. A
 * finished cell edit goes through the line editor into the job, and the strip works its texts out
 * from the job at each paint. Inserting and deleting lines change the job first and then reload
 * the grid. OK forces a pending edit to end before it checks the job.
 */
#include "estimates/worksheet/CustomItemDlg.h"

#include <algorithm>
#include <cstdio>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/ShopJobs.h"
#include "estimates/worksheet/WorksheetDialogs.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/grid/Grid.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"
#include "resources/kez/HelpTopics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/WindowFont.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

using platform::grid::cellField;
using platform::grid::cellRecord;
using platform::grid::HGN_CELLENTERED;
using platform::grid::HGN_EDITEND;
using platform::grid::kNoRecord;

constexpr DWORD kGridKitStyle = 0xC088;
// The totals' places in the strip: the parts total from its left, the sub total ending before
// its right edge.
constexpr int kPartsLeft = 40;
constexpr int kSubRightMargin = 25;
constexpr unsigned kDeleteLineHelpId = IDH_DELETE_CUSTOM_LINE;

// The height of the application's window font (the system font's without one).
int windowFontHeight()
{
    ProgramSession* session = programSession();
    // A text height of zero counts as having no window font, so the strip's height does not
    // collapse.
    if (session && session->windowFont() && session->windowFont()->current().textHeight > 0)
        return session->windowFont()->current().textHeight;
    return systemFontHeightOr16();
}

// The application's window font selected into a device context while it lives, as the grid
// shows the lines in.
class WindowFontSelection {
public:
    explicit WindowFontSelection(CDC& dc) : dc_(dc)
    {
        ProgramSession* session = programSession();
        font_ = session && session->windowFont() ? session->windowFont()->createFont() : nullptr;
        old_ = font_ ? dc_.SelectObject(font_) : nullptr;
    }
    ~WindowFontSelection()
    {
        // The old font goes back first, since a font must not be deleted while a device context
        // still has it selected. When no font could be made, the context was left alone and there
        // is nothing to undo.
        if (font_) {
            dc_.SelectObject(old_);
            DeleteObject(font_);
        }
    }
    // A copy would restore and delete the same font a second time.
    WindowFontSelection(const WindowFontSelection&) = delete;
    WindowFontSelection& operator=(const WindowFontSelection&) = delete;

private:
    CDC& dc_;
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

int textWidth(CDC& dc, const std::string& text)
{
    // Stays zero if measuring fails, so such a text counts as having no width.
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

BEGIN_MESSAGE_MAP(CustomItemTotal, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

int CustomItemTotal::widthNeeded(CDC& dc)
{
    // Must come before the measuring below, which uses whatever font the context holds.
    WindowFontSelection selection(dc);
    ShopJobStrip widest;
    widest.parts = widest.labor = widest.sub = Decimal::parse("99999.99");
    widest.partsMark = widest.laborMark = true;
    const int parts = textWidth(dc, widest.partsText()), labor = textWidth(dc, widest.laborText()),
              sub = textWidth(dc, widest.subText());
    // Each side is doubled because the labor text sits in the middle, so the wider side sets the
    // width. With parts 120, sub 110, labor 130 and a gap of 8, the left side needs 2 * (40 + 120
    // + 8) + 130 = 466 and the right side 2 * (25 + 110 + 8) + 130 = 416; the result is 466.
    const int gap = textWidth(dc, "  ");
    // The labor text centred between the end of the parts text and the start of the sub total.
    return std::max(2 * (kPartsLeft + parts + gap) + labor, 2 * (kSubRightMargin + sub + gap) + labor);
}

void CustomItemTotal::OnPaint()
{
    CPaintDC dc(this);
    // Declared after the paint context, so it is destroyed first and gives the old font back while
    // the context still exists.
    WindowFontSelection selection(dc);
    CRect client;
    GetClientRect(&client);
    const ColorTable& c = colors();
    dc.FillSolidRect(&client, c.window);
    HBRUSH frame = CreateSolidBrush(c.windowFrame);
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.windowText);
    // Worked out anew at each paint and kept nowhere, so invalidating the strip is enough to show
    // a changed job.
    ShopJobStrip strip = shopJobStrip(job_);
    // The alignment says what x is: 0 the text's left edge, 1 its centre, anything else its right
    // edge. A text 60 wide at x = 200 starts at 200, 170 or 140.
    auto draw = [&](const std::string& text, int x, int align) {
        const int width = textWidth(dc, text);
        int left = align == 0 ? x : (align == 1 ? x - width / 2 : x - width);
        dc.TextOut(left, client.top + 3, text.c_str(), static_cast<int>(text.size()));
    };
    draw(strip.partsText(), kPartsLeft, 0);
    draw(strip.laborText(), client.Width() / 2, 1);
    draw(strip.subText(), client.Width() - kSubRightMargin, 2);
}

BEGIN_MESSAGE_MAP(CustomItemDlg, CDialog)
    ON_COMMAND(CustomItemDlg::kInsertId, OnInsertLine)
    ON_COMMAND(CustomItemDlg::kDeleteId, OnDeleteLine)
    ON_CONTROL(HGN_EDITEND, CustomItemDlg::kGridId, OnCellCommit)
    ON_CONTROL(HGN_CELLENTERED, CustomItemDlg::kGridId, OnCellEntered)
END_MESSAGE_MAP()

CustomItemDlg::CustomItemDlg(CWnd* parent)
    : CDialog(kTemplate, parent),
      editor_(grid_, *this,
              {[this](std::unique_ptr<EstimateNode> line) {
                   // Reads job_ when the editor calls, not when the dialog is constructed, where
                   // it is still null. The job owns the line from here on.
                   job_->addChild(std::move(line));
                   return true;
               },
               [] { return &currentEstimate().estimate(true)->rates(); },
               [this] { repaintTotals(); },
               [this](int row, const std::string& text) {
                   // The first line of a one-line job names an unnamed job.
                   CWnd* name = GetDlgItem(kNameId);
                   // Works on the name field, not on the job, which gets its name in OnOK. A name
                   // already in the field is left as it is.
                   CString typed;
                   if (name)
                       name->GetWindowText(typed);
                   if (row == 0 && job_->childCount() == 1 && name && typed.IsEmpty())
                       name->SetWindowText(text.substr(text.find_first_not_of(' ')).c_str());
               }})
{
}

CustomItemDlg::~CustomItemDlg() = default;

INT_PTR CustomItemDlg::run(EstimateNode& job, bool isNew)
{
    job_ = &job;
    isNew_ = isNew;
    // The strip keeps a reference to this job, so it is made for each run and dropped before the
    // caller's job can go away.
    total_ = std::make_unique<CustomItemTotal>(job);
    INT_PTR result = DoModal();
    total_.reset();
    return result;
}

std::unique_ptr<EstimateNode> CustomItemDlg::create()
{
    auto job = std::make_unique<EstimateNode>();
    job->setKind(EstimateNode::CustomItemGroupKind);
    job->setQuantity("1");
    // On cancel the job is destroyed here together with the lines added to it.
    if (run(*job, true) != IDOK)
        return nullptr;
    return job;
}

bool CustomItemDlg::edit(EstimateNode& stored)
{
    EstimateNode copy(stored, true);
    if (run(copy, false) == IDCANCEL)
        return false;
    // The old lines go before the edited ones are moved in, so the two sets do not mix.
    stored.deleteChildren();
    stored.copyValues(copy);
    // Each pass takes the copy's first line away, so index 0 is the next one and the lines keep
    // their order.
    while (copy.childCount() > 0)
        stored.addChild(copy.removeChild(copy.child(0)));
    return true;
}

BOOL CustomItemDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(isNew_ ? "New Shop Job" : "Review Shop Job");
    if (CWnd* name = GetDlgItem(kNameId))
        name->SetWindowText(job_->description().c_str());
    CRect client;
    GetClientRect(&client);
    // A control the template lacks leaves its rectangle at zero, and the layout below still runs.
    CRect ok(0, 0, 0, 0), help(0, 0, 0, 0), nameRect(0, 0, 0, 0);
    if (CWnd* w = GetDlgItem(IDOK))
        w->GetWindowRect(&ok), ScreenToClient(&ok);
    if (CWnd* w = GetDlgItem(IDC_SHOP_JOB_HELP))
        w->GetWindowRect(&help), ScreenToClient(&help);
    if (CWnd* w = GetDlgItem(kNameId))
        w->GetWindowRect(&nameRect), ScreenToClient(&nameRect);
    // The totals need room in the window font, a large one more than the template gives: the
    // dialog grows by what is missing, the buttons at its right edge moving with it.
    CClientDC measuring(this);
    // The 20 is the 10 pixels the strip reaches beyond the buttons on either side. With OK
    // starting at 10 and Help ending at 400, the strip is 410 wide; if the totals need 466, the
    // dialog grows by 56.
    if (const int missing = CustomItemTotal::widthNeeded(measuring) - (help.right - ok.left + 20);
        missing > 0) {
        CRect window;
        GetWindowRect(&window);
        SetWindowPos(nullptr, 0, 0, window.Width() + missing, window.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The strip and the grid take their right edge from this rectangle, so it has to move
        // along with the button itself.
        help.OffsetRect(missing, 0);
        for (int id : {int(IDC_SHOP_JOB_HELP), int(kInsertId), int(kDeleteId)})
            if (CWnd* w = GetDlgItem(id)) {
                CRect r;
                w->GetWindowRect(&r);
                ScreenToClient(&r);
                r.OffsetRect(missing, 0);
                w->MoveWindow(&r);
            }
        // The window grew to the right only, which left it off centre.
        CenterWindow();
    }
    const int left = ok.left - 10, right = help.right + 10;
    // Laid out upwards from the OK button: with OK at 300 and a font height of 16 the strip runs
    // from 263 to 285, and the grid fills the space between the name field and 263.
    const int totalBottom = ok.top - 15, totalTop = totalBottom - (windowFontHeight() + 6);
    total_->CreateEx(0, CWnd::RegisterClass(0, nullptr, nullptr, nullptr), "",
                     WS_CHILD | WS_VISIBLE, CRect(left, totalTop, right, totalBottom), this,
                     kTotalId);
    grid_.setJob(job_);
    grid_.create("", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | kGridKitStyle,
                 CRect(left, nameRect.bottom + 15, right, totalTop), this, kGridId);
    // The description takes the width the other columns and the scroll bar leave.
    int others = grid_.message1336() + GetSystemMetrics(SM_CXVSCROLL) + 2;
    for (int column = EstimateTable::kType; column <= EstimateTable::kExtended; ++column)
        others += grid_.message1438(column);
    // With 500 pixels between the edges and 380 taken, the description gets 120. If the others
    // took 510, the difference would be -10 and the column gets 2.
    grid_.message1439(EstimateTable::kDescription, std::max(2, right - left - others));
    updateDeleteButton();
    grid_.SetFocus();
    grid_.setCurrentCell(0, 0, 0);
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it off the
    // grid.
    return FALSE;
}

BOOL CustomItemDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'G' && grid_.m_hWnd) {
        grid_.SetFocus();
        // The key is used up here and does not reach the dialog's own handling of Alt keys.
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

void CustomItemDlg::repaintTotals()
{
    // The strip exists only during run() and has a window only after the setup created it.
    if (total_ && total_->m_hWnd)
        total_->Invalidate();
}

void CustomItemDlg::updateDeleteButton()
{
    const DWORD cell = grid_.currentCell();
    const int row = cellRecord(cell);
    // The empty last row holds no line, so Delete is off there as well as when no cell is current.
    bool on = row != kNoRecord && grid_.lineAt(row) != nullptr;
    if (CWnd* button = GetDlgItem(kDeleteId))
        button->EnableWindow(on);
}

void CustomItemDlg::OnCellEntered()
{
    updateDeleteButton();
    const DWORD cell = grid_.currentCell();
    if (cellField(cell) == EstimateTable::kType && cellRecord(cell) != kNoRecord)
        grid_.primeTypeCell(cellRecord(cell));
}

void CustomItemDlg::OnCellCommit()
{
    const DWORD cell = grid_.currentCell();
    const int column = cellField(cell);
    const int row = cellRecord(cell);
    // When nothing is applied, editRefused_ keeps its value, so OnOK does not take this for a
    // refusal.
    if (row == kNoRecord || column < 0 || !grid_.message1349())
        return;
    char buffer[1024] = {};
    grid_.getCellText(column, row, buffer, sizeof buffer);
    // Text in the extended column is not handed to the editor and counts as accepted; the row is
    // only refreshed.
    bool accepted = column == EstimateTable::kExtended || editor_.commit(column, row, buffer);
    if (column == EstimateTable::kExtended)
        grid_.refreshLine(row);
    grid_.SetFocus();
    // OnOK reads this after forcing an edit to end. A refused text also makes its cell current
    // again, so it can be corrected.
    editRefused_ = !accepted;
    if (accepted)
        updateDeleteButton();
    else
        grid_.setCurrentCell(0, column, row);
}

void CustomItemDlg::OnInsertLine()
{
    const int rows = grid_.rowCount();
    int row = cellRecord(grid_.currentCell());
    // Positions count from 1 and rows from 0, so the proposed place is that of the current line,
    // which moves down. With three lines there are 4 rows: row 1 gives position 2, and no current
    // row gives 4, the end.
    int position = row == kNoRecord ? rows : row + 1;
    // With only the empty row there is a single place for the line, so nothing is asked.
    if (rows > 1) {
        NewItem ask(this);
        if (ask.askPosition(position, rows) != 1)
            return;
    }
    auto line = std::make_unique<EstimateNode>();
    line->setKind(0);
    // The position of the empty last row is not a line's place, so the new line is appended there.
    if (position >= 1 && position < rows)
        job_->insertChild(std::move(line), position - 1);
    else
        job_->addChild(std::move(line));
    grid_.reload();
    grid_.SetFocus();
    // rows is still the count before the insertion. With 4 rows then, an appended line took over
    // row 3, where the empty row was.
    grid_.setCurrentCell(0, 0, std::min(position, rows) - 1);
    repaintTotals();
    updateDeleteButton();
}

void CustomItemDlg::OnDeleteLine()
{
    const int row = cellRecord(grid_.currentCell());
    EstimateNode* line = row == kNoRecord ? nullptr : grid_.lineAt(row);
    if (!line)
        return;
    char text[512];
    // The resource text is the format and must take exactly one integer, the row as people count
    // it: row 0 is shown as 1.
    std::snprintf(text, sizeof text, fw::loadResourceString(IDS_REMOVE_LINE).c_str(), row + 1);
    if (platform::showMessageBox(m_hWnd, text, "", MB_YESNO | MB_ICONEXCLAMATION | MB_HELP,
                                 kDeleteLineHelpId) != IDYES)
        return;
    // Noted before the reload, so the view can be put back to where it was.
    const int top = grid_.topRow();
    // The line is gone after this, so the pointer must not be used again.
    job_->removeChild(line);
    grid_.reload();
    grid_.scrollToRow(top);
    // The row number stays, which selects the line that moved up. The limit keeps it within the
    // shortened grid.
    grid_.setCurrentCell(0, 0, std::min(row, grid_.rowCount() - 1));
    repaintTotals();
    updateDeleteButton();
}

void CustomItemDlg::OnOK()
{
    // Cleared so that an earlier refusal, corrected since, does not block this OK.
    editRefused_ = false;
    // Moving the current cell ends an edit in progress, which applies it.
    grid_.setCurrentCell(0, 0, 0);
    if (editRefused_)
        return;
    // Read only now, because the edit just applied may have filled the name field through the
    // editor's callback.
    CString typed;
    if (CWnd* name = GetDlgItem(kNameId))
        name->GetWindowText(typed);
    const std::string name = static_cast<const char*>(typed);
    // Either problem leaves the dialog open with the job's lines as edited.
    switch (shopJobProblem(*job_, name)) {
    case ShopJobProblem::NoAmount:
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_SHOP_JOB_NO_AMOUNT), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kNoAmountHelpId);
        return;
    case ShopJobProblem::NoName:
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_SHOP_JOB_NO_NAME), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kNoNameHelpId);
        if (CWnd* field = GetDlgItem(kNameId))
            field->SetFocus();
        return;
    case ShopJobProblem::None: break;
    }
    // Has to come before the dialog closes, since the caller takes the job over as soon as run()
    // returns.
    nameShopJob(*job_, name);
    CDialog::OnOK();
}

}  // namespace kez
