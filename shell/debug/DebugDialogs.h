#pragma once
// Developer and support aids: the debug dialog (a page's internal text with up to three display
// choices the owner reacts to) and the help debug dialog (which help topic a request asked for).

#include <functional>
#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/ShellToolResources.h"

namespace kez {

inline constexpr UINT kDebugDialog = 102;
inline constexpr UINT kHelpDebugDialog = 116;
inline constexpr int kDebugText = 198;
inline constexpr int kDebugChoice1 = IDC_DEBUG_CHOICE_FIRST;  // the other two follow
inline constexpr int kDebugCopy = 3;
inline constexpr int kDebugPrint = IDC_DEBUG_PRINT;
inline constexpr int kHelpIdText = IDC_HELP_REQUEST_ID;
inline constexpr int kHelpCommandText = IDC_HELP_REQUEST_COMMAND;
inline constexpr int kHelpOpenTopic = IDC_HELP_OPEN_TOPIC;

class DebugDlg : public CDialog {
public:
    static constexpr int kMaxTabStops = 10;

    // The owner is told of choices; none: the dialog's parent.
    explicit DebugDlg(CWnd* owner = nullptr);

    INT_PTR showModal(const std::string& caption, const std::string& text, const std::string& label1,
                      const std::string& label2, const std::string& label3, int choice);
    // At most ten stops are kept.
    void setTabStops(int count, const int* stops);
    // Puts the text into the text box, every lone line feed made a carriage return and line feed.
    void setText(const std::string& text);
    static std::string withCarriageReturns(const std::string& text);

    int choice() const { return choice_; }
    int tabStopCount() const { return tabCount_; }

    BOOL OnInitDialog() override;

protected:
    void OnChoice(UINT id);
    void OnCopy();
    void OnPrint();
    DECLARE_MESSAGE_MAP()

private:
    std::string caption_;
    std::string text_;
    std::string labels_[3];
    int choice_ = 0;
    CWnd* owner_;
    int tabCount_ = 0;
    int tabStops_[kMaxTabStops] = {};
};

// Shows a page's internal text in the debug dialog over `parent`, with the pages' tab stops. The
// text is made under a wait cursor; a data-base error while making it is reported instead.
void showPageDebugText(CWnd* parent, const std::string& caption,
                       const std::function<std::string()>& makeText);

class HelpDebugDlg : public CDialog {
public:
    explicit HelpDebugDlg(CWnd* parent = nullptr) : CDialog(kHelpDebugDialog, parent) {}

    virtual INT_PTR showModal(int helpId, int command);
    // "HELP_CONTEXT" ... or "Unknown: <n>".
    static std::string commandName(int command);

    BOOL OnInitDialog() override;

protected:
    void OnOpenTopic();
    DECLARE_MESSAGE_MAP()

private:
    int helpId_ = 0;
    int command_ = 0;
};

// Prints a plain text through the application's printer manager: with `escape`, every markup
// control byte 0x9B prints as 0xB6; with a title, as a titled text. 0 when nothing was printed.
int printPlainText(const std::string& text, bool escape, const std::string* title);
// The first line of print titles: the vehicle's year, make, model and engine, then the
// program's name and version.
std::string vehicleTitleLine();

}  // namespace kez
