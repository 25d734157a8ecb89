#pragma once
// Whole-file replacement that a crash or a kill at any moment leaves with the old or the new
// content, and an advisory lock that serialises read-modify-write cycles between processes.

#include <string>
#include <string_view>

namespace platform {

// A file written whole or not at all, in pieces. A regular file (or a new one) is written beside
// its target, flushed to disk and renamed over the target at commit, keeping the target's
// permissions (not its set-id bits); a path that is a symbolic link is replaced at the link's
// target, the link kept. A device or another file that is not a regular one is written directly:
// there is nothing to replace. A folder is refused (EISDIR). In a folder that others can write,
// a link or a file that is not a regular one is used only when it belongs to the running user or
// the folder's owner (otherwise EACCES, nothing written): another user could have planted it to
// lead the write to a file of their choosing. Each name is judged on what was opened, never looked
// at again by its path, so a name swapped meanwhile cannot lead the write elsewhere. Until commit
// the target is untouched, and a file that is never committed (a failed write, an exception)
// leaves nothing behind. A commit also removes the leftovers of writes killed in that folder
// (sweepLeftoverTemporaries).
class AtomicFile {
public:
    // Whether commit waits until the content is on disk. A file that its program can make again
    // (a converted copy) may skip the wait: readers still never see it half-written, but a
    // machine that stops right after may lose its new content.
    enum class Durability { OnDisk, Replaceable };

    explicit AtomicFile(const std::string& hostPath, Durability durability = Durability::OnDisk);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False (errno set) once opening or any write failed.
    bool ok() const { return fd_ >= 0 && !failed_; }
    bool write(std::string_view bytes);
    // Puts the file in place; false (errno set) when any step failed, the target then untouched.
    bool commit();

private:
    // Finds what the path names, following links, and opens what is written; false, error_ set,
    // when nothing may be written.
    bool open(const std::string& hostPath);
    bool flush();
    void discard();

    int folder_ = -1;        // the folder of the file that is replaced (the path's, or a link's)
    std::string name_;       // that file's name in it
    std::string temporary_;  // beside it; empty when writing straight to a device
    int fd_ = -1;
    Durability durability_;
    bool failed_ = false;
    int error_ = 0;
    std::string buffer_;
};

// A write killed between its temporary file and the rename leaves the temporary file
// ("NAME.new-XXXXXX") behind. Each commit removes such files of the running user in its folder
// once they were last written longer ago than this (seconds): a write still at work keeps its
// file's time recent.
inline constexpr long kLeftoverAge = 5 * 60;

// Removes the leftover temporary files described above from a folder.
void sweepLeftoverTemporaries(const std::string& folder);

// Writes bytes as one AtomicFile. Returns false (errno set) when any step fails; the target is
// then untouched.
bool writeFileAtomically(const std::string& hostPath, std::string_view bytes);

// Writes all the bytes to an open file; false (errno set) when a write fails.
bool writeAll(int fd, std::string_view bytes);

// The folder for the stand-ins' own files when the environment names none:
// $XDG_CONFIG_HOME/kez, else ~/.config/kez ($HOME, else the home the user database names), in
// a folder of the user's own that no other user can make first. Not created here: writers create it
// (makeFolders), so that reading creates nothing.
std::string defaultConfigFolder();

// Creates a folder and the folders above it that are missing.
void makeFolders(const std::string& folder);

// Reads a whole file; false when it cannot be opened or read. Only a regular file is read: what
// is not one (a FIFO, a device) is refused at once (EINVAL), never waited for.
bool readWholeFile(const std::string& hostPath, std::string& bytes);

// One version of a file as its inode tells it: where it lies, its size and when its content and
// its inode last changed (nanoseconds). The inode's change time cannot be set back by anyone, so
// a file changed and given its old modification time again still shows.
struct FileStamp {
    bool exists = false;
    bool regular = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modified = 0;
    long long changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file a path names as it stands (exists false when it cannot be looked at).
FileStamp fileStamp(const std::string& hostPath);

// What was read of a file, to tell whether a copy kept in memory is still the file. File times
// come from a coarse clock (one kernel tick, some milliseconds): a file changed in place twice
// within one tick at the same size keeps its stamp. So a copy counts as current only when the
// file had last changed more than kSettledFileAge before the copy was read, and it still has
// the stamp of the descriptor the copy was read from; a file changed later than that is read
// again each time until it has settled. A missing file stays current while it is missing.
class FileVersion {
public:
    static constexpr long long kSettledFileAge = 50'000'000;  // ns

    // Reads the whole file and notes the version read; false, with nothing noted (or the file
    // noted missing), when it cannot be opened or read, or is not a regular file (readWholeFile).
    bool read(const std::string& hostPath, std::string& bytes);
    // Whether the file at the path is still the version read.
    bool current(const std::string& hostPath) const;
    // Forgets the version read: the next `current` is false.
    void forget() { known_ = false; }

private:
    bool known_ = false;
    FileStamp stamp_;     // exists false: the file was missing
    long long readAt_ = 0;  // the real time before it was opened, ns
};

// An exclusive or shared lock on a lock file, held until destruction. Locks taken by one process
// are also exclusive between its threads. An exclusive lock creates the lock file when missing;
// a shared one never does (a reader creates nothing) and without the file is not locked: a
// reader then reads unlocked, which whole-file replacement makes safe.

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
