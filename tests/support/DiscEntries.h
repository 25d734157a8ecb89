#pragma once
// What may stand in a data disc's folder for one of its files, for the tests of the disc copy
// (the wizard's worker and kezcopy): a FIFO, a character or block device, a link to a file off
// the disc, or the plain file itself; and a watch that tells whether anything opened a file.

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace kez::test {

struct DiscEntry {
    const char* what;
    // Makes the entry at the path: 0, or the errno of a refusal (a device takes root to make).
    // Empty for the plain file, which the disc holds already.
    std::function<int(const std::string&)> make;
    bool refused;  // the copy refuses it by name
    bool copied;   // the copy holds it afterwards
};

// The entries, the link leading to `outside`.
inline std::vector<DiscEntry> discEntries(const std::string& outside)
{
    auto made = [](int result) { return result == 0 ? 0 : errno; };
    return {
        {"a FIFO", [made](const std::string& p) { return made(::mkfifo(p.c_str(), 0644)); },
         true, false},
        {"a character device",
         [made](const std::string& p) {
             return made(::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)));
         },
         true, false},
        {"a block device",
         [made](const std::string& p) {
             return made(::mknod(p.c_str(), S_IFBLK | 0644, makedev(7, 0)));
         },
         true, false},
        {"a link",
         [made, outside](const std::string& p) {
             return made(::symlink(outside.c_str(), p.c_str()));
         },
         false, false},
        {"the plain file", {}, false, true},
    };
}

// Tells whether any of the files was opened since the watch began (a link itself is watched,
// not what it names).
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::string>& files)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        for (const std::string& file : files)
            if (fd_ < 0 || ::inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_DONT_FOLLOW) < 0)
                valid_ = false;
    }
    ~OpenWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool valid() const { return fd_ >= 0 && valid_; }
    bool opened() const
    {
        char events[4096];
        return ::read(fd_, events, sizeof events) > 0;
    }

private:
    int fd_;
    bool valid_ = true;
};

}  // namespace kez::test
