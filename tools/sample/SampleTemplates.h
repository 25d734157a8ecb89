#pragma once
// The HTML templates of the installation's "html" folder, with the style sheet and the logo they
// use: one file per page group ("<group>_template.html"), holding the tags the page builder
// fills. They are the installation's data, written here as an installer would lay them down.

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

void writeSampleTemplates(const SampleInstallation& installation);

}  // namespace kez::sample
