// A hostile page cannot starve the program that shows it: a page of a huge number of elements,
// frames of such pages, and a page framing itself on every level over the network fail or stop
// at the bounds of their tree, with few threads and fetches at once.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/browser/Browser.h"
#include "tests/platform/browser/BrowserTestSupport.h"

namespace platform::browser {
namespace {

// A status line of the process's own: threads, or resident memory in kB.
long processStatus(const char* key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

std::size_t elementsOfTree(Frame& frame)
{
    std::size_t count = 0;
    if (frame.document())
        frame.document()->forEachElement([&](Element&) {
            ++count;
            return true;
        });
    for (auto& child : frame.children())
        count += elementsOfTree(*child);
    return count;
}

class PageBounds : public test::BrowserTest {
protected:
    void settle()
    {
        ASSERT_TRUE(tasks.runUntil([&] { return !browser.busy(); }, std::chrono::seconds(30)));
        tasks.runPending();
    }
    bool hasLine(const std::string& line) const
    {
        return std::find(events.lines.begin(), events.lines.end(), line) != events.lines.end();
    }
};

TEST_F(PageBounds, PagesOfTooManyElementsFailToLoad)
{
    events.recordProgress = false;
    // 4 MB of "<b>c</b>": half a million elements in one page.
    std::string huge = "<html><body>";
    while (huge.size() < (4u << 20) - 32)
        huge += "<b>c</b>";
    dir.write("huge.htm", huge + "</body></html>");
    // Eight frames of a page that fits alone, but not eight times over.
    std::string big = "<html><body>";
    for (int i = 0; i < 30'000; ++i)
        big += "<b>c</b>";
    dir.write("big.htm", big + "</body></html>");
    std::string frames = "<frameset rows=\"*,*,*,*,*,*,*,*\">";
    for (int i = 0; i < 8; ++i)
        frames += "<frame name=f" + std::to_string(i) + " src=big.htm>";
    dir.write("frames.htm", frames + "</frameset>");

    const long before = processStatus("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    browser.navigate({url("huge.htm")});
    settle();
    EXPECT_TRUE(hasLine("NavigateError " + url("huge.htm") + " 8007000E")) << events.lines.size();
    EXPECT_LT(elementsOfTree(browser.top()), 100u) << "the error page is shown";

    browser.navigate({url("frames.htm")});
    settle();
    int failed = 0;
    for (const auto& line : events.lines)
        failed += line.rfind("NavigateError " + url("big.htm") + " 8007000E", 0) == 0;
    EXPECT_EQ(failed, 5) << "three frames fit in the tree";
    EXPECT_LE(elementsOfTree(browser.top()), kMaxTreeElements + 100);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_LT(processStatus("VmRSS:") - before, 600 * 1024);
}

// An HTTP server on the loopback whose every page holds fifty frames of new pages of its own;
// it counts the requests and the most it answered at once.
class FramingServer {
public:
    FramingServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 256);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptAll(); });
    }
    ~FramingServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : handlers_)
            t.join();
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/p0"; }

    std::atomic<int> requests{0};
    std::atomic<int> mostAtOnce{0};

private:
    void acceptAll()
    {
        for (;;) {
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0 || stopping_) {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            std::lock_guard lock(mutex_);
            handlers_.emplace_back([this, fd] { answer(fd); });
        }
    }
    void answer(int fd)
    {
        int now = ++atOnce_;
        for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
        }
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        const int number = ++requests;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string page = "<html><body>";
        for (int i = 0; i < 50; ++i)
            page += "<iframe src=\"/p" + std::to_string(number) + "-" + std::to_string(i) + "\"></iframe>";
        page += "</body></html>";
        std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             std::to_string(page.size()) + "\r\n\r\n" + page;
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        --atOnce_;
        ::close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> atOnce_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> handlers_;
};

TEST_F(PageBounds, APageFramingItselfOnEveryLevelStopsAtTheTreesBound)
{
    events.recordProgress = false;
    FramingServer server;
    const long threadsBefore = processStatus("Threads:");
    long mostThreads = threadsBefore;
    browser.navigate({server.url()});
    ASSERT_TRUE(tasks.runUntil(
        [&] {
            mostThreads = std::max(mostThreads, processStatus("Threads:"));
            return !browser.busy();
        },
        std::chrono::seconds(60)));
    EXPECT_LE(server.requests.load(), static_cast<int>(kMaxTreeFrames) + 1);
    // A connection answered counts until its handler ends, a moment after its fetch did.
    EXPECT_LE(server.mostAtOnce.load(), static_cast<int>(Fetcher::kMaxFetchesInFlight) + 2);
    // The pool's threads, and the server's own: one a connection it answers, and its acceptor.
    EXPECT_LE(mostThreads - threadsBefore,
              static_cast<long>(Fetcher::kNetworkThreads + Fetcher::kMaxFetchesInFlight) + 2);
}

}  // namespace
}  // namespace platform::browser
