#pragma once
// What the worksheet's shop jobs show of a job, without windows: the totals strip under its
// lines (parts, labor and sub total, exact, marked " + %" where a percentage charge adds to
// them), the checks before a job is kept, and the printout of all jobs.

#include <string>

#include "estimates/Decimal.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/PartsLaborResources.h"

namespace kez {

class CustomPartStore;
class EstimateNode;

struct ShopJobStrip {
    Decimal parts, labor, sub;
    bool partsMark = false, laborMark = false, subMark = false;
    // "Parts Total:  12.50", followed by " + %" when a percentage charge adds to it.
    std::string partsText() const;
    std::string laborText() const;
    std::string subText() const;
};
// The strip of a job whose amounts are computed.
ShopJobStrip shopJobStrip(const EstimateNode& job);

// Why a job cannot be kept with the name typed.
enum class ShopJobProblem {
    None,
    NoAmount = IDS_SHOP_JOB_NO_AMOUNT,  // no line with an extended amount
    NoName = IDS_SHOP_JOB_NO_NAME,      // several lines and no name
};
inline constexpr unsigned kNoAmountHelpId = IDH_SHOP_JOB_NO_AMOUNT;
inline constexpr unsigned kNoNameHelpId = IDH_SHOP_JOB_NO_NAME;
ShopJobProblem shopJobProblem(const EstimateNode& job, const std::string& name);
// Names the job: a one-line job whose line has that description keeps no name of its own.
void nameShopJob(EstimateNode& job, const std::string& name);

// The printout of the store's jobs (amounts computed) for a page `columns` characters wide
// (the digit "2" of the printer font), below the heading.
std::string shopJobsPrintText(CustomPartStore& store, int columns, const std::string& heading);

}  // namespace kez
