#pragma once
// The quantity a user types for a line on the pages that put lines on the estimate (the
// parts-and-labor rows, the aftermarket part rows, the items of the online pages): a decimal
// number from 0 to 99999.99 with at most two places (trailing zeros aside), as the estimate keeps
// it: digits and one point, nothing else (no blanks, signs or exponents).

#include <string_view>

namespace kez {

inline constexpr int kMostQuantityPlaces = 2;

bool isQuantityText(std::string_view text);

// Where a quantity's spin control stands: the whole part of a valid quantity, 0 for a text that
// is none (the control keeps the position within its own range).
int quantitySpinPosition(std::string_view text);

}  // namespace kez
