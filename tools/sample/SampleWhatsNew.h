#pragma once
// The what's-new data base of the sample's import disc ("whatsnew.adb"): a table of contents of
// the release's news, whose month shows the partner row in Kez's contents.

#include <string>

namespace kez::sample {

std::string sampleWhatsNewDataBase();

}  // namespace kez::sample
