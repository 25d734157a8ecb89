/*
 * Sets up the charge for looked-up information and prints a sheet of what was visited for the
 * current vehicle. Both entry functions load the shared settings first, because the dialogs and
 * the printing read them through informationAccessSettings(). For the sheet,
 * listAccessedInformation turns the features' histories into markup, IAPrintDialog asks for the
 * number of copies, and the printer gets the list once per copy. The set-up dialog writes its
 * three values back when OK is pressed.
 */
#include "estimates/worksheet/InformationAccessDialogs.h"

#include "data/CurrentVehicle.h"
#include "data/Vocabulary.h"
#include "estimates/InformationAccess.h"
#include "html/print/PrinterManager.h"
#include "pages/PrintMarkup.h"
#include "platform/framework/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/features/Feature.h"
#include "shell/features/StateHistory.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

constexpr int kAmountLength = 6;
constexpr UINT kHelpCopiesInvalid = IDH_IA_COPIES_INVALID;
constexpr UINT kHelpDoNotPrint = IDH_IA_DO_NOT_PRINT;

// The markup's attribute sequences with the blank after the control byte.
std::string attribute(int value)
{
    return std::string(1, kCommandStringByte) + " " + std::to_string(value) + "m";
}

// Features of other types are left off the sheet even when they have a visited tree.
bool listsVisitedInformation(int type)
{
    return type == kDescriptionsFeature || type == kEstimateFeature || type == kMaintenanceFeature;
}

}  // namespace

BEGIN_MESSAGE_MAP(InformationAccessSetup, CDialog)
    ON_BN_CLICKED(IDC_IA_ACTIVE, OnActiveClicked)
END_MESSAGE_MAP()

BOOL InformationAccessSetup::OnInitDialog()
{
    CDialog::OnInitDialog();
    const InformationAccessSettings& settings = informationAccessSettings();
    // The settings hold the amount in cents; the dialog edits it as text, and OnOK parses it back.
    amount_ = informationAccessAmountText(settings.amountCents);
    active_ = settings.active != 0;
    print_ = settings.print != 0;
    // An unreadable setting answers its default: the dialog opens with estimating on.
    if (getProfileInt("Options", "NoEWS", 0) == 1) {
        // With the box cleared and disabled, pressing OK stores the charge as inactive, whatever
        // the setting was before.
        GetDlgItem(IDC_IA_ACTIVE)->EnableWindow(FALSE);
        active_ = FALSE;
    }
    // Room for an amount such as "999.99". The limit holds for typing only and does not shorten
    // text the program sets.
    static_cast<CEdit*>(GetDlgItem(IDC_IA_AMOUNT))->LimitText(kAmountLength);
    UpdateData(FALSE);
    enableAmount();
    return TRUE;
}

void InformationAccessSetup::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_IA_AMOUNT, amount_);
    DDX_Check(dx, IDC_IA_ACTIVE, active_);
    DDX_Check(dx, IDC_IA_PRINT, print_);
}

void InformationAccessSetup::enableAmount()
{
    GetDlgItem(IDC_IA_AMOUNT)->EnableWindow(active_);
    GetDlgItem(IDC_IA_AMOUNT_LABEL)->EnableWindow(active_);
}

void InformationAccessSetup::OnActiveClicked()
{
    // The new state of the box must be read first, because enableAmount looks at active_ and not
    // at the control.
    UpdateData(TRUE);
    enableAmount();
    UpdateData(FALSE);
}

void InformationAccessSetup::OnOK()
{
    UpdateData(TRUE);
    long long cents = 0;
    // An amount that cannot be parsed is stored as 0 without a message, and the dialog still
    // closes.
    if (!parseInformationAccessAmount(amount_.str(), cents))
        cents = 0;
    storeInformationAccessSetup(active_ ? 1 : 0, print_ ? 1 : 0, cents);
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(IAPrintDialog, CDialog)
    ON_BN_CLICKED(IDC_IA_DO_NOT_PRINT, OnDoNotPrint)
END_MESSAGE_MAP()

INT_PTR IAPrintDialog::DoModal()
{
    // OnOK fills copies_ while the dialog runs. The caller gets that number instead of the
    // dialog's own result, and Cancel gives 0.
    copies_ = 0;
    if (CDialog::DoModal() != IDOK)
        return 0;
    return copies_;
}

BOOL IAPrintDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    informationAccessSettings().count = 1;
    SetDlgItemText(IDC_IA_COPIES, "1");
    CheckDlgButton(IDC_IA_DO_NOT_PRINT, BST_UNCHECKED);
    return TRUE;
}

void IAPrintDialog::OnOK()
{
    CString text;
    GetDlgItemText(IDC_IA_COPIES, text);
    // An invalid number leaves the dialog open so that it can be corrected.
    if (readInformationAccessCopies(text.str(), copies_) == InformationAccessCopies::Invalid) {
        copies_ = 0;
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_IA_COPIES_INVALID), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kHelpCopiesInvalid);
        return;
    }
    CDialog::OnOK();
}

void IAPrintDialog::OnDoNotPrint()
{
    platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_IA_DO_NOT_PRINT), "",
                             MB_OK | MB_ICONINFORMATION | MB_HELP, kHelpDoNotPrint);
    // Takes the same way as a typed number: OnOK reads the "-1", and printInformationAccessCharge
    // prints nothing for a result of 0 or less.
    SetDlgItemText(IDC_IA_COPIES, "-1");
    OnOK();
}

// Writes one block per feature: its title, then its visited entries below the top level. The first
// entry is fetched before the title is written, so a feature with an empty history gets no title.
std::string listAccessedInformation(const std::vector<std::unique_ptr<Feature>>& features)
{
    std::string list;
    bool listed = false;
    for (const auto& feature : features) {
        History* tree = feature ? feature->visitedTree() : nullptr;
        if (!tree || !listsVisitedInformation(feature->type()))
            continue;
        HistoryIterator walk(*tree);
        int depth = 0;
        HistoryNode* entry = walk.next(depth);
        if (depth < 1 || !entry)
            continue;
        list += indentCode(5);
        list += attribute(1);
        appendCommandStringText(list, feature->title());
        list += attribute(0);
        list += ":\n";
        // Starts with the entry already fetched, so it is not lost. Entries at depth 1 are passed
        // over, as are those named "Documentation".
        for (; entry && depth >= 1; entry = walk.next(depth)) {
            if (depth < 2 || entry->name() == "Documentation")
                continue;
            if (entry->read)
                list += attribute(3);
            // The indent grows by two per level: depth 2 gives 8, depth 3 gives 10.
            list += indentCode(2 * depth + 4);
            appendCommandStringText(list, entry->name());
            list += '\n';
            // Ends the attribute set for a read entry, so that it does not run on into the next
            // line.
            list += attribute(0);
            listed = true;
        }
        list += '\n';
    }
    // Titles are added before it is known whether entries follow. A list with titles alone
    // therefore counts as empty.
    return listed ? list : std::string();
}

int runInformationAccessSetup()
{
    loadInformationAccessSettings();
    InformationAccessSetup dialog;
    dialog.DoModal();
    return 1;
}

// Returns 1 on every path, so the caller cannot tell a printed sheet from one that was declined or
// not needed.
int printInformationAccessCharge(PrinterManager& printer)
{
    loadInformationAccessSettings();
    OpenData* data = openData();
    FeatureStack* features = featureStack();
    ProgramSession* session = programSession();
    if (informationAccessSettings().print == 0 || !data || !features || !session ||
        !data->currentVehicle())
        return 1;
    const std::string vehicle = data->currentVehicle()->copyCar().description;
    if (vehicle.empty())
        return 1;
    // Built before the dialog opens, so the user is not asked for copies when there is nothing to
    // list.
    std::string list = listAccessedInformation(features->mainFeatures());
    if (list.empty())
        return 1;
    const INT_PTR copies = IAPrintDialog().DoModal();
    if (copies <= 0)
        return 1;
    const std::string title =
        informationAccessTitle(vehicle, fw::loadResourceString(IDS_PROGRAM_NAME), session->version());
    // The two settings are independent: print decides whether a sheet is offered, active only
    // whether it carries the charge.
    if (informationAccessSettings().active != 0) {
        appendInformationAccessChargeRow(list);
        list += '\n';  // the printer's layout drops a last line that is not ended
    }
    for (INT_PTR copy = 0; copy < copies; ++copy) {
        printer.printTitledText(list, title, 0);
        CWaitCursor wait;
        // The work is done in the condition. The queue is run until it reports 0, so one copy is
        // finished before the next is handed over.
        while (printer.processQueue() != 0) {
        }
    }
    return 1;
}

void registerInformationAccess()
{
    appCommandSeams().runInformationAccessSetup = [] { runInformationAccessSetup(); };
    shellServices().printInformationAccessCharge = [] {
        ProgramSession* session = programSession();
        if (session && session->printer())
            printInformationAccessCharge(*session->printer());
        return 1;
    };
}

}  // namespace kez
