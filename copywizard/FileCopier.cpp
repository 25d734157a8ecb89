#include "copywizard/FileCopier.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/LastError.h"

namespace kez {

namespace {

constexpr DWORD kStreamSwitch = 1;
// Written bytes are handed to the disk every so often while the copy goes on, so that the flush
// at the end of the file has little left to wait for.
constexpr std::uint64_t kWritebackChunk = 8u << 20;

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

}  // namespace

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

bool copyFileWithProgress(const std::string& source, const std::string& destination,
                          CopyProgressRoutine routine, void* context, std::int32_t* cancelled,
                          DWORD flags)
{
    if ((flags & kCopyFailIfExists) && FileCopier::exists(destination)) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    auto sourceHost = platform::hostPath(source);
    auto destinationHost = platform::hostPath(destination);
    if (!sourceHost || !destinationHost)
        return false;
    FileDescriptor in(::open(sourceHost->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (!in.valid() || ::fstat(in.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
        setErrorFromErrno(in.valid() && S_ISDIR(status.st_mode) ? EISDIR : errno);
        return false;
    }
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const std::string partial = *destinationHost + kPartialFileSuffix;
    FileDescriptor out(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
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
    char buffer[FileCopier::kPieceSize];
    std::uint64_t written = 0;
    std::uint64_t handedToDisk = 0;
    for (;;) {
        ssize_t n = readSome(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            error = errno;
            outcome = Outcome::Failed;
            break;
        }
        if (n == 0) {
            report(size, 0);
            break;
        }
        if (!writeAll(out.get(), buffer, static_cast<size_t>(n))) {
            error = errno ? errno : ENOSPC;
            outcome = Outcome::Failed;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        if (written - handedToDisk >= kWritebackChunk) {
            ::sync_file_range(out.get(), static_cast<off_t>(handedToDisk),
                              static_cast<off_t>(written - handedToDisk), SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
        DWORD answer = report(written, 0);
        if (answer == kProgressCancel) {
            if (cancelled)
                *cancelled = 1;
            outcome = Outcome::Cancelled;
            break;
        }
        if (answer == kProgressStop) {
            outcome = Outcome::Stopped;
            break;
        }
    }

    if (outcome == Outcome::Complete && ::fdatasync(out.get()) != 0) {
        error = errno;
        outcome = Outcome::Failed;
    }
    if (!out.close() && outcome == Outcome::Complete) {
        error = errno;
        outcome = Outcome::Failed;
    }
    in.close();
    if (outcome == Outcome::Complete && ::rename(partial.c_str(), destinationHost->c_str()) != 0) {
        error = errno;
        outcome = Outcome::Failed;
    }
    switch (outcome) {
    case Outcome::Complete:
        return true;
    case Outcome::Stopped:
        SetLastError(ERROR_REQUEST_ABORTED);
        return false;
    case Outcome::Cancelled:
        ::unlink(partial.c_str());
        SetLastError(ERROR_REQUEST_ABORTED);
        return false;
    case Outcome::Failed:
        ::unlink(partial.c_str());
        setErrorFromErrno(error);
        return false;
    }
    return false;
}

}  // namespace kez
