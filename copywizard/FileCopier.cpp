#include "copywizard/FileCopier.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/os/LastError.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

constexpr DWORD kStreamSwitch = 1;
// Written bytes are handed to the disk every so often while the copy goes on, so that the flush
// at the end of the file has little left to wait for.
constexpr std::uint64_t kWritebackChunk = 8u << 20;
// The bytes move in chunks of this size; the progress routine still sees every piece.
constexpr size_t kChunkSize = 1u << 20;

void setErrorFromErrno(int err)
{
    SetLastError(static_cast<DWORD>(platform::win32ErrorFromErrno(err)));
}

// A file descriptor closed with the object.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    HANDLE handle() const { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd_)); }
    bool close()
    {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t readSome(int fd, char* data, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

// Waits until the file's bytes are on the disk. A write-back error that happened after the
// copy closed its descriptor is still reported to this one.
bool flushFile(const std::string& hostPath, const FolderBelow* folder)
{
    FileDescriptor fd(folder ? ::openat(folder->fd(), hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                             : ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.valid() && ::fdatasync(fd.get()) == 0;
}

// Opens a folder's entry as a folder without following a link; -1 (errno set) when it is none.
int openFolderAt(int parent, const std::string& name)
{
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names of a "\"-separated path, without empty ones.
std::vector<std::string> namesOf(const std::string& relative)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = relative.size();
        if (end > start)
            names.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// Moves a file's bytes in chunks: inside the kernel where the two file systems allow it, else
// through a buffer.
class ChunkMover {
public:
    ChunkMover(int in, int out, std::uint64_t size) : in_(in), out_(out), size_(size) {}

    // The bytes moved, 0 at the end of the source, -1 with errno set on a failure.
    ssize_t next()
    {
        if (inKernel_) {
            ssize_t n;
            do
                n = ::copy_file_range(in_, nullptr, out_, nullptr, kChunkSize, 0);
            while (n < 0 && errno == EINTR);
            bool first = moved_ == 0;
            // Some file systems refuse, or answer 0 before the end: the buffer takes over.
            bool refused = n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                     errno == EOPNOTSUPP);
            if (!(first && (refused || (n == 0 && size_ > 0)))) {
                moved_ += n > 0 ? static_cast<std::uint64_t>(n) : 0;
                return n;
            }
            inKernel_ = false;
        }
        buffer_.resize(kChunkSize);
        ssize_t n = readSome(in_, buffer_.data(), buffer_.size());
        if (n <= 0)
            return n;
        errno = 0;
        if (!writeAll(out_, buffer_.data(), static_cast<size_t>(n))) {
            if (errno == 0)
                errno = ENOSPC;
            return -1;
        }
        return n;
    }

private:
    int in_;
    int out_;
    std::uint64_t size_;
    std::uint64_t moved_ = 0;
    bool inKernel_ = true;
    std::vector<char> buffer_;
};

}  // namespace

FolderBelow::FolderBelow(const std::string& base, const std::string& relative, Missing missing)
{
    auto host = platform::hostPath(base);
    int fd = host ? ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0)
        error_ = host ? errno : ENOENT;
    for (const std::string& given : namesOf(relative)) {
        if (fd < 0)
            break;
        fd_ = fd;
        const std::string name = entryName(given);
        int next = openFolderAt(fd, name);
        if (next < 0 && errno == ENOENT && missing == Missing::Made &&
            (::mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST))
            next = openFolderAt(fd, name);
        if (next < 0)
            error_ = errno;
        ::close(fd);
        fd = next;
    }
    fd_ = fd;
}

FolderBelow::~FolderBelow()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::string FolderBelow::entryName(const std::string& name) const
{
    struct stat status {};
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return name;
    int listing = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return name;
    }
    std::string found = name;
    while (dirent* entry = ::readdir(dir))
        if (platform::equalsIgnoreCase(entry->d_name, name)) {
            found = entry->d_name;
            break;
        }
    ::closedir(dir);
    return found;
}

void FileCopier::setSourceRoot(const std::string& folder)
{
    sourceRoot_ = folder;
    if (sourceRoot_.empty() || sourceRoot_.back() != '\\')
        sourceRoot_ += '\\';
}

bool FileCopier::sourceExists(const std::string& relativePath) const
{
    return exists(sourceRoot_ + relativePath);
}

bool FileCopier::destinationExists(const std::string& relativePath) const
{
    return exists(destinationRoot_ + relativePath);
}

bool FileCopier::exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::int64_t FileCopier::fileSize(const std::string& path)
{
    auto host = platform::hostPath(path);
    struct stat status {};
    if (!host || ::stat(host->c_str(), &status) != 0)
        return -1;
    return static_cast<std::int64_t>(status.st_size);
}

bool FileCopier::makeFolder(const std::string& path)
{
    CreateDirectoryA(path.c_str(), nullptr);
    return exists(path);
}

bool FileCopier::flushFolder(const std::string& path)
{
    auto host = platform::hostPath(path);
    int fd = host ? ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0)
        return false;
    bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    return flushed;
}

void CopyBatch::add(std::string partialHost, std::string destinationHost, std::string destination,
                    std::shared_ptr<const FolderBelow> folder)
{
    waiting_.push_back({std::move(partialHost), std::move(destinationHost), std::move(destination),
                        std::move(folder)});
}

bool CopyBatch::commit(std::string& failed)
{
    int error = 0;
    size_t flushed = 0;
    while (flushed < waiting_.size() &&
           flushFile(waiting_[flushed].partialHost, waiting_[flushed].folder.get()))
        ++flushed;
    if (flushed < waiting_.size())
        error = errno;
    size_t named = 0;
    auto rename = [](const Waiting& w) {
        return w.folder ? ::renameat(w.folder->fd(), w.partialHost.c_str(), w.folder->fd(),
                                     w.destinationHost.c_str()) == 0
                        : ::rename(w.partialHost.c_str(), w.destinationHost.c_str()) == 0;
    };
    while (named < flushed && rename(waiting_[named]))
        ++named;
    if (named < flushed)
        error = errno;
    if (named == waiting_.size()) {
        waiting_.clear();
        return true;
    }
    failed = waiting_[named].destination;
    if (const auto& folder = waiting_[named].folder)
        ::unlinkat(folder->fd(), waiting_[named].partialHost.c_str(), 0);
    else
        ::unlink(waiting_[named].partialHost.c_str());
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(named + 1));
    setErrorFromErrno(error);
    return false;
}

bool copyFileWithProgress(const std::string& source, const std::string& destination,
                          CopyProgressRoutine routine, void* context, std::int32_t* cancelled,
                          DWORD flags, CopyBatch* batch, const CopyFolders* folders)
{
    // With folders, the files are names in them, reached without following a link; otherwise
    // host paths.
    const FolderBelow* into = folders ? folders->destination.get() : nullptr;
    std::optional<std::string> sourceHost, destinationHost;
    if (folders) {
        sourceHost = folders->source->entryName(platform::namePart(source));
        destinationHost = into->entryName(platform::namePart(destination));
    } else {
        sourceHost = platform::hostPath(source);
        destinationHost = platform::hostPath(destination);
    }
    if (!sourceHost || !destinationHost)
        return false;
    struct stat existing {};
    if ((flags & kCopyFailIfExists) &&
        (into ? ::fstatat(into->fd(), destinationHost->c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0
              : FileCopier::exists(destination))) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    // On a disc, only a plain file is opened: a FIFO would wait for a writer, and opening a
    // device may act on it. A link is copied as nothing: what it names is not the disc's.
    struct stat entry {};
    if (folders &&
        ::fstatat(folders->source->fd(), sourceHost->c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(entry.st_mode)) {
            if (routine)
                routine(0, 0, 0, 0, 1, kStreamSwitch, nullptr, nullptr, context);
            return true;
        }
        if (!S_ISREG(entry.st_mode)) {
            setErrorFromErrno(S_ISDIR(entry.st_mode) ? EISDIR : EINVAL);
            return false;
        }
    }
    // Still opened without waiting or following a link, and looked at again: the entry may have
    // changed since.
    FileDescriptor in(folders ? ::openat(folders->source->fd(), sourceHost->c_str(),
                                         O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
                              : ::open(sourceHost->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!in.valid() || ::fstat(in.get(), &status) != 0 || S_ISDIR(status.st_mode) ||
        (folders && !S_ISREG(status.st_mode))) {
        setErrorFromErrno(!in.valid() ? errno : S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::string partial = *destinationHost + kPartialFileSuffix;
    auto removePartial = [&] {
        if (into)
            ::unlinkat(into->fd(), partial.c_str(), 0);
        else
            ::unlink(partial.c_str());
    };
    if (into)
        removePartial();  // made anew, never opened through what stands at its name
    FileDescriptor out(
        into ? ::openat(into->fd(), partial.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)
             : ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid()) {
        setErrorFromErrno(errno);
        return false;
    }

    const auto size = static_cast<std::uint64_t>(status.st_size);
    auto report = [&](std::uint64_t done, DWORD stream) {
        return routine ? routine(size, done, size, done, stream, kStreamSwitch, in.handle(),
                                 out.handle(), context)
                       : kProgressContinue;
    };
    report(0, 1);

    enum class Outcome { Complete, Failed, Cancelled, Stopped } outcome = Outcome::Complete;
    int error = 0;
    std::uint64_t written = 0;
    std::uint64_t reported = 0;
    std::uint64_t handedToDisk = 0;
    // Reports the whole pieces written (and at the end the last, shorter one) one by one, until
    // the routine cancels or stops.
    auto reportPieces = [&](bool atEnd) {
        while (outcome == Outcome::Complete &&
               (written - reported >= FileCopier::kPieceSize || (atEnd && reported < written))) {
            reported = std::min<std::uint64_t>(reported + FileCopier::kPieceSize, written);
            DWORD answer = report(reported, 0);
            if (answer == kProgressCancel) {
                if (cancelled)
                    *cancelled = 1;
                outcome = Outcome::Cancelled;
            } else if (answer == kProgressStop) {
                outcome = Outcome::Stopped;
            }
        }
    };
    ChunkMover mover(in.get(), out.get(), static_cast<std::uint64_t>(status.st_size));
    for (;;) {
        ssize_t n = mover.next();
        if (n < 0) {
            error = errno;
            outcome = Outcome::Failed;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        reportPieces(n == 0);
        if (outcome != Outcome::Complete)
            break;
        if (n == 0) {
            report(size, 0);
            break;
        }
        if (written - handedToDisk >= kWritebackChunk) {
            ::sync_file_range(out.get(), static_cast<off_t>(handedToDisk),
                              static_cast<off_t>(written - handedToDisk), SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
    }
    // A stopped copy keeps the pieces reported, not the rest of their chunk (a trim that fails
    // keeps more; the copy stopped either way).
    if (outcome == Outcome::Stopped) {
        int trimmed = ::ftruncate(out.get(), static_cast<off_t>(reported));
        static_cast<void>(trimmed);
    }

    if (outcome == Outcome::Complete) {
        if (batch)  // the rest of the file goes to the disk while the next ones are copied
            ::sync_file_range(out.get(), static_cast<off_t>(handedToDisk), 0, SYNC_FILE_RANGE_WRITE);
        else if (::fdatasync(out.get()) != 0) {
            error = errno;
            outcome = Outcome::Failed;
        }
    }
    if (!out.close() && outcome == Outcome::Complete) {
        error = errno;
        outcome = Outcome::Failed;
    }
    in.close();
    if (outcome == Outcome::Complete && !batch &&
        (into ? ::renameat(into->fd(), partial.c_str(), into->fd(), destinationHost->c_str())
              : ::rename(partial.c_str(), destinationHost->c_str())) != 0) {
        error = errno;
        outcome = Outcome::Failed;
    }
    switch (outcome) {
    case Outcome::Complete:
        if (batch)
            batch->add(partial, *destinationHost, destination,
                       folders ? folders->destination : nullptr);
        return true;
    case Outcome::Stopped:
        SetLastError(ERROR_REQUEST_ABORTED);
        return false;
    case Outcome::Cancelled:
        removePartial();
        SetLastError(ERROR_REQUEST_ABORTED);
        return false;
    case Outcome::Failed:
        removePartial();
        setErrorFromErrno(error);
        return false;
    }
    return false;
}

}  // namespace kez
