#pragma once
// The shop's jobs of the sample installation: "custom.dat" of the estimates folder, record 32003
// around the format version and one line record 32001 per job.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/EstimateRecords.h"

namespace kez::sample {

struct SampleInstallation;

// The file of the jobs; `version` 1 writes every line feed as CR LF, as version 1 files were.
std::string shopJobsFile(const std::vector<SampleEstimateLine>& jobs, std::int32_t version = 2);
// A one-line job stored without a name, a kit of two parts with its labor, a percentage charge.
std::vector<SampleEstimateLine> sampleShopJobs();
void writeShopJobsSample(const SampleInstallation& installation);

}  // namespace kez::sample
