// The order of the browser's events: one table per scenario (plain, cancelled, failed, the
// program's "br:" links, frames, loaded text, back, refresh, stop).

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/browser/FetcherNetwork.h"
#include "platform/browser/PageView.h"
#include "platform/browser/Serializer.h"
#include "platform/browser/Url.h"
#include "tests/platform/browser/BrowserTestSupport.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "tests/support/TempDir.h"

namespace platform::browser {
namespace {

using test::expectLines;

// Drives a browser over small pages in a temporary folder and compares the events it raises, line
// by line and in order, with the list each scenario expects. A test navigates, lets the task queue
// run, then takes the recorded lines; a bare take() before the step under test drops the lines of
// its preparation. The recorder also plays the host: its hooks decide whether a navigation or an
// error page is cancelled. The last test needs no browser and checks which addresses a page may
// load its parts from.
class Navigation : public test::BrowserTest {
protected:
    void SetUp() override
    {
        dir.write("red.gif", test::redPixelGif());
        // The picture makes this page two fetches, which the progress counts below rely on. The
        // program link is written in upper case so that a host comparing "br:" without regard to
        // case is what gets tested.
        dir.write("a.htm", "<html><head><title>Page A</title></head><body><p>A "
                           "<img src=red.gif><a id=hyper href=\"BR:123.hyper.offset\">link</a> "
                           "<a id=next href=b.htm>next</a></p></body></html>");
        dir.write("b.htm", "<html><body>B</body></html>");
        dir.write("frames.htm", "<frameset cols=\"30%,*\"><frame name=left src=b.htm>"
                                "<frame name=right src=a.htm></frameset>");
    }

    // Navigates and runs until the top document completed.
    void go(const std::string& address)
    {
        // Taken before navigate(), so that a completion raised inside that call counts as well.
        int before = events.documentCompletes;
        browser.navigate({address});
        ASSERT_TRUE(tasks.runUntil([&] { return events.documentCompletes > before; }));
    }
    // Waits for the browser to go idle rather than for a completed document, so it also serves
    // steps that end without one, such as a cancelled error or a refresh. The tasks still queued
    // then run, so that late events are in the list too.
    void settle() { ASSERT_TRUE(tasks.runUntil([&] { return !browser.busy(); })); tasks.runPending(); }
};

TEST_F(Navigation, PlainNavigationWaitsForItsPictures)
{
    go(url("a.htm"));
    // The total of 2 is the page and red.gif: DocumentComplete comes only after 2 of 2, and -1
    // closes the progress. CommandStateChange 2 is Back and 1 is Forward, both false on a first
    // page.
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("a.htm"),
                    "DownloadBegin",
                    "NavigateComplete2 " + url("a.htm"),
                    "CommandStateChange 2 false",
                    "CommandStateChange 1 false",
                    "ProgressChange 1 2",
                    "ProgressChange 2 2",
                    "DownloadComplete",
                    "DocumentComplete " + url("a.htm"),
                    "ProgressChange -1 2",
                },
                "plain");
    EXPECT_EQ(browser.top().document()->title(), "Page A");
    EXPECT_EQ(browser.top().locationUrl(), url("a.htm"));
    EXPECT_TRUE(browser.picture(url("red.gif")));
}

TEST_F(Navigation, CancelledInBeforeNavigateNothingFollows)
{
    // A page has to be showing first, so that the end of the test can tell that the cancelled
    // navigation left it in place.
    go(url("b.htm"));
    events.take();
    events.cancelNavigation = [](const std::string& u) { return u.find("a.htm") != std::string::npos; };
    browser.navigate({url("a.htm")});
    tasks.runPending();
    expectLines(events.take(), {"BeforeNavigate2 " + url("a.htm") + " (cancelled)"}, "cancelled");
    EXPECT_EQ(browser.top().locationUrl(), url("b.htm"));
    EXPECT_FALSE(browser.busy());
}

TEST_F(Navigation, FailedFetchShowsAnErrorPageUnlessCancelled)
{
    events.recordProgress = false;
    go(url("missing.htm"));
    // The error page completes under the address that failed, which is why go() returns here as it
    // does for a page that exists.
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("missing.htm"),
                    "DownloadBegin",
                    "NavigateError " + url("missing.htm") + " 800C0006",
                    "NavigateComplete2 " + url("missing.htm"),
                    "CommandStateChange 2 false",
                    "CommandStateChange 1 false",
                    "DownloadComplete",
                    "DocumentComplete " + url("missing.htm"),
                },
                "error shown");
    EXPECT_EQ(browser.top().document()->title(), "The page cannot be displayed");

    go(url("b.htm"));
    events.take();
    events.cancelErrors = true;
    // Not go(): with the error cancelled no document completes, and the wait would run out. The
    // DownloadBegin is still paired with a DownloadComplete.
    browser.navigate({url("gone.htm")});
    settle();
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("gone.htm"),
                    "DownloadBegin",
                    "NavigateError " + url("gone.htm") + " 800C0006 (cancelled)",
                    "DownloadComplete",
                },
                "error cancelled");
    EXPECT_EQ(browser.top().locationUrl(), url("b.htm"));
}

// A click on a program link: the host takes it in BeforeNavigate2 (any case of "br:"); a link
// it does not take is navigated to and fails as an unknown protocol.
TEST_F(Navigation, ProgramLinksGoToTheHostFirst)
{
    go(url("a.htm"));
    PageView view(browser);
    view.resize(400, 300);
    auto click = [&](const char* id) {
        // Brings the view up to date before the link's box is read from the layout; the press and
        // release then land two pixels inside its top left corner.
        view.update();
        auto box = browser.top().layout().borderBox(*browser.top().document()->getElementById(id));
        ASSERT_TRUE(box);
        view.mouseDown(box->left + 2, box->top + 2);
        view.mouseUp(box->left + 2, box->top + 2);
    };
    events.take();
    events.recordProgress = false;
    events.cancelNavigation = [](const std::string& u) { return startsWithIgnoreCase(u, "br:"); };
    click("hyper");
    tasks.runPending();
    // The first click also moves the focus to the link. The second one below finds it focused
    // already, so its list has no onfocus line.
    expectLines(events.take(),
                {"onfocus hyper", "onclick hyper", "BeforeNavigate2 BR:123.hyper.offset (cancelled)"},
                "handled");

    events.cancelNavigation = [](const std::string&) { return false; };
    click("hyper");
    settle();
    // The failed link still becomes a page of its own: Back turns true because a.htm is now behind
    // it.
    expectLines(events.take(),
                {
                    "onclick hyper",
                    "BeforeNavigate2 BR:123.hyper.offset",
                    "DownloadBegin",
                    "NavigateError BR:123.hyper.offset 800C000D",
                    "NavigateComplete2 BR:123.hyper.offset",
                    "CommandStateChange 2 true",
                    "CommandStateChange 1 false",
                    "DownloadComplete",
                    "DocumentComplete BR:123.hyper.offset",
                },
                "not handled");
}

TEST_F(Navigation, EveryFrameCompletesBeforeTheTop)
{
    go(url("frames.htm"));
    // The total grows as parts are found: 1 for the frameset, 3 with its two frames, 4 once a.htm
    // in the right frame asks for its picture. One DownloadBegin and DownloadComplete pair spans
    // the whole tree.
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("frames.htm"),
                    "DownloadBegin",
                    "NavigateComplete2 " + url("frames.htm"),
                    "CommandStateChange 2 false",
                    "CommandStateChange 1 false",
                    "ProgressChange 1 1",
                    "BeforeNavigate2 " + url("b.htm") + " [left]",
                    "BeforeNavigate2 " + url("a.htm") + " [right]",
                    "NavigateComplete2 " + url("b.htm") + " [left]",
                    "ProgressChange 2 3",
                    "DocumentComplete " + url("b.htm") + " [left]",
                    "NavigateComplete2 " + url("a.htm") + " [right]",
                    "ProgressChange 3 4",
                    "ProgressChange 4 4",
                    "DocumentComplete " + url("a.htm") + " [right]",
                    "DownloadComplete",
                    "DocumentComplete " + url("frames.htm"),
                    "ProgressChange -1 4",
                },
                "frames");
    ASSERT_EQ(browser.top().children().size(), 2u);
    // A link aimed at a frame loads there.
    events.recordProgress = false;
    browser.navigate({url("b.htm"), 0, "right"});
    settle();
    // Only the frame's own events appear: the top document does not complete again, and the Back
    // and Forward states are not reported.
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("b.htm") + " [right]",
                    "NavigateComplete2 " + url("b.htm") + " [right]",
                    "DocumentComplete " + url("b.htm") + " [right]",
                },
                "frame target");
    EXPECT_EQ(browser.top().findFrame("right")->locationUrl(), url("b.htm"));
}

TEST_F(Navigation, LoadedTextRefreshBackAndStop)
{
    events.recordProgress = false;
    go("about:blank");
    events.take();
    browser.loadHtml("<p id=x>text <img src=\"" + url("red.gif") + "\">");
    // Checked before any task runs: loadHtml() has to build the document within the call, without
    // waiting for the picture.
    EXPECT_EQ(innerHtml(*browser.top().document()->getElementById("x")).substr(0, 9), "text <img");
    settle();
    expectLines(events.take(), {"DocumentComplete about:blank"}, "loaded text");

    browser.refresh();
    settle();
    expectLines(events.take(), {"DownloadBegin", "DownloadComplete"}, "refresh of loaded text");
    // The refresh has to keep the loaded text, not replace it with the blank page its address
    // names.
    EXPECT_TRUE(browser.top().document()->getElementById("x"));

    go(url("b.htm"));
    go(url("a.htm"));
    events.take();
    ASSERT_TRUE(browser.canGoBack());
    browser.goBack();
    settle();
    // The history is about:blank, b.htm, a.htm. Going back to b.htm leaves a page on either side,
    // so both states are true.
    expectLines(events.take(),
                {
                    "BeforeNavigate2 " + url("b.htm"),
                    "DownloadBegin",
                    "NavigateComplete2 " + url("b.htm"),
                    "CommandStateChange 2 true",
                    "CommandStateChange 1 true",
                    "DownloadComplete",
                    "DocumentComplete " + url("b.htm"),
                },
                "back");

    browser.refresh();
    settle();
    expectLines(events.take(), {"DownloadBegin", "DownloadComplete"}, "refresh");

    browser.navigate({url("a.htm")});
    // Stops before the test lets any task run, so the page never arrives: DownloadComplete closes
    // the download with no NavigateComplete2 between, and b.htm stays.
    browser.stop();
    tasks.runPending();
    expectLines(events.take(),
                {"BeforeNavigate2 " + url("a.htm"), "DownloadBegin", "DownloadComplete"}, "stop");
    EXPECT_EQ(browser.top().locationUrl(), url("b.htm"));
}

// The network module is loaded by the first network fetch only: local pages with their frames
// and pictures, and asking for cookies before any was set, leave it (and libcurl) unmapped.
TEST_F(Navigation, LocalPagesLeaveTheNetworkModuleUnloaded)
{
    go(url("frames.htm"));
    settle();
    EXPECT_EQ(cookiesFor("http://shop/a.htm"), "");
    std::string program = programPath();
    // Drops the program's name, and the next line its folder, so a program at /x/bin/test looks
    // for the module in /x/lib/.
    std::string folder = program.substr(0, program.rfind('/'));
    std::string module = folder.substr(0, folder.rfind('/')) + "/lib/" + kNetworkModuleFile;
    // Without this a wrong path would pass the check below, since dlopen gives null for a missing
    // file too.
    ASSERT_TRUE(fileExists(module)) << module;
    // RTLD_NOLOAD maps nothing: it gives a handle only if the module is already in the process.
    // That covers the whole process, not just this test.
    EXPECT_EQ(::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(PageParts, PagesFromTheNetworkLoadNoLocalFiles)
{
    struct Case {
        const char* page;
        const char* part;
        bool loads;
    };
    // The refused parts cover file: in either case, drive paths with either slash, a server share
    // and res:. The last row shows that about:blank counts as a local page.
    const Case cases[] = {
        {"http://shop/a.htm", "file:///etc/passwd", false},
        {"https://shop/a.htm", "FILE:///proc/self/status", false},
        {"http://shop/a.htm", "C:\\Kez\\kez.ini", false},
        {"http://shop/a.htm", "c:/windows/win.ini", false},
        {"http://shop/a.htm", "\\\\server\\share\\x.htm", false},
        {"http://shop/a.htm", "res://kez/x.htm", false},
        {"http://shop/a.htm", "http://other/b.gif", true},
        {"http://shop/a.htm", "https://shop/s.css", true},
        {"http://shop/a.htm", "about:blank", true},
        // Local pages keep loading their own files.
        {"file:///C:/Kez/html/a.htm", "file:///C:/Kez/html/b.gif", true},
        {"C:\\Kez\\html\\a.htm", "C:\\Kez\\html\\s.css", true},
        {"about:blank", "file:///C:/Kez/x.htm", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayLoadPart(c.page, c.part), c.loads) << c.page << " -> " << c.part;
}

}  // namespace
}  // namespace platform::browser
