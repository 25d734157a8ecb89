#pragma once
// The worksheet's "Shop Jobs" tab: the shop's stored jobs in name order, each with a check box
// that puts a copy of the job (with the information-access charge) into the estimate being
// edited or takes it out again; new jobs (put into the estimate at once), changed and deleted
// jobs, and printing all jobs with their lines. The jobs
// are read from "custom.dat" when the page is made and written when it goes.

#include <memory>
#include <string>

#include "estimates/CustomPartStore.h"
#include "platform/framework/Controls.h"
#include "shell/controls/TabControl.h"

namespace kez {

// The list of jobs: the job's name, its amount and, right of the amount, a check box that says
// whether the estimate holds the job.
class ShopJobList : public CCheckListBox {
public:
    static constexpr int kBoxRightGap = 30;
    static constexpr int kBoxSide = 15;
    static constexpr int kAmountRightGap = 70;

    void DrawItem(DRAWITEMSTRUCT* item) override;
    // The amount an item shows: its job's own, percentage charges included.
    std::string amountText(int item) const;

protected:
    RECT checkBoxRect(const RECT& line) const override;
};

class CustomPartsPage : public TabPage {
public:
    explicit CustomPartsPage(TabControl* tabs);
    // Saves the jobs.
    ~CustomPartsPage() override;

    bool canPrint() override { return true; }
    void print(PrinterManager* printer, const std::string& title) override;
    // Lists the jobs again, the selection kept.
    bool refresh() override;

    CustomPartStore& store() { return *store_; }
    ShopJobList& list() { return list_; }
    // The estimate holds a copy of the job.
    static bool jobInEstimate(const EstimateNode& job);
    // Puts a copy of the job into the estimate, or takes the job out.
    static void putInEstimate(const EstimateNode& job, bool in);
    void OnNew();
    void OnEdit();
    void OnDelete();

    // Alt+X gives the list the focus.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void refreshList(bool keepSelection);
    void enableJobButtons(bool on);

    std::unique_ptr<CustomPartStore> store_;
    CButton newButton_, editButton_, deleteButton_, okButton_;
    ShopJobList list_;
};

}  // namespace kez
