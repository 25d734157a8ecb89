#pragma once
// A rich-text document as a word processor saves it: the terms and conditions the about box
// shows ("terms.rtf" of the sample installation).

#include <string>

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// The RTF text: a heading, paragraphs in several fonts, sizes and colours, bold, italic and
// underlined words, a tabbed table, escaped characters; `repeat` copies of the numbered clauses.
std::string sampleTermsRtf(int repeat = 1);
// The plain text the RTF holds (as a rich edit control reports it).
std::string sampleTermsText(int repeat = 1);

void writeSampleRichText(const SampleInstallation& installation);

}  // namespace kez::sample
