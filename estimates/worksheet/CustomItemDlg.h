#pragma once
// The shop job dialog: the job's name and its lines in a grid (one row per line and an empty
// last row for a new one), its totals strip under the grid, and buttons that insert and delete
// lines. OK keeps the job when it has a line with an amount and, with several lines, a name.

#include <memory>

#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/LineCellEditor.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

class EstimateNode;

// The strip of a job's parts, labor and sub total.
class CustomItemTotal : public CWnd {
public:
    explicit CustomItemTotal(const EstimateNode& job) : job_(job) {}

    // The width the three totals need in the application's window font so that none runs into
    // the next (each of five-digit amounts and a percentage mark), at their places: the parts
    // 40 pixels in, the labor centred, the sub total ending 25 pixels before the right edge.
    static int widthNeeded(CDC& dc);

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    const EstimateNode& job_;
};

class CustomItemDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_SHOP_JOB;
    static constexpr int kGridId = IDC_ESTIMATE_GRID;
    static constexpr int kTotalId = IDC_ESTIMATE_TOTALS;
    static constexpr int kInsertId = IDC_SHOP_JOB_INSERT_LINE;
    static constexpr int kDeleteId = IDC_SHOP_JOB_DELETE_LINE;
    static constexpr int kNameId = IDC_SHOP_JOB_NAME;

    explicit CustomItemDlg(CWnd* parent = nullptr);
    ~CustomItemDlg() override;

    // A new job; null when cancelled.
    std::unique_ptr<EstimateNode> create();
    // Changes a stored job through a copy: true when kept (the stored job then holds the
    // copy's values and lines, with a new GUID).
    bool edit(EstimateNode& job);

    EstimateTable& grid() { return grid_; }
    EstimateNode* job() const { return job_; }
    void OnInsertLine();
    void OnDeleteLine();
    // Alt+G anywhere in the dialog gives the grid the focus.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCellCommit();
    void OnCellEntered();
    DECLARE_MESSAGE_MAP()

private:
    INT_PTR run(EstimateNode& job, bool isNew);
    void updateDeleteButton();
    void repaintTotals();

    EstimateTable grid_;
    LineCellEditor editor_;
    EstimateNode* job_ = nullptr;
    std::unique_ptr<CustomItemTotal> total_;
    bool isNew_ = false;
    bool editRefused_ = false;
};

}  // namespace kez
