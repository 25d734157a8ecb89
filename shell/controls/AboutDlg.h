#pragma once
// The about box (dialog 100): the legal notice of the resource library and the program's
// version; its button opens the terms and conditions.

#include "platform/framework/Dialog.h"
#include "resources/kez/KezResources.h"

namespace kez {

// The raw-data resource holding the notice text.
inline constexpr char kNoticeResource[] = "LEGALNOTICE";

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(IDD_ABOUTBOX, parent) {}
    BOOL OnInitDialog() override;

protected:
    void OnTerms();
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
