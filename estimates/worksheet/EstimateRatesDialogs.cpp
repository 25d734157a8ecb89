/*
 * Lets the user edit the current estimate's rates and asks a follow-up question in a second small
 * dialog. Texts go from form_ into validator_, and data exchange carries them to and from the
 * controls. OK runs the path back: exchange, check of the fields, storeFields into form_, then
 * commit into the estimate.
 */
#include "estimates/worksheet/EstimateRatesDialogs.h"

#include <string>
#include <utility>
#include <vector>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "platform/os/MessageBox.h"

namespace kez {

namespace {

using namespace BRReusable::MFCHelpers;

// The nine fields in the validator's order (the rates' index order), then the end mark.
constexpr FieldDescriptor kFields[] = {
    {IDC_RATES_LABOR_RATE_1, 0, 0, 0}, {IDC_RATES_LABOR_RATE_2, 0, 0, 0},
    {IDC_RATES_LABOR_RATE_3, 0, 0, 0}, {IDC_RATES_PARTS_TAX, 0, 0, 0},
    {IDC_RATES_LABOR_TAX, 0, 0, 0},    {IDC_RATES_SERVICE_TAX, 0, 0, 0},
    {IDC_RATES_OE_MARKUP, 0, 0, 0},    {IDC_RATES_APO_MARKUP, 0, 0, 0},
    {IDC_RATES_LABOR_MARKUP, 0, 0, 0}, {0, 0, 0, 0},
};

constexpr int kServiceTax = 5;

UINT fieldId(int index) { return static_cast<UINT>(EstimateRatesForm::kFieldIds[static_cast<std::size_t>(index)]); }

}  // namespace

// DDX_Radio trades the zero-based position of the chosen button, so the initial 0 selects the
// first one.
void RateBaseDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, RateBaseDialog::kChoice, choice);
}

EstimateRates::EstimateRates(CWnd* parent)
    : CDialog(kTemplate, parent),
      form_(std::make_unique<EstimateRatesForm>(currentEstimate().estimate(true)->rates()))
{
}

EstimateRates::~EstimateRates() = default;

BOOL EstimateRates::OnInitDialog()
{
    // attach comes before fillFields, which addresses the validator's fields by id.
    validator_.attach(kFields, this, kFormString, kCheckMessage);
    fillFields();
    validator_.showHintOnFocus = true;
    validator_.hintDelay = 500;
    validator_.hintDuration = 3000;
    // The combo box needs its two entries before the base's OnInitDialog, whose data exchange
    // selects one of them.
    HWND choice = ::GetDlgItem(m_hWnd, EstimateRatesForm::kServiceTaxChoice);
    for (const char* entry : {"Not charged", "Charged"})
        ::SendMessageA(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    return CDialog::OnInitDialog();
}

void EstimateRates::fillFields()
{
    for (int index = 0; index < EstimateRateValues::kCount; ++index)
        validator_.setFieldText(fieldId(index), form_->fieldText(index));
}

void EstimateRates::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    validator_.exchange(dx);
    DDX_Control(dx, EstimateRatesForm::kServiceTaxChoice, serviceTax_);
    // Only loading sets the combo box, from the text of the field at index 5; on saving,
    // storeFields reads it.
    if (!dx->m_bSaveAndValidate)
        serviceTax_.SetCurSel(
            EstimateRatesForm::serviceTaxChoiceFor(validator_.fieldSpec(fieldId(kServiceTax)).value));
}

void EstimateRates::storeFields()
{
    std::array<std::string, EstimateRateValues::kCount> fields;
    for (int index = 0; index < EstimateRateValues::kCount; ++index)
        fields[static_cast<std::size_t>(index)] = validator_.fieldSpec(fieldId(index)).value;
    form_->storeFields(fields, serviceTax_.GetCurSel());
}

void EstimateRates::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (validator_.checkAll() > 0) {
        std::vector<std::pair<std::string, std::string>> invalid;
        for (UINT id : validator_.invalidFields()) {
            const FieldSpec& field = validator_.fieldSpec(id);
            invalid.emplace_back(field.name, validator_.messageText(field));
        }
        platform::showMessageBox(m_hWnd, EstimateRatesForm::invalidFieldsMessage(invalid), "",
                                 MB_OK | MB_ICONWARNING | MB_HELP,
                                 EstimateRatesForm::kInvalidFieldsHelpId);
        // After the list of invalid fields, the first one is reported by itself and the dialog
        // stays open.
        validator_.reportInvalid(validator_.fieldSpec(validator_.invalidFields().front()), false, true);
        return;
    }
    // This must come first, as isModified below judges the values it puts into form_. Without a
    // change takesChanges is not called, so OK on a read-only estimate still goes on to commit.
    storeFields();
    Estimate* estimate = currentEstimate().estimate(true);
    // Changed rates of a read-only estimate are refused, and the dialog ends as cancelled.
    if (form_->values().isModified() && !takesChanges(*estimate)) {
        EndDialog(IDCANCEL);
        return;
    }
    // commit receives the question as a callback; nullopt stands for a cancelled question. The
    // rates dialog closes either way.
    form_->commit(
        estimate->rates(),
        [this]() -> std::optional<int> {
            RateBaseDlg base(this);
            if (base.DoModal() != IDOK)
                return std::nullopt;
            return base.choice;
        },
        estimate->isNewAndEmpty());
    CDialog::OnOK();
}

}  // namespace kez
