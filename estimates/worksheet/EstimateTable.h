#pragma once
// The worksheet's grid of estimate lines (one row per shown line of the current estimate and an
// empty last row in which a new line is typed) and the box of the estimate's nine totals under
// it.

#include <string>
#include <vector>

#include "shell/grid/CHGrid.h"

namespace kez {

class Estimate;
class EstimateNode;
class EstimateSetup;

// What the grid shows, from "Estimate Setup".
enum EstimateTableFlags : int {
    kShowPartNumbers = 1,  // "Print Part Numbers" not 0
    kLaborAsHours = 2,     // "Labor Total Type" 0
};
int estimateTableFlags(const EstimateSetup& setup);

// The items of the type column's drop-down (values 0 to 8; 9 to 15 are blanks).
enum EstimateLineItem : int {
    kNoteItem = 0,
    kRate1Item = 1,
    kRate3Item = 3,
    kFlatRateItem = 4,
    kPartItem = 5,
    kPercentageItem = 6,
    kTsbSearchItem = 7,
    kNonTaxableItem = 8,
    kLineItemCount = 16,
};
// The text of an item; " " for 9 to 15.
const char* estimateLineItemText(int item);
// The item of a text the drop-down shows, or -1 (a part number, a blank).
int estimateLineItemOf(const std::string& text);

// A row's cells: the description, the type or part number, the quantity, price or hours, the
// extended total. `addsToList` names a part number the drop-down must be given.
struct EstimateRowCells {
    std::string cells[5];
    bool writes[5] = {true, false, false, false, false};
};
EstimateRowCells estimateRowCells(const EstimateNode& line, int flags);
// The row of a shop job's line: the same, but a percentage charge's extended amount is "(%)".
EstimateRowCells shopJobRowCells(const EstimateNode& line);
// A labor line's rate as the type column shows it ("Rate 2"): its labor-rate text, cut to the
// last six characters when longer than ten.
std::string laborRateCellText(const EstimateNode& line);

class EstimateTable : public CHGrid {
public:
    enum Column { kDescription = 0, kType = 1, kQuantity = 2, kPrice = 3, kExtended = 4 };

    EstimateTable() = default;
    ~EstimateTable() override;

    // Fonts, brush, the five columns, the rows.
    void initGrid() override;

    // Shows the lines of a shop job instead of the current estimate's (null: the estimate's).
    void setJob(EstimateNode* job) { job_ = job; }
    EstimateNode* job() const { return job_; }
    // Empties and fills the grid from the current estimate or the job (totals computed again).
    void reload();
    void appendLine(EstimateNode* line);
    // The line of a row; null for the new-line row or a row outside.
    EstimateNode* lineAt(int row) const;
    // The totals again, then the row's cells (every row for -1).
    void refreshLine(int row);
    // Writes the cells of a row; nothing for no line.
    void showLine(EstimateNode* line, int row);
    // Entering the type column of a row: the cell shows the row's item type (a note's and the
    // new-line row's "Note/Title"; a part number is offered to the estimate's drop-down first)
    // and the drop-down's selection is reset.
    void primeTypeCell(int row);
    // Rows: the lines and the new-line row.
    int rowCount() const { return static_cast<int>(lines_.size()) + 1; }
    int flags() const { return flags_; }
    void setFlags(int flags) { flags_ = flags; }
    std::vector<EstimateNode*>& lines() { return lines_; }

protected:
    // In a shop job's grid, Tab in the extended column makes the next row's description current.
    UINT OnGetDlgCode() override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    DECLARE_MESSAGE_MAP()

private:
    // The row whose description an unshifted Tab goes to, or -1 when Tab leaves the grid.
    int tabTargetRow();
    void defineColumn(int row);
    void addListItem(const std::string& text);
    void releaseGdi();

    // The amounts again: the estimate's, or the job's at the estimate's rates.
    void computeTotals();

    std::vector<EstimateNode*> lines_;
    EstimateNode* job_ = nullptr;
    int flags_ = 0;
    int widthUnit_ = 0;
    HFONT font_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    HBRUSH brush_ = nullptr;
};

// The nine rows of the totals box: label and value.
struct EstimateTotalRow {
    const char* label;
    std::string value;
    int column;  // 1 to 3
};
std::vector<EstimateTotalRow> estimateTotalRows(Estimate& estimate);

class EstimateTotal : public CWnd {
public:
    EstimateTotal() = default;
    ~EstimateTotal() override;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    int width_ = 0;
    int height_ = 0;
};

}  // namespace kez
