#pragma once
// The shop's estimate settings in "kez.ini": sections "Estimate Setup" (printout header and
// footer, customer defaults and pick lists) and "Estimate Rates" (labor rates, taxes, markups).

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

void addEstimateSettings(SampleInstallation& installation);

}  // namespace kez::sample
