// A display whose server takes the connection and never answers (a hung X server, a forwarded port
// with nothing behind it): the program gives up on it after a few seconds and runs headless.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/gui/Display.h"

TEST(SilentDisplay, StartGivesUpAndRunsHeadless)
{
    // A listener on a free display port of this machine (6000 + display number) that accepts
    // and says nothing.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int number = -1;
    for (int candidate = 150; candidate < 1000 && number < 0; ++candidate) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + candidate));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            number = candidate;
    }
    ASSERT_GE(number, 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    const std::string display = "127.0.0.1:" + std::to_string(number);
    ::setenv("DISPLAY", display.c_str(), 1);

    const auto start = std::chrono::steady_clock::now();
    platform::DisplayOptions options;
    EXPECT_FALSE(platform::Display::start(options));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    ::unsetenv("DISPLAY");
    ::close(listener);
}
