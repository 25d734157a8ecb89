/*
 * Moves nine rates between the settings, an estimate's record, text and computation. Numbers are
 * held as entered, percent included, and value() scales them on use. Loading, typing and assigning
 * go through setValue, which raises the modified flag on a real change, so fromSettings and read
 * clear that flag at their end.
 */
#include "estimates/EstimateRateValues.h"

#include "estimates/EstimateRatesForm.h"
#include "estimates/RecordStream.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// In the order of the Index enum, since the enum value picks the key.
constexpr const char* kKeys[EstimateRateValues::kCount] = {
    "Labor Rate 1", "Labor Rate 2", "Labor Rate 3",     "Parts Tax",    "Labor Tax",
    "Service Tax",  "OE Parts Markup", "APO Parts Markup", "Labor Markup",
};
// Keys of earlier versions for labor rates 1 to 3.
constexpr const char* kOlderKeys[3] = {"Labor Rate A", "Labor Rate B", "Labor Rate C"};

constexpr std::int16_t kVersionValue = 100;
// Value i is stored under id 101 + i, so reordering Index would change the meaning of saved
// records.
constexpr std::int16_t kFirstValue = 101;
constexpr std::int32_t kRecordVersion = 1;

bool isLaborRate(int index) { return index <= EstimateRateValues::LaborRate3; }
bool isMarkup(int index) { return index >= EstimateRateValues::OePartsMarkup; }

}  // namespace

// modified_ is not copied and takes its default false, which lets EstimateRatesForm tell from its
// copy whether the user changed anything.
EstimateRateValues::EstimateRateValues(const EstimateRateValues& other)
    : values_(other.values_), followsDefaults_(other.followsDefaults_)
{
}

EstimateRateValues EstimateRateValues::fromSettings()
{
    EstimateRateValues rates;
    for (int i = 0; i < kCount; ++i)
        rates.setValueText(i, getProfileString(kSection, kKeys[i], ""));
    // Runs after the current keys are loaded, so a text under an older key wins. Once moved, it no
    // longer overrides the current key on later calls.
    for (int i = 0; i < 3; ++i) {
        std::string text = getProfileString(kSection, kOlderKeys[i], "");
        if (text.empty())
            continue;
        rates.setValueText(i, text);
        deleteProfileEntry(kSection, kOlderKeys[i]);
        writeProfileString(kSection, kKeys[i], text);
    }
    rates.modified_ = false;
    rates.followsDefaults_ = true;
    return rates;
}

void EstimateRateValues::assign(const EstimateRateValues& other)
{
    for (int i = 0; i < kCount; ++i)
        setValue(i, other.values_[static_cast<size_t>(i)]);
    followsDefaults_ = other.followsDefaults_;
}

std::string EstimateRateValues::keyOf(int index)
{
    return isValidIndex(index) ? kKeys[index] : "";
}

Decimal EstimateRateValues::enteredValue(int index) const
{
    return isValidIndex(index) ? values_[static_cast<size_t>(index)] : Decimal();
}

Decimal EstimateRateValues::value(int index) const
{
    Decimal entered = enteredValue(index);
    return isLaborRate(index) ? entered : entered.shifted(-2);
}

void EstimateRateValues::setValue(int index, const Decimal& value)
{
    if (!isValidIndex(index))
        return;
    Decimal& stored = values_[static_cast<size_t>(index)];
    if (stored != value) {
        stored = value;
        modified_ = true;
    }
}

bool EstimateRateValues::setValueText(int index, const std::string& text)
{
    if (!isValidIndex(index))
        return false;
    size_t first = text.find_first_not_of(" \t\r\n\v\f");
    std::string copy =
        first == std::string::npos ? "0" : text.substr(first, text.find_last_not_of(" \t\r\n\v\f") + 1 - first);
    // Only the first point is masked by a digit, so "1.2.3" becomes "102.3" and fails the digit
    // test below. A leading minus is masked the same way, for markups alone.
    if (size_t point = copy.find('.'); point != std::string::npos)
        copy[point] = '0';
    if (isMarkup(index) && copy.front() == '-')
        copy[0] = '0';
    if (copy.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Parses the original text, because the masked copy has lost its point and sign.
    setValue(index, Decimal::parse(text));
    return true;
}

std::string EstimateRateValues::valueText(int index) const
{
    if (!isValidIndex(index))
        return "0.0";
    const Decimal& entered = values_[static_cast<size_t>(index)];
    if (isLaborRate(index))
        return entered.fixedText(2);
    std::string text = entered.compactText();
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

const Decimal& EstimateRateValues::tolerance()
{
    static const Decimal tolerance = Decimal::parse("0.00001");
    return tolerance;
}

bool EstimateRateValues::equals(const EstimateRateValues& other) const
{
    // Percentages are compared as fractions, so 8.25 and 8.251 percent differ by exactly 0.00001
    // and count as equal.
    for (int i = 0; i < kCount; ++i)
        if ((value(i) - other.value(i)).abs() > tolerance())
            return false;
    return true;
}

void EstimateRateValues::saveAsDefaults() const
{
    for (int i = 0; i < kCount; ++i)
        writeProfileString(kSection, kKeys[i], valueText(i));
}

void EstimateRateValues::read(std::istream& in)
{
    RecordReader reader(in, 1);
    // A value missing from the record, or whose text is refused, keeps what it held. Id 106 gives
    // index 5, the service tax.
    while (reader.next()) {
        std::int32_t id = reader.id();
        if (id == kVersionValue)
            (void)reader.intValue();
        else if (id >= kFirstValue && id < kFirstValue + kCount)
            setValueText(id - kFirstValue, reader.textValue());
    }
    modified_ = false;
}

void EstimateRateValues::write(std::ostream& out) const
{
    RecordWriter writer(out);
    writer.begin(kRecordId);
    writer.putInt(kVersionValue, kRecordVersion);
    for (int i = 0; i < kCount; ++i)
        writer.putText(static_cast<std::int16_t>(kFirstValue + i), valueText(i));
    writer.end(kRecordId);
}

void EstimateRateValues::compareWithDefaults(const CompareDialog& dialog)
{
    EstimateRateValues defaults = fromSettings();
    if (equals(defaults))
        return;
    // Taking the defaults changes at least one value, so the estimate becomes modified. It also
    // follows the defaults again, because fromSettings sets that flag.
    if (dialog(*this, defaults) == RateCompareDialog::kUseDefaults)
        assign(defaults);
    else
        followsDefaults_ = false;
}

}  // namespace kez
