/*
 * Shows, reads and sets the estimate serial number, with 0 standing for no number. The number can
 * come from the estimate, the number file or the settings, and showing tries them in that order.
 * Setting writes the file and the settings, then the estimate if its number is new.
 */
#include "estimates/EstimateSerialNumber.h"

#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

#include "estimates/Estimate.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateNumberFile.h"
#include "estimates/EstimateSetup.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr const char* kSerialKey = "EstimateSerialNumber";

}  // namespace

std::int32_t shownEstimateSerialNumber(const Estimate* estimate)
{
    if (estimate && estimate->serialNumber() != 0)
        return estimate->serialNumber();
    std::int32_t number = EstimateNumberFile(EstimateFiles::current()).current();
    if (number != 0)
        return number;
    return getProfileInt(EstimateSetup::kSection, kSerialKey,
                         EstimateNumberFile::kDefaultSerialNumber);
}

std::int32_t readEstimateSerialNumber(std::string_view text)
{
    size_t i = 0;
    // The cast matters because isspace is undefined for negative char values other than EOF.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max() - 1;
    std::int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps value small enough that the next step cannot overflow 64
        // bits. 2147483646 passes and 2147483647 gives 0.
        if (value > kLargest)
            return 0;
    }
    if (!digits || negative)
        return 0;
    return static_cast<std::int32_t>(value);
}

void setEstimateSerialNumber(std::int32_t number, Estimate* estimate)
{
    // The file comes first: if writing it throws, the setting and the estimate keep their old
    // number.
    EstimateNumberFile(EstimateFiles::current()).set(number);
    writeProfileInt(EstimateSetup::kSection, kSerialKey, number);
    if (estimate && estimate->hasNewSerialNumber())
        estimate->setSerialNumber(number);
}

}  // namespace kez
