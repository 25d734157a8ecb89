/*
 * Works out where each column of a parts-and-labor list starts and how wide it is, counted in
 * characters. The constructor measures the longest part number and price in the parts tree, takes
 * the fixed columns off the device width and gives what is left to the descriptions. Part and
 * labor rows are laid out separately but share the same right-hand space for the estimate columns.
 */
#include "estimates/partslabor/PnlColumns.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "data/BlockType.h"
#include "estimates/EstimateSetup.h"
#include "estimates/partslabor/PnlNode.h"
#include "pages/LayoutContext.h"

namespace kez {

namespace {

// Recurses through the whole tree, below matching nodes too, and returns 0 when no node has the
// type.
int longestText(const PnlNode& tree, int type,
                const std::function<std::string(const DbNode&)>& text)
{
    int longest = 0;
    if (tree.node().type() == type)
        longest = static_cast<int>(text(tree.node()).size());
    for (int i = 0; i < tree.childCount(); ++i)
        longest = std::max(longest, longestText(*tree.child(i), type, text));
    return longest;
}

}  // namespace

std::string aftermarketPriceText(const std::string& low, const std::string& high)
{
    // Text that does not start with a number reads as 0 and so counts as no price.
    auto isZero = [](const std::string& price) { return std::strtod(price.c_str(), nullptr) == 0; };
    std::string text;
    if (!isZero(low))
        text = low;
    if (!isZero(high)) {
        // The prices are compared as text: "10.00" and "12.50" give "10.00 - 12.50", while a low
        // price of "0" leaves just "12.50".
        if (high == low)
            text = low;
        else
            text += (text.empty() ? "" : " - ") + high;
    }
    return text.empty() ? "n/a" : text;
}

int PnlColumns::columnsOf(KezFont& font, int width)
{
    // The default font stays current after the call. A width of 640 with a digit 8 wide gives 80
    // columns; 400 gives 50, which is raised to 58.
    font.setCurrentFont(font.defaultFont());
    int digit = font.textWidth("2");
    int columns = digit > 0 ? width / digit : 0;
    return std::max(columns, kFewestColumns);
}

int PnlColumns::longestNumber(const PnlNode& tree)
{
    return longestText(tree, PartBlock, [](const DbNode& node) { return node.number(); });
}

int PnlColumns::longestPrice(const PnlNode& tree)
{
    // An aftermarket row's price range is a price of the column too.
    return std::max(
        longestText(tree, PartBlock, [](const DbNode& node) { return node.price(); }),
        longestText(tree, AmPartBlock, [](const DbNode& node) {
            return aftermarketPriceText(node.loPrice(), node.hiPrice());
        }));
}

void PnlColumns::set(Pair pair, int width, int start)
{
    values_[2 * pair] = width;
    values_[2 * pair + 1] = start;
}

PnlColumns::PnlColumns(const EstimateSetup& setup, int columns, const PnlNode* parts,
                       bool estimating)
    : columns_(std::max(columns, kFewestColumns))
{
    bool numbers = setup.printPartNumbers() != 0;
    int numberWidth = numbers && parts ? std::max(longestNumber(*parts) + 1, kPartNumberWidth) : 0;
    int priceWidth = parts ? longestPrice(*parts) + 1 : 0;
    // For 100 columns, a longest number of 10 and a longest price of 8, with the estimate shown:
    // the number takes 13, the price 9, and the description gets 100 - 9 - 13 - 4 - 24 = 50.
    int partWidth = columns_ - priceWidth - numberWidth - 4 - (estimating ? kEstimateColumns : 0);

    int warrantyWidth = 0, standardWidth = 0;
    switch (setup.showTimeMode()) {
    case 0: warrantyWidth = standardWidth = 6; break;
    case 1: standardWidth = 6; break;
    case 2: warrantyWidth = 6; break;
    default: break;
    }
    // The 10 covers the start at 3 and the 7 from the skill column to the first time column; a
    // time that is not shown leaves its 6 to the description.
    int laborWidth =
        columns_ - warrantyWidth - standardWidth - 10 - (estimating ? kEstimateColumns : 0);

    set(Indent, kIndentStep, 0);
    set(PartDescription, partWidth, 3);
    int priceStart = 3 + partWidth + 1;
    set(PartNumber, numberWidth, numbers ? priceStart : 0);
    if (numbers)
        priceStart += numberWidth;
    set(Price, priceWidth, priceStart);
    // Continuing the example, the number starts at 54, the price at 67 and the box at 77; the
    // quantity runs from 83 for 17 characters and ends exactly at column 100.
    int u = priceStart + priceWidth + 1;
    set(EstimateHeading, 10, u);
    set(AddHeading, 5, u);
    set(QtyHeading, 17, u + 5);
    set(CheckBox, 5, u);
    set(Quantity, 17, u + 6);

    set(LaborDescription, laborWidth, 3);
    int skillStart = laborWidth + 3;
    set(Skill, 6, skillStart);
    switch (setup.showTimeMode()) {
    case 0:
        set(WarrantyTime, warrantyWidth, skillStart + 7);
        set(StandardTime, standardWidth, skillStart + 13);
        break;
    case 1:
        set(WarrantyTime, warrantyWidth, 0);
        set(StandardTime, standardWidth, skillStart + 7);
        break;
    case 2:
        set(StandardTime, standardWidth, 0);
        set(WarrantyTime, warrantyWidth, skillStart + 7);
        break;
    default:
        set(WarrantyTime, 0, 0);
        set(StandardTime, 0, 0);
        break;
    }
}

}  // namespace kez
