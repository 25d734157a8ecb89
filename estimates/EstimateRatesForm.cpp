/*
 * Carries a user's rate changes from the dialogs to the estimate. Field texts go into a private
 * copy through storeFields, and commit writes the copy back if anything changed, asking first
 * about the defaults when the copy follows them. storeFields must run before commit, which
 * otherwise finds nothing to store.
 */
#include "estimates/EstimateRatesForm.h"

namespace kez {

std::vector<std::string> RateCompareDialog::rows(const EstimateRateValues& estimate,
                                                 const EstimateRateValues& defaults)
{
    std::vector<std::string> rows;
    for (int i = 0; i < EstimateRateValues::kCount; ++i)
        if ((estimate.value(i) - defaults.value(i)).abs() >= EstimateRateValues::tolerance())
            rows.push_back(EstimateRateValues::keyOf(i) + "\t" + estimate.valueText(i) + "\t" +
                           defaults.valueText(i));
    return rows;
}

EstimateRatesForm::EstimateRatesForm(const EstimateRateValues& estimateRates)
    : copy_(estimateRates)
{
}

int EstimateRatesForm::serviceTaxChoiceFor(const std::string& serviceTaxField)
{
    return Decimal::parse(serviceTaxField).isZero() ? 0 : 1;
}

void EstimateRatesForm::storeFields(
    const std::array<std::string, EstimateRateValues::kCount>& fields, int serviceTaxChoice)
{
    for (int i = 0; i < EstimateRateValues::kCount; ++i) {
        Decimal value = Decimal::parse(fields[static_cast<size_t>(i)]);
        // Entry 0 clears the tax only if the field still holds the old rate: with 7 stored, "7.0"
        // becomes 0, while a newly typed 6 is kept.
        if (i == EstimateRateValues::ServiceTax && serviceTaxChoice == 0 &&
            value == copy_.enteredValue(i))
            value = Decimal();
        copy_.setValue(i, value);
    }
}

void EstimateRatesForm::commit(EstimateRateValues& estimateRates, const BaseDialog& askBase,
                               bool estimateIsNewAndEmpty)
{
    if (!copy_.isModified())
        return;
    if (copy_.followsDefaults()) {
        // A cancelled dialog leaves the follows-defaults flag alone, and the new values still
        // reach the estimate below.
        if (std::optional<int> answer = askBase()) {
            if (*answer == RateBaseDialog::MakeDefaults) {
                copy_.saveAsDefaults();
                if (estimateIsNewAndEmpty)
                    copy_.setModified(false);
            } else if (*answer == RateBaseDialog::ThisEstimateOnly) {
                copy_.setFollowsDefaults(false);
            }
        }
    }
    estimateRates.assign(copy_);
    // assign raises the estimate's modified flag when a value changes, so the copy's flag must be
    // put in place after it. Otherwise a new, empty estimate would count as changed once its rates
    // became the defaults.
    estimateRates.setModified(copy_.isModified());
}

std::string EstimateRatesForm::invalidFieldsMessage(
    const std::vector<std::pair<std::string, std::string>>& invalidFields)
{
    std::string message = "The following fields are invalid:\n\n";
    for (const auto& [name, text] : invalidFields)
        message += name + ": " + text + "\n";
    return message + " (ERROR #3090)";
}

}  // namespace kez
