#pragma once
// What the library's tests share: a registry hive and firewall policy of their own, and running
// a piece of code as another user (a forked child that gives up root) to see what an ordinary
// user gets.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace kez::test {

// The user ordinary-user cases run as.
inline constexpr uid_t kNobody = 65534;

// Points the registry (and with it the firewall policy and key access lists) at a folder of the
// test's own, and back at the end.
class PrivateHive {
public:
    PrivateHive()
    {
        if (const char* old = std::getenv("KEZ_REGISTRY"))
            saved_ = old;
        ::setenv("KEZ_REGISTRY", dir_.file("registry.reg").c_str(), 1);
    }
    ~PrivateHive()
    {
        if (saved_)
            ::setenv("KEZ_REGISTRY", saved_->c_str(), 1);
    }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::optional<std::string> saved_;
};

inline bool runningAsRoot() { return ::geteuid() == 0; }

// Runs `body` in a forked child as the user `uid` (the caller must be root) and answers what it
// returned; none when the child could not run it.
inline std::optional<std::int32_t> runAsUser(uid_t uid, const std::function<std::int32_t()>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::int32_t result = -1;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
            ::setresuid(uid, uid, uid) == 0)
            result = body();
        else
            ::_exit(3);
        ssize_t written = ::write(channel[1], &result, sizeof result);
        ::_exit(written == sizeof result ? 0 : 4);
    }
    ::close(channel[1]);
    std::int32_t result = 0;
    ssize_t got = ::read(channel[0], &result, sizeof result);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

}  // namespace kez::test
