/*
 * Collects the shop's data and a data request in a dialog and prints them as a fax cover.
 * Everything passes through fields_: OnInitDialog fills it from the profile and the current
 * vehicle, DoDataExchange moves it to and from the controls, and OnSend checks it with
 * faxMissingFields. OnSend then stores the shop's four fields and hands the markup built by
 * faxCoverText to the printer. registerFaxDialog ties the dialog to the application's command
 * seams.
 */
#include "estimates/worksheet/FaxDialog.h"

#include <exception>

#include "data/CurrentVehicle.h"
#include "html/print/PrinterManager.h"
#include "pages/PrintMarkup.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/HelpTopics.h"
#include "settings/ProfileFunctions.h"
#include "shell/features/Feature.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr const char* kSection = "FAX";
constexpr UINT kHelpMissing = IDH_FAX_MISSING_FIELDS;
constexpr DWORD kHelpContext = IDH_FAX_DIALOG;
constexpr const char* kHeading = "DATA REQUEST FAX: (800) 555-0142";

// Builds one markup code: the control byte, a blank and the given text, so code("1m") is the byte
// followed by " 1m".
std::string code(const char* text) { return std::string(1, kCommandStringByte) + " " + text; }

}  // namespace

// Goes through the table in order, which is also the order in the message. The first name gets a
// leading blank and later ones a comma, so an empty phone and fax give " Phone Number, FAX
// Number". Only a truly empty text counts as missing; a field of blanks passes. The two vehicle
// fields are not required.
std::string faxMissingFields(const FaxFields& fields)
{
    const std::pair<const std::string*, const char*> required[] = {
        {&fields.phone, "Phone Number"}, {&fields.company, "Company Name"},
        {&fields.fax, "FAX Number"},     {&fields.contact, "Contact"},
        {&fields.request, "Data"},
    };
    std::string missing;
    for (const auto& [text, name] : required)
        if (text->empty())
            missing += (missing.empty() ? " " : ", ") + std::string(name);
    return missing;
}

std::string faxCoverText(const FaxFields& f, int featureType, const std::vector<WhereAmIEntry>& path)
{
    const std::string indent = code("7G"), bold = code("1m"), plain = code("0m");
    // Values typed by the user or taken from the program go through appendCommandStringText, while
    // the fixed labels and codes are appended as they are.
    auto text = [](std::string& out, const std::string& value) { appendCommandStringText(out, value); };
    std::string out = "\n\n\n\n" + indent + code("22C") + bold + kHeading + code("16C") + "\n\n" +
                      indent + bold + "From:\n" + plain + indent;
    text(out, f.phone);
    out += "\n" + indent;
    text(out, f.contact);
    out += " @ ";
    text(out, f.company);
    out += "\n\n" + indent + bold + "Fax number: " + plain + "\n" + indent;
    text(out, f.fax);
    out += "\n\n" + indent + bold + "Vehicle Information\n" + indent + plain;
    text(out, f.vehicle);
    out += "\n" + indent + "\n" + indent + bold + "Other Vehicle Information:" + plain + "\n" + indent;
    text(out, f.otherVehicle);
    out += "\n\n" + indent + bold + "Application Where Am I:\n" + indent + plain;
    // Three feature types print no path even when they have one. OnSend passes type 0 and an empty
    // path when there is no current feature, so that case ends here too. The test for an empty
    // path must stay, because the other branch reads path.front().
    if (featureType == 0 || featureType == 1 || featureType == 6 || path.empty()) {
        out += "Not Available\n\n";
    } else {
        text(out, path.front().text);
        out += "\n" + indent;
        // The first entry stands at the margin and each deeper one is moved four more blanks: the
        // second by 4, the third by 8.
        for (size_t k = 1; k < path.size(); ++k) {
            out += std::string(4 * k, ' ');
            text(out, path[k].text);
            out += "\n" + indent;
        }
        out += "\n" + indent;
    }
    out += bold + "Data Request:\n" + indent + plain;
    text(out, f.request);
    out += "\n\n";
    return out;
}

BEGIN_MESSAGE_MAP(FaxDialog, CDialog)
    ON_COMMAND(IDC_FAX_SEND, OnSend)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

BOOL FaxDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Without open data the profile is not read either, so the shop's fields stay empty.
    OpenData* data = openData();
    if (!data)
        return FALSE;
    fields_.phone = getProfileString(kSection, "PhoneNumber", "");
    fields_.company = getProfileString(kSection, "CompanyName", "");
    fields_.fax = getProfileString(kSection, "FaxNumber", "");
    fields_.contact = getProfileString(kSection, "Contact", "");
    if (data->currentVehicle())
        fields_.vehicle = data->currentVehicle()->copyCar().description;
    // Must follow the assignments above, since it copies fields_ into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void FaxDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_FAX_COMPANY, fields_.company);
    DDX_Text(dx, IDC_FAX_CONTACT, fields_.contact);
    DDX_Text(dx, IDC_FAX_REQUEST, fields_.request);
    DDX_Text(dx, IDC_FAX_NUMBER, fields_.fax);
    DDX_Text(dx, IDC_FAX_PHONE, fields_.phone);
    DDX_Text(dx, IDC_FAX_OTHER_VEHICLE, fields_.otherVehicle);
    DDX_Text(dx, IDC_FAX_VEHICLE, fields_.vehicle);
}

void FaxDialog::OnSend()
{
    if (!UpdateData(TRUE))
        return;
    // A missing field keeps the dialog open with what was typed, and nothing is stored or printed.
    if (const std::string missing = faxMissingFields(fields_); !missing.empty()) {
        std::string text = fw::loadResourceString(IDS_FAX_MISSING_FIELDS);
        // A resource text without the placeholder is shown unchanged, without the list of names.
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, missing);
        platform::showMessageBox(m_hWnd, text, "", MB_OK | MB_ICONERROR | MB_HELP, kHelpMissing);
        return;
    }
    // Stored before printing, so the shop's data is remembered even when the choice of printer is
    // cancelled or printing fails. The request and the vehicle texts are not kept.
    writeProfileString(kSection, "PhoneNumber", fields_.phone);
    writeProfileString(kSection, "CompanyName", fields_.company);
    writeProfileString(kSection, "FaxNumber", fields_.fax);
    writeProfileString(kSection, "Contact", fields_.contact);
    FeatureStack* features = featureStack();
    Feature* feature = features ? features->currentFeature() : nullptr;
    const std::string cover = faxCoverText(fields_, feature ? feature->type() : 0,
                                           feature ? whereAmIPathOf(*feature) : std::vector<WhereAmIEntry>{});
    ProgramSession* session = programSession();
    PrinterManager* printer = session ? session->printer() : nullptr;
    bool printed = false;
    try {
        // Returning here skips EndDialog, so the user can send again without retyping.
        if (printer && printer->printOnChosenPrinter(cover) == 0)
            return;  // the user cancelled the choice of printer
        // A null printer and an exception both leave printed false and lead to the one message
        // below.
        printed = printer != nullptr;
    } catch (const std::exception&) {
    }
    if (!printed)
        platform::showMessageBox(m_hWnd, fw::loadResourceString(PrinterManager::kMessageCannotPrint),
                                 "", MB_OK | MB_ICONERROR | MB_HELP, PrinterManager::kHelpCannotPrint);
    // Reached after a failed print as well: the dialog closes once the message has been shown.
    EndDialog(IDOK);
}

void FaxDialog::OnHelp()
{
    if (CWinApp* app = AfxGetApp())
        app->HtmlHelp(kHelpContext, 15);
}

void registerFaxDialog()
{
    appCommandSeams().showFaxDialog = [] {
        // A new dialog for each call, so the request starts empty and only the profile's fields
        // come back.
        FaxDialog dialog(AfxGetMainWnd());
        dialog.DoModal();
    };
}

}  // namespace kez
