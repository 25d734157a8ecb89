#pragma once
// What the three rate dialogs decide, apart from their windows: the rates dialog (template 4250)
// edits a copy of the current estimate's rates and stores it on OK; the base dialog (4350) asks
// whether changed rates become the shop's defaults; the compare dialog (4330) lists the rates
// that differ from the defaults. The windows show these texts and pass the user's answers in.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "estimates/EstimateRateValues.h"

namespace kez {

struct RateCompareDialog {
    static constexpr int kTemplate = 4330;
    static constexpr int kList = 4331;
    static constexpr int kUseDefaults = 4332;  // ends the dialog with this id
    static constexpr int kKeepRates = 4333;
    static constexpr int kTabStops[2] = {80, 155};  // dialog units

    // One row per value that differs by 0.00001 or more after scaling, in index order: the key,
    // a tab, the estimate's text, a tab, the default's text.
    static std::vector<std::string> rows(const EstimateRateValues& estimate,
                                         const EstimateRateValues& defaults);
};

struct RateBaseDialog {
    static constexpr int kTemplate = 4350;
    static constexpr int kChoice = 4351;  // radio group, initially 0
    enum Answer { MakeDefaults = 0, ThisEstimateOnly = 1 };
};

class EstimateRatesForm {
public:
    static constexpr int kTemplate = 4250;
    // Edit fields of values 0 to 8, also the validator's field order.
    static constexpr std::array<int, EstimateRateValues::kCount> kFieldIds = {
        4251, 4252, 4253, 4257, 4258, 4260, 4254, 4255, 4256};
    static constexpr int kServiceTaxChoice = 4259;  // combo box: 0 no service tax, 1 charged
    static constexpr int kInvalidFieldsHelpId = 3074;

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
