#pragma once
// The estimate as a printed shop document: the setup's header, the customer and vehicle block,
// the date and time when wanted, a table of the lines, the totals with their taxes, the setup's
// footer and a signature line, all as one command-string text.

#include <ctime>
#include <string>
#include <string_view>

#include "estimates/EstimateSetup.h"

namespace kez {

class Estimate;
class EstimateNode;
class EstimateRateValues;

// What the line printer needs while the lines are walked. The setup is read when the context is
// made.
struct EstimatePrintContext {
    explicit EstimatePrintContext(const EstimateRateValues& rateValues) : rates(rateValues) {}

    std::string text;
    EstimateSetup setup;
    const EstimateRateValues& rates;
};

// Appends a cell: the indent ('G'), right limit ('R') and alignment ('F') sequences, each left
// out when 0, then the text (its control bytes written as '>').
void estimateCell(std::string& out, int indent, std::string_view text, int rightLimit = 0,
                  int alignment = 0);
// Appends the rule between the blocks: 158 dashes, unwrapped, up to column 105.
void printEstimateDivider(std::string& out);
// Appends one estimate line, and its data-base description below it.
void printEstimateLine(EstimatePrintContext& context, EstimateNode& line);

// The whole printout of the estimate with the totals as they stand; `now` gives the date and
// time rows.
std::string estimatePrintoutText(Estimate& estimate, std::time_t now);

}  // namespace kez
