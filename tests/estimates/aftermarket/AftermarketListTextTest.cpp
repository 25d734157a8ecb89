/*
 * Checks the marked-up text built for lists of catalog choices and part lines. Entries go in
 * through appendQuery or appendPartLine, a callback supplies the number for a row control the list
 * places, and text() returns the result. readableMarkup turns the control sequences into bracketed
 * text that expected strings can spell out. The callbacks record what they are asked for, so
 * controls can be checked apart from the wording.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "estimates/EstimateNode.h"
#include "estimates/aftermarket/AftermarketListText.h"
#include "tests/estimates/MarkupText.h"

namespace kez {
namespace {

using test::readableMarkup;

struct Figure {
    int kind, state;
};

// The price is in CY's ten-thousandths: 26750 is 2.675 and 100 is 0.01.
ListedPartLine partLine(const char* name, const char* number, long long price, bool stock)
{
    ListedPartLine line;
    line.part.item = EstimateNode::kAftermarketCatalogItem;
    line.part.catalogCode = "BRK";
    line.part.catalogName = name;
    line.part.partNumber = number;
    line.part.price = CY{.int64 = price};
    line.part.stock = stock;
    return line;
}

TEST(AftermarketListText, ChoicesLinkAndHeadingsDoNot)
{
    std::vector<Figure> figures;
    // The returned number ends up in front of the @ in the text. "Engine" has the id -5 and is a
    // heading, so it asks for no number, and "Show All" gets 3 although it is the fourth entry.
    AftermarketListText list({}, [&](int kind, int state, const ListedPartLine*) {
        figures.push_back({kind, state});
        return static_cast<int>(figures.size());
    });
    list.appendQuery(" 2004 ", 2004, false, 1);
    list.appendQuery("Engine", -5, false, 2);
    list.appendQuery("None of the above", -1001, true, 3);
    list.appendQuery("Show All", -1002, false, 4);
    EXPECT_EQ(readableMarkup(list.text()),
              "[4G][1@][1<][10C][4m]2004[10C][0<][1C]\n"
              "[3G][10C][1m]Engine[10C][1C]\n"
              "[4G][2@][3<][10C][4m]None of the above[10C][0<][1C]\n"
              "[4G][3@][4<][10C][4m]Show All[10C][0<][1C]\n");
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[1].state, 1) << "a visited entry";
    EXPECT_FALSE(list.listsPartLines());
}

// The supplier's texts may hold the control byte; it must not start a sequence.
TEST(AftermarketListText, CatalogTextsStartNoControlSequence)
{
    // Without a callback a choice still gets its control sequence, with the number 0.
    AftermarketListText list({}, nullptr);
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // 5C would become part of the escape.
    list.appendQuery("Brakes \x9B" "5C Rotors", 1, false, 1);
    EXPECT_EQ(readableMarkup(list.text()),
              "[4G][0@][1<][10C][4m]Brakes >5C Rotors[10C][0<][1C]\n");
}

TEST(AftermarketListText, PartListColumnsFollowTheOptions)
{
    // Kind 1 is asked for once, for the stocked row, and kind 2 once per row. With both columns
    // on, the stocked row gives 1, 2 and the other row gives 2; noEstimate takes the 2s away and a
    // missing stock indicator the 1.
    const struct {
        AftermarketListOptions options;
        bool stockHeading, estimateHeading;
        std::vector<int> figureKinds;
    } cases[] = {
        {{.stockIndicator = true, .noEstimate = false}, true, true, {1, 2, 2}},
        {{.stockIndicator = false, .noEstimate = false}, false, true, {2, 2}},
        {{.stockIndicator = true, .noEstimate = true}, true, false, {1}},
        {{.stockIndicator = false, .noEstimate = true}, false, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> kinds;
        AftermarketListText list(c.options, [&](int kind, int, const ListedPartLine*) {
            kinds.push_back(kind);
            return 0;
        });
        list.appendPartLine(partLine("Pad Set", "D1", 26750, true), 40);
        // This row has neither number nor price, which is what brings "N/A" and "No Info" into the
        // text.
        list.appendPartLine(partLine("Rotor", "", 0, false), 40);
        std::string text = readableMarkup(list.text());
        SCOPED_TRACE(text);
        EXPECT_EQ(text.find("Stock") != std::string::npos, c.stockHeading);
        EXPECT_EQ(text.find("Item") != std::string::npos, c.stockHeading);
        EXPECT_EQ(text.find("Estimate") != std::string::npos, c.estimateHeading);
        EXPECT_EQ(text.find("Qty") != std::string::npos, c.estimateHeading);
        EXPECT_EQ(kinds, c.figureKinds);
        EXPECT_NE(text.find("2.68"), std::string::npos);
        EXPECT_NE(text.find("No Info"), std::string::npos);
        EXPECT_NE(text.find("N/A"), std::string::npos);
        EXPECT_EQ(text.find("List"), text.rfind("List")) << "headings once";
        EXPECT_TRUE(list.listsPartLines());
    }
}

// On paper a stock item is marked by an "X" in its column; there are no row controls to place
// and no alternative part numbers.
TEST(AftermarketListText, PrintedPartListMarksStockWithAnX)
{
    int figures = 0;
    AftermarketListText list({.stockIndicator = true, .printed = true},
                             [&](int, int, const ListedPartLine*) { return ++figures; });
    ListedPartLine stocked = partLine("Pad Set", "D1", 26750, true);
    stocked.alternativePartNumber = "ALT-9";
    list.appendPartLine(stocked, 58);
    list.appendPartLine(partLine("Rotor", "R2", 100, false), 58);
    std::string text = readableMarkup(list.text());
    SCOPED_TRACE(text);
    EXPECT_EQ(figures, 0);
    // Neither part name holds a capital X, so the count sees the stock mark alone.
    EXPECT_EQ(std::count(text.begin(), text.end(), 'X'), 1) << "one stock item";
    EXPECT_EQ(text.find("ALT-9"), std::string::npos);
    EXPECT_NE(text.find("[10C][1C]\n \n"), std::string::npos) << "a blank line under the headings";
}

TEST(AftermarketListText, NarrowListsKeepFiftyEightUnits)
{
    // Widths up to 58 give the same columns as 58 itself; 100 units move the price column out to
    // 65.
    for (int units : {0, 20, 58}) {
        AftermarketPartsFields f = AftermarketPartsFields::forWidth(units);
        EXPECT_EQ(f.nameWidth, 10);
        EXPECT_EQ(f.qtyStart, 44);
    }
    EXPECT_EQ(AftermarketPartsFields::forWidth(100).priceStart, 65);
}

}  // namespace
}  // namespace kez
