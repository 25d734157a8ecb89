#pragma once
// Times of estimates: the clock of the machine that holds the estimates folder, and the
// 14-digit local-time text ("%Y%m%d%H%M%S") that estimate records store times in.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kez {

// The current time of the estimates folder: the write time of a temporary file made there, so
// that every computer sharing the folder stamps with the same clock. 0 when no file can be made.
// While the process clock is manual (tests), it stands for the folder's clock too; the file is
// still made, so a folder that cannot take one still gives 0.
std::time_t serverNow();
// The same for a folder given as a host path.
std::time_t folderNow(const std::string& hostFolder);

std::string timeStampText(std::time_t time);
// The local date and time of a 14-digit text; nothing unless its fields give one (year 1900 or
// later, month 1 to 12, day 1 to 31, hour to 23, minute and second to 59).
std::optional<std::tm> parseTimeStampFields(std::string_view text);
std::optional<std::time_t> parseTimeStampText(std::string_view text);

}  // namespace kez
