#pragma once
// Developer and support aids: the debug dialog (a page's internal text with up to three display
// choices the owner reacts to) and the help debug dialog (which help topic a request asked for).

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/ShellToolResources.h"

namespace kez {

class DbNode;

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

// The article pages' developer dialog (command 210): "Debug Article" over the page's view with
// the raw text first; its two choices (the raw text, and the window's own text) ask the page for
// their texts while it is open.
class ArticleDebugDialog {
public:
    // The first and second choice.
    static constexpr UINT kRawText = kDebugChoice1;
    static constexpr UINT kWindowText = kDebugChoice1 + 1;

    ~ArticleDebugDialog();

    // Not taken (false: the command goes on) while the second pane fills the window, or without
    // a node or a view; otherwise shows the dialog until it closes, with `textOf` (choice)
    // giving the texts.
    BOOL show(CWnd* view, bool hasNode, std::function<std::string(UINT choice)> textOf);
    // A choice of the open dialog shows its text (under a wait cursor); false when none is open.
    BOOL choose(UINT choice);

private:
    std::unique_ptr<DebugDlg> dialog_;
    std::function<std::string(UINT)> textOf_;
};

// The text of an article page's dialog for a choice: the dump of the node's data-base path, then
// the node's raw text (ArticleDebugDialog::kRawText) or the window's own text.
std::string articleDebugText(const DbNode& node, UINT choice,
                             const std::function<std::string()>& windowText);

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
