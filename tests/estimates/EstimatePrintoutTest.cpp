/*
 * Checks the printed text of an estimate and the rules for its serial number. Most printout tests
 * save a setup, build the sample brake job, compute its totals and compare the resulting markup,
 * turned into readable text, with expected pieces or a golden file. Two tests go further and lay
 * the markup out on printers of several papers, measuring text in the printer's own fonts. The
 * setup is not passed to the printout but reaches it through the saved settings, so it has to be
 * saved first. The serial number tests cover typed numbers, the fallback number and numbering the
 * next estimate.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>

#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimatePrintout.h"
#include "estimates/EstimateSerialNumber.h"
#include "estimates/EstimateSetup.h"
#include "estimates/EstimateTotals.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Print.h"
#include "tests/estimates/EstimateStorageFixture.h"
#include "tests/estimates/MarkupText.h"

namespace {

using namespace kez;

// Expected texts below are written in this form, where control markup appears as bracketed codes
// such as [56G] and can be compared as plain characters.
std::string readable(const std::string& text) { return test::readableMarkup(text); }

std::string golden(const std::string& name)
{
    return test::fileText(std::string(KEZ_ESTIMATES_GOLDEN_DIR) + "/" + name);
}

std::unique_ptr<EstimateNode> line(int kind, const std::string& description, int taxClass)
{
    auto node = std::make_unique<EstimateNode>();
    node->setKind(kind);
    node->setDescription(description);
    node->setTaxClass(taxClass);
    return node;
}

// 2026-03-14 09:35 UTC.
constexpr std::time_t kPrintTime = 1773480900;

// The storage fixture supplies the folder and settings that the setup is saved to; this class adds
// a fixed time zone, a sample estimate and the means to measure a laid-out page.
class EstimatePrintoutTest : public kez::test::EstimateStorageFixture {
protected:
    void SetUp() override
    {
        EstimateStorageFixture::SetUp();
        // The printed date and time depend on the local zone, so a fixed zone makes kPrintTime
        // give the same text on any machine. The C library takes up the changed variable when
        // tzset runs.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Call this before building the printout. The two flags and the labor total type decide which
    // columns and rows appear, and the header and footer are the same for each test.
    void setSetup(int laborTotalType, int printPartNumbers, int printDate)
    {
        EstimateSetup setup;
        setup.setLaborTotalType(laborTotalType);
        setup.setPrintPartNumbers(printPartNumbers);
        setup.setPrintDateAndTime(printDate);
        setup.setHeaderText("Main Street Garage\r\n");
        setup.setFooterText("Thank you\r\n");
        setup.save();
    }

    // A brake job: a part, a labor line at rate C, a note with a data-base description and six
    // leading blanks, and an untaxed part.
    std::unique_ptr<Estimate> brakeJob(const std::string& customer = "Dana Whitfield")
    {
        auto estimate = std::make_unique<Estimate>();
        EstimateInfo& info = estimate->info();
        info.setCustomerName(customer);
        info.setAddress("12 Elm Road");
        info.setCity("Springfield");
        info.setState("IL");
        info.setZip("62704");
        info.setDayPhone("555-0134");
        info.setServiceWriter("Pat");
        info.setServiceTech("Lee");
        info.setVid("1J4FJ68S0SL512345");
        info.setMileage("128400");
        estimate->setSerialNumber(1042);
        EstimateRateValues& rates = estimate->rates();
        // Two different rates make a wrong rate letter visible: 1.50 hours come to 120.00 at 80
        // but to 90.00 at 60.
        rates.setValueText(EstimateRateValues::LaborRate1, "60");
        rates.setValueText(EstimateRateValues::LaborRate3, "80");

        auto pads = line(EstimateNode::PartKind, "Front Brake Pads", EstimateNode::PartsTaxed);
        pads->setPartNumber("45022-S5A-010");
        pads->setQuantity("1");
        pads->setPrice("54.99", EstimateNode::Marking::Quiet);
        pads->setDbDescription("Pad set, front, ceramic");
        estimate->addNode(std::move(pads));
        auto labor = line(EstimateNode::LaborKind, "Replace front pads", EstimateNode::LaborTaxed);
        labor->setQuantity("1");
        labor->setRateLetter('C');
        labor->setListHours("1.50", EstimateNode::Places::Hundredths);
        labor->setHours("1.50", EstimateNode::Marking::Quiet, EstimateNode::Places::Hundredths);
        estimate->addNode(std::move(labor));
        auto note = line(EstimateNode::NoteKind, "      Drain plug gasket", 0);
        note->setDbDescription("Reuse not advised");
        estimate->addNode(std::move(note));
        auto disposal = line(EstimateNode::PartKind, "Disposal fee", EstimateNode::Untaxed);
        disposal->setQuantity("1");
        disposal->setPrice("4.00", EstimateNode::Marking::Quiet);
        estimate->addNode(std::move(disposal));
        return estimate;
    }

    std::string printout(Estimate& estimate)
    {
        // The sums have to be computed after a test has set its tax rates and before the text is
        // built, because the totals rows are printed from them.
        estimate.totals().compute();
        return readable(estimatePrintoutText(estimate, kPrintTime));
    }

    // The printout laid out on a page: each text item with the x it starts at, drawn in the
    // font current in `fonts` while `take` runs.
    static void forEachText(LayoutContext& page, GdiFont& fonts, const std::string& printout,
                            const std::function<void(int x, const std::string& text)>& take)
    {
        // The parsed layout is walked item by item while x is tracked by hand. A position item
        // sets x outright, and a text item moves it on by its own width, so adjoining texts follow
        // each other without a position between them.
        CommandString layout(page);
        layout.parse(printout);
        int x = 0;
        for (CommandStringCursor cursor(layout); !cursor.atEnd(); cursor.next()) {
            if (cursor.kind() == XItem) {
                x = cursor.value();
            } else if (cursor.kind() == FontItem) {
                // Switching fonts here, before the next text is reached, lets both this function
                // and the callback measure that text in the font it is printed in.
                fonts.setCurrentFont(cursor.value());
            } else if (cursor.kind() == TextItem) {
                const std::string& text = cursor.item()->text();
                // The callback runs before x moves on, so it gets the left edge of the text and
                // can add the width itself to find the right edge.
                take(x, text);
                x += fonts.textWidth(text);
            }
        }
    }

    // Runs `check` over the page of a printer for each paper the printers offer, upright and
    // across: the page's layout context at the printer's resolution and its fonts.
    void forEachPaper(const std::function<void(LayoutContext&, GdiFont&)>& check)
    {
        const struct {
            short paper;
            short orientation;
        } papers[] = {{DMPAPER_LETTER, DMORIENT_PORTRAIT},  {DMPAPER_LEGAL, DMORIENT_PORTRAIT},
                      {DMPAPER_A4, DMORIENT_PORTRAIT},      {DMPAPER_LETTER, DMORIENT_LANDSCAPE},
                      {DMPAPER_LEGAL, DMORIENT_LANDSCAPE},  {DMPAPER_A4, DMORIENT_LANDSCAPE}};
        platform::PrinterInfo printer;
        // CreateDCA below finds the printer by this name, so it is defined before the loop and
        // removed after the last paper.
        printer.name = "Printout Papers";
        printer.spoolFolder = dir_.file("spool");
        ASSERT_TRUE(platform::Printers::define(printer));
        for (const auto& p : papers) {
            SCOPED_TRACE("paper " + std::to_string(p.paper) + " orientation " +
                         std::to_string(p.orientation));
            DEVMODEA mode{};
            // A DEVMODE tells its reader through dmSize how large it is and through dmFields which
            // members count. Without the two flags the paper and orientation set below could be
            // ignored.
            mode.dmSize = sizeof mode;
            mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
            mode.dmPaperSize = p.paper;
            mode.dmOrientation = p.orientation;
            HDC dc = CreateDCA("winspool", printer.name.c_str(), nullptr, &mode);
            // A failed assertion returns from this helper only, not from the test that called it.
            ASSERT_NE(dc, nullptr);
            {
                // The inner block ends the lives of the page and the fonts, which were built on
                // the device context, before DeleteDC takes that context away.
                GdiFont fonts(dc);
                // HORZRES and VERTRES give the printable area in device pixels for the chosen
                // paper, so positions and text widths are compared in the same unit.
                LayoutContext page(LayoutSurface::Printer, fonts, GetDeviceCaps(dc, HORZRES),
                                   GetDeviceCaps(dc, VERTRES));
                check(page, fonts);
            }
            DeleteDC(dc);
        }
        platform::Printers::remove(printer.name);
    }
};

TEST_F(EstimatePrintoutTest, BrakeJobMatchesItsGoldenText)
{
    // Labor shown by rate and hours, part numbers and the date are all switched on, so the golden
    // text covers the fullest form of the printout.
    setSetup(0, 1, 1);
    auto estimate = brakeJob();
    estimate->rates().setValueText(EstimateRateValues::PartsTax, "6.25");
    estimate->rates().setValueText(EstimateRateValues::LaborTax, "5");
    std::string text = printout(*estimate);
    EXPECT_EQ(text, golden("estimate-printout.txt"));
}

TEST_F(EstimatePrintoutTest, ColumnHeadsAndLaborCellsFollowTheSetup)
{
    // With labor total type 0 the labor line shows its rate, quantity and hours; with type 1 it
    // shows only its amount, 1.50 x 80 = 120.00. The middle column at 56 loses its head only when
    // neither part numbers nor labor rates need it, as in the last case. The lower-case "pads"
    // ties the 120.00 to "Replace front pads", since the part is spelled "Front Brake Pads".
    const struct {
        int laborTotalType, printPartNumbers;
        const char* heads;
        const char* laborCells;
        bool partNumber;
    } cases[] = {
        {0, 1,
         "[1m]Description[56G][73R]Part #/Labor Rate[75G][79R][7F]Qty[81G][92R][7F]Price/Time",
         "[56G][73R]Labor 80.00 / hr[75G][79R][7F]1[81G][92R][7F]1.50[94G]", true},
        {1, 1, "[1m]Description[56G][73R]Part #[75G][79R][7F]Qty[81G][92R][7F]Price[94G]",
         "pads[81G][92R][7F]120.00[94G]", true},
        {0, 0,
         "[1m]Description[56G][73R]Labor Rate[75G][79R][7F]Qty[81G][92R][7F]Price/Time",
         "[56G][73R]Labor 80.00 / hr", false},
        {1, 0, "[1m]Description[75G][79R][7F]Qty[81G][92R][7F]Price[94G]",
         "pads[81G][92R][7F]120.00[94G]", false},
    };
    for (const auto& c : cases) {
        setSetup(c.laborTotalType, c.printPartNumbers, 1);
        auto estimate = brakeJob();
        std::string text = printout(*estimate);
        SCOPED_TRACE(std::to_string(c.laborTotalType) + std::to_string(c.printPartNumbers));
        EXPECT_NE(text.find(c.heads), std::string::npos) << text;
        EXPECT_NE(text.find(c.laborCells), std::string::npos) << text;
        // The part number must be present or absent exactly as the flag says, so a number printed
        // without its column fails too.
        EXPECT_EQ(text.find("45022-S5A-010") != std::string::npos, c.partNumber);
    }
}

TEST_F(EstimatePrintoutTest, TaxRowsAppearOnlyWhenDue)
{
    // One tax alone gets no total row, as it would repeat the same amount. With two, 6.25% of
    // 54.99 is 3.44 and 5% of 120.00 is 6.00, together 9.44. The service tax of 1.1% adds 1.92,
    // which is taken on 174.99, the taxed part and labor without the 4.00 disposal fee, and gives
    // 11.36.
    const struct {
        const char* partsTax;
        const char* laborTax;
        const char* serviceTax;
        int rows;
        const char* taxTotal;  // null: no "Tax Total" row
    } cases[] = {
        {"0", "0", "0", 0, nullptr},
        {"0", "5", "0", 1, nullptr},
        {"6.25", "5", "0", 2, "9.44"},
        {"6.25", "5", "1.1", 3, "11.36"},
    };
    for (const auto& c : cases) {
        setSetup(0, 1, 1);
        auto estimate = brakeJob();
        EstimateRateValues& rates = estimate->rates();
        rates.setValueText(EstimateRateValues::PartsTax, c.partsTax);
        rates.setValueText(EstimateRateValues::LaborTax, c.laborTax);
        rates.setValueText(EstimateRateValues::ServiceTax, c.serviceTax);
        std::string text = printout(*estimate);
        SCOPED_TRACE(c.rows);
        int rows = 0;
        for (const char* name : {"Labor Tax", "Parts Tax", "Service Tax"})
            rows += text.find(name) != std::string::npos;
        EXPECT_EQ(rows, c.rows);
        // The row "Non-Taxable Total" does not contain this text, so it cannot be mistaken for the
        // tax total.
        size_t taxTotal = text.find("Tax Total");
        ASSERT_EQ(taxTotal != std::string::npos, c.taxTotal != nullptr) << text;
        if (c.taxTotal) {
            // The search starts at the row's name, so an equal amount printed higher up does not
            // count.
            EXPECT_NE(text.find(std::string("[7F]") + c.taxTotal, taxTotal), std::string::npos)
                << text;
        }
        // The disposal fee is the one untaxed amount, and its row stays whatever the tax rates
        // are.
        EXPECT_NE(text.find("Non-Taxable Total[0m][94G][105R][7F]4.00"), std::string::npos);
    }
}

// Laid out as the printer lays it out (its fonts at its resolution, the columns fitted to its
// printable width), every amount of the estimate is printed whole and no text runs past the
// printable width, on each paper the printers offer, upright and across.
TEST_F(EstimatePrintoutTest, EveryAmountIsPrintedWholeOnEveryPaper)
{
    setSetup(0, 1, 1);
    auto estimate = brakeJob();
    // This line makes the widest amount of the printout, 99 x 1234.56 = 122221.44, which puts the
    // narrow papers to the test.
    auto tires = line(EstimateNode::PartKind, "Fleet tires, all season", EstimateNode::PartsTaxed);
    tires->setQuantity("99");
    tires->setPrice("1234.56", EstimateNode::Marking::Quiet);
    estimate->addNode(std::move(tires));
    estimate->rates().setValueText(EstimateRateValues::PartsTax, "6.25");
    estimate->rates().setValueText(EstimateRateValues::ServiceTax, "1.1");
    estimate->totals().compute();
    std::set<std::string> amounts;
    estimate->layoutLines([&](EstimateNode& l) {
        if (l.kind() == EstimateNode::PartKind || l.kind() == EstimateNode::LaborKind)
            amounts.insert({l.priceText(), l.totalText()});
    });
    for (int sum = 0; sum < EstimateTotals::kSumCount; ++sum)
        amounts.insert(estimate->totals().valueText(sum));
    // A tax that comes to zero has no row, so a zero sum cannot be demanded of the printout.
    amounts.erase("0.00");
    // Guards the test itself: without the wide amount in the set, the checks below would pass
    // without having tried it.
    ASSERT_TRUE(amounts.count("122221.44"));

    forEachPaper([&](LayoutContext& page, GdiFont& fonts) {
        std::set<std::string> words;
        forEachText(page, fonts,
                    estimatePrintoutText(*estimate, kPrintTime, estimatePrintColumns(page)),
                    [&](int x, const std::string& text) {
                        // Ending exactly at the printable width is allowed.
                        EXPECT_LE(x + fonts.textWidth(text), page.width())
                            << "\"" << text << "\" runs off the page";
                        // Splitting at blanks finds amounts inside longer texts, such as the 80.00
                        // of "Labor 80.00 / hr". An amount that was cut short or broken over two
                        // text items gives other words and is reported as missing.
                        std::istringstream split(text);
                        words.insert(std::istream_iterator<std::string>(split), {});
                    });
        for (const std::string& amount : amounts)
            EXPECT_TRUE(words.count(amount)) << amount << " is not printed whole";
    });
}

// The dashed rules, the dividers above and below the column heads and the rules of the totals,
// reach across the Extended column to its right edge: they end less than a dash before it and
// never after it, on every paper, whatever the widths of a dash and a digit of the printer's
// fonts.
TEST_F(EstimatePrintoutTest, RulesReachAcrossTheExtendedColumnOnEveryPaper)
{
    setSetup(0, 1, 1);
    auto estimate = brakeJob();
    estimate->rates().setValueText(EstimateRateValues::PartsTax, "6.25");
    estimate->rates().setValueText(EstimateRateValues::LaborTax, "5");
    estimate->totals().compute();
    forEachPaper([&](LayoutContext& page, GdiFont& fonts) {
        // The namespace is needed here: the constant is already in scope in its own initializer,
        // so the bare name would mean the constant and not the function.
        const int pageDigits = kez::pageDigits(page);
        const EstimatePrintColumns at(pageDigits);
        const int unit = fonts.textWidth("0");  // of the base font, current after pageDigits
        const int extendedLeft = at(94) * unit;
        const int rightEdge = at(EstimatePrintColumns::kLaidOutWidth) * unit;
        // The dash is measured in the text's size and plain style, while the column unit above
        // comes from the base font. Selecting this font any earlier would change the unit.
        fonts.selectFont(at.textSize(), kProportionalFamily, kPlain);
        const int dash = fonts.textWidth("-");
        ASSERT_GT(dash, 0);

        // Both ends are in device pixels from the left of the printable area.
        struct Rule {
            int from, to;
        };
        std::vector<Rule> rules;
        forEachText(page, fonts,
                    estimatePrintoutText(*estimate, kPrintTime, estimatePrintColumns(page)),
                    [&](int x, const std::string& text) {
                        // A lone hyphen does not count as a rule, nor does text that merely
                        // contains dashes.
                        if (text.size() > 1 && text.find_first_not_of('-') == std::string::npos)
                            rules.push_back({x, x + fonts.textWidth(text)});
                    });
        // Two dividers; the rules above the sub-total, the tax total and the total.
        ASSERT_EQ(rules.size(), 5u);
        for (size_t i = 0; i < rules.size(); ++i) {
            SCOPED_TRACE("rule " + std::to_string(i) + " of dashes from " +
                         std::to_string(rules[i].from) + " to " + std::to_string(rules[i].to));
            // Rules arrive in printing order, so the first two are the dividers, which start at
            // the left edge; those of the totals start at column 70.
            EXPECT_EQ(rules[i].from, i < 2 ? 0 : at(70) * unit);
            EXPECT_GT(rules[i].to, extendedLeft);
            // A rule is made of whole dashes and can rarely end exactly on the edge. With a dash
            // of 7 pixels and the edge at 1000, 142 dashes end at 994 and pass, while 141 end at
            // 987 and 143 at 1001 and fail.
            EXPECT_GT(rules[i].to, rightEdge - dash);
            EXPECT_LE(rules[i].to, rightEdge);
        }
    });
}

TEST_F(EstimatePrintoutTest, CustomerBlockEdgeCases)
{
    setSetup(0, 1, 0);
    // The byte 0x9B in a customer's name has to come out as a plain ">". The blank after it also
    // ends the hex escape in the literal.
    auto estimate = brakeJob("Joe \x9B Sons");
    estimate->info().setCity("");
    std::string text = printout(*estimate);
    EXPECT_NE(text.find("Customer:[0m][12G]Joe > Sons[1m]"), std::string::npos) << text;
    // An empty city leaves neither a comma nor a blank in front of the state.
    EXPECT_NE(text.find("City, State:[0m][12G]IL 62704\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Estimate Ref: [0m][12G]1042\n"), std::string::npos) << text;
    // No date and time rows, and no vehicle row without a vehicle.
    EXPECT_EQ(text.find("Date:  "), std::string::npos);
    EXPECT_EQ(text.find("Vehicle:"), std::string::npos);
    // After the serial number come an empty line and a line with a single blank, and then the
    // divider begins.
    EXPECT_NE(text.find("1042\n\n \n[0w]"), std::string::npos) << text;
}

TEST_F(EstimatePrintoutTest, LinesAreIndentedByHalfTheirLeadingBlanks)
{
    setSetup(0, 1, 1);
    EstimateRateValues rates;
    EstimatePrintContext context(rates);
    EstimateNode note;
    // Six leading blanks become column 3, and the blanks themselves are not printed. The data-base
    // description goes on a line of its own two columns further in, at 5, and its 0x9B byte is
    // replaced as in the customer block.
    note.setDisplayText("      Drain plug gasket");
    note.setDbDescription("Reuse \x9B not advised");
    printEstimateLine(context, note);
    EXPECT_EQ(readable(context.text),
              "[3G][54R]Drain plug gasket\n[5G][54R]Reuse > not advised\n");

    std::string divider;
    printEstimateDivider(divider);
    EXPECT_EQ(readable(divider), "[0w][105R]" + std::string(158, '-') + "\n[1w]");
    std::string cell;
    // A cell at column 0 is written as bare text without any position markup.
    estimateCell(cell, 0, "Signature");
    EXPECT_EQ(cell, "Signature");
}


using namespace kez;

class EstimateSerialNumberTest : public kez::test::EstimateStorageFixture {};

TEST_F(EstimateSerialNumberTest, TypedNumbersTheFileCanFollow)
{
    // Leading blanks and a plus sign are accepted and reading stops at the first character that is
    // not a digit, so "  15abc" gives 15. Zero is the answer for anything unusable. The largest
    // 32-bit number is refused because the number after it would not fit, which leaves 2147483646
    // as the highest.
    const struct {
        const char* text;
        std::int32_t number;
    } cases[] = {
        {"2000", 2000},       {"  15abc", 15},       {"abc", 0},         {"-5", 0},
        {"0", 0},             {"", 0},               {"2147483646", 2147483646},
        {"2147483647", 0},    {"99999999999999", 0}, {"+7", 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readEstimateSerialNumber(c.text), c.number) << c.text;
}

TEST_F(EstimateSerialNumberTest, ShownNumberFallsBackAndSettingItNumbersTheNextEstimate)
{
    Estimate estimate;
    estimate.setSerialNumber(1234);
    EXPECT_EQ(shownEstimateSerialNumber(&estimate), 1234);
    // Zero stands for an estimate without a number, and the number shown is then the one the next
    // estimate would get.
    estimate.setSerialNumber(0);
    EXPECT_EQ(shownEstimateSerialNumber(&estimate), 1000);  // the default of an empty folder

    // The number set is stored as the last one used, so 2001 is next. Showing that number does not
    // assign it; the estimate still has 0 until takeSerialNumber gives it 2001.
    setEstimateSerialNumber(2000, &estimate);
    EXPECT_EQ(getProfileString(EstimateSetup::kSection, "EstimateSerialNumber", ""), "2000");
    EXPECT_EQ(estimate.serialNumber(), 0) << "an estimate without a new number keeps none";
    EXPECT_EQ(shownEstimateSerialNumber(&estimate), 2001);
    estimate.takeSerialNumber();
    EXPECT_EQ(estimate.serialNumber(), 2001);
}

}  // namespace
