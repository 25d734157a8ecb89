#pragma once
// The columns of a parts-and-labor list, in characters: thirteen (width, start) pairs, computed
// from the estimate settings, the device's width in characters, the part numbers and prices of
// the parts group and whether the estimate columns are shown.

#include <array>
#include <string>

namespace kez {

class EstimateSetup;
class KezFont;
class PnlNode;

// An aftermarket part's price: the low price, " - " and the high price; one price when both
// read alike, "n/a" without any.
std::string aftermarketPriceText(const std::string& low, const std::string& high);

class PnlColumns {
public:
    enum Pair {
        Indent = 0,
        PartDescription = 1,
        PartNumber = 2,
        Price = 3,
        LaborDescription = 4,
        Skill = 5,
        WarrantyTime = 6,
        StandardTime = 7,
        EstimateHeading = 8,
        AddHeading = 9,
        QtyHeading = 10,
        CheckBox = 11,
        Quantity = 12,
        kPairs = 13,
    };
    static constexpr int kIndentStep = 3;
    static constexpr int kFewestColumns = 58;
    static constexpr int kPartNumberWidth = 13;
    // The estimate columns (heading, box and quantity) take this many characters.
    static constexpr int kEstimateColumns = 24;

    // `columns`: the device's width in characters (kFewestColumns at least is used).
    PnlColumns(const EstimateSetup& setup, int columns, const PnlNode* parts, bool estimating);

    // The characters of the device width in the font's base entry ("2" wide).
    static int columnsOf(KezFont& font, int width);
    // The longest part number, or price text (an aftermarket price range too), in a tree.
    static int longestNumber(const PnlNode& tree);
    static int longestPrice(const PnlNode& tree);

    int width(Pair pair) const { return values_[2 * pair]; }
    int start(Pair pair) const { return values_[2 * pair + 1]; }
    int columns() const { return columns_; }

private:
    void set(Pair pair, int width, int start);

    int columns_ = kFewestColumns;
    std::array<int, 2 * kPairs> values_{};
};

}  // namespace kez
