#pragma once
// The locks of the estimates an index lists: which computer holds each estimate and since when
// the lock was last written, oldest first, and their removal. Every lock is listed and removed
// alike, whatever its age: the user who checks a lock decides, and removing the lock of an
// estimate still open elsewhere lets a second user open it. A lock is removed only while it is
// still the file that was listed and says what it said then: one its holder refreshed (which
// moves only its write time) goes; one that another computer has taken since is left, whether
// it was made anew (Kez deletes a stale lock and makes its own, which may get the inode number
// just freed) or written over in place.

#include <cstdint>
#include <ctime>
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
    std::optional<FileIdentity> identity;  // the entry as listed (a link is not followed)
    std::optional<std::string> text;       // its text as listed (kLockTextBytes at most)
};

// The most of a lock file that is read: Kez writes a computer name and a time.
inline constexpr size_t kLockTextBytes = 4096;

struct EstimateLockList {
    std::vector<EstimateLockRow> rows;
    std::string error;  // a storage failure, shown to the user; the rows read before it stay
};

// The rows of the estimates of the folder's index that have a lock file, oldest lock first
// (a lock of the same second after the one listed before it; unreadable ones last).
EstimateLockList listEstimateLocks(const std::string& folder);

// Removes the locks of the rows, from the last row to the first; the names of the estimates
// whose lock could not be removed or was taken again since it was listed (a lock already gone
// counts as removed).
std::vector<std::string> removeEstimateLocks(const std::vector<EstimateLockRow>& rows);

// "%d/%d/%d %02d:%02d:%02d" of a time in local time.
std::string lockTimeText(std::time_t time);

}  // namespace kez
