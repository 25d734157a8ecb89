#pragma once
// The locks of the estimates an index lists: which computer holds each estimate and since when
// the lock was last written, oldest first, and their removal. A lock that another computer
// refreshed within the last 900 seconds (by the estimates folder's clock) belongs to an estimate
// that is open there: it is removed only after a second confirmation, and only while it is
// still the file that was listed.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "estimates/EstimateFiles.h"

namespace kez {

struct EstimateLockRow {
    std::string name;             // the index entry's name
    std::string vid;              // its vehicle identification
    std::int32_t number = 0;      // its estimate number
    std::string machine;          // the lock file's first line
    std::string lockedText;       // its write time, "%d/%d/%d %02d:%02d:%02d"; empty unread
    std::string path;             // the lock file (host path)
    std::optional<std::time_t> written;
    std::optional<FileIdentity> identity;
};

struct EstimateLockList {
    std::vector<EstimateLockRow> rows;
    std::string error;  // a storage failure, shown to the user; the rows read before it stay
};

// The rows of the estimates of the folder's index that have a lock file, oldest lock first
// (a lock of the same second after the one listed before it; unreadable ones last).
EstimateLockList listEstimateLocks(const std::string& folder);

// Asks whether a lock that is in use may be removed all the same.
using ConfirmLiveLock = std::function<bool(const EstimateLockRow& row, std::time_t ageSeconds)>;

// Removes the locks of the rows; the names of the estimates whose lock could not be removed.
std::vector<std::string> removeEstimateLocks(const std::string& folder,
                                             const std::vector<EstimateLockRow>& rows,
                                             const ConfirmLiveLock& confirm);

// "%d/%d/%d %02d:%02d:%02d" of a time in local time.
std::string lockTimeText(std::time_t time);

}  // namespace kez
