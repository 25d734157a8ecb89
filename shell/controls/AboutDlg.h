#pragma once
// The about box (dialog 100): the legal notice of the resource library and the program's
// version; its button 12911 opens the terms and conditions.

#include "platform/framework/Dialog.h"

namespace kez {

inline constexpr UINT kAboutDialog = 100;
inline constexpr int kNoticeControl = 250;
inline constexpr int kVersionControl = 208;
inline constexpr int kTermsButton = 12911;
// The raw-data resource holding the notice text.
inline constexpr char kNoticeResource[] = "LEGALNOTICE";

class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(kAboutDialog, parent) {}
    BOOL OnInitDialog() override;

protected:
    void OnTerms();
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
