#pragma once
// What the library's tests share: a registry hive and firewall policy of their own, and running
// a piece of code as another user (a forked child that gives up root) to see what an ordinary
// user gets.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/OtherUser.h"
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

// Runs `body` as the user `uid` (its group the same number; the caller must be root) and answers
// what it returned; none when the child could not run it.
inline std::optional<std::int32_t> runAsUser(uid_t uid, const std::function<std::int32_t()>& body)
{
    auto text = runAsOtherUser(uid, uid, [&] { return std::to_string(body()); });
    if (!text || text->empty())
        return std::nullopt;
    return static_cast<std::int32_t>(std::stol(*text));
}

}  // namespace kez::test
