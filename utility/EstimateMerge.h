#pragma once
// Merging the estimates of one folder into another: each estimate the source index lists is
// entered into the target folder under the target's lowest free number, with the source entry's
// names, numbers, GUID and times; the target's index gains the entry only once the estimate's
// bytes are in its file, so a failed copy leaves neither an entry nor a file behind.

#include <string>
#include <vector>

namespace kez {

struct MergeResult {
    bool sourceEmpty = false;         // the source index lists nothing (or cannot be read)
    std::vector<std::string> copied;  // the target's new file names, in order
    std::vector<std::string> failed;  // the source entries that could not be merged
    std::string error;                // why the first failure failed
};

MergeResult mergeEstimates(const std::string& sourceFolder, const std::string& targetFolder);

}  // namespace kez
