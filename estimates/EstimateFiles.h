#pragma once
// The estimates folder that the computers of a shop share, and the names of the files the
// program keeps there. Names read from shared files (the index, the older-format index, an
// estimate's own information) are used only in the forms the program writes, "%08d.KEZ" and
// "%08d.EST", so nothing outside the folder is opened, replaced or deleted through them.

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>

#include "data/KezException.h"

namespace kez {

class EstimateFiles {
public:
    static constexpr const char* kIndexName = "DIR.KEZ";
    static constexpr const char* kNumberFileName = "ENF.DAT";
    static constexpr const char* kNumberLockName = "ENF.LOC";
    static constexpr const char* kOlderIndexName = "estimate.dir";
    static constexpr const char* kLastOlderFileName = "last.est";

    // The folder named by "Directories"/"Estimate" (created when missing); FileException 2018
    // when its drive cannot be reached.
    static EstimateFiles current();
    explicit EstimateFiles(std::string hostFolder);

    const std::string& hostPath() const { return folder_; }
    // The host path of a file in the folder.
    std::string file(std::string_view name) const;

private:
    std::string folder_;
};

// File numbers run from 0 to 99999999.
inline constexpr std::int32_t kLastFileNumber = 99999999;

// "%08d.KEZ" and "%08d.EST".
std::string estimateFileName(std::int32_t number);
std::string olderFileName(std::int32_t number);
// The number of a name of that form (eight digits, then ".KEZ" or ".EST" in either case);
// nothing for any other name.
std::optional<std::int32_t> estimateFileNumber(std::string_view name);
std::optional<std::int32_t> olderFileNumber(std::string_view name);

// Creates a file that must not exist yet (exclusively, so two computers never both create it)
// and writes the bytes into it as far as the disk takes them (what counts is that the file
// exists); false with errno set when it exists or cannot be made.
bool createNewFile(const std::string& hostPath, std::string_view bytes = {});

// A file as it stands at one moment: a file deleted and made again, or written, is another.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    timespec written{};

    static std::optional<FileIdentity> of(const std::string& hostPath);
    bool operator==(const FileIdentity& other) const;
};
// Deletes the file only while it is still the one seen, so that a lock file left behind is
// removed but not one that another computer has just put in its place.
void removeIfUnchanged(const std::string& hostPath, const FileIdentity& seen);

// The most the program reads of one file of the estimates folder. The folder may be open to
// every user: a file made sparse or padded to gigabytes must not take the program's memory.
inline constexpr size_t kMaxEstimateFileBytes = 64u << 20;

// Reads a whole file of the estimates folder; false with errno set when it cannot be opened or
// read (ENOENT: there is none), and with errno EFBIG (nothing kept) when it holds more than
// kMaxEstimateFileBytes. A link is never followed (ELOOP) and only a plain file is read (EINVAL
// for another): what another user's link names is not theirs to show.
bool readFile(const std::string& hostPath, std::string& bytes);
// The same for at most the first `maxBytes` of the file (a lock file's text).
bool readFile(const std::string& hostPath, std::string& bytes, size_t maxBytes);

// A file of the estimates folder read as a stream (opened as readFile opens it), as far as its
// reader takes the records by their own sizes, and never past kMaxEstimateFileBytes: bytes after
// the last record are not read at all.
class EstimateFileStream {
public:
    explicit EstimateFileStream(const std::string& hostPath,
                                size_t bound = kMaxEstimateFileBytes);
    ~EstimateFileStream();
    EstimateFileStream(const EstimateFileStream&) = delete;
    EstimateFileStream& operator=(const EstimateFileStream&) = delete;

    bool isOpen() const { return buffer_.fd >= 0; }
    std::istream& in() { return in_; }
    // The reader wanted bytes past the bound that the file holds: it is too large to be read.
    bool pastBound() const { return buffer_.pastBound; }

private:
    struct Buffer : std::streambuf {
        int fd = -1;
        size_t bound = 0;
        size_t taken = 0;
        bool pastBound = false;
        char chunk[65536];
        int_type underflow() override;
    };
    Buffer buffer_;
    std::istream in_;
};

// The error of a file that holds more than the program reads of it (FileException 2018).
FileException fileTooLarge(const std::string& path);
[[noreturn]] void throwFileTooLarge(const std::string& path);

// Every change the estimate storage makes to the folder is announced first, with a name of the
// step; tests end a process or raise a failure there to see that each step leaves the files
// whole. No hook is set outside tests.
using FolderChangeHook = std::function<void(const char* step)>;
void setFolderChangeHook(FolderChangeHook hook);
void announceFolderChange(const char* step);

// A file error of the estimates folder: FileException 2018 naming what failed and the file.
[[noreturn]] void throwFileError(const std::string& what, const std::string& path);

}  // namespace kez
