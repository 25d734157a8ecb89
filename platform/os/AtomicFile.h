#pragma once
// Whole-file replacement that a crash or a kill at any moment leaves with the old or the new
// content, and an advisory lock that serialises read-modify-write cycles between processes.

#include <string>
#include <string_view>

namespace platform {

// Writes bytes to a new file beside the target, flushes it to disk and renames it over the target.
// Returns false (errno set) when any step fails; the target is then untouched.
bool writeFileAtomically(const std::string& hostPath, std::string_view bytes);

// The folder for the stand-ins' own files when the environment names none:
// $XDG_CONFIG_HOME/kez, else ~/.config/kez (created when missing).
std::string defaultConfigFolder();

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& hostPath, std::string& bytes);

// An exclusive or shared lock on a lock file (created when missing), held until destruction.
// Locks taken by one process are also exclusive between its threads.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };
    FileLock(const std::string& lockPath, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
