/*
 * Runs a dialog of up to six radio buttons whose labels come from string resources. The
 * constructor copies the choice ids, disableChoice has to be called before the dialog starts, and
 * OnInitDialog then shows, labels and greys the buttons and picks the first selection. A shared
 * flag can move that selection to the third choice for one dialog.
 */
#include "shell/features/PrintAllDlg.h"

#include <algorithm>

#include "platform/framework/WinApp.h"

namespace kez {

namespace {

std::string firstLine(UINT stringId)
{
    std::string text = fw::loadResourceString(stringId);
    return text.substr(0, text.find('\n'));
}

}  // namespace

PrintAllDlg::PrintAllDlg(UINT caption, const UINT (&choices)[kChoices], CWnd* parent)
    : CDialog(kDialogId, parent), caption_(caption)
{
    std::copy(std::begin(choices), std::end(choices), choices_);
}

bool& PrintAllDlg::visibleAreaAsked()
{
    static bool asked = false;
    return asked;
}

void PrintAllDlg::disableChoice(UINT stringId)
{
    for (int i = 0; i < kMaxDisabled; ++i)
        if (disabled_[i] == 0) {
            disabled_[i] = stringId;
            return;
        }
}

BOOL PrintAllDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(firstLine(caption_).c_str());
    for (int i = 0; i < kChoices; ++i)
        setupChoice(kFirstChoice + i, choices_[i]);
    // With the flag set, the third button is picked only if it has a string and the first is not
    // itself the visible-area choice.
    bool third = visibleAreaAsked() && choices_[2] != 0 && choices_[0] != kVisibleAreaString;
    CheckRadioButton(kFirstChoice, kFirstChoice + kChoices - 1,
                     third ? kFirstChoice + 2 : kFirstChoice);
    visibleAreaAsked() = false;
    return TRUE;
}

void PrintAllDlg::setupChoice(int button, UINT stringId)
{
    CWnd* item = GetDlgItem(button);
    if (!item)
        return;
    item->ShowWindow(SW_HIDE);
    if (stringId == 0)
        return;
    std::string text = firstLine(stringId);
    if (text.empty())
        return;
    item->SetWindowText(text.c_str());
    item->ShowWindow(SW_SHOW);
    for (UINT disabled : disabled_)
        if (disabled != 0 && disabled == stringId)
            item->EnableWindow(FALSE);
}

void PrintAllDlg::OnOK()
{
    int chosen = GetCheckedRadioButton(kFirstChoice, kFirstChoice + kChoices - 1);
    // GetCheckedRadioButton answers 0 when none is checked; the first choice is returned then.
    EndDialog(chosen ? chosen : kFirstChoice);
}

}  // namespace kez
