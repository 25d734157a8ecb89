/*
 * Runs the worksheet's modal dialogs: line position, percentage charge, estimate name, vehicle
 * choice and rate comparison. A dialog copies its data into the controls in OnInitDialog and reads
 * them back in OnOK; when a value is refused, OnOK returns without calling the base class, which
 * keeps the dialog open. KezWorksheetDialogs at the end is how the estimate code reaches several
 * of them: it opens each over the main window and turns the result into the answer its caller
 * expects. Objects passed by reference have to outlive the modal call, since some dialogs write
 * straight into them.
 */
#include "estimates/worksheet/WorksheetDialogs.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/KezException.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateNode.h"
#include "platform/framework/Controls.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "estimates/worksheet/EstimateLoadDlg.h"
#include "platform/gdi/Gdi.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/WorksheetResources.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"

namespace kez {

namespace {

// Text made up only of blanks, tabs and line ends comes back empty; otherwise only the ends are
// cut and inner spaces stay.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The name an estimate is saved under when nobody is there to name it: the local time of the
// save, so that the estimate is found in the load dialog among the others of that day.
std::string unattendedName()
{
    const std::tm tm = platform::Clock::localTime(platform::Clock::now());
    // The formatted name is 34 characters long, so it fits with its terminator; a longer format
    // must stay below 64, as strftime leaves the buffer undefined when it runs out of room.
    char text[64];
    std::strftime(text, sizeof text, "Unattended run %m/%d/%Y %H:%M:%S", &tm);
    return text;
}

std::string itemText(const CWnd& dialog, int id)
{
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.str();
}

void showError(const CWnd& dialog, const std::string& text, UINT helpId)
{
    platform::showMessageBox(dialog.m_hWnd, text, "", MB_OK | MB_ICONERROR | MB_HELP, helpId);
}

void showWarningIcon(CWnd& dialog)
{
    if (CWnd* icon = dialog.GetDlgItem(IDC_CAR_ICON))
        icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_WARNING)));
}

}  // namespace

// Accepts digits with at most one point, so signs, inner spaces and letters fail. With two
// decimals allowed, "12.500" passes because its trailing zeros do not count, while "12.345" fails.
// Empty text passes, and callers must allow for that.
bool isPlainDecimalText(const std::string& text, int decimals)
{
    std::string t = trimmed(text);
    const auto point = t.find('.');
    if (point != std::string::npos) {
        // Zeros are stripped only when there is a point, so 100 stays 100. The loop cannot run
        // past the point, which keeps the subtraction below from going negative.
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (static_cast<int>(t.size() - point - 1) > decimals)
            return false;
        // The first point is overwritten with a digit so that the test below needs no exception
        // for it; a second point still fails there.
        t[point] = '0';
    }
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// NewItem ----------------------------------------------------------------------------------------

int NewItem::positionOf(const std::string& text, int largest)
{
    // 0 means the text is not a whole number; valid input always yields at least 1. "3.00" counts
    // as whole, and strtol stops at its point and reads 3.
    if (!isPlainDecimalText(text, 0))
        return 0;
    const long value = std::strtol(trimmed(text).c_str(), nullptr, 10);
    // Out-of-range numbers are moved to the nearest end instead of being refused: with a largest
    // position of 5, "9" gives 5 and "0" gives 1. The inner max keeps the upper bound from
    // dropping below the lower one, which std::clamp requires, when largest is 0.
    return static_cast<int>(std::clamp<long>(value, 1, std::max(1, largest)));
}

int NewItem::askPosition(int& position, int largest)
{
    // The members carry the start value and the limit into OnInitDialog and OnOK. The caller's
    // position changes only on OK, reported as 1; any other end returns 2.
    position_ = position;
    largest_ = largest;
    if (DoModal() != IDOK)
        return 2;
    position = position_;
    return 1;
}

BOOL NewItem::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_NEW_ITEM_POSITION, std::to_string(position_).c_str());
    if (CWnd* spin = GetDlgItem(IDC_NEW_ITEM_SPIN)) {
        spin->SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(IDC_NEW_ITEM_POSITION)->m_hWnd));
        // The range is set before the position because an up-down control forces a position into
        // the range it has at that moment. The limits are the same as in positionOf, so the arrows
        // and typed text agree.
        spin->SendMessage(UDM_SETRANGE32, 1, static_cast<LPARAM>(std::max(1, largest_)));
        spin->SendMessage(UDM_SETPOS32, 0, static_cast<LPARAM>(position_));
    }
    return TRUE;
}

void NewItem::OnOK()
{
    const int position = positionOf(itemText(*this, IDC_NEW_ITEM_POSITION), largest_);
    // position_ keeps its last valid value while the dialog stays open after a refusal.
    if (position == 0) {
        showError(*this, fw::loadResourceString(IDS_NEW_ITEM_INVALID), 3052);
        return;
    }
    position_ = position;
    CDialog::OnOK();
}

// PercentageCharge -------------------------------------------------------------------------------

INT_PTR PercentageCharge::edit(EstimateNode& line)
{
    // The line is kept by pointer and edited in place by OnOK, so it must exist until DoModal
    // returns.
    line_ = &line;
    return DoModal();
}

BOOL PercentageCharge::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PERCENT_OF));
    // The order of the entries fixes the kinds: OnOK stores 3 plus the selected index, so Parts is
    // 3, Labor 4 and Sub Total 5. The selection below maps them back, with any other kind shown as
    // Sub Total.
    for (const char* text : {"Parts", "Labor", "Sub Total"})
        combo->AddString(text);
    auto textOr = [](const std::string& text, const char* fallback) {
        return text.empty() ? std::string(fallback) : text;
    };
    SetDlgItemText(IDC_PERCENT_VALUE, textOr(line_->percentText(), "0.0").c_str());
    SetDlgItemText(IDC_PERCENT_MINIMUM, textOr(line_->minimumText(), "0.00").c_str());
    SetDlgItemText(IDC_PERCENT_MAXIMUM, textOr(line_->maximumText(), "0.00").c_str());
    combo->SetCurSel(line_->kind() == 3 ? 0 : line_->kind() == 4 ? 1 : 2);
    const int radio = line_->taxClass() == 1   ? IDC_PERCENT_PARTS_TAX
                      : line_->taxClass() == 2 ? IDC_PERCENT_LABOR_TAX
                                               : IDC_PERCENT_NOT_TAXED;
    // The call clears the buttons whose ids lie between the first two arguments and checks the
    // third, so the labor button's id has to lie between the other two.
    CheckRadioButton(IDC_PERCENT_NOT_TAXED, IDC_PERCENT_PARTS_TAX, radio);
    return TRUE;
}

void PercentageCharge::OnOK()
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_PERCENT_OF));
    // With nothing selected the index is -1, and the line keeps its kind.
    if (int selection = combo->GetCurSel(); selection >= 0)
        line_->setKind(3 + selection);
    struct Field {
        int id;
        bool (EstimateNode::*set)(const std::string&);
        const char* message;
        UINT help;
    };
    // Each row ties a control to the setter that both checks and stores its text, and to the
    // message and help topic for a refusal. A further field needs only another row.
    const Field fields[] = {
        {IDC_PERCENT_VALUE, &EstimateNode::setPercent, "Invalid percentage. (ERROR #3081)", 3054},
        {IDC_PERCENT_MINIMUM, &EstimateNode::setMinimum,
         "The minimum charge is invalid.  Please retype the current value with no more than two "
         "decimal places. (ERROR #3105)",
         3055},
        {IDC_PERCENT_MAXIMUM, &EstimateNode::setMaximum,
         "The maximum charge is invalid.  Please retype the current value with no more than two "
         "decimal places. (ERROR #3106)",
         3056},
    };
    // The fields are taken in table order and the first refusal stops the loop, so the user sees
    // one message at a time, with the focus on the field concerned.
    for (const Field& field : fields) {
        if (!(line_->*field.set)(itemText(*this, field.id))) {
            showError(*this, field.message, field.help);
            GotoDlgCtrl(GetDlgItem(field.id));
            return;
        }
    }
    if (IsDlgButtonChecked(IDC_PERCENT_LABOR_TAX))
        line_->setTaxClass(2);
    else if (IsDlgButtonChecked(IDC_PERCENT_PARTS_TAX))
        line_->setTaxClass(1);
    else
        line_->setTaxClass(0);
    // The two amounts can be compared only after both setters have accepted them, and they are
    // read back from the line. A minimum of 10.00 with a maximum of 5.00 is refused, while equal
    // amounts pass.
    if (Decimal::parse(line_->maximumText()) < Decimal::parse(line_->minimumText())) {
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_PERCENT_MAX_BELOW_MIN), "",
                                 MB_OK | MB_ICONWARNING | MB_HELP, IDH_PERCENT_MAX_BELOW_MIN);
        return;
    }
    CDialog::OnOK();
}

// EstimateNameDlg --------------------------------------------------------------------------------

bool EstimateNameDlg::ask(EstimateInfo& info)
{
    info_ = &info;
    const INT_PTR answer = DoModal();
    if (answer == IDOK)
        return true;
    // IDCANCEL with m_bEnded set is a real cancel and gives false, as does any result other than
    // IDOK and IDCANCEL. Only IDCANCEL without that flag goes on to the unattended case.
    if (answer != IDCANCEL || m_bEnded)
        return false;
    // The dialog closed unanswered: nobody is there (an unattended run, or one whose time is
    // up). The estimate is saved under the name the dialog showed, or one made from the time,
    // rather than left unsaved with a close that nobody can let through.
    if (info.estimateName().empty())
        info.setEstimateName(unattendedName());
    return true;
}

BOOL EstimateNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_NAME_NAME, info_->estimateName().c_str());
    SetDlgItemText(IDC_NAME_VID, info_->vid().c_str());
    return TRUE;
}

void EstimateNameDlg::OnOK()
{
    const std::string name = itemText(*this, IDC_NAME_NAME);
    // The name is tested before anything is stored, so a refusal leaves the estimate's name and
    // VID as they were. The VID may be left empty.
    if (name.empty()) {
        showError(*this, fw::loadResourceString(IDS_NAME_EMPTY), 3058);
        return;
    }
    info_->setEstimateName(name);
    info_->setVid(itemText(*this, IDC_NAME_VID));
    CDialog::OnOK();
}

// Vehicle dialogs ---------------------------------------------------------------------------------

std::string vehicleText(const Car& car)
{
    return car.yearText + "\n" + car.make + "\n" + car.model + "\n" + car.engine;
}

void showVehicleText(const Car& car, CWnd* label)
{
    if (label)
        label->SetWindowText(vehicleText(car).c_str());
}

BOOL EstimateCarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    showWarningIcon(*this);
    showVehicleText(estimateCar_, GetDlgItem(IDC_CAR_ESTIMATE));
    showVehicleText(currentCar_, GetDlgItem(IDC_CAR_CURRENT));
    return TRUE;
}

// A null current car switches the dialog to selecting: it takes the other template, and
// OnInitDialog then leaves out the label for the current vehicle.
EstimateLoadCar::EstimateLoadCar(const Car& estimateCar, const Car* currentCar, CWnd* parent)
    : CDialog(currentCar ? kLoadTemplate : kSelectTemplate, parent),
      estimateCar_(estimateCar),
      currentCar_(currentCar ? *currentCar : Car{}),
      select_(currentCar == nullptr)
{
}

BOOL EstimateLoadCar::OnInitDialog()
{
    CDialog::OnInitDialog();
    showWarningIcon(*this);
    showVehicleText(estimateCar_, GetDlgItem(IDC_CAR_ESTIMATE));
    if (!select_)
        showVehicleText(currentCar_, GetDlgItem(IDC_CAR_CURRENT));
    return TRUE;
}

void EstimateLoadCar::OnOK()
{
    OpenData* data = openData();
    try {
        // Only the selecting form searches for the car file first. The current vehicle is tested
        // after that search, so the test sees the state it left behind.
        if (select_ && data)
            data->findCarFile(dataFilePath(5, "brimolt.car"));
        if (data && data->currentVehicle()) {
            // The current vehicle is first asked to select the estimate's car, and the id it then
            // holds becomes the program's current car. An id of 0 afterwards means no car is
            // current, and estimateCar_ stays as it was.
            data->currentVehicle()->selectById(estimateCar_, true);
            data->setCurrentCar(data->currentVehicle()->copyCar().carId, nullptr);
            if (data->currentCarId() != 0) {
                const Car current = data->currentVehicle()->copyCar();
                // Equal ids mean the estimate's car was found, and its own record is put into the
                // current vehicle. With different ids the estimate takes over the car that is
                // current now; callers read it through estimateCar() after the dialog closes.
                if (current.carId == estimateCar_.carId) {
                    data->currentVehicle()->setCar(estimateCar_, nullptr, false);
                } else {
                    estimateCar_ = current;
                    showVehicleText(estimateCar_, GetDlgItem(IDC_CAR_ESTIMATE));
                }
            }
        }
    } catch (const KezException& e) {
        e.report();
    }
    CDialog::OnOK();
}

// Rate comparison ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(RateCompareDlg, CDialog)
    ON_BN_CLICKED(IDC_RATE_USE_DEFAULTS, OnUseDefaults)
    ON_BN_CLICKED(IDC_RATE_KEEP, OnKeepRates)
END_MESSAGE_MAP()

RateCompareDlg::RateCompareDlg(const EstimateRateValues& estimate, const EstimateRateValues& defaults,
                               CWnd* parent)
    : CDialog(RateCompareDialog::kTemplate, parent), estimate_(estimate), defaults_(defaults)
{
}

BOOL RateCompareDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_RATE_COMPARE_LIST));
    list->SetTabStops(2, RateCompareDialog::kTabStops);
    // One list entry is added per row, in the order in which the comparison returns them.
    for (const std::string& row : RateCompareDialog::rows(estimate_, defaults_))
        list->AddString(row.c_str());
    return TRUE;
}

// Kez's answers ------------------------------------------------------------------------------------

void KezWorksheetDialogs::showOtherVehicle(const Car& estimateCar, const Car& currentCar)
{
    EstimateCarDlg dialog(estimateCar, currentCar, AfxGetMainWnd());
    dialog.DoModal();
}

EstimateDialogs::Answer KezWorksheetDialogs::loadOtherVehicle(Car& estimateCar, const Car& currentCar)
{
    EstimateLoadCar dialog(estimateCar, &currentCar, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return Cancelled;
    // The dialog works on its own copy, which OnOK may have replaced with another car, so the
    // result is copied back; on cancel the caller's car is unchanged.
    estimateCar = dialog.estimateCar();
    return Accepted;
}

EstimateDialogs::Answer KezWorksheetDialogs::selectVehicle(Car& estimateCar)
{
    // The null pointer asks for the selecting form of the dialog, as there is no current vehicle
    // to compare with.
    EstimateLoadCar dialog(estimateCar, nullptr, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return Cancelled;
    estimateCar = dialog.estimateCar();
    return Accepted;
}

std::string KezWorksheetDialogs::chooseEstimateFile()
{
    EstimateLoadDlg dialog(AfxGetMainWnd());
    return dialog.chooseFile();
}

int KezWorksheetDialogs::compareRates(const EstimateRateValues& estimate,
                                      const EstimateRateValues& defaults)
{
    RateCompareDlg dialog(estimate, defaults, AfxGetMainWnd());
    // The dialog's own end code is passed on as it is, not turned into Accepted or Cancelled.
    return static_cast<int>(dialog.DoModal());
}

EstimateDialogs::Answer KezWorksheetDialogs::askName(EstimateInfo& info)
{
    EstimateNameDlg dialog(AfxGetMainWnd());
    // Accepted also covers the unattended case, in which ask has made sure the estimate has a
    // name.
    return dialog.ask(info) ? Accepted : Cancelled;
}

}  // namespace kez
