#pragma once
// "Merge Estimate Directories": copies the estimates of one folder into another and, when the
// check box is set, makes the target text the estimates folder of the settings file, whatever
// the merge did (an empty text too). Cancel is the default button.

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"

namespace kez {

class CMergeEstDlg : public CDialog {
public:
    CMergeEstDlg(std::string currentFolder, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    virtual void browseSourceFolder();
    virtual void browseTargetFolder();
    // The merge of the two folder texts; what failed is shown.
    void mergeEstimates();
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    void browse(CComboBox& box, const char* title);

    std::string current_;
    CString source_;
    CString target_;
    CComboBox sourceBox_;
    CComboBox targetBox_;
    CButton saveToTarget_;
};

}  // namespace kez
