#pragma once
// Running a piece of a test as another user: a forked child that gives up root, to see what an
// ordinary user gets.

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace kez::test {

// Runs `body` in a forked child as the user `uid` with `gid` as its only group (the caller must
// be root) and answers the bytes it gave back; none when the child could not become that user or
// did not end normally.
inline std::optional<std::string> runAsOtherUser(uid_t uid, gid_t gid,
                                                 const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            ::_exit(3);
        const std::string bytes = body();
        const ssize_t written = ::write(channel[1], bytes.data(), bytes.size());
        ::_exit(written == static_cast<ssize_t>(bytes.size()) ? 0 : 4);
    }
    ::close(channel[1]);
    std::string bytes;
    char chunk[512];
    for (ssize_t n; (n = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        bytes.append(chunk, static_cast<size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return bytes;
}

}  // namespace kez::test
