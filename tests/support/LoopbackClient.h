#pragma once
// Blocking TCP clients of the loopback address for tests of servers that run on the test
// thread's message loop, and the loop that runs them meanwhile.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/gui/Messages.h"

namespace kez::test {

// Runs the calling thread's messages until `done` holds; false when `timeoutMs` ran out first.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        platform::pumpMessages();
        if (platform::isIdle())
            ::poll(nullptr, 0, 1);
    }
    return true;
}

// Runs the messages for a while (to show that nothing arrives).
inline void pumpFor(int milliseconds)
{
    pumpUntil([] { return false; }, milliseconds);
}

class LoopbackClient {
public:
    // `from`: the loopback address the client connects from (127.0.0.1 unless given).
    explicit LoopbackClient(int port, const char* from = nullptr)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << from;
        }
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        EXPECT_TRUE(connected_) << "cannot connect to port " << port;
    }
    ~LoopbackClient() { close(); }
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    bool send(std::string_view bytes)
    {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // Everything up to the server's close; what came before a timeout or a reset otherwise.
    std::string readAll(int timeoutMs = 5000)
    {
        std::string bytes;
        char buffer[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) {
                timedOut_ = true;
                return bytes;
            }
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return bytes;
            bytes.append(buffer, static_cast<size_t>(n));
        }
    }
    bool timedOut() const { return timedOut_; }

    // Whether the server has closed: reading finds the end at once.
    bool closedByServer(int timeoutMs = 2000)
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
    }

    void shutdownSending() { ::shutdown(fd_, SHUT_WR); }
    // Closes with a reset instead of the orderly end.
    void reset()
    {
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        close();
    }
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool timedOut_ = false;
};

}  // namespace kez::test
