#pragma once
// The wizard's small file utility: a source and a destination root against which relative paths
// are tested, folders made and files sized (paths are joined by plain concatenation), and the
// file copy that reports every 16384-byte piece to a progress routine.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Paths.h"
#include "platform/os/WinTypes.h"

namespace kez {

// What a progress routine answers.
inline constexpr DWORD kProgressContinue = 0;
inline constexpr DWORD kProgressCancel = 1;  // stop and delete what was copied
inline constexpr DWORD kProgressStop = 2;  // stop and keep it (as a partial file, below)
// The copy fails when the destination exists.
inline constexpr DWORD kCopyFailIfExists = 0x1;

// Called with the file's size, the bytes written so far, the same two again (the stream's), the
// stream number (1 at the start, 0 after), the reason (always 1), the source and destination
// files and the caller's context.
using CopyProgressRoutine = DWORD (*)(std::uint64_t totalSize, std::uint64_t totalTransferred,
                                      std::uint64_t streamSize, std::uint64_t streamTransferred,
                                      DWORD streamNumber, DWORD reason, HANDLE source,
                                      HANDLE destination, void* context);

class FileCopier {
public:
    static constexpr size_t kPieceSize = 16384;

    void setSourceRoot(const std::string& folder);  // "\" is added when missing
    void setDestinationRoot(const std::string& folder) { destinationRoot_ = folder; }
    std::string getSourceRoot() const { return sourceRoot_; }
    std::string getDestinationRoot() const { return destinationRoot_; }

    bool sourceExists(const std::string& relativePath) const;
    bool destinationExists(const std::string& relativePath) const;

    // Whether the path names a file or a folder.
    static bool exists(const std::string& path);
    // The size in bytes, -1 when the path has no status.
    static std::int64_t fileSize(const std::string& path);
    // Creates the folder (its last level only); whether it exists afterwards.
    static bool makeFolder(const std::string& path);
    // Makes the entries made and renamed in a folder durable (the files' own bytes are flushed
    // by the copy).
    static bool flushFolder(const std::string& path);

private:
    std::string sourceRoot_ = ".\\";
    std::string destinationRoot_ = ".\\";
};

class CopyBatch;

// A folder of a copy, opened below a folder the caller trusts one name at a time, never through
// a link: a link planted in a folder others may write (a data folder opened to the users' group,
// the folder a disc's copy goes to, a disc itself) cannot lead the copy elsewhere. Names are
// found as written, else without regard to case.
class FolderBelow {
public:
    enum class Missing { Fail, Made };
    // `base` (a Windows or host path) is opened as named; `relative` holds the "\"-separated
    // names of the folders below it (empty: the base itself). valid() is false when a name is a
    // link or no folder, or is missing (and Missing::Fail, or it cannot be made).
    FolderBelow(const std::string& base, const std::string& relative, Missing missing);
    ~FolderBelow();
    FolderBelow(const FolderBelow&) = delete;
    FolderBelow& operator=(const FolderBelow&) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Why it is not valid (errno: ELOOP or ENOTDIR for a link or a file standing there).
    int error() const { return error_; }
    // An entry's name as the folder writes it (found without regard to case); the name itself
    // when no entry matches.
    std::string entryName(const std::string& name) const;

private:
    int fd_ = -1;
    int error_ = 0;
};

// The folders a copy reads from and writes into, opened as FolderBelow: the source file is
// opened in `source` without following a link (a link there is copied as nothing: the copy
// succeeds without writing), and only when it is a plain file (a FIFO, a device or a socket
// there fails the copy without being opened); the partial file is made and renamed in
// `destination`.
struct CopyFolders {
    std::shared_ptr<const FolderBelow> source;
    std::shared_ptr<const FolderBelow> destination;
};

// Copies one file in pieces of kPieceSize bytes, calling the routine before the first piece,
// after each piece and at the end. The bytes move in larger chunks (inside the kernel where the
// file systems allow it), each chunk's pieces reported in turn. The bytes go to a partial file beside the destination (its
// name and partialFileSuffix), which is flushed to the disk and renamed over the destination only
// when the whole file was copied: a copy that fails, is cancelled or killed never leaves a
// destination that looks whole but is not. False, with the last error set, when the copy did not
// complete: cancel (the routine answered kProgressCancel: *cancelled is set to 1 and the partial
// file deleted), stop (kProgressStop: the partial file stays) or a failure (the partial file is
// deleted). kCopyFailIfExists in `flags` refuses an existing destination (ERROR_FILE_EXISTS).
// With a batch, a complete copy leaves the flush and the rename to the batch's commit. With
// folders, the two files are the names of `source` and `destination` in them (CopyFolders).
bool copyFileWithProgress(const std::string& source, const std::string& destination,
                          CopyProgressRoutine routine, void* context, std::int32_t* cancelled,
                          DWORD flags, CopyBatch* batch = nullptr,
                          const CopyFolders* folders = nullptr);

// Complete copies waiting for their flush and rename. A file at a time, the flush waits for the
// disk to write that file before the next is read; a batch lets the disk write every file while
// the next ones are copied, and waits once, at the commit. Until then each copy keeps its partial
// file's name, so a copy killed before the commit leaves no destination that looks whole.
class CopyBatch {
public:
    // The partial file and the destination, by their paths or (with a folder) their names in it.
    void add(std::string partialHost, std::string destinationHost, std::string destination,
             std::shared_ptr<const FolderBelow> folder = nullptr);
    // Flushes every waiting file to the disk, then renames each over its destination. False at
    // the first that fails, with the last error set: `failed` is the destination (as given to the
    // copy), its partial file is deleted and it leaves the batch together with the files renamed
    // before it; a further commit goes on with the rest.
    bool commit(std::string& failed);
    bool empty() const { return waiting_.empty(); }

private:
    struct Waiting {
        std::string partialHost;
        std::string destinationHost;
        std::string destination;
        std::shared_ptr<const FolderBelow> folder;
    };
    std::vector<Waiting> waiting_;
};

inline constexpr const char* kPartialFileSuffix = ".kezpart";
// The partial file of a destination.
inline std::string partialFileOf(const std::string& destination)
{
    return destination + kPartialFileSuffix;
}

}  // namespace kez
