#include "platform/os/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The home folder the user database gives the running user; empty when it names none.
std::string homeOfUser()
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view kTemporaryMark = ".new-";
constexpr std::size_t kTemporarySuffix = 6;  // random letters and digits

// Whether a name is one of our temporary files: the target's name, ".new-", six letters or
// digits.
bool isTemporaryName(std::string_view name)
{
    const std::size_t tail = kTemporaryMark.size() + kTemporarySuffix;
    if (name.size() <= tail ||
        name.substr(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (char c : name.substr(name.size() - kTemporarySuffix))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string nameOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder to work in by descriptor: readable when it may be (for sweeping and flushing it),
// else only usable as the base of names.
int openFolder(int base, const std::string& path)
{
    int fd = ::openat(base, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::openat(base, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Whether a write may use a link or a file that is not a regular one: not when it lies in a
// folder that others can write and belongs to neither the running user nor the folder's owner.
bool nodeTrusted(int folder, const struct stat& node)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0)
        return false;
    if (!(info.st_mode & (S_IWGRP | S_IWOTH)))
        return true;
    return node.st_uid == ::geteuid() || node.st_uid == info.st_uid;
}

// A new file of our own beside `name`, opened for writing; -1 with errno set when none can be made.
int createTemporary(int folder, const std::string& name, std::string& temporary)
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[kTemporarySuffix] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return -1;
        temporary = name + std::string(kTemporaryMark);
        for (unsigned char r : random)
            temporary += kLetters[r % (sizeof kLetters - 1)];
        int fd = ::openat(folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void sweepFolder(int folder)
{
    int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const int dir = ::dirfd(listing);
    const std::time_t oldest = std::time(nullptr) - kLeftoverAge;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat info {};
        // Our own regular files only, never through a link, and only once no writer can still be
        // at work on them.
        if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_mtime < oldest)
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(listing);
}

}  // namespace

void sweepLeftoverTemporaries(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    sweepFolder(fd);
    ::close(fd);
}

AtomicFile::AtomicFile(const std::string& hostPath, Durability durability)
    : durability_(durability)
{
    if (!open(hostPath)) {
        discard();
        errno = error_;
    }
}

bool AtomicFile::open(const std::string& hostPath)
{
    constexpr int kMostLinks = 40;
    auto fail = [this](int error) {
        error_ = error;
        return false;
    };
    if (hostPath.empty())
        return fail(ENOENT);
    std::string path = hostPath;
    int base = AT_FDCWD;
    for (int links = 0;; ++links) {
        int folder = openFolder(base, folderOf(path));
        if (folder < 0)
            return fail(errno);
        if (folder_ >= 0)
            ::close(folder_);
        folder_ = folder;
        name_ = nameOf(path);
        if (name_.empty() || name_ == "." || name_ == "..")
            return fail(EISDIR);
        // What the name is now, without following it: everything below is judged on this.
        int node = ::openat(folder_, name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (node < 0) {
            if (errno != ENOENT)
                return fail(errno);
        } else if (::fstat(node, &info) != 0) {
            int error = errno;
            ::close(node);
            return fail(error);
        }
        if (node >= 0 && S_ISLNK(info.st_mode)) {
            std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
            ssize_t n = ::readlinkat(node, "", target.data(), target.size());
            ::close(node);
            if (!nodeTrusted(folder_, info))
                return fail(EACCES);
            if (n <= 0 || static_cast<size_t>(n) >= target.size())
                return fail(EIO);
            if (links + 1 >= kMostLinks)
                return fail(ELOOP);
            target.resize(static_cast<size_t>(n));
            path = target;
            base = target[0] == '/' ? AT_FDCWD : folder_;
            continue;
        }
        if (node >= 0)
            ::close(node);
        if (node >= 0 && S_ISDIR(info.st_mode))
            return fail(EISDIR);
        if (node >= 0 && !S_ISREG(info.st_mode)) {
            if (!nodeTrusted(folder_, info))
                return fail(EACCES);
            // Without blocking: a pipe nobody reads is refused (ENXIO) instead of waited for.
            fd_ = ::openat(folder_, name_.c_str(),
                           O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0)
                return fail(errno);
            struct stat opened {};
            if (::fstat(fd_, &opened) != 0 || opened.st_dev != info.st_dev ||
                opened.st_ino != info.st_ino)
                return fail(EACCES);  // swapped since it was judged
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
            return true;
        }
        fd_ = createTemporary(folder_, name_, temporary_);
        if (fd_ < 0) {
            temporary_.clear();
            return fail(errno);
        }
        // Keep the permissions of the file being replaced.
        ::fchmod(fd_, node >= 0 ? (info.st_mode & 0777) : 0644);
        return true;
    }
}

AtomicFile::~AtomicFile()
{
    discard();
    if (folder_ >= 0)
        ::close(folder_);
}

void AtomicFile::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
}

bool AtomicFile::flush()
{
    if (!ok())
        return false;
    if (!writeAll(fd_, buffer_)) {
        failed_ = true;
        error_ = errno;
    }
    buffer_.clear();
    return ok();
}

bool AtomicFile::write(std::string_view bytes)
{
    constexpr size_t kBufferSize = 64 * 1024;
    if (!ok()) {
        errno = error_;
        return false;
    }
    if (buffer_.size() + bytes.size() > kBufferSize && !flush()) {
        errno = error_;
        return false;
    }
    if (bytes.size() >= kBufferSize) {
        if (!writeAll(fd_, bytes)) {
            failed_ = true;
            error_ = errno;
        }
    } else {
        buffer_.append(bytes);
    }
    errno = error_;
    return ok();
}

bool AtomicFile::commit()
{
    bool done = flush();
    const bool toDisk = durability_ == Durability::OnDisk && !temporary_.empty();
    if (done && toDisk && ::fsync(fd_) != 0) {
        error_ = errno;
        done = false;
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && done) {
        error_ = errno;
        done = false;
    }
    fd_ = -1;
    if (done && !temporary_.empty()) {
        if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
            error_ = errno;
            done = false;
        } else {
            temporary_.clear();
            sweepFolder(folder_);
            if (toDisk)
                ::fsync(folder_);
        }
    }
    if (!done) {
        discard();
        errno = error_;
    }
    return done;
}

bool writeFileAtomically(const std::string& hostPath, std::string_view bytes)
{
    AtomicFile file(hostPath);
    return file.write(bytes) && file.commit();
}

std::string defaultConfigFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else if (std::string own = homeOfUser(); !own.empty())
        base = own + "/.config";
    else
        base = "/tmp";
    return base + "/kez";
}

void makeFolders(const std::string& folder)
{
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/')
            ::mkdir(folder.substr(0, i).c_str(), 0755);
}

namespace {

long long nanoseconds(const struct timespec& t)
{
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

FileStamp stampOf(const struct stat& st)
{
    return {true,
            S_ISREG(st.st_mode),
            static_cast<unsigned long long>(st.st_dev),
            static_cast<unsigned long long>(st.st_ino),
            static_cast<long long>(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

// Reads what is left of an open file into bytes, with room for the whole of it at once: a
// resource pack of some hundred kilobytes is read at every start. Closes the descriptor.
bool readAll(int fd, const struct stat* st, std::string& bytes)
{
    bytes.clear();
    if (st && S_ISREG(st->st_mode) && st->st_size > 0)
        bytes.reserve(static_cast<size_t>(st->st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// A file opened for reading, and only a regular one, without waiting: a FIFO in a file's place
// would hold its reader until someone writes to it. -1 with errno set (EINVAL for what is not a
// regular file) when it cannot be had; `st` holds what was opened.
int openRegularForReading(const std::string& hostPath, struct stat& st)
{
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    bool examined = ::fstat(fd, &st) == 0;
    if (!examined || !S_ISREG(st.st_mode)) {
        int error = examined ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

bool readWholeFile(const std::string& hostPath, std::string& bytes)
{
    struct stat st {};
    int fd = openRegularForReading(hostPath, st);
    return fd >= 0 && readAll(fd, &st, bytes);
}

FileStamp fileStamp(const std::string& hostPath)
{
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0)
        return {};
    return stampOf(st);
}

bool FileVersion::read(const std::string& hostPath, std::string& bytes)
{
    known_ = false;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    readAt_ = nanoseconds(now);
    // The stamp of what is read, not of what the path names a moment later.
    struct stat st {};
    int fd = openRegularForReading(hostPath, st);
    if (fd < 0) {
        // Only a file known to be missing is noted; one that could not be opened for another
        // reason is tried again next time.
        known_ = errno == ENOENT;
        stamp_ = {};
        return false;
    }
    if (!readAll(fd, &st, bytes))
        return false;
    stamp_ = stampOf(st);
    known_ = stamp_.regular;
    return true;
}

bool FileVersion::current(const std::string& hostPath) const
{
    if (!known_)
        return false;
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0)
        return !stamp_.exists && errno == ENOENT;
    return stamp_.exists && stampOf(st) == stamp_ &&
           std::max(stamp_.modified, stamp_.changed) < readAt_ - kSettledFileAge;
}

FileLock::FileLock(const std::string& lockPath, Mode mode)
{
    // A lock file is never a link: one planted in a shared folder would have the lock create or
    // open a file of another user's choosing.
    fd_ = mode == Mode::Exclusive
              ? ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666)
              : ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return;
    // flock locks belong to the open file description, so two FileLocks in one process exclude
    // each other as well.
    while (::flock(fd_, mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) != 0) {
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace platform
