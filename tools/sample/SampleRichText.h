#pragma once
// A rich-text document as a word processor saves it: the terms and conditions the about box
// shows ("BRIMOLT_TNC.rtf" of the sample installation); and the tips of the day ("brimolt.tip").

#include <string>
#include <vector>

#include "tools/sample/SampleInstallation.h"

namespace kez::sample {

// The RTF text: a heading, paragraphs in several fonts, sizes and colours, bold, italic and
// underlined words, a tabbed table, escaped characters; `repeat` copies of the numbered clauses.
std::string sampleTermsRtf(int repeat = 1);
// The plain text the RTF holds (as a rich edit control reports it).
std::string sampleTermsText(int repeat = 1);

// A tip file: three text lines (the third the number of tips), the little-endian offsets of the
// install tip (0: none, when `installTip` is empty), of nothing, and of each tip; at each offset
// the length in decimal and that many bytes of rich text.
std::string sampleTipFile(const std::string& installTip, const std::vector<std::string>& tips);

void writeSampleRichText(const SampleInstallation& installation);

}  // namespace kez::sample
