#pragma once
// The worksheet's estimate tab: the grid of the current estimate's lines, its totals, the boxes
// of the estimate's customer and vehicle data, and the buttons that add, remove, load, save,
// clear and start estimates. Typing into the grid edits the lines.

#include <array>
#include <memory>
#include <string>

#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/LineCellEditor.h"
#include "platform/framework/Controls.h"
#include "shell/controls/TabControl.h"
#include "shell/owncontrols/CVRMLabel.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

class Estimate;

class WorksheetGridPage : public TabPage {
public:
    static constexpr UINT kTemplate = IDD_WORKSHEET_ESTIMATE;

    explicit WorksheetGridPage(TabControl* tabs);
    ~WorksheetGridPage() override;

    BOOL PreTranslateMessage(MSG* msg) override;
    bool canPrint() override { return true; }
    void print(PrinterManager* printer, const std::string& title) override;
    bool refresh() override;
    bool allowsChange() override;
    virtual void recreateGrid();

    void updateButtons();
    void refreshSaveButton();
    void refreshInfo();
    void toggleCustomerFields();

    // The buttons' commands.
    void OnPrevious();
    void OnSave();
    void OnAddItem();
    void OnRemoveItem();
    void OnClear();
    void OnNewFromPrevious();

    EstimateTable& grid() { return grid_; }
    EstimateTotal& totalsBox() { return totals_; }
    bool editRefused() const { return editRefused_; }
    bool showsCustomerFields() const { return showCustomerFields_; }
    CButton& button(int id);
    CVRMLabel& infoBox(int index) { return boxes_[static_cast<std::size_t>(index)]; }

protected:
    int OnCreate(CREATESTRUCTA* create) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnCellCommit();
    void OnCellEntered();
    void OnGridNotice() {}
    void OnEstimateChanged();
    DECLARE_MESSAGE_MAP()

private:
    bool createGrid();
    void layout(int width, int height);
    // A heading's title by column (the price column's follows the setup), and its width.
    std::string headingTitle(int column) const;
    int headingTextWidth(int column);
    void showLine(int row);
    Estimate& estimate();

    EstimateTable grid_;
    EstimateTotal totals_;
    LineCellEditor editor_;
    bool editRefused_ = false;
    std::array<CButton, 6> buttons_;
    std::array<CVRMLabel, 7> boxes_;
    std::array<CVRMLabel, 5> headings_;
    int flags_ = 0;
    bool showCustomerFields_ = false;
    bool loaded_ = false;
    bool silentLoad_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};

}  // namespace kez
