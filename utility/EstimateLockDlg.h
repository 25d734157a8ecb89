#pragma once
// "Estimate Lock Management": the estimates of the index that have a lock file, oldest lock
// first, with check boxes; OK removes the checked locks, whatever their age. Cancel is the
// default button, so Enter removes nothing.

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "utility/EstimateLocks.h"

namespace kez {

class CEstimateLockDlg : public CDialog {
public:
    CEstimateLockDlg(std::string estimatesFolder, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelectAll();
    void OnClearAll();
    void removeCheckedLocks();

    const std::vector<EstimateLockRow>& rows() const { return rows_; }
    CListCtrl& list() { return list_; }
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::string folder_;
    CListCtrl list_;
    std::vector<EstimateLockRow> rows_;  // in the list's order
};

}  // namespace kez
