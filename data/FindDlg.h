#pragma once
// The disc wait dialog (dialog 136): it asks the user to insert a data disc and waits for it.
// While it is open it looks at the listed devices once a second and ends by itself as soon as a
// device that could not be read becomes readable (a disc was inserted); it shows which disc is in
// the drive when exactly one CD-ROM drive is listed. This class holds the dialog's texts and
// rules; the window system shows it through DataHost::runDiscDialog and calls OnInitDialog,
// onTimer and onCommand. Only one runs at a time.

#include <cstdint>
#include <string>

#include "platform/os/WinTypes.h"

namespace kez {

class FindDlg {
public:
    static constexpr int kDialogId = 136;
    enum Control : int {
        PromptText = 1111,
        DiscNameText = 1119,
        FirstText = 1118,
        SecondText = 1112,
        CurrentDisc = 1114,
        DiscPresent = 1110,
        RebuildCache = 1116,
        StandardHelp = 57670,
        OwnHelp = 1125,
    };
    static constexpr UINT kTimerId = 1;
    static constexpr UINT kTimerPeriod = 1000;
    static constexpr DWORD kHelpTopic = 219725;
    static constexpr const char* kCurrentDiscCaption = "Current Disc: ";

    // The two strings are loaded when the string table has them.
    FindDlg(UINT firstStringId, UINT secondStringId, DWORD helpId);
    // With the ids the application set last (setDiscDialogIds).
    FindDlg();

    void setPromptAndDisc(const std::string& prompt, const std::string& discName);
    void setPrompt(const std::string& prompt);

    // Runs the dialog through the host and answers its dialog result; 0 at once, without
    // showing anything, while another one runs.
    int DoModal();
    // 1: a disc arrived or the user confirmed; 0: cancelled or not shown.
    int answer() const { return answer_; }
    static bool isRunning();

    // Takes the presence mask and reads the name of the disc in the only listed CD-ROM drive.
    void OnInitDialog();
    // Timer 1: true when a listed device became readable since the last tick; the dialog then
    // ends with IDOK.
    bool onTimer();
    // A command: the dialog result when it ends the dialog, 0 otherwise (1110 confirms, 1116
    // rebuilds the vehicle-index cache and confirms, IDCANCEL cancels).
    int onCommand(int id);

    const std::string& prompt() const { return prompt_; }
    const std::string& discName() const { return discName_; }
    const std::string& firstText() const { return firstText_; }
    const std::string& secondText() const { return secondText_; }
    // "Current Disc: " and the name, or empty.
    const std::string& currentDisc() const { return currentDisc_; }
    DWORD helpId() const { return helpId_; }
    // The id of the Help button: its standard id when the help id is that id, 1125 otherwise.
    int helpButtonId() const { return helpId_ == StandardHelp ? StandardHelp : OwnHelp; }

private:
    std::string firstText_;
    std::string secondText_;
    int answer_ = 0;
    std::uint32_t presentMask_ = 0;
    DWORD helpId_;
    std::string prompt_;
    std::string discName_;
    std::string currentDisc_;
};

// The string ids and help id the disc dialogs of the connection layer are built with; the
// application sets them whenever it makes sure of a vehicle. Before that: 0, 0 and 57670.
void setDiscDialogIds(UINT firstStringId, UINT secondStringId, DWORD helpId);

}  // namespace kez
