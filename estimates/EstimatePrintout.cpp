/*
 * Turns an estimate into one command-string text that a page layout can then print.
 * estimatePrintoutText makes a context holding the output string, the setup, the rates and the
 * columns, and the helpers append to that string in page order: header, customer block, table,
 * totals, footer and signature. Positions are written as columns of a 105-digit layout and go
 * through the columns object, which scales them for narrower pages. To get columns that fit a real
 * page, estimatePrintColumns measures its fonts first, and its result is passed in.
 */
#include "estimates/EstimatePrintout.h"

#include <string>

#include "estimates/Estimate.h"
#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"
#include "pages/LayoutContext.h"
#include "pages/PrintMarkup.h"

namespace kez {

namespace {

// Each limit in the table stops two digits short of the next column, so neighbouring cells keep a
// gap. Scaling rounds down and can narrow it: on an 80-digit page the limit 54 becomes 41 and the
// column 56 becomes 42.
constexpr int kDescriptionLimit = 54;
constexpr int kPartColumn = 56;
constexpr int kPartLimit = 73;
constexpr int kQuantityColumn = 75;
constexpr int kQuantityLimit = 79;
constexpr int kPriceColumn = 81;
constexpr int kPriceLimit = 92;
constexpr int kExtendedColumn = 94;
constexpr int kRightEdge = EstimatePrintColumns::kLaidOutWidth;
// The totals rows use their own label column, which may overlap the table's columns because the
// two never share a row. The percent column is both the right limit of a tax rate and the start of
// its "%" sign.
constexpr int kLabelColumn = 70;
constexpr int kPercentColumn = 86;
constexpr int kValueColumn = 12;
constexpr int kRightValueColumn = 72;
constexpr int kSignatureWidth = 50;
constexpr int kDateColumn = 51;

void emphasis(std::string& out) { appendCommandStringCode(out, 'm', 1); }
void plain(std::string& out) { appendCommandStringCode(out, 'm', 0); }

void label(std::string& out, const char* text)
{
    emphasis(out);
    out += text;
    plain(out);
}

// Uses the same column and right edge as the Extended cells of the lines, so the totals stand
// right-aligned under them.
void amountCell(std::string& out, const EstimatePrintColumns& at, std::string_view text)
{
    estimateCell(out, at(kExtendedColumn), text, at(kRightEdge), AlignRight);
}

void emphasisedCell(std::string& out, int indent, const char* text)
{
    emphasis(out);
    estimateCell(out, indent, text);
    plain(out);
}

std::string laborRateText(const EstimateRateValues& rates, int letter)
{
    // Any letter other than B or C gets the first labor rate.
    int index = letter == 'B' ? EstimateRateValues::LaborRate2
                : letter == 'C' ? EstimateRateValues::LaborRate3
                                : EstimateRateValues::LaborRate1;
    return "Labor " + rates.valueText(index) + " / hr";
}

void customerBlock(std::string& out, const EstimatePrintColumns& at, const Estimate& estimate)
{
    const EstimateInfo& info = estimate.info();
    // Prints a left pair and, unless rightName is null, a right pair on the same row. With a null
    // rightName the right value is ignored.
    auto row = [&](const char* name, const std::string& value, const char* rightName,
                   const std::string& rightValue) {
        label(out, name);
        estimateCell(out, at(kValueColumn), value);
        if (rightName) {
            emphasis(out);
            estimateCell(out, at(kPartColumn), rightName);
            plain(out);
            estimateCell(out, at(kRightValueColumn), rightValue);
        }
        appendCommandStringNewLines(out, 1);
    };
    row("Customer:", info.customerName(), "Service Writer: ", info.serviceWriter());
    row("Address:", info.address(), "Service Tech:   ", info.serviceTech());

    label(out, "City, State:");
    appendCommandStringCode(out, 'G', at(kValueColumn));
    std::string place = info.city();
    // The comma belongs to the city, so an empty one leaves just state and zip, as in "NV 89501"
    // instead of "Reno, NV 89501".
    if (!place.empty())
        place += ", ";
    place += info.state() + " " + info.zip();
    appendCommandStringText(out, place);
    appendCommandStringNewLines(out, 1);

    row("Day Phone:", info.dayPhone(), "VID:      ", info.vid());
    row("Night Phone:", info.nightPhone(), "Mileage:  ", info.mileage());
    row("Fax:", info.fax(), nullptr, {});
    row("Estimate Ref: ", std::to_string(estimate.serialNumber()), nullptr, {});
}

// Leaves the time row open: the line breaks the caller adds next end it.
void dateAndTime(std::string& out, std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    // Holds the longest English date, such as "September 30, 2024", 18 characters and the
    // terminator. strftime returns 0 when the text does not fit and leaves the buffer unspecified,
    // so it is then made empty and the row prints with its label alone.
    char date[19];
    if (std::strftime(date, sizeof date, "%B %d, %Y", &local) == 0)
        date[0] = '\0';
    char time[9];
    if (std::strftime(time, sizeof time, "%I:%M %p", &local) == 0)
        time[0] = '\0';
    label(out, "Date:  ");
    out += date;
    appendCommandStringNewLines(out, 1);
    label(out, "Time:  ");
    out += time;
}

// The headings depend on the same two setup values that printEstimateLine tests, so a change to
// the cells there needs a matching change here. With neither part numbers nor labor rates wanted,
// the part column gets no heading.
void columnHeads(std::string& out, const EstimatePrintColumns& at, const EstimateSetup& setup)
{
    bool rateColumn = setup.laborTotalType() == 0;
    emphasis(out);
    out += "Description";
    if (setup.printPartNumbers() != 0)
        estimateCell(out, at(kPartColumn), rateColumn ? "Part #/Labor Rate" : "Part #",
                     at(kPartLimit));
    else if (rateColumn)
        estimateCell(out, at(kPartColumn), "Labor Rate", at(kPartLimit));
    estimateCell(out, at(kQuantityColumn), "Qty", at(kQuantityLimit), AlignRight);
    estimateCell(out, at(kPriceColumn), rateColumn ? "Price/Time" : "Price", at(kPriceLimit),
                 AlignRight);
    estimateCell(out, at(kExtendedColumn), "Extended", at(kRightEdge), AlignRight);
    plain(out);
    appendCommandStringNewLines(out, 1);
}

void totalsBlock(std::string& out, const EstimatePrintColumns& at, Estimate& estimate)
{
    const EstimateTotals& totals = estimate.totals();
    const EstimateRateValues& rates = estimate.rates();
    auto row = [&](const char* name, int sum) {
        emphasisedCell(out, at(kLabelColumn), name);
        amountCell(out, at, totals.valueText(sum));
        appendCommandStringNewLines(out, 1);
    };
    // Rules off just the amounts side, from the label column to the right edge. Without measured
    // font widths that is (3 * 35 + 1) / 2 = 53 dashes.
    auto rule = [&] {
        const std::string dashes(static_cast<size_t>(at.ruleDashes(kLabelColumn, kRightEdge)), '-');
        estimateCell(out, at(kLabelColumn), dashes);
        appendCommandStringNewLines(out, 1);
    };
    row("Labor Total", EstimateTotals::LaborSubtotal);
    row("Parts Total", EstimateTotals::PartsSubtotal);
    if (totals.value(EstimateTotals::UntaxedSubtotal).sign() > 0)
        row("Non-Taxable Total", EstimateTotals::UntaxedSubtotal);
    rule();
    row("Sub-Total", EstimateTotals::Subtotal);
    appendCommandStringNewLines(out, 1);

    const struct {
        const char* name;
        int rate;
        int sum;
    } taxes[] = {
        {"Labor Tax", EstimateRateValues::LaborTax, EstimateTotals::LaborTaxSum},
        {"Parts Tax", EstimateRateValues::PartsTax, EstimateTotals::PartsTaxSum},
        {"Service Tax", EstimateRateValues::ServiceTax, EstimateTotals::ServiceTaxSum},
    };
    // Counts the taxes that are printed, since those with a zero sum are skipped. A tax total
    // follows from two rows on; with one it would only repeat the row above.
    int taxRows = 0;
    for (const auto& tax : taxes) {
        if (totals.value(tax.sum).isZero())
            continue;
        ++taxRows;
        emphasis(out);
        estimateCell(out, at(kLabelColumn), tax.name);
        // The rate ends at the column where the "%" starts, so the sign follows the number
        // directly whatever its length.
        estimateCell(out, at(kPriceColumn), rates.valueText(tax.rate), at(kPercentColumn),
                     AlignRight);
        estimateCell(out, at(kPercentColumn), "%");
        plain(out);
        amountCell(out, at, totals.valueText(tax.sum));
        appendCommandStringNewLines(out, 1);
    }
    if (taxRows >= 2) {
        rule();
        emphasisedCell(out, at(kLabelColumn), "Tax Total");
        // The service tax is added to TaxTotal here, so the sum has no ready text among the totals
        // and is formatted with two decimals on the spot.
        Decimal taxTotal = totals.value(EstimateTotals::TaxTotal) +
                           totals.value(EstimateTotals::ServiceTaxSum);
        amountCell(out, at, taxTotal.fixedText(2));
        appendCommandStringNewLines(out, 1);
    }
    rule();
    emphasisedCell(out, at(kLabelColumn), "Total");
    amountCell(out, at, "$ " + totals.valueText(EstimateTotals::Total));
    appendCommandStringNewLines(out, 2);
}

}  // namespace

void estimateCell(std::string& out, int indent, std::string_view text, int rightLimit,
                  int alignment)
{
    // Without a 'G' code the text simply goes on from where the output stands. A small column that
    // scales down to 0 on a narrow page is treated the same way.
    if (indent != 0)
        appendCommandStringCode(out, 'G', indent);
    if (rightLimit != 0)
        appendCommandStringCode(out, 'R', rightLimit);
    if (alignment != 0)
        appendCommandStringCode(out, 'F', alignment);
    appendCommandStringText(out, text);
}

// Leaves the default font selected, which estimatePrintColumns relies on for its own digit
// measurement. A page 800 pixels wide with 10-pixel digits gives 80; if the digit has no usable
// width, the full layout width is assumed and nothing is scaled.
int pageDigits(LayoutContext& page)
{
    KezFont& font = page.font();
    font.setCurrentFont(font.defaultFont());
    const int digit = font.textWidth("0");
    return digit > 0 ? page.width() / digit : EstimatePrintColumns::kLaidOutWidth;
}

EstimatePrintColumns estimatePrintColumns(LayoutContext& page)
{
    const int digits = pageDigits(page);
    KezFont& font = page.font();
    const int digit = font.textWidth("0");
    // The dash must be measured at the size the text will have, which depends on the page digits
    // alone, so a temporary columns object supplies it: 80 digits give 10 * 80 / 105 = 7 points.
    // The default font is selected again afterwards.
    font.selectFont(EstimatePrintColumns(digits).textSize(), kProportionalFamily, kPlain);
    const int dash = font.textWidth("-");
    font.setCurrentFont(font.defaultFont());
    return EstimatePrintColumns(digits, digit, dash);
}

void printEstimateDivider(std::string& out, EstimatePrintColumns columns)
{
    // Wrapping is off until the newline has ended the rule, so the dashes stay on one line, and is
    // then turned on again for the text that follows.
    appendCommandStringCode(out, 'w', 0);
    appendCommandStringCode(out, 'R', columns(kRightEdge));
    out.append(static_cast<size_t>(columns.ruleDashes(0, kRightEdge)), '-');
    out += '\n';
    appendCommandStringCode(out, 'w', 1);
}

void printEstimateLine(EstimatePrintContext& context, EstimateNode& line)
{
    std::string& out = context.text;
    const EstimatePrintColumns& at = context.columns;
    std::string text = line.displayText();
    // Leading spaces of the display text carry the line's depth: two spaces make one digit of
    // indent, so four give 2, or 1 on an 80-digit page. A text of nothing but spaces counts them
    // all.
    size_t blanks = text.find_first_not_of(' ');
    if (blanks == std::string::npos)
        blanks = text.size();
    // The indent now stands for the leading blanks, so they are removed, along with any tabs or
    // line breaks, which did not count towards it.
    size_t start = text.find_first_not_of(" \t\r\n\v\f");
    text.erase(0, start == std::string::npos ? text.size() : start);
    int indent = at(static_cast<int>(blanks / 2));
    estimateCell(out, indent, text, at(kDescriptionLimit));

    bool partNumbers = context.setup.printPartNumbers() != 0;
    switch (line.kind()) {
    case EstimateNode::LaborKind:
        // With labor total type 0 the row shows rate, quantity and hours; otherwise just a price.
        // The rate uses the part column even when part numbers are not printed.
        if (context.setup.laborTotalType() == 0) {
            estimateCell(out, at(kPartColumn), laborRateText(context.rates, line.rateLetter()),
                         at(kPartLimit));
            estimateCell(out, at(kQuantityColumn), line.quantityText(), at(kQuantityLimit),
                         AlignRight);
            estimateCell(out, at(kPriceColumn), line.hoursText(), at(kPriceLimit), AlignRight);
        } else {
            estimateCell(out, at(kPriceColumn), line.priceText(), at(kPriceLimit), AlignRight);
        }
        estimateCell(out, at(kExtendedColumn), line.totalText(), at(kRightEdge), AlignRight);
        break;
    case EstimateNode::PartKind:
    case EstimateNode::PartsPercentKind:
    case EstimateNode::LaborPercentKind:
    case EstimateNode::SubtotalPercentKind:
        if (partNumbers)
            estimateCell(out, at(kPartColumn), line.partNumber(), at(kPartLimit));
        estimateCell(out, at(kQuantityColumn), line.quantityText(), at(kQuantityLimit),
                     AlignRight);
        estimateCell(out, at(kPriceColumn), line.priceText(), at(kPriceLimit), AlignRight);
        estimateCell(out, at(kExtendedColumn), line.totalText(), at(kRightEdge), AlignRight);
        break;
    // Other kinds of line print their description text without any amounts.
    default:
        break;
    }
    appendCommandStringNewLines(out, 1);

    std::string description = line.dbDescription();
    if (!description.empty()) {
        // Stands on a row of its own, two layout digits further in than the line it belongs to.
        estimateCell(out, indent + at(2), description, at(kDescriptionLimit));
        appendCommandStringNewLines(out, 1);
    }
}

std::string estimatePrintoutText(Estimate& estimate, std::time_t now, EstimatePrintColumns columns)
{
    EstimatePrintContext context(estimate.rates(), columns);
    const EstimatePrintColumns& at = context.columns;
    std::string& out = context.text;
    std::string block;

    appendCommandStringCode(out, 'C', at.textSize());
    context.setup.formatHeader(block, 0, at(kRightEdge));
    out += block;
    // The header goes back to the standard size after its own.
    if (at.textSize() != EstimatePrintColumns::kTextSize)
        appendCommandStringCode(out, 'C', at.textSize());
    appendCommandStringNewLines(out, 1);
    customerBlock(out, at, estimate);
    if (context.setup.printDateAndTime() != 0)
        dateAndTime(out, now);
    appendCommandStringNewLines(out, 2);
    std::string vehicle = estimate.vehicleText();
    if (!vehicle.empty()) {
        label(out, "Vehicle:  ");
        estimateCell(out, at(kValueColumn), vehicle);
        appendCommandStringNewLines(out, 2);
    }
    printEstimateDivider(out, at);
    columnHeads(out, at, context.setup);
    printEstimateDivider(out, at);
    // The callback appends to the same string that `out` refers to, so the lines land between the
    // column heads and the totals.
    estimate.layoutLines([&](EstimateNode& line) { printEstimateLine(context, line); });
    appendCommandStringNewLines(out, 1);
    totalsBlock(out, at, estimate);

    context.setup.formatFooter(block, 0, at(kRightEdge));
    out += block;
    appendCommandStringNewLines(out, 4);
    // The signature rule shrinks with the page so that it does not run into the date column, while
    // the date rule keeps its 20 characters.
    out.append(static_cast<size_t>(at(kSignatureWidth)), '_');
    estimateCell(out, at(kDateColumn), std::string(20, '_'));
    appendCommandStringNewLines(out, 1);
    out += "Signature";
    estimateCell(out, at(kDateColumn), "Date");
    appendCommandStringNewLines(out, 1);
    // The text is a member of a local object, which a plain return would copy; the move hands its
    // buffer over.
    return std::move(context.text);
}

}  // namespace kez
