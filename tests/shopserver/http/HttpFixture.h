#pragma once
// The HTTP server on the test thread's message loop, over an installation folder of its own and
// a port the system chooses; clients run on threads of their own meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/DataHost.h"
#include "platform/framework/AsyncSocket.h"
#include "platform/os/Clock.h"
#include "platform/os/Registry.h"
#include "settings/ProfileFunctions.h"
#include "shopserver/http/HTTPListenSocket.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "tests/support/LoopbackClient.h"
#include "tests/support/TempDir.h"

namespace kez::test {

// The clock stands still for the test, from before the server starts.
struct ManualClock {
    ManualClock() { platform::Clock::setManual(1'000'000, 1'000'000'000); }
    ~ManualClock() { platform::Clock::setReal(); }
};

// A server object whose pages a test chooses; it records the commands it was asked.
class PageServer : public iSHOPHTTPServerInterface {
public:
    explicit PageServer(std::string text = "") : page([text](const std::string&) { return text; })
    {
    }
    std::string HTTPCommand(const std::string& command) override
    {
        commands.push_back(command);
        return page(command);
    }

    std::function<std::string(const std::string&)> page;
    std::vector<std::string> commands;
};

// An answer taken apart.
struct Response {
    bool valid = false;  // a status line and a header block were found
    std::string statusLine;
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string body;
};

inline Response parseResponse(const std::string& bytes)
{
    Response r;
    size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.compare(0, 9, "HTTP/1.0 ") != 0)
        return r;
    r.valid = true;
    r.body = bytes.substr(end + 4);
    size_t lineEnd = bytes.find("\r\n");
    r.statusLine = bytes.substr(0, lineEnd);
    r.status = std::stoi(r.statusLine.substr(9, 3));
    for (size_t at = lineEnd + 2; at < end;) {
        size_t next = bytes.find("\r\n", at);
        std::string line = bytes.substr(at, next - at);
        size_t colon = line.find(": ");
        if (colon != std::string::npos)
            r.headers[line.substr(0, colon)] = line.substr(colon + 2);
        at = next + 2;
    }
    return r;
}

// What a client is answered, read once it comes while the server runs here; empty when nothing
// came in time.
inline std::string answerOf(LoopbackClient& client)
{
    std::string answer;
    pumpUntil([&] {
        pollfd p{client.fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) > 0)
            answer = client.readAll(100);
        return !answer.empty();
    });
    return answer;
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::Registry::writeString(kInstallationKey, "Path", install.path()));
        install.write("kez.ini", "[rUvir]\r\nHTTPPort=0\r\n");
        setProfileFile(install.file("kez.ini"));
        registry = std::make_unique<HTTPServerRegistry>();
    }

    void TearDown() override
    {
        registry.reset();
        clearProfileFile();
        platform::Registry::deleteValue(kInstallationKey, "Path");
    }

    // Registers the object (starting the server); its URL path ("/BRiSHOP.<id>/").
    std::string registerServer(PageServer& server)
    {
        EXPECT_TRUE(registry->registerServer(&server));
        std::string url = registry->getURL(&server);
        return url.substr(url.find("/BRiSHOP."));
    }

    int port() const { return registry->port(); }

    // Sends the pieces (pausing between them) from a client thread while the server runs here,
    // and answers everything the server sent until it closed.
    std::string exchange(const std::vector<std::string>& pieces, int pauseMs = 0,
                         int readDelayMs = 0, bool halfClose = false)
    {
        std::string received;
        std::atomic<bool> done{false};
        int serverPort = port();
        std::thread client([&] {
            LoopbackClient c(serverPort);
            for (const auto& piece : pieces) {
                c.send(piece);
                if (pauseMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            if (halfClose)
                c.shutdownSending();
            if (readDelayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(readDelayMs));
            received = c.readAll(10000);
            done = true;
        });
        bool finished = pumpUntil([&] { return done.load(); }, 15000);
        client.join();
        EXPECT_TRUE(finished) << "the exchange did not end";
        return received;
    }

    Response get(const std::string& path)
    {
        return parseResponse(exchange({"GET " + path + " HTTP/1.0\r\nHost: test\r\n\r\n"}));
    }

    TempDir install;
    std::unique_ptr<HTTPServerRegistry> registry;
};

}  // namespace kez::test
