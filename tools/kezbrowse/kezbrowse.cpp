// kezbrowse: shows a page in the browser control.
// Usage: kezbrowse [--headless] [--screenshot FILE] [--size WIDTHxHEIGHT] [--quit-after SECONDS]
//                  [--user-agent TEXT] [--cookie URL NAME VALUE]... [--dump-text] [--print]
//                  ADDRESS
// Headless (or with --screenshot, --dump-text or --print) it loads the page, reports its title
// and address, writes what was asked and ends; on X11 it shows the page in a window until the
// window is closed (or the time given). Exit code 0 when the page loaded, 2 when its fetch
// failed, 1 on bad arguments or when the page did not load in time.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/browser/BrowserWindow.h"
#include "platform/browser/Fetcher.h"
#include "platform/browser/Printing.h"
#include "platform/gui/Display.h"
#include "platform/gui/Input.h"
#include "platform/gdi/Print.h"
#include "platform/gui/Window.h"
#include "platform/os/CodePage.h"
#include "tools/ToolArguments.h"

namespace {

using namespace platform::browser;

constexpr char kFrameClass[] = "KezBrowseFrame";

// Collects what the browser reports while it loads. The handlers set flags or print; they never
// end the run themselves. The loop in main polls complete between messages, and main reads both
// flags for the exit code.
class Host : public BrowserEvents {
public:
    // Filled in by main once the frame window exists and before the browser is created, since
    // titleChange writes the title to this window.
    HWND frame = nullptr;
    bool complete = false;
    // Does not end the wait: main looks at it only once complete is set as well, so exit code 2
    // needs both flags.
    bool failed = false;

    void documentComplete(Frame& f, const std::string& url) override
    {
        // A subframe that was cut is not reported. The size in the message is the default limit of
        // a newly made FetchRequest.
        if (f.isTop() && f.cutShort())
            std::fprintf(stderr, "kezbrowse: warning: %s is larger than %zu bytes; only its "
                                 "start is shown\n",
                         url.c_str(), FetchRequest{}.maxBytes);
        // Subframes report their own completion through the same event. Counting one of them would
        // end a one-shot run before the page itself is there.
        if (f.isTop())
            complete = true;
    }
    void navigateError(Frame& f, const std::string& url, const std::string&, std::int32_t status,
                       bool&) override
    {
        if (f.isTop()) {
            failed = true;
            std::fprintf(stderr, "kezbrowse: %s could not be fetched (status 0x%08X)\n",
                         url.c_str(), static_cast<unsigned>(status));
        }
    }
    void titleChange(const std::string& title) override
    {
        // The text is put together as UTF-8 and then converted, because the A variant of the call
        // takes text in the ANSI code page.
        std::string text = "kezbrowse - " + title;
        SetWindowTextA(frame, platform::utf8ToCp1252(text).c_str());
    }
};

// Lets frameProc, a plain function, reach the browser. It is null until main has created the
// browser window, and null again before that object is freed; main owns the object.
BrowserWindow* g_browser = nullptr;

// Window procedure of the outer frame. The frame draws nothing of its own: it keeps the browser
// child as large as its client area, hands the keyboard focus on to it, and ends the message loop
// when destroyed.
LRESULT frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // The frame can get its first size and focus messages while CreateWindowExA is still
        // running, before there is a browser to pass them to.
        if (g_browser)
            MoveWindow(g_browser->hwnd(), 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (g_browser)
            SetFocus(g_browser->hwnd());
        return 0;
    case WM_DESTROY:
        // Called while the window handle is still valid, and before the quit message is posted.
        platform::Display::finish(hwnd);
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Gives the body text of a frame, then that of its subframes, each begun on a new line and
// gathered by recursion. Runs of blanks shrink to one space: "  a \n b" becomes "a b". A frame
// without a document or body adds no text of its own, but its subframes are still visited.
std::string pageText(Frame& frame)
{
    std::string text;
    if (frame.document() && frame.document()->body()) {
        // Starting as if a blank had just been written drops the blanks at the head of the text. A
        // run at the end still leaves one space.
        bool blank = true;
        for (char c : frame.document()->body()->textContent()) {
            bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
            if (space && blank)
                continue;
            text += space ? ' ' : c;
            blank = space;
        }
    }
    for (auto& child : frame.children())
        text += "\n" + pageText(*child);
    return text;
}

// Says on standard error what the page left out at the browser's bounds.
void reportLeftOut(Browser& browser)
{
    // Each count stays silent at zero, so a page shown whole prints no warning. The limits in the
    // messages come from the browser's own constants, so they follow when those change.
    const LeftOut out = browser.leftOut();
    if (out.pictures > 0)
        std::fprintf(stderr,
                     "kezbrowse: warning: %d pictures of the page are left out (crossed boxes): "
                     "its pictures take more than %lld million pixels or %lld seconds to "
                     "decode\n",
                     out.pictures, kMaxTreePicturePixels / 1'000'000,
                     static_cast<long long>(kMaxTreeDecodeTime.count() / 1000));
    if (out.picturesPartly > 0)
        std::fprintf(stderr,
                     "kezbrowse: warning: %d pictures of the page are shown in part: they hold "
                     "more than %d scans or take too long to decode\n",
                     out.picturesPartly, kMaxJpegScans);
    if (out.textBoxes > 0)
        std::fprintf(stderr,
                     "kezbrowse: warning: %lld words and blanks of the page's text are left out: "
                     "its text takes more than %lld MB to lay out\n",
                     out.textBoxes, LayoutBudget::kMaxTextBytes >> 20);
    if (out.styleRules > 0)
        std::fprintf(stderr,
                     "kezbrowse: warning: %d style rules of the page took too long to match "
                     "and are left out part way\n",
                     out.styleRules);
    if (out.styleCut)
        std::fprintf(stderr, "kezbrowse: warning: the page's style rules took too long to "
                             "match: part of the page is shown without them\n");
}

constexpr const char* kUsage =
    "usage: kezbrowse [--headless] [--screenshot FILE] [--size WIDTHxHEIGHT]\n"
    "                 [--quit-after SECONDS] [--user-agent TEXT]\n"
    "                 [--cookie URL NAME VALUE]... [--dump-text] [--print] ADDRESS\n";

int usage() { return kez::tools::usageError(kUsage); }

// "WIDTHxHEIGHT", each 50 to 10000.
bool parseSize(std::string_view text, int& width, int& height)
{
    const auto x = text.find('x');
    // Splits at the first x: "800x600" gives 800 and 600, while "800x600x2" hands "600x2" to the
    // second parse. The width may already be stored when the height is refused, so callers must
    // not go on after false.
    return x != std::string_view::npos &&
           kez::tools::parseNumber(text.substr(0, x), width, 50, 10000) &&
           kez::tools::parseNumber(text.substr(x + 1), height, 50, 10000);
}

// Ends the process when a timed run overruns its time by more than a few seconds: a page that
// keeps the thread busy (its layout, its printout) cannot hold the run, since the loop that
// watches the time runs only between messages.
class Deadline {
public:
    // The thread gets its own copy of the address and uses the members through this, so the object
    // must stay where it is until the thread has been joined.
    Deadline(std::chrono::seconds limit, std::string address)
        : thread_([this, limit, address = std::move(address)] {
              std::unique_lock lock(mutex_);
              // Returns the value of done_, so a spurious wake-up does not fire it, and a done_
              // set before the wait began is still seen. With a limit of 60 seconds it fires after
              // 65.
              if (!ended_.wait_for(lock, limit + kGrace, [this] { return done_; })) {
                  std::fprintf(stderr, "kezbrowse: %s did not load in time\n", address.c_str());
                  // _Exit does not flush the C streams, so the message is flushed by hand.
                  std::fflush(stderr);
                  // The main thread may still be deep in layout or printing; a normal exit would
                  // run static destructors while it is using those objects.
                  std::_Exit(1);
              }
          })
    {
    }
    // Calls the watch off. The flag is changed under the mutex so that the thread cannot miss it
    // between its check and its wait. The join is required: destroying a joinable std::thread
    // terminates the program.
    ~Deadline()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    // Gives the message loop in main, which works to the same limit, the chance to end the run in
    // the orderly way first.
    static constexpr std::chrono::seconds kGrace{5};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread uses the mutex, the condition and the flag as soon as it starts.
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    // Has to come before the loop below, which knows neither --headless nor --screenshot and would
    // answer them with the usage text.
    platform::DisplayOptions options = platform::Display::parseArguments(argc, argv);
    int width = 800, height = 600, quitAfter = 0;
    std::string userAgent, address;
    bool dumpText = false, print = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            if (!parseSize(argv[++i], width, height))
                return usage();
        } else if (arg == "--quit-after" && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], quitAfter, 0, 86400))
                return usage();
        } else if (arg == "--user-agent" && i + 1 < argc) {
            userAgent = argv[++i];
        } else if (arg == "--cookie" && i + 3 < argc) {
            // Cookies are stored while the arguments are read, so they are in place before the
            // page is fetched. A refused one ends the run before a window is opened.
            if (!setCookie(argv[i + 1], argv[i + 2], argv[i + 3])) {
                std::fprintf(stderr, "kezbrowse: the cookie %s for %s was refused\n", argv[i + 2],
                             argv[i + 1]);
                return 1;
            }
            i += 3;
        } else if (arg == "--dump-text") {
            dumpText = true;
        } else if (arg == "--print") {
            print = true;
        } else if (!arg.empty() && arg[0] != '-' && address.empty()) {
            // The first argument without a dash is the address. A second one, an empty argument,
            // or an option that lacks its value falls through to the usage error.
            address = arg;
        } else {
            return usage();
        }
    }
    if (address.empty())
        return usage();
    // A file named on the command line may be relative to the current folder.
    std::error_code ec;
    // The overload with an error code does not throw, so a web address that is no valid path just
    // counts as no file and stays as typed.
    if (std::filesystem::exists(address, ec))
        address = std::filesystem::absolute(address, ec).string();
    bool onScreen = platform::Display::start(options);
    if (!onScreen && !options.headless)
        kez::tools::noteNoDisplay("kezbrowse");
    // A run with nobody watching, or one that was asked for output, ends by itself once the page
    // is complete.
    bool oneShot = !onScreen || dumpText || print;

    WNDCLASSA wc{};
    wc.lpfnWndProc = frameProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kFrameClass;
    RegisterClassA(&wc);
    Host host;
    host.frame = CreateWindowExA(0, kFrameClass, "kezbrowse", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                 40, width, height, nullptr, nullptr, nullptr, nullptr);
    RECT client;
    GetClientRect(host.frame, &client);
    auto browser = BrowserWindow::create(host.frame, client, 1, WS_CHILD | WS_VISIBLE, host);
    if (!browser) {
        std::fprintf(stderr, "kezbrowse: the browser window could not be created\n");
        return 1;
    }
    // From here on frameProc passes size and focus messages to the browser.
    g_browser = browser.get();
    // Set before navigate so that the first request already goes out under this name.
    browser->browser().setUserAgent(userAgent);
    SetFocus(browser->hwnd());
    browser->browser().navigate({address});

    // One-shot runs end when the page completed (or after a minute); on screen the window
    // stays until it is closed, or until the time given.
    auto started = std::chrono::steady_clock::now();
    // A --quit-after of 0 counts as not given. The 60 seconds then apply to one-shot runs; a
    // window on the screen has no limit.
    auto limit = std::chrono::seconds(quitAfter > 0 ? quitAfter : 60);
    // Lives until main returns, so it also bounds the text dump and the printing after the loop,
    // which share the limit plus the grace time with the loading.
    std::optional<Deadline> deadline;
    if (oneShot || quitAfter > 0)
        deadline.emplace(limit, address);
    while (platform::pumpMessages()) {
        if (oneShot && host.complete)
            break;
        if ((oneShot || quitAfter > 0) && std::chrono::steady_clock::now() - started > limit) {
            // On the screen, running out of time is the end the user asked for, so it gets no
            // message there.
            if (oneShot && !host.complete)
                std::fprintf(stderr, "kezbrowse: %s did not load in time\n", address.c_str());
            break;
        }
        if (!IsWindow(host.frame))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    platform::pumpMessages();
    // A window closed before the page completed also gives 1. A completed page whose fetch failed
    // gives 2, and its title and address are still printed.
    int status = host.complete ? (host.failed ? 2 : 0) : 1;
    Frame& top = browser->browser().top();
    if (host.complete) {
        std::string title = top.document() ? top.document()->title() : std::string();
        std::printf("Title: %s\nLocation: %s\n", title.c_str(), top.locationUrl().c_str());
        reportLeftOut(browser->browser());
        if (dumpText)
            std::printf("%s\n", pageText(top).c_str());
        if (print) {
            PrintResult printed = printDocument(top, PrintHeaders{title, "&b&bPage &p of &P"});
            if (!printed.ok) {
                std::fprintf(stderr, "kezbrowse: the page could not be printed\n");
                // A failed printout takes the place of both 0 and 2.
                status = 1;
            } else {
                std::printf("Printed: %d pages\n", printed.pages);
            }
        }
    }
    // The deadline is still armed and would end the process without flushing, losing output that
    // is only buffered.
    std::fflush(stdout);
    // The frame goes first, while g_browser still points to a live object for messages sent during
    // the destruction. The pointer is then cleared before the object is freed, so that frameProc
    // cannot use it afterwards.
    DestroyWindow(host.frame);
    g_browser = nullptr;
    browser.reset();
    // Asked only after the frame is destroyed, because its WM_DESTROY handler calls
    // Display::finish, and before the display is stopped.
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "kezbrowse: the screenshot %s could not be written\n",
                     platform::Display::screenshotFile().c_str());
        status = 1;
    }
    platform::Display::stop();
    return status;
}
