/*
 * Shows internal texts and help requests in modal dialogs, and prints plain text for them and for
 * other callers. DebugDlg keeps its caption, text, labels and tab stops as members until its
 * window exists, then OnInitDialog puts them into the controls. A click on a choice travels to the
 * owner window as a WM_COMMAND; for an article page, ArticleDebugDialog::choose can answer it by
 * fetching the text for that choice and putting it into the open dialog. Printing goes through the
 * session's printer manager.
 */
#include "shell/debug/DebugDialogs.h"

#include <algorithm>

#include "data/CurrentVehicle.h"
#include "data/DbNode.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "resources/kez/KezResources.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr UINT kHtmlHelpContext = 15;

}  // namespace

BEGIN_MESSAGE_MAP(DebugDlg, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, kDebugChoice1, kDebugChoice1 + 2, OnChoice)
    ON_COMMAND(kDebugCopy, OnCopy)
    ON_COMMAND(kDebugPrint, OnPrint)
END_MESSAGE_MAP()

DebugDlg::DebugDlg(CWnd* owner) : CDialog(kDebugDialog, owner), owner_(owner) {}

INT_PTR DebugDlg::showModal(const std::string& caption, const std::string& text,
                            const std::string& label1, const std::string& label2,
                            const std::string& label3, int choice)
{
    // The values are stored before DoModal because the window is created inside that call, and
    // OnInitDialog reads them from the members.
    caption_ = caption;
    text_ = text;
    labels_[0] = label1;
    labels_[1] = label2;
    labels_[2] = label3;
    choice_ = choice;
    return DoModal();
}

void DebugDlg::setTabStops(int count, const int* stops)
{
    // A count of 12 is cut to 10 and a negative one becomes 0, so the copy stays inside tabStops_.
    // Before the window exists the stops are only remembered; OnInitDialog calls again to send
    // them.
    tabCount_ = std::clamp(count, 0, kMaxTabStops);
    for (int i = 0; i < tabCount_; ++i)
        tabStops_[i] = stops[i];
    if (m_hWnd && tabCount_ > 0)
        SendDlgItemMessage(kDebugText, EM_SETTABSTOPS, static_cast<WPARAM>(tabCount_),
                           reinterpret_cast<LPARAM>(tabStops_));
}

std::string DebugDlg::withCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // The edit control breaks lines at a carriage return and line feed pair. "a\nb" becomes
        // "a\r\nb", while an existing pair is left alone and gets no second carriage return.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

void DebugDlg::setText(const std::string& text)
{
    SetDlgItemText(kDebugText, withCarriageReturns(text).c_str());
}

BOOL DebugDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!owner_)
        owner_ = GetParent();
    SetWindowText(caption_.c_str());
    setText(text_);
    for (int i = 0; i < 3; ++i)
        SetDlgItemText(kDebugChoice1 + i, labels_[i].c_str());
    // A choice outside 1 to 3, such as the 0 passed by showPageDebugText, leaves all three buttons
    // unchecked.
    if (choice_ >= 1 && choice_ <= 3)
        CheckRadioButton(kDebugChoice1, kDebugChoice1 + 2, kDebugChoice1 + choice_ - 1);
    // Passes the member array to its own setter: the copy changes nothing, but the window now
    // exists, so the message is sent.
    if (tabCount_ > 0)
        setTabStops(tabCount_, tabStops_);
    return TRUE;
}

void DebugDlg::OnChoice(UINT id)
{
    // Turns the control id into a number from 1 to 3: kDebugChoice1 + 1 gives 2. A click on the
    // button already chosen ends here and does not make the owner build its text again.
    int chosen = static_cast<int>(id) - kDebugChoice1 + 1;
    if (chosen == choice_)
        return;
    // SendMessage returns only after the owner has handled the command, so during that handling
    // choice() still answers the previous choice.
    if (owner_ && owner_->m_hWnd)
        owner_->SendMessage(WM_COMMAND, id, 0);
    choice_ = chosen;
}

void DebugDlg::OnCopy()
{
    UpdateData(TRUE);
    // WM_COPY takes only the selection, so the whole text is selected first; 0 and -1 mean from
    // start to end.
    SendDlgItemMessage(kDebugText, EM_SETSEL, 0, -1);
    SendDlgItemMessage(kDebugText, WM_COPY, 0, 0);
}

void DebugDlg::OnPrint()
{
    CString text;
    // Reads the box rather than text_, because a later setText changes the box and leaves text_ as
    // it was.
    GetDlgItemText(kDebugText, text);
    printPlainText(std::string(text), true, nullptr);
}

void showPageDebugText(CWnd* parent, const std::string& caption,
                       const std::function<std::string()>& makeText)
{
    std::string text;
    {
        // The inner block ends the wait cursor before the modal dialog opens.
        CWaitCursor wait;
        try {
            text = makeText();
        } catch (const KezException& e) {
            e.report();
            return;
        }
    }
    DebugDlg dialog(parent);
    const int stops[] = {75, 115, 150};
    dialog.setTabStops(3, stops);
    dialog.showModal(caption, text, "", "", "", 0);
}

ArticleDebugDialog::~ArticleDebugDialog() = default;

BOOL ArticleDebugDialog::show(CWnd* view, bool hasNode,
                              std::function<std::string(UINT choice)> textOf)
{
    PaneViews* panes = paneViews();
    if ((panes && panes->maximizedPane() == 2) || !hasNode || !view)
        return FALSE;
    // The text source must be stored before the dialog runs, since choose calls it while showModal
    // is still waiting.
    textOf_ = std::move(textOf);
    dialog_ = std::make_unique<DebugDlg>(view);
    dialog_->showModal("Debug Article", textOf_(kRawText), "Raw Article Text", "Command String ",
                       "", 1);
    // Once the dialog has closed, dropping it makes choose answer FALSE again.
    dialog_.reset();
    return TRUE;
}

BOOL ArticleDebugDialog::choose(UINT choice)
{
    if (!dialog_)
        return FALSE;
    CWaitCursor wait;
    dialog_->setText(textOf_(choice));
    return TRUE;
}

std::string articleDebugText(const DbNode& node, UINT choice,
                             const std::function<std::string()>& windowText)
{
    std::string text;
    if (OpenData* data = openData(); data && !node.empty())
        data->dumpDbPath(text, node);
    // The path dump, if there is one, stays in front. Any choice other than kRawText takes the
    // window's text.
    text += choice == ArticleDebugDialog::kRawText ? node.text() : windowText();
    return text;
}

BEGIN_MESSAGE_MAP(HelpDebugDlg, CDialog)
    ON_BN_CLICKED(kHelpOpenTopic, OnOpenTopic)
END_MESSAGE_MAP()

INT_PTR HelpDebugDlg::showModal(int helpId, int command)
{
    helpId_ = helpId;
    command_ = command;
    return DoModal();
}

std::string HelpDebugDlg::commandName(int command)
{
    switch (command) {
    case 1: return "HELP_CONTEXT";
    case 3: return "HELP_CONTENTS";
    case 4: return "HELP_HELPONHELP";
    case 258: return "HELP_COMMAND";
    case 261: return "HELP_PARTIALKEY";
    default: return "Unknown: " + std::to_string(command);
    }
}

BOOL HelpDebugDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kHelpIdText, ("Help ID:  " + std::to_string(helpId_)).c_str());
    SetDlgItemText(kHelpCommandText, ("Command:  " + commandName(command_)).c_str());
    return TRUE;
}

void HelpDebugDlg::OnOpenTopic()
{
    // The application's own help call, not its debug override: the topic itself opens.
    if (CWinApp* app = AfxGetApp())
        app->CWinApp::HtmlHelp(static_cast<DWORD_PTR>(helpId_), kHtmlHelpContext);
}

int printPlainText(const std::string& text, bool escape, const std::string* title)
{
    ProgramSession* session = programSession();
    PrinterManager* printer = session ? session->printer() : nullptr;
    if (!printer)
        return 0;
    std::string printed = text;
    if (escape && !printed.empty())
        for (char& c : printed)
            if (static_cast<unsigned char>(c) == 0x9B)
                c = static_cast<char>(0xB6);
    return title ? printer->printTitledText(printed, *title, 0) : printer->printText(printed, 0);
}

std::string vehicleTitleLine()
{
    std::string line;
    OpenData* data = openData();
    if (data && data->currentVehicle()) {
        Car car = data->currentVehicle()->copyCar();
        // A car id of 0 counts as no vehicle, and the line then starts with the program name.
        if (car.carId != 0)
            line = car.yearText + " " + car.make + " " + car.model + " " + car.engine + "       ";
    }
    CString name;
    if (name.LoadString(IDS_PROGRAM_NAME))
        line += static_cast<const char*>(name);
    if (ProgramSession* session = programSession())
        line += session->version();
    return line;
}

}  // namespace kez
