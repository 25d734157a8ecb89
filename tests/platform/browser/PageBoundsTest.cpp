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
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/browser/Browser.h"
#include "platform/browser/TagElement.h"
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

// An HTTP server on the loopback answering every request with the body a function gives for
// the request's number (from 1) and a content type; it counts the requests and the most it
// answered at once.
class LoopbackServer {
public:
    using Body = std::function<std::string(int number)>;
    LoopbackServer(Body body, std::string contentType, int delayMs)
        : body_(std::move(body)), contentType_(std::move(contentType)), delayMs_(delayMs)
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
    ~LoopbackServer()
    {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        std::lock_guard lock(mutex_);
        for (auto& t : handlers_)
            t.join();
        ::close(listener_);
    }
    std::string url(const std::string& path = "p0") const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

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
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        const std::string page = body_(number);
        std::string answer = "HTTP/1.0 200 OK\r\nContent-Type: " + contentType_ +
                             "\r\nContent-Length: " + std::to_string(page.size()) + "\r\n\r\n" +
                             page;
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        --atOnce_;
        ::close(fd);
    }

    Body body_;
    std::string contentType_;
    int delayMs_;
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
    // Every page holds fifty frames of new pages of its own.
    LoopbackServer server(
        [](int number) {
            std::string page = "<html><body>";
            for (int i = 0; i < 50; ++i)
                page += "<iframe src=\"/p" + std::to_string(number) + "-" + std::to_string(i) +
                        "\"></iframe>";
            return page + "</body></html>";
        },
        "text/html", 20);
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

// A GIF whose picture is `width` by `height`: one red pixel on a screen of that size, which
// decodes to the whole screen's pixels.
std::string gifOfSize(int width, int height)
{
    std::string gif = test::redPixelGif();
    gif[6] = static_cast<char>(width & 0xFF);
    gif[7] = static_cast<char>(width >> 8);
    gif[8] = static_cast<char>(height & 0xFF);
    gif[9] = static_cast<char>(height >> 8);
    return gif;
}

TEST_F(PageBounds, ThePicturesOfAPageDecodeWithinItsPixelsAndTheRestShowTheirSize)
{
    events.recordProgress = false;
    struct Picture {
        int width;
        int height;
        int count;
    };
    struct Case {
        const char* what;
        std::vector<Picture> pictures;
        int leftOut;
    };
    // 4096 by 4096 is a quarter of the bound; 4095 by 4097 one pixel less.
    const Case cases[] = {
        {"one pixel below the bound", {{4096, 4096, 3}, {4095, 4097, 1}}, 0},
        {"at the bound", {{4096, 4096, 3}, {4095, 4097, 1}, {1, 1, 1}}, 0},
        {"one pixel past the bound", {{4096, 4096, 4}, {1, 1, 1}}, 1},
        {"a hundred pictures of a quarter of the bound", {{4096, 4096, 100}}, 96},
    };
    static_assert(kMaxTreePicturePixels == 4LL * 4096 * 4096);
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html = "<html><body>";
        std::vector<std::string> names;
        for (const Picture& p : c.pictures)
            for (int i = 0; i < p.count; ++i) {
                names.push_back("p" + std::to_string(page) + "-" + std::to_string(names.size()) +
                                ".gif");
                dir.write(names.back(), gifOfSize(p.width, p.height));
                html += "<img src=\"" + names.back() + "\">";
            }
        const std::string name = "page" + std::to_string(page++) + ".htm";
        dir.write(name, html + "</body></html>");
        const long before = processStatus("VmRSS:");
        browser.navigate({url(name)});
        settle();
        long long pixels = 0;
        int leftOut = 0;
        for (const auto& n : names) {
            auto picture = browser.picture(url(n));
            ASSERT_TRUE(picture) << n;
            if (picture->leftOut) {
                ++leftOut;
                EXPECT_TRUE(picture->pixels.empty());
            } else {
                pixels += static_cast<long long>(picture->width) * picture->height;
            }
        }
        EXPECT_EQ(leftOut, c.leftOut);
        EXPECT_EQ(browser.leftOut().pictures, c.leftOut);
        EXPECT_LE(pixels, kMaxTreePicturePixels);
        EXPECT_LT(processStatus("VmRSS:") - before, 300 * 1024);
        // A picture left out keeps its size in the page.
        for (const auto& n : names)
            if (auto picture = browser.picture(url(n)); picture && picture->leftOut) {
                Element* img = nullptr;
                browser.top().document()->forEachElement([&](Element& e) {
                    if (e.is("img") && e.attribute("src") == n)
                        img = &e;
                    return img == nullptr;
                });
                ASSERT_TRUE(img);
                browser.top().place({0, 0, 800, 600}, {0, 0, 800, 600});
                auto box = browser.top().layout().borderBox(*img);
                ASSERT_TRUE(box);
                EXPECT_EQ(box->right - box->left, picture->width);
                break;
            }
    }
}

TEST_F(PageBounds, StyleSheetsCountAgainstTheFetchBound)
{
    events.recordProgress = false;
    LoopbackServer server([](int) { return std::string("b { color: red }"); }, "text/css", 0);
    // The page itself is the tree's first fetch.
    const int room = static_cast<int>(kMaxTreeFetches) - 1;
    struct Case {
        const char* what;
        bool local;
        int sheets;
        int fetched;
    };
    const Case cases[] = {
        {"sheets over the network, one below the bound", false, room - 1, room - 1},
        {"sheets over the network, at the bound", false, room, room},
        {"sheets over the network, one past the bound", false, room + 1, room},
        {"local sheets, one below the bound", true, room - 1, room - 1},
        {"local sheets, one past the bound", true, room + 1, room},
    };
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = server.requests.load();
        std::string html = "<html><head>";
        for (int i = 0; i < c.sheets; ++i) {
            const std::string name = "s" + std::to_string(page) + "-" + std::to_string(i) + ".css";
            if (c.local)
                dir.write(name, "b { color: red }");
            html += "<link rel=stylesheet href=\"" + (c.local ? name : server.url(name)) + "\">";
        }
        const std::string name = "sheets" + std::to_string(page++) + ".htm";
        dir.write(name, html + "</head><body><b>x</b></body></html>");
        events.recordProgress = true;
        events.lines.clear();
        browser.navigate({url(name)});
        settle();
        events.recordProgress = false;
        // The last progress tells the fetches of the page: itself and its sheets.
        EXPECT_TRUE(hasLine("ProgressChange -1 " + std::to_string(1 + c.fetched)));
        if (!c.local) {
            EXPECT_EQ(server.requests.load() - before, c.fetched);
        }
    }
}

}  // namespace
}  // namespace platform::browser

namespace platform::browser {
namespace {

TEST(MatchingBudgetTest, ARuleOrAPassPastItsShareMatchesNothingMore)
{
    const litehtml::css_selector* a = reinterpret_cast<const litehtml::css_selector*>(0x10);
    const litehtml::css_selector* b = reinterpret_cast<const litehtml::css_selector*>(0x20);
    struct Spend {
        const litehtml::css_selector* rule;
        long long steps;
        bool granted;
    };
    struct Case {
        const char* what;
        std::vector<Spend> spends;
        int rulesLeftOut;
        bool passCut;
    };
    // Shares of 10 steps a rule and 25 a pass.
    const Case cases[] = {
        {"a rule one below its share", {{a, 9, true}}, 0, false},
        {"a rule at its share", {{a, 9, true}, {a, 1, false}, {a, 1, false}}, 1, false},
        {"a rule past its share leaves the others be", {{a, 11, false}, {b, 9, true}}, 1, false},
        {"a pass one below its share", {{a, 8, true}, {b, 8, true}, {nullptr, 8, true}}, 0, false},
        {"a pass at its share", {{a, 8, true}, {b, 8, true}, {nullptr, 9, false}, {nullptr, 1, false}},
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchingBudget budget(10, 25);
        EXPECT_EQ(MatchingBudget::current(), &budget);
        for (const Spend& s : c.spends) {
            if (s.rule)
                budget.beginRule(s.rule);
            EXPECT_EQ(budget.spend(s.steps), s.granted);
            budget.endRule();
        }
        EXPECT_EQ(budget.rulesLeftOut(), c.rulesLeftOut);
        EXPECT_EQ(budget.passCut(), c.passCut);
    }
    EXPECT_EQ(MatchingBudget::current(), nullptr);
}

TEST_F(PageBounds, StyleRulesThatWalkLongRowsOfSiblingsAreLeftOutPartWay)
{
    events.recordProgress = false;
    // A long row of siblings under rules that walk it for each of them, and an element behind
    // the row with a rule of its own.
    auto walking = [](int rules) {
        std::string css;
        for (int i = 0; i < rules; ++i)
            css += "p.c" + std::to_string(i) + " ~ p { padding-left: 1px }\n";
        return css;
    };
    struct Case {
        const char* what;
        std::string css;
        const char* row;
        int length;
        int leftOut;
        int lastOfRow;  // the height the rules give the row's last element; 0: not looked at
    };
    const Case cases[] = {
        {"one rule walking 20000 siblings", walking(1), "p", 20'000, 1, 0},
        {"ten rules walking 20000 siblings", walking(10), "p", 20'000, 10, 0},
        {"a rule on each next one of a list of 5000", "li + li { display: block; height: 3px }",
         "li", 5'000, 0, 3},
    };
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string html = "<html><head><style>" + c.css +
                           "i { display: block; height: 7px }</style></head><body>";
        for (int i = 0; i < c.length; ++i)
            html += std::string("<") + c.row + ">";
        html += "<i>behind them</i></body></html>";
        const std::string name = "row" + std::to_string(page++) + ".htm";
        dir.write(name, html);
        const auto start = std::chrono::steady_clock::now();
        browser.navigate({url(name)});
        settle();
        browser.top().place({0, 0, 800, 600}, {0, 0, 800, 600});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        const LeftOut out = browser.leftOut();
        EXPECT_EQ(out.styleRules, c.leftOut);
        EXPECT_FALSE(out.styleCut);
        Element* behind = nullptr;
        Element* last = nullptr;
        browser.top().document()->forEachElement([&](Element& e) {
            if (e.is("i"))
                behind = &e;
            else if (e.is(c.row))
                last = &e;
            return true;
        });
        ASSERT_TRUE(behind && last);
        auto box = browser.top().layout().borderBox(*behind);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->bottom - box->top, 7) << "the rule of its own applies";
        if (c.lastOfRow) {
            box = browser.top().layout().borderBox(*last);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->bottom - box->top, c.lastOfRow);
        }
    }
}

}  // namespace
}  // namespace platform::browser
