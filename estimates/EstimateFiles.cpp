/*
 * Supplies the paths and file steps that the index and the estimates build on: names made from
 * numbers and read back, exclusive creation, bounded reading and the exceptions for failures. Both
 * ways of reading, whole into a string or as a stream, open the file through the same check for a
 * plain file and stop at a byte bound. Functions that answer false on failure leave the cause in
 * errno, so a caller must use it before another system call. The change hook is shared by the
 * whole program and is called by those about to alter the folder.
 */
#include "estimates/EstimateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/DataFolders.h"
#include "data/KezException.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

constexpr size_t kDigits = 8;

std::string numberedName(std::int32_t number, const char* extension)
{
    // Padding makes 12 into 00000012.KEZ. A number of nine digits would give a longer name, which
    // numberOf() refuses.
    char name[32];
    std::snprintf(name, sizeof name, "%08d%s", static_cast<int>(number), extension);
    return name;
}

std::optional<std::int32_t> numberOf(std::string_view name, std::string_view extension)
{
    // The exact length is tested first, so substr() cannot start past the end. The extension may
    // be in either case: 00000012.kez also gives 12.
    if (name.size() != kDigits + extension.size() ||
        !platform::equalsIgnoreCase(name.substr(kDigits), extension))
        return std::nullopt;
    std::int32_t number = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        // Eight digits reach 99999999 at most, which fits into 32 bits.
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

FolderChangeHook changeHook;

// A plain file opened for reading without following a link, or -1 with errno set (EINVAL for
// anything but a plain file).
int openPlainFile(const std::string& hostPath)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the name belongs to a pipe; the
    // check below then turns the pipe down.
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st {};
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error == 0)
        return fd;
    ::close(fd);
    // Set after close(), which may change errno itself.
    errno = error;
    return -1;
}

// Repeats a read that a signal interrupted. It may still give fewer bytes than asked for, so
// callers loop.
ssize_t readSome(int fd, char* to, size_t size)
{
    for (;;) {
        ssize_t n = ::read(fd, to, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

}  // namespace

EstimateFiles EstimateFiles::current()
{
    std::string folder = dataDirectory(EstimateFolder);
    auto host = platform::hostPath(folder);
    if (!host)
        throwFileError("the folder cannot be reached", folder);
    return EstimateFiles(*host);
}

EstimateFiles::EstimateFiles(std::string hostFolder) : folder_(std::move(hostFolder))
{
    // Makes /data/est// into /data/est, as file() adds the slash itself. A lone / is kept.
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string EstimateFiles::file(std::string_view name) const
{
    return folder_ + "/" + std::string(name);
}

std::string estimateFileName(std::int32_t number) { return numberedName(number, ".KEZ"); }

std::string olderFileName(std::int32_t number) { return numberedName(number, ".EST"); }

std::optional<std::int32_t> estimateFileNumber(std::string_view name)
{
    return numberOf(name, ".KEZ");
}

std::optional<std::int32_t> olderFileNumber(std::string_view name)
{
    return numberOf(name, ".EST");
}

bool createNewFile(const std::string& hostPath, std::string_view bytes)
{
    // O_EXCL makes testing and creating one step: an existing name fails with EEXIST, on which
    // reserveFileName() goes to the next number.
    int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // A write may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

std::optional<FileIdentity> FileIdentity::of(const std::string& hostPath)
{
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino, st.st_mtim};
}

bool FileIdentity::operator==(const FileIdentity& other) const
{
    // A rewrite in place shows in the time, and a replacement normally in the inode, even under
    // the same name.
    return device == other.device && inode == other.inode &&
           written.tv_sec == other.written.tv_sec && written.tv_nsec == other.written.tv_nsec;
}

void removeIfUnchanged(const std::string& hostPath, const FileIdentity& seen)
{
    // Looks again just before deleting, so a file replaced since `seen` was taken stays. A missing
    // file is no error.
    if (auto now = FileIdentity::of(hostPath); now && *now == seen)
        ::unlink(hostPath.c_str());
}

bool readFile(const std::string& hostPath, std::string& bytes, size_t maxBytes)
{
    int fd = openPlainFile(hostPath);
    if (fd < 0)
        return false;
    struct stat st {};
    ::fstat(fd, &st);
    // The size is only a hint: a sparse file claims what it does not hold.
    bytes.clear();
    bytes.reserve(std::min({static_cast<size_t>(st.st_size), maxBytes, kMaxEstimateFileBytes + 1}));
    char buffer[65536];
    bool ok = true;
    // Reaching maxBytes counts as success even if the file goes on; a caller that cares must ask
    // for one byte more than it accepts.
    while (bytes.size() < maxBytes) {
        ssize_t n = readSome(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (n <= 0) {
            // Zero is the end of the file, a negative result an error; the part read so far stays
            // in bytes.
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool readFile(const std::string& hostPath, std::string& bytes)
{
    // The extra byte makes a file over the limit show itself by its size, while one of exactly the
    // limit passes.
    if (!readFile(hostPath, bytes, kMaxEstimateFileBytes + 1))
        return false;
    if (bytes.size() > kMaxEstimateFileBytes) {
        bytes.clear();
        bytes.shrink_to_fit();
        errno = EFBIG;
        return false;
    }
    return true;
}

EstimateFileStream::EstimateFileStream(const std::string& hostPath, size_t bound)
    : in_(&buffer_)
{
    buffer_.fd = openPlainFile(hostPath);
    buffer_.bound = bound;
    // Set by hand, because the stream cannot tell that its buffer has no file.
    if (buffer_.fd < 0)
        in_.setstate(std::ios::failbit);
}

EstimateFileStream::~EstimateFileStream()
{
    if (buffer_.fd >= 0)
        ::close(buffer_.fd);
}

// Called when the chunk is used up. With a bound of 10 and a file of 12 bytes, taken reaches 10,
// and the next call finds another byte, sets pastBound and reports the end. A read error looks
// like the end of the file too.
EstimateFileStream::Buffer::int_type EstimateFileStream::Buffer::underflow()
{
    if (fd < 0)
        return traits_type::eof();
    if (taken >= bound) {
        // One byte more tells a file that ends at the bound from one that goes on.
        char more;
        // Once set, the mark stays and no further byte is read, however often the end is asked
        // for.
        pastBound = pastBound || readSome(fd, &more, 1) > 0;
        return traits_type::eof();
    }
    ssize_t n = readSome(fd, chunk, std::min(sizeof chunk, bound - taken));
    if (n <= 0)
        return traits_type::eof();
    taken += static_cast<size_t>(n);
    setg(chunk, chunk, chunk + n);
    // The conversion keeps a byte of 0xFF apart from the end-of-file value.
    return traits_type::to_int_type(chunk[0]);
}

FileException fileTooLarge(const std::string& path)
{
    // The shift turns bytes into whole megabytes: 67108864 would show as 64.
    return FileException(MessageCode::FileError,
                         "larger than the " + std::to_string(kMaxEstimateFileBytes >> 20) +
                             " MB the program reads of a file",
                         path);
}

void throwFileTooLarge(const std::string& path) { throw fileTooLarge(path); }

void setFolderChangeHook(FolderChangeHook hook) { changeHook = std::move(hook); }

void announceFolderChange(const char* step)
{
    // Without a hook this does nothing; calling an empty std::function would throw.
    if (changeHook)
        changeHook(step);
}

void throwFileError(const std::string& what, const std::string& path)
{
    throw FileException(MessageCode::FileError, what, path);
}

}  // namespace kez
