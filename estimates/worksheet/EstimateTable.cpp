/*
 * Shows the lines of an estimate, or of the single shop job in job_, in a grid, and paints the
 * estimate's totals in a separate window. initGrid sets up font, flags and columns and then calls
 * reload, which computes totals before it appends the lines, because the cells show computed
 * amounts. Line nodes become cell texts in estimateRowCells, and showLine copies these into the
 * grid. lines_ runs parallel to the grid's records, so a row number finds its node, and the grid
 * ends with a blank record that has none.
 */
#include "estimates/worksheet/EstimateTable.h"

#include <algorithm>
#include <array>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateSetup.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Controls.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/controls/WindowFont.h"

namespace kez {

namespace {

using platform::grid::HGK_DROPDOWN;
using platform::grid::HGK_EDIT;

struct FieldDefinition {
    const char* name;
    int widthA;
    int widthB;
    int kind;
    DWORD flags;
    DWORD style;
};

// The grid shows rows 0 to 4, row 8 in place of row 3 when labor is shown as a price.
constexpr std::array<FieldDefinition, 9> kFields = {{
    {"Description", 500, 400, HGK_EDIT, 0, 8389248},
    {"Part/Rate", 120, 120, HGK_DROPDOWN, 0, 0},
    {"Qty", 35, 35, HGK_EDIT, 0, 8389121},
    {"Price/Hours", 90, 90, HGK_EDIT, 0, 8389122},
    {"Extended", 100, 100, HGK_EDIT, 4, 8389122},
    {"OEM Part #", 100, 100, HGK_EDIT, 0, 8389120},
    {"Labor Rate", 100, 100, HGK_EDIT, 0, 8389120},
    {"", 100, 100, HGK_EDIT, 0, 8389120},
    {"Unit Price", 90, 90, HGK_EDIT, 0, 8389122},
}};
constexpr int kUnitPriceField = 8;
// The character width the columns are measured in when the program has no window font.
constexpr int kDefaultCharWidth = 7;
// The longest part number looked up in the drop-down.
constexpr std::size_t kPartNumberLookup = 249;

// The position is the item number that the two lookup functions below translate ("Part" is 5), so
// the order must agree with the item constants used by primeTypeCell.
constexpr std::array<const char*, 9> kItemTexts = {
    "Note/Title", "Rate 1", "Rate 2", "Rate 3", "Flat Rate", "Part", "Percentage", "TSB Search",
    "Non-Taxable"};

}  // namespace

int estimateTableFlags(const EstimateSetup& setup)
{
    int flags = 0;
    if (setup.printPartNumbers() != 0)
        flags |= kShowPartNumbers;
    if (setup.laborTotalType() == 0)
        flags |= kLaborAsHours;
    return flags;
}

// An item outside the table gives a single blank, not an empty text.
const char* estimateLineItemText(int item)
{
    if (item >= 0 && item < static_cast<int>(kItemTexts.size()))
        return kItemTexts[static_cast<std::size_t>(item)];
    return " ";
}

// The comparison is exact and respects case. showLine relies on the -1 to recognise a part number,
// which is not one of the fixed entries.
int estimateLineItemOf(const std::string& text)
{
    auto found = std::find(kItemTexts.begin(), kItemTexts.end(), text);
    return found == kItemTexts.end() ? -1 : static_cast<int>(found - kItemTexts.begin());
}

std::string laborRateCellText(const EstimateNode& line)
{
    std::string text = line.rateText();
    // Cuts a long rate name to its last six characters: "Labor Rate 2" has 12 and becomes "Rate
    // 2", the drop-down's own entry. Texts of up to 10 characters stay whole.
    return text.size() > 10 ? text.substr(text.size() - 6) : text;
}

EstimateRowCells estimateRowCells(const EstimateNode& line, int flags)
{
    EstimateRowCells row;
    row.cells[0] = line.displayText();
    // Sets a cell and marks it as written; showLine copies only marked columns.
    auto write = [&](int column, std::string text) {
        row.cells[column] = std::move(text);
        row.writes[column] = true;
    };
    switch (line.kind()) {
    case 1:
        // The order of the tests decides: a flat-rate line never shows its part number, while a
        // shown part number takes the place of both "Part" and "Non-Taxable".
        if (line.taxClass() == 2)
            write(1, "Flat Rate");
        else if ((flags & kShowPartNumbers) && !line.partNumber().empty())
            write(1, line.partNumber());
        else
            write(1, line.taxClass() != 0 ? "Part" : "Non-Taxable");
        write(2, line.quantityText());
        write(3, line.priceText());
        write(4, line.totalText());
        break;
    case 2:
        // Column 3 holds either hours or the price, so these flags must be the ones initGrid chose
        // the column's heading by. With prices, the rate in column 1 is not written.
        if (flags & kLaborAsHours) {
            write(1, laborRateCellText(line));
            write(3, line.hoursValue().fixedText(2));
        } else {
            write(3, line.priceText());
        }
        write(2, line.quantityText());
        write(4, line.totalText());
        break;
    case 3:
    case 4:
    case 5:
        write(1, "Percentage");
        write(2, line.quantityText());
        write(3, line.percentText() + "%");
        write(4, line.totalText());
        break;
    default: break;
    }
    return row;
}

EstimateRowCells shopJobRowCells(const EstimateNode& line)
{
    // Passing only kLaborAsHours keeps part numbers out. For percentage lines the amount is
    // replaced by "(%)"; estimateRowCells has already marked that cell as written.
    EstimateRowCells row = estimateRowCells(line, kLaborAsHours);
    if (line.kind() >= EstimateNode::PartsPercentKind && line.kind() <= EstimateNode::SubtotalPercentKind)
        row.cells[EstimateTable::kExtended] = "(%)";
    return row;
}

BEGIN_MESSAGE_MAP(EstimateTable, CHGrid)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

EstimateTable::~EstimateTable()
{
    // The window goes first, because it may still be using the font and brush that releaseGdi
    // deletes.
    if (m_hWnd)
        DestroyWindow();
    releaseGdi();
}

// Gives the row that Tab should jump to, or -1 when Tab keeps its usual meaning. It jumps only in
// a shop job's grid, without Shift, from the Extended column and when a further row exists. With a
// rowCount of 4, row 2 gives 3 and row 3 gives -1.
int EstimateTable::tabTargetRow()
{
    if (!job_ || GetKeyState(VK_SHIFT) < 0)
        return -1;
    const DWORD cell = currentCell();
    const int row = platform::grid::cellRecord(cell);
    if (platform::grid::cellField(cell) != kExtended || row == platform::grid::kNoRecord ||
        row + 1 >= rowCount())
        return -1;
    return row + 1;
}

UINT EstimateTable::OnGetDlgCode()
{
    const UINT code = CHGrid::OnGetDlgCode();
    // A dialog normally takes Tab to move the focus. The key is claimed under the same test that
    // OnKeyDown uses, so both agree on when the grid handles it.
    return tabTargetRow() >= 0 ? code | DLGC_WANTTAB : code;
}

void EstimateTable::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (const int row = key == VK_TAB ? tabTargetRow() : -1; row >= 0) {
        setCurrentCell(0, kDescription, row);
        return;
    }
    CHGrid::OnKeyDown(key, repeat, flags);
}

// Clearing the handles makes a repeated call harmless; both initGrid and the destructor call this.
void EstimateTable::releaseGdi()
{
    if (font_) {
        DeleteObject(font_);
        font_ = nullptr;
    }
    if (brush_) {
        DeleteObject(brush_);
        brush_ = nullptr;
    }
}

void EstimateTable::initGrid()
{
    releaseGdi();
    int charWidth = kDefaultCharWidth;
    if (ProgramSession* session = programSession(); session && session->windowFont()) {
        font_ = session->windowFont()->createFont();
        // At least 1, so that the column unit below cannot become zero. Without a session or a
        // window font the unit is 10 * 7 = 70.
        charWidth = std::max(1, session->windowFont()->textWidth("x"));
    }
    if (font_)
        SetFont(CFont::FromHandle(font_), TRUE);
    widthUnit_ = 10 * charWidth;
    brush_ = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    oldBrush_ = setGridFont(brush_, TRUE);
    // A shop job's grid shows labor times and no part numbers, whatever the estimate shows.
    flags_ = job_ ? kLaborAsHours : estimateTableFlags(EstimateSetup());
    // The order of definition is the column order. Either definition 3 or 8 becomes the fourth
    // column, so the cell code can use column 3 in both cases.
    for (int row : {0, 1, 2, (flags_ & kLaborAsHours) ? 3 : kUnitPriceField, 4})
        defineColumn(row);
    reload();
}

void EstimateTable::defineColumn(int row)
{
    const FieldDefinition& field = kFields[static_cast<std::size_t>(row)];
    addField(createField(field.name, field.flags, field.widthA, widthUnit_, 115, 115, 110, 108,
                         field.widthB, field.kind, field.style, ""));
}

void EstimateTable::addListItem(const std::string& text)
{
    CHGrid* list = cellControl(kType);
    if (!list)
        return;
    // Only the first 249 characters are looked up, but the whole text is added when the lookup
    // gives a negative answer.
    const std::string key = text.substr(0, kPartNumberLookup);
    if (list->message1201(0, key.c_str()) < 0)
        list->addComboItem(text.c_str(), text.c_str());
}

void EstimateTable::reload()
{
    message1326(FALSE);
    // lines_ keeps pointers to the nodes, not copies, so the grid has to be reloaded after lines
    // are added to or removed from the estimate or job.
    lines_.clear();
    if (CHGrid* list = cellControl(kType)) {
        list->message1175();
        for (int item = 0; item < kLineItemCount; ++item)
            list->addComboItem(estimateLineItemText(item), estimateLineItemText(item));
        list->message1255(0);
    }
    computeTotals();
    if (job_) {
        for (int i = 0; i < job_->childCount(); ++i)
            appendLine(job_->child(i));
    } else {
        currentEstimate().estimate(true)->layoutLines(
            [this](EstimateNode& line) { appendLine(&line); });
    }
    // The blank record at the end has no entry in lines_, so lineAt gives null for it.
    addRecord();
    message1329(TRUE);
}

void EstimateTable::appendLine(EstimateNode* line)
{
    lines_.push_back(line);
    // addRecord's result is used as a count: the first line gets 1 and is shown in row 0. Adding
    // to lines_ in the same step keeps its index equal to the row.
    const int record = addRecord();
    showLine(line, record - 1);
}

EstimateNode* EstimateTable::lineAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(lines_.size()))
        return nullptr;
    return lines_[static_cast<std::size_t>(row)];
}

void EstimateTable::computeTotals()
{
    Estimate* estimate = currentEstimate().estimate(true);
    // A shop job is totalled by itself, but with the rates and info of the current estimate.
    if (job_)
        EstimateTotals(estimate->rates(), *job_, &estimate->info()).compute();
    else
        estimate->totals().compute();
}

// Totals are recomputed in full, yet a row of 0 or more redraws that row alone. A negative row
// redraws every line, which is needed when a change affects amounts in other rows.
void EstimateTable::refreshLine(int row)
{
    computeTotals();
    if (row >= 0) {
        showLine(lineAt(row), row);
        return;
    }
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i)
        showLine(lines_[static_cast<std::size_t>(i)], i);
}

void EstimateTable::showLine(EstimateNode* line, int row)
{
    if (!line)
        return;
    const EstimateRowCells cells = job_ ? shopJobRowCells(*line) : estimateRowCells(*line, flags_);
    // Fixed entries are in the drop-down since reload; only a part number has to be added, and
    // before the cell is set to it.
    if (line->kind() == 1 && cells.writes[kType] && estimateLineItemOf(cells.cells[kType]) < 0)
        addListItem(cells.cells[kType]);
    for (int column = 0; column < 5; ++column)
        if (cells.writes[column])
            setCellString(column, row, cells.cells[column].c_str());
}

// Puts the line's type into the drop-down cell as a choosable entry, so a part line gives "Part"
// here even where showLine has shown its part number. A blank row or a note gives "Note/Title".
void EstimateTable::primeTypeCell(int row)
{
    const EstimateNode* line = lineAt(row);
    CHGrid* list = cellControl(kType);
    int item = kNoteItem;
    std::string type;
    if (line && line->kind() == EstimateNode::LaborKind) {
        type = laborRateCellText(*line);
    } else if (line && line->kind() == EstimateNode::PartKind) {
        if (line->taxClass() == EstimateNode::LaborTaxed) {
            item = kFlatRateItem;
        } else if (line->taxClass() != EstimateNode::Untaxed) {
            if (list && !job_)
                list->message1201(0, line->partNumber().substr(0, 254).c_str());
            item = kPartItem;
        } else {
            item = kNonTaxableItem;
        }
    } else if (line && line->kind() != EstimateNode::NoteKind &&
               (job_ || (line->kind() >= EstimateNode::PartsPercentKind &&
                         line->kind() <= EstimateNode::SubtotalPercentKind))) {
        // A shop job's grid shows every other kind as a percentage, the estimate's only kinds 3
        // to 5 (a shop job in the estimate is a title there).
        item = kPercentageItem;
    }
    // Only labor lines set type themselves; the others take the text of item, as does a labor line
    // with an empty rate text.
    if (type.empty())
        type = estimateLineItemText(item);
    setCellString(kType, row, type.c_str());
    if (list)
        list->message1255(0);
}

// The last number is the column, 1 to 3. OnPaint depends on three rows per column and on the
// estimate total being the ninth row. "Tax" adds the service tax to the tax total, although the
// service tax also has a row of its own.
std::vector<EstimateTotalRow> estimateTotalRows(Estimate& estimate)
{
    EstimateTotals& totals = estimate.totals();
    const Decimal tax = totals.value(EstimateTotals::TaxTotal) +
                        totals.value(EstimateTotals::ServiceTaxSum);
    return {
        {"Labor Total:  ", totals.valueText(EstimateTotals::LaborSubtotal), 1},
        {"Parts Total:  ", totals.valueText(EstimateTotals::PartsSubtotal), 1},
        {"Non-Taxable Total:  ", totals.valueText(EstimateTotals::UntaxedSubtotal), 1},
        {"Labor Tax:  ", totals.valueText(EstimateTotals::LaborTaxSum), 2},
        {"Parts Tax:  ", totals.valueText(EstimateTotals::PartsTaxSum), 2},
        {"Service Tax:  ", totals.valueText(EstimateTotals::ServiceTaxSum), 2},
        {"Sub Total:  ", totals.valueText(EstimateTotals::Subtotal), 3},
        {"Tax:  ", tax.fixedText(2), 3},
        {"Estimate Total:  ", totals.valueText(EstimateTotals::Total), 3},
    };
}

BEGIN_MESSAGE_MAP(EstimateTotal, CWnd)
    ON_WM_SIZE()
    ON_WM_PAINT()
END_MESSAGE_MAP()

EstimateTotal::~EstimateTotal()
{
    if (m_hWnd)
        DestroyWindow();
}

void EstimateTotal::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    width_ = cx;
    height_ = cy;
}

void EstimateTotal::OnPaint()
{
    // Created before the loading test, because it validates the window; returning without it would
    // make Windows send WM_PAINT again and again.
    CPaintDC paint(this);
    if (currentEstimate().isLoading())
        return;
    HDC dc = paint.m_hDC;
    Estimate* estimate = currentEstimate().estimate(true);
    const std::vector<EstimateTotalRow> rows = estimateTotalRows(*estimate);
    auto width = [dc](const std::string& text) {
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // Three rows share the height: with 69 the step is 20 and the rows start at 3, 23 and 43.
    const int step = (height_ - 9) / 3;
    // The third column is placed from the right edge by the width of the total row. With a width
    // of 600 and a text of 140, x3 is 435 and the second column starts at 425 / 2 + 10 = 222.
    const int x3 = width_ - width(std::string(rows[8].label) + rows[8].value) - 25;
    int widestLabel[4] = {};
    int widestValue[4] = {};
    for (const EstimateTotalRow& row : rows) {
        widestLabel[row.column] = std::max(widestLabel[row.column], width(row.label));
        widestValue[row.column] = std::max(widestValue[row.column], width(row.value));
    }
    const int labelX[4] = {0, 10, (x3 - 10) / 2 + 10, x3};
    int valueX[4] = {};
    // The value's right edge lies one widest label and one widest value after the column's start,
    // so right-aligned values stay clear of the labels.
    for (int column = 1; column <= 3; ++column)
        valueX[column] = labelX[column] + widestLabel[column] + widestValue[column];
    valueX[1] = widestLabel[1] + widestValue[1] + 10;

    RECT client{0, 0, width_, height_};
    HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(dc, &client, background);
    DeleteObject(background);
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HGDIOBJ oldFont = nullptr;
    // Without a parent, or with a parent that reports no font, the text is drawn in the device
    // context's own font.
    if (HFONT font = reinterpret_cast<HFONT>(GetParent() ? GetParent()->SendMessage(WM_GETFONT) : 0))
        oldFont = SelectObject(dc, font);
    int rowInColumn[4] = {};
    for (const EstimateTotalRow& row : rows) {
        const int y = 3 + step * rowInColumn[row.column]++;
        SetTextAlign(dc, TA_LEFT);
        TextOutA(dc, labelX[row.column], y, row.label, static_cast<int>(std::string(row.label).size()));
        SetTextAlign(dc, TA_RIGHT);
        TextOutA(dc, valueX[row.column], y, row.value.c_str(), static_cast<int>(row.value.size()));
    }
    SetTextAlign(dc, TA_LEFT);
    // The parent's font is taken out again before the paint context ends, as this window does not
    // own it.
    if (oldFont)
        SelectObject(dc, oldFont);
}

}  // namespace kez
