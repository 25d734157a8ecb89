#pragma once
// The print-choice dialog of the data-base pages: a caption and up to six choices, buttons
// IDC_PRINT_CHOICE_1 to IDC_PRINT_CHOICE_6, each named by a string of the resource library (the text before its first
// newline); choices can be shown disabled. OK ends with the id of the chosen button.

#include "platform/framework/Dialog.h"
#include "resources/kez/FeatureResources.h"
#include "resources/kez/PagePrintingResources.h"

namespace kez {

class PrintAllDlg : public CDialog {
public:
    static constexpr UINT kDialogId = IDD_PRINT_CHOICE;
    static constexpr int kFirstChoice = IDC_PRINT_CHOICE_1;
    static constexpr int kChoices = 6;
    static constexpr int kMaxDisabled = 5;
    // The image page's visible-area print command.
    static constexpr UINT kVisibleAreaString = IDS_PRINT_IMAGE;

    // The caption's string id and one string id per button (0: no such choice).
    PrintAllDlg(UINT caption, const UINT (&choices)[kChoices], CWnd* parent = nullptr);

    // Shows the choice with this string id disabled (at most five).
    void disableChoice(UINT stringId);

    // Set by the image page around its visible-area print: the dialog then starts on the third
    // choice. Cleared by every dialog that starts.
    static bool& visibleAreaAsked();

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void setupChoice(int button, UINT stringId);

    UINT caption_;
    UINT choices_[kChoices];
    UINT disabled_[kMaxDisabled + 1] = {};
};

}  // namespace kez
