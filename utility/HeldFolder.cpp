/*
 * Opens a folder by walking its path from the root, each name relative to the descriptor of the
 * folder before it, so a rename higher up cannot redirect a step already taken. The open itself
 * refuses links; the walk then resolves them by hand, putting the names a link holds in front of
 * those still to come. A folder that was opened ends up in hold(), which keeps the descriptor for
 * the object's life and derives path() from it. isNamed() and removeFrom() work from the
 * descriptors of both folders, so both must still be held.
 */
#include "utility/HeldFolder.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FolderEntries.h"

namespace kez {

namespace {

constexpr int kMostLinks = 40;  // as the system allows on one path

// The names of a path, in order ("." and empty ones left out).
std::deque<std::string> namesOf(const std::string& path)
{
    // "/a//./b" gives "a" and "b"; ".." is kept, since what it leads to is known only while
    // walking.
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(std::move(name));
        // After the last name start is size() + 1, which ends the loop; an empty path passes once
        // and adds nothing.
        start = end + 1;
    }
    return names;
}

// A link under this name fails with ELOOP or ENOTDIR, which is how the walk notices that it may
// have met one.
int openFolder(int parent, const char* name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// What a link holds; empty (errno set) when it cannot be read.
std::string linkTarget(int folder, const std::string& name, const struct stat& link)
{
    // One byte more than the link's reported length: for 10 bytes the buffer holds 11, and if all
    // 11 are filled the text may have been cut short, so it is refused.
    std::string target(static_cast<size_t>(link.st_size) + 1, '\0');
    ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
        errno = n < 0 ? errno : ENOENT;
        return {};
    }
    target.resize(static_cast<size_t>(n));
    return target;
}

}  // namespace

HeldFolder::HeldFolder(const std::string& hostPath, Missing missing)
{
    std::string absolute = hostPath;
    if (absolute.empty() || absolute[0] != '/') {
        char current[PATH_MAX];
        if (!::getcwd(current, sizeof current)) {
            error_ = errno;
            return;
        }
        absolute = std::string(current) + "/" + hostPath;
    }
    std::deque<std::string> names = namesOf(absolute);
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string walked;  // the host path of fd, "" for the root
    int links = 0;
    while (fd >= 0 && !names.empty()) {
        const std::string name = names.front();
        names.pop_front();
        int next = openFolder(fd, name.c_str());
        // The name was already taken off the list, so an empty list means this is the last one; a
        // folder missing earlier on the path still fails. EEXIST counts as made, because another
        // process may have been quicker, and the second open decides what stands there.
        if (next < 0 && errno == ENOENT && names.empty() && missing == Missing::Made &&
            (::mkdirat(fd, name.c_str(), 0777) == 0 || errno == EEXIST))
            next = openFolder(fd, name.c_str());
        struct stat link {};
        // The entry is looked at without following it, so owner and type are those of the link
        // itself. Each branch that refuses the link leaves its reason in errno for the common
        // failure path below.
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR) &&
            ::fstatat(fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
            if (link.st_uid != 0 && link.st_uid != ::geteuid()) {
                plantedLink_ = walked + "/" + name;
                errno = EACCES;
            } else if (++links > kMostLinks) {
                errno = ELOOP;
            } else if (std::string target = linkTarget(fd, name, link); !target.empty()) {
                std::deque<std::string> leads = namesOf(target);
                // With "est" in /data linking to "../store" and "x" still to walk, the list
                // becomes "..", "store", "x", walked from /data. These names go through the same
                // checks, so links within links are covered and count towards the limit.
                names.insert(names.begin(), leads.begin(), leads.end());
                if (target[0] == '/') {
                    ::close(fd);
                    fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                    walked.clear();
                }
                continue;
            }
        }
        // errno is saved first because close() may change it; after a successful open the value is
        // not used.
        int failure = errno;
        ::close(fd);
        fd = next;
        if (fd < 0) {
            error_ = failure;
            break;
        }
        // Going up from "/a/b" leaves "/a", and from "/a" leaves ""; at the root the text stays
        // empty.
        if (name == "..")
            walked.erase(walked.empty() ? 0 : walked.rfind('/'));
        else
            walked += "/" + name;
    }
    // No error is recorded yet when it was the root that could not be opened, at the start or
    // after an absolute link.
    if (fd < 0 && error_ == 0)
        error_ = errno;
    hold(fd);
}

HeldFolder::HeldFolder(const HeldFolder& parent, const std::string& name, Child child)
{
    // Anything but one plain name could lead out of the parent, so it is refused before the disk
    // is touched.
    if (!parent.valid() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        error_ = EINVAL;
        return;
    }
    if (child == Child::New && ::mkdirat(parent.fd_, name.c_str(), 0777) != 0) {
        error_ = errno;
        return;
    }
    int fd = openFolder(parent.fd_, name.c_str());
    struct stat made {};
    if (fd < 0) {
        // The owner is read from the open descriptor, not by name, so the folder checked is the
        // one that will be used.
        error_ = errno;
    } else if (child == Child::New && (::fstat(fd, &made) != 0 || made.st_uid != ::geteuid())) {
        ::close(fd);
        fd = -1;
        error_ = EACCES;
    }
    hold(fd);
}

// The path leads to the folder only in this process and only while the descriptor is open, so it
// must not outlive the object.
void HeldFolder::hold(int fd)
{
    fd_ = fd;
    if (fd_ >= 0)
        path_ = "/proc/self/fd/" + std::to_string(fd_);
}

// Device and inode together identify the folder. A link at the name is compared as a link and so
// never matches, even when it leads here.
bool HeldFolder::isNamed(const HeldFolder& parent, const std::string& name) const
{
    struct stat held {}, named {};
    return valid() && parent.valid() && ::fstat(fd_, &held) == 0 &&
           ::fstatat(parent.fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Emptying comes first because AT_REMOVEDIR takes only an empty folder; when it fails, the name is
// not touched.
bool HeldFolder::removeFrom(const HeldFolder& parent, const std::string& name) const
{
    if (!valid() || !platform::emptyFolderAt(fd_))
        return false;
    return isNamed(parent, name) && ::unlinkat(parent.fd_, name.c_str(), AT_REMOVEDIR) == 0;
}

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace kez
