#pragma once
// The sample installation's notes: annotate/1068.ano with a note on the "Disc Brakes" article
// of vehicle 1068 and one on a figure of its brakes.

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// Reads the node ids from the installed main data base, so the file must come after it.
void writeSampleAnnotations(const SampleInstallation& installation);

}  // namespace kez::sample
