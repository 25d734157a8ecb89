#pragma once
// Locks of open estimates. While a computer has an estimate open, a lock file beside the
// estimate file ("00000012.LOC" for "00000012.KEZ") keeps the other computers out of it; the
// lock keeper refreshes its write time every five minutes, and a lock file not refreshed for 900
// seconds (by the clock of the estimates folder) counts as left behind by a computer that is
// gone. The lock file holds the computer's name and the time of locking, for people to read.

#include <ctime>
#include <string>

namespace kez {

inline constexpr std::time_t kStaleLockSeconds = 900;

// Whether a lock file written at `written` is left behind, by the folder's clock `now` (0: the
// clock could not be read, and no lock counts as stale).
inline bool isStaleLock(std::time_t now, std::time_t written)
{
    return now != 0 && now - written >= kStaleLockSeconds;
}

// The estimate file's path up to the first ".KEZ" (exact case) of its file name, followed by
// ".LOC"; a name without ".KEZ" gets ".LOC" appended.
std::string lockFilePath(const std::string& estimatePath);

enum class EstimateLockResult {
    Taken,    // the lock file is ours and the keeper refreshes it
    Locked,   // another computer holds the estimate
    Unlocked, // the folder takes no lock file (read-only); the estimate may be viewed
};

// Takes the lock of an estimate file (a host path): the lock file is created exclusively, so of
// two computers that try at the same moment only one gets it. A lock file that exists is
// replaced only when its write time is 900 seconds or more behind the folder's clock; one from
// the future, or one whose age cannot be told because the clock cannot be read, holds.
EstimateLockResult takeEstimateLock(const std::string& estimatePath);
// Stops the keeper when it keeps this lock, and deletes the lock file.
void releaseEstimateLock(const std::string& lockPath);
// The message shown when an estimate is locked (IDH_ESTIMATE_LOCKED), with the information icon.
void reportEstimateLocked();

// Refreshes the lock file of the estimate being edited every 300000 ms, on a timer of the
// application.
class EstimateLockKeeper {
public:
    static constexpr unsigned kIntervalMilliseconds = 300000;

    EstimateLockKeeper() = default;
    EstimateLockKeeper(const EstimateLockKeeper&) = delete;
    EstimateLockKeeper& operator=(const EstimateLockKeeper&) = delete;

    // Keeps the lock file; a timer still running from an earlier start is killed first.
    void start(const std::string& lockPath);
    void stop();
    std::string fileName() const { return path_; }
    // One tick: the lock file's write time becomes the folder's time. The file must exist; when
    // the folder's clock cannot be read the file is left as it is (a time of 0 would make it
    // look stale to every other computer).
    void touch();

private:
    std::string path_;
    int timer_ = 0;
};

// The application's keeper.
EstimateLockKeeper& estimateLockKeeper();

}  // namespace kez
