#pragma once
// What the three rate dialogs decide, apart from their windows: the rates dialog edits a copy of
// the current estimate's rates and stores it on OK; the base dialog asks whether changed rates
// become the shop's defaults; the compare dialog lists the rates that differ from the defaults. The windows show these texts and pass the user's answers in.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estimates/EstimateRateValues.h"
#include "resources/estimates/EstimatesResources.h"

namespace kez {

struct RateCompareDialog {
    static constexpr int kTemplate = IDD_RATE_COMPARE;
    static constexpr int kList = IDC_RATE_COMPARE_LIST;
    static constexpr int kUseDefaults = IDC_RATE_USE_DEFAULTS;  // ends the dialog with this id
    static constexpr int kKeepRates = IDC_RATE_KEEP;
    static constexpr int kTabStops[2] = {80, 155};  // dialog units

    // One row per value that differs by 0.00001 or more after scaling, in index order: the key,
    // a tab, the estimate's text, a tab, the default's text.
    static std::vector<std::string> rows(const EstimateRateValues& estimate,
                                         const EstimateRateValues& defaults);
};

struct RateBaseDialog {
    static constexpr int kTemplate = IDD_RATE_BASE;
    static constexpr int kChoice = IDC_RATE_BASE_DEFAULTS;  // radio group, initially 0
    enum Answer { MakeDefaults = 0, ThisEstimateOnly = 1 };
};

class EstimateRatesForm {
public:
    static constexpr int kTemplate = IDD_ESTIMATE_RATES;
    // Edit fields of values 0 to 8, also the validator's field order.
    static constexpr std::array<int, EstimateRateValues::kCount> kFieldIds = {
        IDC_RATES_LABOR_RATE_1, IDC_RATES_LABOR_RATE_2, IDC_RATES_LABOR_RATE_3,
        IDC_RATES_PARTS_TAX,    IDC_RATES_LABOR_TAX,    IDC_RATES_SERVICE_TAX,
        IDC_RATES_OE_MARKUP,    IDC_RATES_APO_MARKUP,   IDC_RATES_LABOR_MARKUP};
    // Combo box: 0 no service tax, 1 charged.
    static constexpr int kServiceTaxChoice = IDC_RATES_SERVICE_TAX_CHOICE;
    static constexpr int kInvalidFieldsHelpId = IDH_RATES_INVALID;

    // Works on its own copy of the estimate's rates.
    explicit EstimateRatesForm(const EstimateRateValues& estimateRates);

    const EstimateRateValues& values() const { return copy_; }
    // The text each field starts with.
    std::string fieldText(int index) const { return copy_.valueText(index); }
    // The combo entry shown for a service-tax field text: 1 when it reads as a number other
    // than 0.
    static int serviceTaxChoiceFor(const std::string& serviceTaxField);

    // Takes the field texts (by value index) into the copy. With the combo on entry 0 and the
    // service-tax field unchanged, the service tax becomes 0.
    void storeFields(const std::array<std::string, EstimateRateValues::kCount>& fields,
                     int serviceTaxChoice);

    // After OK: when the copy changed and follows the defaults, the base dialog decides whether
    // the values become the defaults (an estimate without changes of its own then stays
    // unchanged) or apply to this estimate only; the copy then goes into the estimate's rates.
    // The dialog answers nothing when cancelled.
    using BaseDialog = std::function<std::optional<int>()>;
    void commit(EstimateRateValues& estimateRates, const BaseDialog& askBase,
                bool estimateIsNewAndEmpty);

    // The warning shown when fields are invalid: each field's name and the validator's message.
    static std::string invalidFieldsMessage(
        const std::vector<std::pair<std::string, std::string>>& invalidFields);

private:
    EstimateRateValues copy_;
};

}  // namespace kez
