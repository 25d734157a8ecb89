/*
 * Accepts or refuses a typed quantity, and takes a spin position only from accepted text, so the
 * digit loop meets nothing but digits and one point.
 */
#include "estimates/EstimateQuantity.h"

#include <algorithm>
#include <string>

#include "estimates/Decimal.h"
#include "estimates/EstimateNode.h"

namespace kez {

namespace {

const Decimal kLargestQuantity = Decimal::parse("99999.99");

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isQuantityText(std::string_view text)
{
    // These checks run first, so signs, blanks and a lone point are refused before parsing.
    if (std::count(text.begin(), text.end(), '.') > 1 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c) || c == '.'; }) ||
        std::none_of(text.begin(), text.end(), isDigit))
        return false;
    return EstimateNode::isValidNumberText(std::string(text), kMostQuantityPlaces) &&
           Decimal::parse(text) <= kLargestQuantity;
}

int quantitySpinPosition(std::string_view text)
{
    if (!isQuantityText(text))
        return 0;
    int whole = 0;
    for (char c : text) {
        if (!isDigit(c))
            break;
        // The limit of 99999.99 keeps this within an int. "12.75" gives 1, then 12; ".5" gives 0.
        whole = whole * 10 + (c - '0');
    }
    return whole;
}

}  // namespace kez
