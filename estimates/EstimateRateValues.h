#pragma once
// The nine rate values of an estimate: labor rates 1 to 3 per hour, parts, labor and service tax,
// and the OE parts, APO parts and labor markups (taxes and markups in percent). A new estimate
// takes the shop's defaults from settings section "Estimate Rates"; an estimate file stores its
// own copy as value record 32002.

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "estimates/Decimal.h"

namespace kez {

class EstimateRateValues {
public:
    static constexpr std::int16_t kRecordId = 32002;
    static constexpr const char* kSection = "Estimate Rates";
    static constexpr int kCount = 9;

    enum Index {
        LaborRate1 = 0,
        LaborRate2 = 1,
        LaborRate3 = 2,
        PartsTax = 3,
        LaborTax = 4,
        ServiceTax = 5,
        OePartsMarkup = 6,
        ApoPartsMarkup = 7,
        LaborMarkup = 8,
    };

    // The shop's defaults, read from the settings; the older keys "Labor Rate A" to "C" move to
    // "Labor Rate 1" to "3" on the way.
    static EstimateRateValues fromSettings();
    // All values 0, following the defaults.
    EstimateRateValues() = default;
    // A copy starts unmodified.
    EstimateRateValues(const EstimateRateValues& other);
    EstimateRateValues& operator=(const EstimateRateValues& other) = delete;

    // Copies the values and the follows-defaults flag; modified when a value changes.
    void assign(const EstimateRateValues& other);

    // The value for computing: labor rates per hour, the others as fractions. 0 outside 0-8.
    Decimal value(int index) const;
    // The value as entered (percent for taxes and markups).
    Decimal enteredValue(int index) const;
    void setValue(int index, const Decimal& value);
    // Takes a plain non-negative decimal with at most one point (a markup may start with '-');
    // refuses anything else and keeps the value.
    bool setValueText(int index, const std::string& text);
    // Labor rates "%.2f"; taxes and markups the shortest "%f" form that keeps one decimal
    // ("8.25", "7.0"). "0.0" outside 0-8.
    std::string valueText(int index) const;

    // Every scaled value within tolerance() of the other's.
    bool equals(const EstimateRateValues& other) const;
    // How far apart two scaled values may be and still count as the same: 0.00001.
    static const Decimal& tolerance();

    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }
    bool followsDefaults() const { return followsDefaults_; }
    void setFollowsDefaults(bool follows) { followsDefaults_ = follows; }

    // Writes the nine texts as the shop's defaults (the older keys are left alone).
    void saveAsDefaults() const;

    // Reads record 32002 after its begin marker, through its end marker; unmodified afterwards.
    // A record that is not well formed raises DataStreamException.
    void read(std::istream& in);
    void write(std::ostream& out) const;

    // Compares the values with the shop's current defaults; when they differ, the compare
    // dialog decides: its "use defaults" answer takes the defaults, any other answer makes the
    // estimate stop following them.
    using CompareDialog =
        std::function<int(const EstimateRateValues& estimate, const EstimateRateValues& defaults)>;
    void compareWithDefaults(const CompareDialog& dialog);

    // The settings key of a value ("Labor Rate 1", ..., "Labor Markup"); empty outside 0-8.
    static std::string keyOf(int index);
    static bool isValidIndex(int index) { return index >= 0 && index < kCount; }

private:
    std::array<Decimal, kCount> values_{};
    bool modified_ = false;
    bool followsDefaults_ = true;
};

}  // namespace kez
