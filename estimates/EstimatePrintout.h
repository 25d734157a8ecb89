#pragma once
// The estimate as a printed shop document: the setup's header, the customer and vehicle block,
// the date and time when wanted, a table of the lines, the totals with their taxes, the setup's
// footer and a signature line, all as one command-string text.

#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>

#include "estimates/EstimateSetup.h"

namespace kez {

class Estimate;
class EstimateNode;
class EstimateRateValues;

class LayoutContext;

// The printout's columns are laid out for a page 105 digits wide (the command-string layout's
// column unit is a digit of its base font) and its text is 10 points high. On a narrower
// printable width every column moves in proportion and the text is made smaller at least as
// much, so that every column is whole on the page and holds what it held.
class EstimatePrintColumns {
public:
    static constexpr int kLaidOutWidth = 105;
    static constexpr int kTextSize = 10;

    explicit EstimatePrintColumns(int pageDigits = kLaidOutWidth) : pageDigits_(pageDigits) {}
    // With the widths in pixels of a digit of the page's base font (the column unit) and of a
    // dash of the printout's text.
    EstimatePrintColumns(int pageDigits, int digitWidth, int dashWidth)
        : pageDigits_(pageDigits), digitWidth_(digitWidth), dashWidth_(dashWidth)
    {
    }
    // Where a column of the 105-digit layout lies on this page.
    int operator()(int column) const
    {
        return fits() ? column : column * pageDigits_ / kLaidOutWidth;
    }
    // The size of the printout's text in points.
    int textSize() const
    {
        return fits() ? kTextSize : std::max(1, kTextSize * pageDigits_ / kLaidOutWidth);
    }
    // The number of dashes that rule from one column of the 105-digit layout to a later one: as
    // many as end within the later column on this page; without the widths a dash is taken as
    // two thirds of a digit (158 dashes across the whole width).
    int ruleDashes(int from, int to) const
    {
        if (digitWidth_ <= 0 || dashWidth_ <= 0)
            return (3 * (to - from) + 1) / 2;
        const long long span = static_cast<long long>((*this)(to) - (*this)(from)) * digitWidth_;
        return static_cast<int>(std::max(0LL, span / dashWidth_));
    }

private:
    bool fits() const { return pageDigits_ >= kLaidOutWidth; }

    int pageDigits_;
    int digitWidth_ = 0;
    int dashWidth_ = 0;
};

// The printable width of a page in digits of its layout's base font.
int pageDigits(LayoutContext& page);
// The printout's columns on a page, its rules measured in the page's fonts.
EstimatePrintColumns estimatePrintColumns(LayoutContext& page);

// What the line printer needs while the lines are walked. The setup is read when the context is
// made.
struct EstimatePrintContext {
    explicit EstimatePrintContext(const EstimateRateValues& rateValues,
                                  EstimatePrintColumns printColumns = EstimatePrintColumns())
        : rates(rateValues), columns(printColumns)
    {
    }

    std::string text;
    EstimateSetup setup;
    const EstimateRateValues& rates;
    EstimatePrintColumns columns;
};

// Appends a cell: the indent ('G'), right limit ('R') and alignment ('F') sequences, each left
// out when 0, then the text (its control bytes written as '>').
void estimateCell(std::string& out, int indent, std::string_view text, int rightLimit = 0,
                  int alignment = 0);
// Appends the rule between the blocks: dashes, unwrapped, up to the right edge (column 105).
void printEstimateDivider(std::string& out, EstimatePrintColumns columns = EstimatePrintColumns());
// Appends one estimate line, and its data-base description below it.
void printEstimateLine(EstimatePrintContext& context, EstimateNode& line);

// The whole printout of the estimate with the totals as they stand; `now` gives the date and
// time rows.
std::string estimatePrintoutText(Estimate& estimate, std::time_t now,
                                 EstimatePrintColumns columns = EstimatePrintColumns());

}  // namespace kez
