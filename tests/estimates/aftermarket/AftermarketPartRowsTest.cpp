/*
 * Checks how catalog parts become lines of an estimate, together with the currency, spin and
 * quantity rules their rows use. The plain functions are checked with tables of inputs. The
 * estimate tests add a part with addCatalogPart, then find, change or remove its line by passing
 * the same CatalogPartLine again, and PartEdit tells whether the estimate changed, stayed as it
 * was or was read-only. The last test takes one part through totals, saving, loading and printing.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimatePrintout.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"
#include "estimates/aftermarket/AftermarketPartRows.h"
#include "tests/estimates/EstimateFixture.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tests/estimates/MarkupText.h"

namespace kez {
namespace {

CY cents(long long tenThousandths) { return CY{.int64 = tenThousandths}; }

// The blanks around number and name are deliberate: the tests expect them trimmed in the estimate.
// The price lies exactly on half a cent.
CatalogPartLine brakePads()
{
    CatalogPartLine part;
    part.item = EstimateNode::kAftermarketCatalogItem;
    part.catalogCode = "BRK";
    part.partNumber = " D1234 ";
    part.catalogName = "  Disc Brake Pad Set ";
    part.stock = true;
    part.price = cents(26750);  // 2.675
    return part;
}

TEST(AftermarketCurrency, RoundsExactlyHalfAwayFromZero)
{
    // 26750 is 267.5 cents and becomes 268, and -26750 becomes -268. In binary floating point
    // 2.675 and 1.005 lie just below the half and would round down, so the sum has to stay in
    // integers. The largest value also catches rounding that adds 50 before dividing, which would
    // overflow.
    const struct {
        long long value;
        const char* text;
    } cases[] = {
        {26750, "2.68"},   {26749, "2.67"},  {-26750, "-2.68"}, {10050, "1.01"},
        {0, "0.00"},       {49, "0.00"},     {50, "0.01"},      {999999950, "100000.00"},
        {std::numeric_limits<long long>::max(), "922337203685477.58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(currencyText(cents(c.value)), c.text) << c.value;
}

// The entry's value against the spin's position after the click decides the direction.
TEST(AftermarketSpin, StepsRoundsAndWraps)
{
    const struct {
        const char* text;
        int position;
        int expected;
    } cases[] = {
        {"5", 6, 6},    {"5", 4, 4},     {"2.5", 3, 3},   {"2.5", 2, 2},  {"2.5", 0, 2},
        {"100", 0, 99}, {"0", 100, 1},   {"0", 0, 1},     {"100", 100, 1}, {"99.5", 100, 100},
        {"abc", 1, 1},  {"", 0, 1},      {"0", -1, 99},    {"0.5", 0, 0},   {"150", 0, 49},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aftermarketSpinQuantity(c.text, c.position), c.expected)
            << "\"" << c.text << "\" at " << c.position;
}

// Typing checks nothing; leaving the entry refuses what is no quantity and takes a 0 off.
TEST(AftermarketQuantity, EntryTextsDecideTheRowsFate)
{
    using enum QuantityAction;
    // With validate off, even "abc" is passed on as Set. An empty text counts as zero, so it
    // removes the row when removeAtZero is on, while "0" with both flags off is simply set. The
    // largest quantity accepted here is 99999.99.
    const struct {
        const char* text;
        bool validate, removeAtZero;
        QuantityAction expected;
    } cases[] = {
        {"2.5", true, true, Set},      {"99999.99", true, true, Set}, {"100000", true, true, Refuse},
        {"abc", true, true, Refuse},   {"-1", true, true, Refuse},    {"0", true, true, Remove},
        {"0.00", true, true, Remove},  {"", false, true, Remove},     {"abc", false, false, Set},
        {"0", false, false, Set},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantityAction(c.text, c.validate, c.removeAtZero), c.expected)
            << "\"" << c.text << "\" " << c.validate << c.removeAtZero;
}

class AftermarketPartRows : public test::EstimateFixture {
protected:
    Estimate estimate_;
};

TEST_F(AftermarketPartRows, AddingMakesAGroupWithThePartLineOnce)
{
    CatalogPartLine part = brakePads();
    // A part that has no line in the estimate reads as quantity 0.
    EXPECT_EQ(catalogPartQuantity(estimate_, part), "0");
    ASSERT_EQ(addCatalogPart(estimate_, part, "Brake Pads"), PartEdit::Done);
    EXPECT_EQ(addCatalogPart(estimate_, part, "Brake Pads"), PartEdit::Unchanged);

    EstimateNode* line = findCatalogPart(estimate_, part);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->kind(), EstimateNode::PartKind);
    // The " [S]" comes from the stock flag; the unstocked part below gets its description without
    // it.
    EXPECT_EQ(line->description(), "Disc Brake Pad Set [S]");
    EXPECT_EQ(line->partNumber(), "D1234");
    EXPECT_EQ(line->catalogCode(), "BRK");
    EXPECT_EQ(line->catalogItem(), EstimateNode::kAftermarketCatalogItem);
    EXPECT_EQ(line->listPriceText(), "2.68");
    EXPECT_EQ(line->quantityText(), "1");
    ASSERT_NE(line->parent(), nullptr);
    EXPECT_EQ(line->parent()->description(), "Brake Pads");
    EXPECT_EQ(line->parent()->childCount(), 1);

    // Same catalog code as the first part but a blank number, so it counts as a different part.
    // The line stores "N/A", and the lookup must still find it from the blank number.
    CatalogPartLine unnumbered = part;
    unnumbered.partNumber = "  ";
    unnumbered.stock = false;
    ASSERT_EQ(addCatalogPart(estimate_, unnumbered, "Brake Pads"), PartEdit::Done);
    EstimateNode* second = findCatalogPart(estimate_, unnumbered);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->partNumber(), "N/A");
    EXPECT_EQ(second->description(), "Disc Brake Pad Set");

    CatalogPartLine header = part;
    header.lineType = HeaderLineType;
    // A code not yet in the estimate, so Unchanged can come from the line type alone and not from
    // the duplicate check.
    header.catalogCode = "HDR";
    EXPECT_EQ(addCatalogPart(estimate_, header, "Brake Pads"), PartEdit::Unchanged);
}

TEST_F(AftermarketPartRows, QuantitiesAndRemovalFollowTheLine)
{
    CatalogPartLine part = brakePads();
    ASSERT_EQ(addCatalogPart(estimate_, part, "Brake Pads"), PartEdit::Done);
    EXPECT_EQ(setCatalogPartQuantity(estimate_, part, "3"), PartEdit::Done);
    EXPECT_EQ(catalogPartQuantity(estimate_, part), "3");
    EXPECT_EQ(setCatalogPartQuantity(estimate_, part, "2.5"), PartEdit::Done);
    EXPECT_EQ(catalogPartQuantity(estimate_, part), "2.5");
    // A text that is no number leaves the earlier 2.5 in place.
    EXPECT_EQ(setCatalogPartQuantity(estimate_, part, "abc"), PartEdit::Unchanged);
    EXPECT_EQ(catalogPartQuantity(estimate_, part), "2.5");

    EXPECT_EQ(removeCatalogPart(estimate_, part), PartEdit::Done);
    EXPECT_EQ(findCatalogPart(estimate_, part), nullptr);
    EXPECT_EQ(estimate_.findNodeByCatalogItem(EstimateNode::kAftermarketCatalogItem), nullptr)
        << "the emptied group goes too";
    // Setting a quantity does not bring a removed line back; it reports Unchanged, as a second
    // removal does.
    EXPECT_EQ(setCatalogPartQuantity(estimate_, part, "2"), PartEdit::Unchanged);
    EXPECT_EQ(removeCatalogPart(estimate_, part), PartEdit::Unchanged);
}

TEST_F(AftermarketPartRows, WithoutACarTheEstimateKeepsTheCatalogVehicle)
{
    CatalogPartLine part = brakePads();
    std::string longText(200, 'k');
    // The vehicle text is cut to its first 160 characters; the 200 given here go past that limit.
    ASSERT_EQ(addCatalogPart(estimate_, part, "Brake Pads", {77, true, longText}), PartEdit::Done);
    EXPECT_EQ(estimate_.info().catalogVehicleId(), 77);
    EXPECT_EQ(estimate_.info().vehicleText(), longText.substr(0, 160));

    Estimate withCar;
    withCar.info().setVehicleText("2004 Kestrel");
    ASSERT_EQ(addCatalogPart(withCar, part, "Brake Pads", {78, false, "other"}), PartEdit::Done);
    // The catalog's vehicle id is recorded here too, but the text the estimate already has is not
    // replaced.
    EXPECT_EQ(withCar.info().catalogVehicleId(), 78);
    EXPECT_EQ(withCar.info().vehicleText(), "2004 Kestrel");
}

// Unticking Add and changing the quantity are refused like adding.
TEST_F(AftermarketPartRows, ReadOnlyEstimateRefusesEveryChange)
{
    CatalogPartLine part = brakePads();
    ASSERT_EQ(addCatalogPart(estimate_, part, "Brake Pads"), PartEdit::Done);
    // Set after the first add, so that there is a line whose change and removal can be refused.
    estimate_.info().setReadOnly(true);
    CatalogPartLine other = part;
    // A new code makes this a real addition; the same part again might be turned down as a
    // duplicate instead.
    other.catalogCode = "OTH";
    EXPECT_EQ(addCatalogPart(estimate_, other, "Brake Pads"), PartEdit::ReadOnly);
    EXPECT_EQ(setCatalogPartQuantity(estimate_, part, "4"), PartEdit::ReadOnly);
    EXPECT_EQ(removeCatalogPart(estimate_, part), PartEdit::ReadOnly);
    EXPECT_EQ(catalogPartQuantity(estimate_, part), "1");
    EXPECT_EQ(findCatalogPart(estimate_, other), nullptr);
}

class CatalogPartEstimate : public test::EstimateStorageFixture {};

// The catalog's price is the list price: the totals mark it up as another maker's part, and the
// saved, loaded and printed estimate keeps both, with the part's description; the first part
// brings the information-access charge.
TEST_F(CatalogPartEstimate, CatalogPartKeepsItsListPriceThroughTotalsSaveLoadAndPrint)
{
    host_.charge = "4.50";
    auto estimate = std::make_unique<Estimate>();
    estimate->info().setCustomerName("Maria Garcia");
    // The two markups differ so that the result shows which one was used: 42.50 plus 25 percent is
    // 53.125, shown as 53.13, while 35 percent would give 57.38.
    estimate->rates().setValueText(EstimateRateValues::ApoPartsMarkup, "25");
    estimate->rates().setValueText(EstimateRateValues::OePartsMarkup, "35");
    estimate->rates().setValueText(EstimateRateValues::PartsTax, "7");
    CatalogPartLine part = brakePads();
    part.partNumber = "BP-1001";
    part.price = cents(425000);  // 42.50
    ASSERT_EQ(addCatalogPart(*estimate, part, "Front Brake Pads"), PartEdit::Done);
    EXPECT_NE(estimate->findNode(EstimateNode::informationAccessChargeId, EstimateNode::ById),
              nullptr);
    estimate->totals().compute();

    // Run on the estimate in memory and again on the loaded one, so both must give the same
    // figures. The 4.50 in the labor subtotal is the information-access charge.
    auto check = [&](Estimate& e, const char* when) {
        SCOPED_TRACE(when);
        EstimateNode* line = findCatalogPart(e, part);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->listPriceText(), "42.50");
        EXPECT_EQ(line->priceText(), "53.13");
        EXPECT_EQ(line->totalText(), "53.13");
        EXPECT_EQ(e.totals().valueText(EstimateTotals::PartsSubtotal), "53.13");
        EXPECT_EQ(e.totals().valueText(EstimateTotals::LaborSubtotal), "4.50");
    };
    check(*estimate, "after the totals");
    ASSERT_TRUE(estimate->save());
    // The name is copied because the estimate is destroyed next; what is checked afterwards can
    // then come from the saved file alone.
    const std::string file = estimate->info().fileName();
    estimate.reset();

    auto loaded = Estimate::readFile(estimatePath(file));
    ASSERT_TRUE(loaded->readWhole());
    loaded->totals().compute();
    check(*loaded, "loaded");
    const std::string printout = test::readableMarkup(estimatePrintoutText(*loaded, 0));
    // The total is 53.13 for the part, 3.72 for 7 percent tax on it and 4.50 for the charge,
    // together 61.35.
    for (const char* expected : {"Disc Brake Pad Set [S]", "BP-1001", "53.13", "$ 61.35"})
        EXPECT_NE(printout.find(expected), std::string::npos) << expected << "\n" << printout;
}

}  // namespace
}  // namespace kez
