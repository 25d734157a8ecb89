// A hostile page cannot starve the program that shows it: a page of a huge number of elements,
// frames of such pages, and a page framing itself on every level over the network fail or stop
// at the bounds of their tree, with few threads and fetches at once; pictures of endless scans,
// pages of short words and frames of slow style rules stop at the page's budgets; frames placed
// near int's ends keep their edges in order.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <jpeglib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/browser/Browser.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/browser/PageView.h"
#include "platform/browser/TagElement.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Robot.h"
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

namespace platform::browser {
namespace {

// A JPEG of `side` pixels square, of one colour but for a patch of colours in its corner,
// progressive when `scans` is not 0: then its last scan (a refinement of the coefficients) is
// written again until it holds that many scans, the way a hostile page makes a picture that takes
// a pass over all of its blocks for every hundred bytes or so.
std::string jpegPicture(int side, int scans = 0)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    if (scans)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(side) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < side; ++x) {
            const bool patch = x < 64 && y < 64;
            row[3 * x] = static_cast<unsigned char>(patch ? x * 4 : 200);
            row[3 * x + 1] = static_cast<unsigned char>(patch ? y * 4 : 180);
            row[3 * x + 2] = static_cast<unsigned char>(patch ? (x + y) * 2 : 160);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string jpeg(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    if (scans) {
        // Markers cannot occur inside a scan's data (a 0xFF byte there is followed by 0): the
        // last scan runs from the last SOS to the EOI that ends the file.
        const size_t last = jpeg.rfind("\xFF\xDA");
        const std::string scan = jpeg.substr(last, jpeg.size() - 2 - last);
        int written = 0;
        for (size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos;
             at = jpeg.find("\xFF\xDA", at + 2))
            ++written;
        std::string more;
        for (int i = written; i < scans; ++i)
            more += scan;
        jpeg.insert(jpeg.size() - 2, more);
    }
    return jpeg;
}

// A grey progressive JPEG of `side` pixels square (a multiple of 1024) written out by hand, each
// of its coefficients 0: a block's DC is a one-bit code and an AC scan a few end-of-band runs of
// 16384 blocks, 15 bits each. Its last scan, the refinement of the AC coefficients, is repeated
// until it holds `scans` scans: a pass over all its blocks for every 40 bytes or so.
std::string blankJpeg(int side, int scans)
{
    auto segment = [](int marker, std::string body) {
        const size_t length = body.size() + 2;
        return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                           static_cast<char>(length & 0xFF)} +
               body;
    };
    auto scan = [&](int ss, int se, int ah, int al, long bits) {
        std::string data(static_cast<size_t>(bits / 8), '\0');
        if (bits % 8)
            data += static_cast<char>((1 << (8 - bits % 8)) - 1);  // the last byte ends in ones
        return segment(0xDA, {1, 1, 0, static_cast<char>(ss), static_cast<char>(se),
                              static_cast<char>(ah << 4 | al)}) +
               data;
    };
    const long blocks = static_cast<long>(side / 8) * (side / 8);
    const long runs = blocks / 16384 * 15;
    const char high = static_cast<char>(side >> 8), low = static_cast<char>(side & 0xFF);
    std::string jpeg = "\xFF\xD8" + segment(0xDB, '\0' + std::string(64, '\1')) +
                       segment(0xC2, {8, high, low, high, low, 1, 1, 0x11, 0}) +
                       segment(0xC4, std::string{0x00, 1} + std::string(15, '\0') + '\0') +
                       segment(0xC4, std::string{0x10, 1} + std::string(15, '\0') + '\xE0') +
                       scan(0, 0, 0, 0, blocks) + scan(1, 63, 0, 1, runs);
    for (int i = 2; i < scans; ++i)
        jpeg += scan(1, 63, 1, 0, runs);
    return jpeg + "\xFF\xD9";
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PictureBounds, AJpegOfManyScansShowsWhatItsFirstScansAndItsTimeGive)
{
    const auto plain = decodePicture(jpegPicture(256));
    const auto atTheBound = decodePicture(jpegPicture(256, kMaxJpegScans));
    ASSERT_TRUE(plain && atTheBound);
    PictureLimits noTime;
    noTime.maxDecodeTime = std::chrono::milliseconds(0);
    noTime.pastThePixels = PastThePixels::SizeOnly;
    PictureLimits littleTime;
    littleTime.maxDecodeTime = std::chrono::milliseconds(20);
    struct Case {
        const char* what;
        std::string jpeg;
        PictureLimits limits;
        bool partial;
        bool leftOut;
        const Picture* samePixels;  // the picture it must equal; null: not compared
    };
    const Case cases[] = {
        {"a progression of ten scans, as its one scan", jpegPicture(256, 10), {}, false, false,
         plain.get()},
        {"as many scans as the bound", jpegPicture(256, kMaxJpegScans), {}, false, false, nullptr},
        {"one scan past the bound, as the scans within it", jpegPicture(256, kMaxJpegScans + 1), {},
         true, false, atTheBound.get()},
        {"its last scan repeated to a thousand", jpegPicture(2048, 1000), {}, true, false, nullptr},
        {"a picture out of time while reading its scans", jpegPicture(4096, kMaxJpegScans),
         littleTime, true, false, nullptr},
        {"no time at all", jpegPicture(256, 10), noTime, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const auto picture = decodePicture(c.jpeg, c.limits);
        const double seconds = secondsSince(start);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->partial, c.partial);
        EXPECT_EQ(picture->leftOut, c.leftOut);
        EXPECT_GT(picture->width, 0);
        EXPECT_LT(seconds, 2.5) << c.jpeg.size() << " bytes";
        if (c.samePixels) {
            EXPECT_TRUE(picture->pixels == c.samePixels->pixels);
        }
    }
}

TEST_F(PageBounds, PicturesOfRepeatedScansShowTheirFirstScansWithinThePagesDecodingTime)
{
    events.recordProgress = false;
    // Four pictures of a quarter of the page's pixels each, each of which took twenty seconds
    // and more; and one shown as a page of its own.
    const std::string slow = blankJpeg(4096, 1000);
    std::string html = "<html><body>";
    for (int i = 0; i < 4; ++i) {
        dir.write("scans" + std::to_string(i) + ".jpg", slow);
        html += "<img src=\"scans" + std::to_string(i) + ".jpg\">";
    }
    dir.write("scans.htm", html + "</body></html>");
    dir.write("alone.jpg", blankJpeg(2048, 1000));
    const double pageTime = std::chrono::duration<double>(kMaxTreeDecodeTime).count();
    const double pictureTime = std::chrono::duration<double>(PictureLimits{}.maxDecodeTime).count();

    auto start = std::chrono::steady_clock::now();
    browser.navigate({url("scans.htm")});
    settle();
    // Reading scans stops at the page's time; a picture's rows come after.
    EXPECT_LT(secondsSince(start), pageTime + 2);
    int partly = 0, leftOut = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto picture = browser.picture(url("scans" + std::to_string(i) + ".jpg"));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 4096);
        EXPECT_TRUE(picture->partial || (i > 0 && picture->leftOut));
        partly += picture->partial;
        leftOut += picture->leftOut;
    }
    EXPECT_EQ(browser.leftOut().picturesPartly, partly);
    EXPECT_EQ(browser.leftOut().pictures, leftOut);

    start = std::chrono::steady_clock::now();
    browser.navigate({url("alone.jpg")});
    settle();
    EXPECT_LT(secondsSince(start), pictureTime + 1);
    auto alone = browser.picture(url("alone.jpg"));
    ASSERT_TRUE(alone);
    EXPECT_TRUE(alone->partial);
    EXPECT_EQ(browser.leftOut().picturesPartly, 1);
    EXPECT_EQ(browser.leftOut().pictures, 0);
}

// Places the frames of a frameset one below the other, as the control's view does, which lays
// each out.
void placeFrames(Frame& top)
{
    top.place({0, 0, 800, 600}, {0, 0, 800, 600});
    int y = 0;
    for (auto& child : top.children()) {
        child->place({0, y, 800, y + 100}, {0, y, 800, y + 100});
        y += 100;
    }
}

std::string frameset(const std::string& page, int frames)
{
    std::string html = "<frameset rows=\"*\">";
    for (int i = 0; i < frames; ++i)
        html += "<frame name=f" + std::to_string(i) + " src=\"" + page + "\">";
    return html + "</frameset>";
}

TEST_F(PageBounds, PagesOfShortWordsStopAtThePagesMemoryForText)
{
    events.recordProgress = false;
    // Pages of words of a letter, a box each and another for the blank after it: four frames of
    // pages as large as the tree allows four of.
    auto words = [](size_t bytes) {
        std::string html = "<html><body>";
        html.reserve(bytes);
        while (html.size() < bytes)
            html += "a ";
        return html;
    };
    dir.write("words.htm", words((4u << 20) - 4096));
    dir.write("frames.htm", frameset("words.htm", 4));
    dir.write("fits.htm", words(100'000));
    struct Case {
        const char* what;
        const char* page;
        bool leftOut;
    };
    const Case cases[] = {
        {"a page of a hundred thousand bytes of words", "fits.htm", false},
        {"four frames of four megabytes of words", "frames.htm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long before = processStatus("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        browser.navigate({url(c.page)});
        settle();
        placeFrames(browser.top());
        EXPECT_LT(secondsSince(start), 10);
        EXPECT_LT(processStatus("VmRSS:") - before,
                  (LayoutBudget::kMaxTextBytes + (128 << 20)) / 1024);
        EXPECT_EQ(browser.leftOut().textBoxes > 0, c.leftOut);
        // The words that fit are shown, from the first.
        Frame& first = browser.top().children().empty() ? browser.top()
                                                        : *browser.top().children().front();
        EXPECT_GT(first.layout().height(), 1000);
    }
    // A page that takes the place of the frames has the memory again.
    browser.navigate({url("fits.htm")});
    settle();
    EXPECT_EQ(browser.leftOut().textBoxes, 0);
}

TEST_F(PageBounds, FramesOfSlowStyleRulesShareThePagesMatching)
{
    events.recordProgress = false;
    // A hundred kilobytes of rules that each walk a row of elements for each of them, and
    // sixteen frames of a page of such a row under that sheet.
    std::string css;
    for (int i = 0; css.size() < 100'000; ++i)
        css += "p.c" + std::to_string(i) + " ~ p { padding-left: 1px }\n";
    dir.write("walk.css", css);
    std::string row = "<html><head><link rel=stylesheet href=\"walk.css\"></head><body>";
    for (int i = 0; i < 2000; ++i)
        row += "<p>";
    dir.write("row.htm", row + "</body></html>");
    dir.write("frames.htm", frameset("row.htm", 16));

    const auto start = std::chrono::steady_clock::now();
    browser.navigate({url("frames.htm")});
    settle();
    placeFrames(browser.top());
    const double seconds = secondsSince(start);
    ASSERT_EQ(browser.top().children().size(), 16u);
    // A frame alone may take the page's share, two and a half seconds or so: sixteen took
    // sixteen times that when each had a share of its own.
    EXPECT_LT(seconds, 10);
    EXPECT_TRUE(browser.leftOut().styleCut);
}

TEST_F(PageBounds, AStyleSheetArrivingLaysOutAgainOnlyTheFramesThatUseIt)
{
    events.recordProgress = false;
    LoopbackServer server([](int) { return std::string("b { color: red }"); }, "text/css", 300);
    dir.write("styled.htm", "<html><head><link rel=stylesheet href=\"" + server.url("s.css") +
                                "\"></head><body><b>x</b></body></html>");
    dir.write("plain.htm", "<html><body><b>x</b></body></html>");
    dir.write("frames.htm", "<frameset rows=\"*,*\"><frame src=styled.htm><frame src=plain.htm>"
                            "</frameset>");
    browser.navigate({url("frames.htm")});
    ASSERT_TRUE(tasks.runUntil([&] {
        const auto& frames = browser.top().children();
        return frames.size() == 2 && frames[0]->document() && frames[1]->document();
    }));
    placeFrames(browser.top());
    Frame& styled = *browser.top().children()[0];
    Frame& plain = *browser.top().children()[1];
    const int styledBefore = styled.layout().layoutCount();
    const int plainBefore = plain.layout().layoutCount();
    settle();
    placeFrames(browser.top());
    EXPECT_EQ(server.requests.load(), 1);
    EXPECT_GT(styled.layout().layoutCount(), styledBefore);
    EXPECT_EQ(plain.layout().layoutCount(), plainBefore);
}

// Frames a page places near the ends of int, and the cells of a frameset in such a frame (one
// wider than the frame), keep their edges in order, however far the page is scrolled.
TEST_F(PageBounds, FramesNearTheEndsOfIntKeepTheirEdgesInOrder)
{
    dir.write("cells.htm",
              "<frameset cols=\"1000,*\"><frame name=first><frame name=second></frameset>");
    dir.write("far.htm",
              "<html><body><div style=\"width:2147483000px;height:10px\"></div>"
              "<iframe name=left style=\"position:absolute;left:-2147483000px;top:5px;"
              "width:100px;height:50px\"></iframe><iframe name=right src=cells.htm "
              "style=\"margin-left:2147483000px;width:2000px;height:40px\"></iframe></body></html>");
    browser.navigate({url("far.htm")});
    settle();
    PageView view(browser);
    view.resize(400, 300);
    auto rect = [&](const char* name) {
        Frame* frame = browser.top().findFrame(name);
        return frame ? *view.frameRect(*frame) : RECT{1, 1, 0, 0};
    };
    for (int scroll : {0, INT_MAX}) {
        view.scrollTo(scroll, 0);
        RECT left = rect("left");
        EXPECT_LE(left.left, left.right) << scroll;
        EXPECT_LE(left.right, 0) << scroll;  // left of the view
        RECT right = rect("right");
        RECT first = rect("first");
        RECT second = rect("second");
        EXPECT_EQ(first.left, right.left) << scroll;
        EXPECT_LE(first.left, first.right) << scroll;
        EXPECT_EQ(second.left, first.right) << scroll;
        EXPECT_LE(second.left, second.right) << scroll;
    }
}

// The window that shows a page past its bounds says so in a strip below the page, and gives the
// whole window back to the next page, which is whole.
TEST(PageBoundsWindow, APagePastItsBoundsSaysWhatItLeftOutBelowItself)
{
    kez::test::TempDir dir;
    test::EventRecorder events;
    events.recordProgress = false;
    auto window = BrowserWindow::create(nullptr, RECT{0, 0, 640, 480}, 0,
                                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, events);
    ASSERT_TRUE(window);
    // Four pictures take the page's pixels; the fifth is left out.
    std::string pictures;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "p" + std::to_string(i) + ".gif";
        dir.write(name, i < 4 ? gifOfSize(4096, 4096) : gifOfSize(1, 1));
        pictures += "<img width=1 height=1 src=\"" + name + "\">";
    }
    dir.write("past.htm", "<html><body>" + pictures + "</body></html>");
    dir.write("whole.htm", "<html><body><p>All of it.</p></body></html>");
    RECT client;
    GetClientRect(window->hwnd(), &client);
    auto show = [&](const char* page) {
        const int before = events.documentCompletes;
        window->browser().navigate({"file://" + dir.file(page)});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((events.documentCompletes == before || window->browser().busy()) &&
               std::chrono::steady_clock::now() < deadline) {
            pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(events.documentCompletes, before) << page;
        pumpMessages();
        UpdateWindow(window->hwnd());
    };

    show("past.htm");
    EXPECT_EQ(window->notice(), "Part of this page is not shown: 1 picture (crossed boxes): too "
                                "large or too slow to decode");
    const int strip = client.bottom - window->view().clientSize().cy;
    EXPECT_GT(strip, 8);
    EXPECT_LT(strip, 40);
    // A click on the strip reaches nothing of the page under it: here a link that begins just
    // below the part of the page shown.
    const int shown = window->view().clientSize().cy;
    dir.write("under.htm", "<html><body style=\"margin:0\"><div style=\"height:" +
                               std::to_string(shown - 2) +
                               "px\"></div><a href=\"hidden.htm\" style=\"display:block;"
                               "height:300px\">a link under the strip</a>" +
                               pictures + "</body></html>");
    show("under.htm");
    ASSERT_EQ(window->view().clientSize().cy, shown);
    ASSERT_EQ(window->view().cursorAt(40, shown - 1), CursorShape::Hand);
    const std::size_t linesBefore = events.lines.size();
    const POINT scrolled = window->view().scrollPosition();
    Robot::clickAt(window->hwnd(), {40, client.bottom - strip / 2});
    pumpMessages();
    EXPECT_EQ(events.lines.size(), linesBefore);
    EXPECT_EQ(window->view().scrollPosition().y, scrolled.y);

    show("whole.htm");
    EXPECT_EQ(window->notice(), "");
    EXPECT_EQ(window->view().clientSize().cy, client.bottom);
}

TEST(PageBoundsWindow, TheNoticeNamesEachThingLeftOut)
{
    struct Case {
        LeftOut out;
        const char* notice;
    };
    const Case cases[] = {
        {{}, ""},
        {{.pictures = 3, .picturesPartly = 1},
         "Part of this page is not shown: 3 pictures (crossed boxes): too large or too slow to "
         "decode; 1 picture in part: too many scans or too slow to decode"},
        {{.textBoxes = 12, .styleCut = true},
         "Part of this page is not shown: the end of its text: too much text to lay out; some of "
         "its style: too slow to match"},
        {{.styleRules = 2}, "Part of this page is not shown: some of its style: too slow to match"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leftOutNotice(c.out), c.notice);
}

}  // namespace
}  // namespace platform::browser
