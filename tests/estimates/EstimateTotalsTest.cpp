/*
 * Checks the arithmetic of EstimateTotals on small trees of lines. Builder functions make lines as
 * they would come from the data base, an online page or the keyboard, and these origins decide
 * whether a markup applies. A table pairs rates and lines with the expected sums, and one loop
 * builds the tree, computes it and compares both the sums and the totals written into the lines.
 * Two further tests cover what compute writes back to the lines and a group computed as its own
 * root.
 */
#include <gtest/gtest.h>

#include <functional>

#include "estimates/EstimateInfo.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"
#include "tests/estimates/EstimateFixture.h"

namespace {

using namespace kez;
using Rates = EstimateRateValues;
using Line = std::unique_ptr<EstimateNode>;

Line line(int kind, int taxClass)
{
    auto l = std::make_unique<EstimateNode>();
    l->setKind(kind);
    l->setTaxClass(taxClass);
    // Starts with a quantity of 1; the builders below override it where needed and add the price
    // or hours.
    l->setQuantity("1");
    return l;
}

// A part from the data base, priced from its list price by the markup.
Line dbPart(const char* listPrice, const char* quantity = "1", std::int32_t id = 1201)
{
    Line l = line(EstimateNode::PartKind, EstimateNode::PartsTaxed);
    // The id together with a list price makes this a part the markup applies to; no price is set,
    // so compute has to work it out.
    l->setId(id);
    l->setQuantity(quantity);
    l->setListPrice(listPrice);
    return l;
}

// A part typed in by hand.
Line handPart(const char* price, int taxClass = EstimateNode::PartsTaxed, const char* quantity = "1")
{
    Line l = line(EstimateNode::PartKind, taxClass);
    l->setQuantity(quantity);
    // Marking the price as modified makes it a typed one: 12.00 stays 12.00 under a 25 percent
    // markup.
    l->setPrice(price, EstimateNode::Marking::MarkModified);
    return l;
}

// A part and a labor line of an online or address page: a source of their own, no data-base id.
Line pagePart(const char* listPrice, std::int32_t source = 501)
{
    Line l = line(EstimateNode::PartKind, EstimateNode::PartsTaxed);
    // A source id stands in for the data-base id here. With source 0 the line has neither.
    l->setSourceId(source);
    l->setListPrice(listPrice);
    return l;
}

Line pageLabor(const char* listHours, std::int32_t source = 502)
{
    Line l = line(EstimateNode::LaborKind, EstimateNode::LaborTaxed);
    l->setSourceId(source);
    l->setListHours(listHours, EstimateNode::Places::Hundredths);
    l->setRateLetter('A');
    return l;
}

Line dbLabor(const char* listHours, char rate = 'A', const char* quantity = "1")
{
    Line l = line(EstimateNode::LaborKind, EstimateNode::LaborTaxed);
    // Sets list hours, not hours, so the labor markup has something to work on; handLabor below
    // sets the hours directly and is not marked up.
    l->setId(1301);
    l->setQuantity(quantity);
    l->setListHours(listHours, EstimateNode::Places::Hundredths);
    l->setRateLetter(rate);
    return l;
}

Line handLabor(const char* hours, char rate = 'A', const char* quantity = "1")
{
    Line l = line(EstimateNode::LaborKind, EstimateNode::LaborTaxed);
    l->setQuantity(quantity);
    l->setHours(hours, EstimateNode::Marking::MarkModified, EstimateNode::Places::Hundredths);
    l->setRateLetter(rate);
    return l;
}

// A minimum or maximum of "0" sets no limit: 5 percent of 20.00 with minimum 3 and maximum 0 gives
// 3.00.
Line charge(int kind, const char* percent, const char* minimum, const char* maximum,
            int taxClass = EstimateNode::Untaxed)
{
    Line l = line(kind, taxClass);
    l->setPercent(percent);
    l->setMinimum(minimum);
    l->setMaximum(maximum);
    return l;
}

struct TotalsCase {
    const char* name;
    std::vector<std::pair<int, const char*>> rates;
    // A function and not a list, because lines are move-only: the test calls it to get nodes it
    // can move into its tree.
    std::function<std::vector<Line>()> lines;
    // labor, parts, untaxed, labor tax, parts tax, tax, service tax, subtotal, total
    std::array<const char*, 9> sums;
    std::vector<const char*> lineTotals;  // of the root's children, in order
    bool taxable = true;
};

// Filled by push_back because a braced list would have to copy its elements, which unique_ptr does
// not allow.
std::vector<Line> lines(Line a) { std::vector<Line> v; v.push_back(std::move(a)); return v; }
template <class... More>
std::vector<Line> lines(Line a, More... more)
{
    // Builds the rest first and puts this line in front, which keeps the order: for a, b, c the
    // vector grows as c, then b c, then a b c.
    std::vector<Line> v = lines(std::move(more)...);
    v.insert(v.begin(), std::move(a));
    return v;
}

const TotalsCase kCases[] = {
    {"marked-up data-base part",
     {{Rates::OePartsMarkup, "10"}, {Rates::PartsTax, "8"}},
     [] { return lines(dbPart("10.00", "2")); },
     {"0.00", "22.00", "0.00", "0.00", "1.76", "1.76", "0.00", "22.00", "23.76"},
     {"22.00"}},
    {"labor at rate B",
     {{Rates::LaborRate2, "80"}},
     [] { return lines(handLabor("1.5", 'B', "2")); },
     {"240.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "240.00", "240.00"},
     {"240.00"}},
    {"percentage on parts takes its minimum",
     {},
     [] { return lines(handPart("20.00"), charge(EstimateNode::PartsPercentKind, "5", "3", "0")); },
     {"0.00", "20.00", "3.00", "0.00", "0.00", "0.00", "0.00", "23.00", "23.00"},
     {"20.00", "3.00"}},
    {"a maximum below the minimum wins",
     {},
     [] { return lines(handPart("20.00"), charge(EstimateNode::PartsPercentKind, "5", "10", "4")); },
     {"0.00", "20.00", "4.00", "0.00", "0.00", "0.00", "0.00", "24.00", "24.00"},
     {"20.00", "4.00"}},
    {"the subtotal charge includes the other charges",
     {{Rates::LaborRate1, "100"}},
     [] {
         // The labor charge is 10 percent of 100.00 and, being untaxed, goes to the third sum. The
         // subtotal charge then takes 10 percent of 50.00 + 100.00 + 10.00, which is 16.00; its
         // tax class puts it with the parts, making 66.00.
         return lines(handPart("50.00"), handLabor("1"),
                      charge(EstimateNode::LaborPercentKind, "10", "0", "0"),
                      charge(EstimateNode::SubtotalPercentKind, "10", "0", "0",
                             EstimateNode::PartsTaxed));
     },
     {"100.00", "66.00", "10.00", "0.00", "0.00", "0.00", "0.00", "176.00", "176.00"},
     {"50.00", "100.00", "10.00", "16.00"}},
    {"a customer who is not taxable still pays service tax",
     {{Rates::PartsTax, "8"}, {Rates::LaborTax, "6"}, {Rates::ServiceTax, "2"},
      {Rates::LaborRate1, "50"}},
     [] { return lines(handPart("100.00"), handLabor("2")); },
     {"100.00", "100.00", "0.00", "0.00", "0.00", "0.00", "4.00", "200.00", "204.00"},
     {"100.00", "100.00"},
     false},
    {"the information access charge is not marked up and counts as labor",
     {{Rates::OePartsMarkup, "50"}, {Rates::LaborTax, "10"}},
     [] {
         // With the 50 percent markup the price would be 29.93, but this id keeps 19.95. The labor
         // tax class moves the part into the labor sum, and 10 percent of it, 1.995, rounds to
         // 2.00.
         Line l = dbPart("19.95", "1", EstimateNode::informationAccessChargeId);
         l->setTaxClass(EstimateNode::LaborTaxed);
         return lines(std::move(l));
     },
     {"19.95", "0.00", "0.00", "2.00", "0.00", "2.00", "0.00", "19.95", "21.95"},
     {"19.95"}},
    {"kept and hand-typed prices survive the markup",
     {{Rates::OePartsMarkup, "25"}},
     [] {
         Line kept = dbPart("40.00");
         // The typed price wins over the list price with markup, which would be 50.00.
         kept->setTypedPrice("35.00");
         return lines(std::move(kept), handPart("12.00"));
     },
     {"0.00", "47.00", "0.00", "0.00", "0.00", "0.00", "0.00", "47.00", "47.00"},
     {"35.00", "12.00"}},
    {"aftermarket parts take the APO markup",
     {{Rates::OePartsMarkup, "25"}, {Rates::ApoPartsMarkup, "-10"}},
     [] {
         Line apo = line(EstimateNode::PartKind, EstimateNode::PartsTaxed);
         // The catalog item selects the other markup: 30.00 less 10 percent is 27.00, where the OE
         // markup would give 37.50.
         apo->setCatalogItem(EstimateNode::kAftermarketCatalogItem);
         apo->setListPrice("30.00");
         return lines(std::move(apo));
     },
     {"0.00", "27.00", "0.00", "0.00", "0.00", "0.00", "0.00", "27.00", "27.00"},
     {"27.00"}},
    {"labor markup on the list hours",
     {{Rates::LaborMarkup, "10"}, {Rates::LaborRate1, "100"}},
     [] { return lines(dbLabor("1.4")); },
     {"154.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "154.00", "154.00"},
     {"154.00"}},
    {"page lines with a source and no data-base id take the markups",
     {{Rates::OePartsMarkup, "20"}, {Rates::LaborMarkup, "10"}, {Rates::LaborRate1, "50"}},
     [] { return lines(pagePart("25.00"), pageLabor("2.00"), pagePart("10.00", 1)); },
     {"110.00", "42.00", "0.00", "0.00", "0.00", "0.00", "0.00", "152.00", "152.00"},
     {"30.00", "110.00", "12.00"}},
    {"a page line without a source keeps its typed price",
     {{Rates::OePartsMarkup, "20"}},
     [] {
         // Source 0 and no data-base id: the typed 25.00 stands, while the same part with a source
         // would become 30.00.
         Line l = pagePart("25.00", 0);
         l->setPrice("25.00", EstimateNode::Marking::MarkModified);
         return lines(std::move(l));
     },
     {"0.00", "25.00", "0.00", "0.00", "0.00", "0.00", "0.00", "25.00", "25.00"},
     {"25.00"}},
    {"a typed labor time survives the markup",
     {{Rates::LaborMarkup, "10"}, {Rates::LaborRate1, "100"}},
     [] {
         Line typed = dbLabor("1.4");
         // Without this the list time would be marked up to 1.54 hours, or 154.00; the typed 2.00
         // hours stay and give 200.00.
         typed->setTypedHours("2.00", EstimateNode::Places::Hundredths);
         return lines(std::move(typed));
     },
     {"200.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "200.00", "200.00"},
     {"200.00"}},
    {"a typed labor price survives the markup",
     // A price of 100.00 typed at 30.00 an hour is kept as 3.33333333 hours.
     {{Rates::LaborMarkup, "10"}, {Rates::LaborRate1, "30"}},
     [] {
         Line typed = dbLabor("1.4");
         // Exact keeps the digits that lead back to the typed price: 3.33333333 x 30 rounds to
         // 100.00, while 3.33 hours would give 99.90.
         typed->setTypedHours("3.33333333", EstimateNode::Places::Exact);
         return lines(std::move(typed));
     },
     {"100.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "100.00", "100.00"},
     {"100.00"}},
    {"cents round half away from zero",
     // 10.05 x 1.1 = 11.055; 0.1 h x 2.85 = 0.285; 7% of 14.50 = 1.015.
     {{Rates::OePartsMarkup, "10"}, {Rates::LaborRate1, "2.85"}, {Rates::LaborTax, "7"}},
     [] {
         // The last part is taxed as labor, so the labor sum is 0.29 + 14.50 = 14.79. Its tax is
         // rounded per line, 0.02 + 1.02 = 1.04.
         return lines(dbPart("10.05"), handLabor("0.1"),
                      handPart("14.50", EstimateNode::LaborTaxed));
     },
     {"14.79", "11.06", "0.00", "1.04", "0.00", "1.04", "0.00", "25.85", "26.89"},
     {"11.06", "0.29", "14.50"}},
    {"a percentage charge rounds the same way",
     {},
     [] { return lines(handPart("20.10"), charge(EstimateNode::PartsPercentKind, "5", "0", "0")); },
     {"0.00", "20.10", "1.01", "0.00", "0.00", "0.00", "0.00", "21.11", "21.11"},
     {"20.10", "1.01"}},
    {"labor extends the unrounded unit price",
     {{Rates::LaborRate1, "45.55"}},
     [] { return lines(handLabor("1.25", 'A', "3")); },  // 56.9375 shows as 56.94
     {"170.81", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "170.81", "170.81"},
     {"170.81"}},
    {"service tax is not rounded until shown",
     {{Rates::ServiceTax, "1.25"}},
     [] { return lines(handPart("100.10"), handPart("0.30", EstimateNode::Untaxed)); },
     {"0.00", "100.10", "0.30", "0.00", "0.00", "0.00", "1.25", "100.40", "101.65"},
     {"100.10", "0.30"}},
    {"labor at rate C",
     {{Rates::LaborRate1, "100"}, {Rates::LaborRate3, "60"}},
     [] { return lines(handLabor("2", 'C')); },
     {"120.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "120.00", "120.00"},
     {"120.00"}},
    {"the tax of each line is rounded before it is added",
     {{Rates::PartsTax, "10"}},
     [] { return lines(handPart("0.05"), handPart("0.05")); },  // 0.005 twice
     {"0.00", "0.10", "0.00", "0.00", "0.02", "0.02", "0.00", "0.10", "0.12"},
     {"0.05", "0.05"}},
    {"each line is rounded to cents before it is added",
     {},
     [] {
         // Each line becomes 0.50 before adding, so the sum is 1.00; adding first would give 0.99.
         return lines(handPart("0.33", EstimateNode::PartsTaxed, "1.5"),
                      handPart("0.33", EstimateNode::PartsTaxed, "1.5"));  // 0.495 twice
     },
     {"0.00", "1.00", "0.00", "0.00", "0.00", "0.00", "0.00", "1.00", "1.00"},
     {"0.50", "0.50"}},
};

class EstimateTotalsTest : public kez::test::EstimateFixture {};

TEST_F(EstimateTotalsTest, TableOfEstimates)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rates rates;
        for (const auto& [index, text] : c.rates)
            ASSERT_TRUE(rates.setValueText(index, text));
        EstimateNode root;
        root.setHeading(1);
        for (auto& l : c.lines())
            root.addChild(std::move(l));
        EstimateInfo info;
        // When false, labor and parts tax come to 0.00 but service tax is still charged: 2 percent
        // of 200.00 gives the 4.00 in that row.
        info.setTaxable(c.taxable);
        EstimateTotals totals(rates, root, &info);
        totals.compute();
        for (int i = 0; i < EstimateTotals::kSumCount; ++i)
            EXPECT_EQ(totals.valueText(i), c.sums[static_cast<size_t>(i)]) << "sum " << i;
        // compute stores each total in the line itself, so these are read from the tree and not
        // from totals.
        for (size_t i = 0; i < c.lineTotals.size(); ++i)
            EXPECT_EQ(root.child(static_cast<int>(i))->totalText(), c.lineTotals[i]) << "line " << i;
        // A markup taken from the computed price and not from the list price would show up here,
        // as 10.00 would go to 11.00 and then 12.10.
        totals.compute();  // a second pass changes nothing
        EXPECT_EQ(totals.valueText(EstimateTotals::Total), c.sums[EstimateTotals::Total]);
    }
}

TEST_F(EstimateTotalsTest, PricesAreWrittenBackWithoutMarkingLines)
{
    Rates rates;
    rates.setValueText(Rates::OePartsMarkup, "10");
    rates.setValueText(Rates::LaborRate2, "80");
    EstimateNode root;
    root.addChild(dbPart("10.00"));
    root.addChild(dbLabor("1.5", 'B'));
    EstimateNode* part = root.child(0);
    EstimateNode* labor = root.child(1);
    // Cleared after the lines are built, so a mark found later can only come from compute.
    part->clearModified();
    labor->clearModified();
    // Works without customer information.
    EstimateTotals(rates, root, nullptr).compute();
    EXPECT_EQ(part->priceText(), "11.00");
    EXPECT_EQ(labor->hoursText(), "1.50");
    EXPECT_EQ(labor->priceText(), "120.00");
    EXPECT_FALSE(part->isModified());
    EXPECT_FALSE(labor->isModified());
    // The computed price is not recorded as a kept one, which would shut out later markups.
    EXPECT_EQ(part->keepPrice(), 0);
}

TEST_F(EstimateTotalsTest, CustomItemGroupShowsItsSubtotal)
{
    Rates rates;
    rates.setValueText(Rates::PartsTax, "8");
    EstimateNode group;
    // The group is itself the root of the computation, so its own total text is filled in: 2 x
    // 12.25 + 3.10 = 27.60. Tax stays out of that text; 8 percent of 24.50 is 1.96, which brings
    // the Total to 29.56.
    group.setKind(EstimateNode::CustomItemGroupKind);
    group.addChild(handPart("12.25", EstimateNode::PartsTaxed, "2"));
    group.addChild(handPart("3.10", EstimateNode::Untaxed));
    EstimateTotals totals(rates, group, nullptr);
    totals.compute();
    EXPECT_EQ(group.totalText(), "27.60");
    EXPECT_EQ(totals.valueText(EstimateTotals::Total), "29.56");  // taxed without information
    // An index beyond the sums reads as zero.
    EXPECT_EQ(totals.valueText(42), "0.00");
}

}  // namespace
