// The one rule for the quantities typed on the parts-and-labor rows, the aftermarket part rows
// and the online pages' items, and where a quantity's spin control stands.

#include <gtest/gtest.h>

#include "estimates/EstimateQuantity.h"

namespace kez {
namespace {

TEST(EstimateQuantity, ADecimalFrom0To99999_99WithTwoPlacesAtMost)
{
    const struct {
        const char* text;
        bool valid;
        int spinPosition;
    } cases[] = {
        {"0", true, 0},          {"1", true, 1},           {"12.5", true, 12},
        {".5", true, 0},         {"2.", true, 2},          {"007", true, 7},
        {"0.00", true, 0},       {"1.230", true, 1},       {"99999.99", true, 99999},
        {"99999.990", true, 99999}, {"150", true, 150},
        {"", false, 0},          {".", false, 0},          {"1.234", false, 0},
        {"99999.991", false, 0}, {"100000", false, 0},     {"100000.00", false, 0},
        {"-1", false, 0},        {"+5", false, 0},         {"1e3", false, 0},
        {"1.2.3", false, 0},     {"1,5", false, 0},        {" 2", false, 0},
        {"2 ", false, 0},        {"2x", false, 0},         {"abc", false, 0},
        {"nan", false, 0},       {"inf", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isQuantityText(c.text), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(quantitySpinPosition(c.text), c.spinPosition) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace kez
