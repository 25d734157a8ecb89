#pragma once
// The list of the saved estimates of the estimates folder: sorted by one of four columns, with
// deletion, and the choice of one estimate file to load.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "estimates/EstimateDirectory.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

enum EstimateLoadSort : int { kSortByName = 0, kSortByVid = 1, kSortBySaved = 2, kSortByNumber = 3 };

// The index's entries in the order of a sort (a sort outside 1 to 3 is by name).
std::vector<EstimateDirEntry*> sortedEstimateEntries(std::vector<EstimateDirEntry>& entries, int sort);
// A text cut from its end until it and "..." fit the width (as measured), or the text itself.
std::string fitColumnText(const std::string& text, int width,
                          const std::function<int(const std::string&)>& measure);

class EstimateLoadDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ESTIMATE_LOAD;
    static constexpr const char* kSortKey = "Default Load Sort";
    static constexpr int kItemHeight = 17;

    explicit EstimateLoadDlg(CWnd* parent = nullptr);
    ~EstimateLoadDlg() override;

    // The file name of the chosen estimate; empty after Cancel, or without saved estimates
    // (IDS_NO_SAVED_ESTIMATES).
    std::string chooseFile();
    void sortBy(int sort);

    BOOL OnInitDialog() override;
    void OnOK() override;

    int sortColumn() const { return sortColumn_; }
    CListBox& list() { return *static_cast<CListBox*>(GetDlgItem(kListId)); }

protected:
    void OnSortByName() { sortBy(kSortByName); }
    void OnSortByVid() { sortBy(kSortByVid); }
    void OnSortBySaved() { sortBy(kSortBySaved); }
    void OnSortByNumber() { sortBy(kSortByNumber); }
    void OnDelete();
    void OnSelChange();
    void OnDoubleClick();
    void OnDrawItem(int id, DRAWITEMSTRUCT* item) override;
    void OnMeasureItem(int id, MEASUREITEMSTRUCT* item) override;
    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kListId = IDC_LOAD_LIST;
    void buildSortedLists();
    void drawColumnText(HDC dc, const std::string& text, int left, int right, const RECT& item);

    std::unique_ptr<EstimateDirectory> directory_;
    int sortColumn_ = -1;
    std::string chosenFile_;
    std::array<std::vector<EstimateDirEntry*>, 4> sorted_;
};

}  // namespace kez
