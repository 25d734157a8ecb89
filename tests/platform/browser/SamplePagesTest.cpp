// The sample installation's pages in the control's window, headless: what the screen shows at
// the logo, the links, the table borders and the form fields; and the mouse and keys on them.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/browser/BrowserWindow.h"
#include "platform/browser/Forms.h"
#include "platform/browser/HtmlParser.h"
#include "platform/gui/Input.h"
#include "platform/gui/Robot.h"
#include "tests/platform/browser/BrowserTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleWebPages.h"

namespace platform::browser {
namespace {

// Opens pages from a temporary folder in a real 640 by 480 window and checks what the window shows
// and does. A test loads a page with open(), finds an element with nth(), turns it into window
// coordinates with box(), and then reads pixels there or sends the mouse and keys to it. The same
// event recorder serves the window and the tests, so page loads and navigations are seen through
// its counter and its lines. The last two tests count layouts, which depends on when messages are
// pumped and when box() is called.
class SamplePages : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the window goes first, while the recorder it was
    // given and the folder still exist.
    kez::test::TempDir dir;
    test::EventRecorder events;
    std::unique_ptr<BrowserWindow> window;

    void SetUp() override
    {
        kez::sample::writeSampleInstallation(dir.path());
        window = BrowserWindow::create(nullptr, RECT{0, 0, 640, 480}, 0,
                                       WS_OVERLAPPEDWINDOW | WS_VISIBLE, events);
        ASSERT_TRUE(window);
    }

    void open(const char* page)
    {
        // The recorder outlives a page and even a window, so a load is recognised by the count
        // rising above its value here, not by it being nonzero.
        int before = events.documentCompletes;
        window->browser().navigate({dir.file(page)});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (events.documentCompletes == before && std::chrono::steady_clock::now() < deadline) {
            pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_GT(events.documentCompletes, before) << page;
        // Handles what is still queued after completion, paints included, before the caller reads
        // the screen.
        pumpMessages();
    }

    // Counts from zero in the order of the returned list. It returns a reference, so a missing
    // element throws, which gtest reports as a failure of the test.
    Element& nth(const char* tag, size_t n = 0)
    {
        auto found = window->browser().top().document()->getElementsByTagName(tag);
        if (found.size() <= n)
            throw std::runtime_error(std::string("no ") + tag);
        return *found[n];
    }
    // The layout's boxes are in document coordinates; taking off the scroll position gives client
    // ones, so a top of 500 scrolled by 450 becomes 50. An element without a box gives an all-zero
    // RECT.
    RECT box(const Element& e)
    {
        window->view().update();
        auto b = window->browser().top().layout().borderBox(e);
        POINT s = window->view().scrollPosition();
        return b ? RECT{b->left - s.x, b->top - s.y, b->right - s.x, b->bottom - s.y} : RECT{};
    }
    COLORREF pixel(int x, int y)
    {
        HDC dc = GetDC(window->hwnd());
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window->hwnd(), dc);
        return c;
    }
    // Counts exact matches only, so blended edge pixels of text are left out. Right and bottom are
    // exclusive.
    int count(const RECT& r, COLORREF colour)
    {
        HDC dc = GetDC(window->hwnd());
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += GetPixel(dc, x, y) == colour;
        ReleaseDC(window->hwnd(), dc);
        return n;
    }
};

TEST_F(SamplePages, PartnerPageShowsItsLogoLinksAndTable)
{
    open(kez::sample::kAlliancePage);
    EXPECT_TRUE(Robot::screenshot(window->hwnd(), dir.file("alliance.png")));
    RECT logo = box(nth("img"));
    EXPECT_EQ(logo.right - logo.left, 120);
    COLORREF logoColour = RGB(0x33, 0x66, 0x99);
    EXPECT_EQ(pixel(logo.left + 5, logo.top + 5), logoColour);
    EXPECT_EQ(pixel(logo.left + 60, logo.top + 20), RGB(0xF0, 0xF0, 0xF0));
    // A lower bound, since the number of pure blue pixels depends on the font.
    EXPECT_GT(count(box(nth("a")), RGB(0, 0, 255)), 40);

    RECT table = box(nth("table", 1));
    RECT cell = box(nth("td", 2));
    // Halfway down a cell the samples cross the table's vertical borders without meeting a
    // horizontal one.
    int y = (cell.top + cell.bottom) / 2;
    EXPECT_NE(pixel(table.left, y), RGB(255, 255, 255));
    EXPECT_NE(pixel(table.right - 1, y), RGB(255, 255, 255));
    EXPECT_EQ(pixel(table.left + 3, y), RGB(255, 255, 255));
    RECT heading = box(nth("th"));
    EXPECT_EQ(pixel(heading.left + 4, heading.top + 3), RGB(0xC0, 0xC0, 0xC0));
}

// The program's own links reach the host, and the hand shows over them.
TEST_F(SamplePages, ClicksOnProgramLinksReachTheHost)
{
    open(kez::sample::kAlliancePage);
    Element& choose = nth("a", 3);
    ASSERT_EQ(choose.attribute("href"), "br:select_vehicle");
    RECT r = box(choose);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_EQ(window->view().cursorAt(p.x, p.y), CursorShape::Hand);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    events.cancelNavigation = [](const std::string& url) { return url.rfind("br:", 0) == 0; };
    // Discards the lines recorded while loading, so that those read below come from the click.
    events.take();
    Robot::clickAt(window->hwnd(), p);
    auto lines = events.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "BeforeNavigate2 br:select_vehicle (cancelled)");
}

TEST_F(SamplePages, CalculatorFieldsTakeTheMouseAndKeys)
{
    open(kez::sample::kConversionCalculatorPage);
    EXPECT_TRUE(Robot::screenshot(window->hwnd(), dir.file("calculator.png")));
    EXPECT_EQ(pixel(3, 3), RGB(0xEC, 0xE9, 0xD8));
    Element& value = nth("input");
    RECT field = box(value);
    EXPECT_EQ(pixel(field.right - 4, (field.top + field.bottom) / 2), RGB(255, 255, 255));

    Robot::clickAt(window->hwnd(), {field.left + 5, field.top + 5});
    EXPECT_EQ(window->view().focusedElement(), &value);
    // The field ends as exactly "47.5" only if two backspaces clear its starting value, which ties
    // this to the sample page.
    Robot::key(VK_BACK);
    Robot::key(VK_BACK);
    Robot::type("47.5");
    pumpMessages();
    EXPECT_EQ(fieldValue(value), "47.5");

    Element& round = nth("input", 1);
    EXPECT_TRUE(isChecked(round));
    RECT check = box(round);
    Robot::clickAt(window->hwnd(), {check.left + 4, check.top + 4});
    EXPECT_FALSE(isChecked(round));
    // Keys go to the focused element: the click above put the focus on the check box, and
    // Shift+Tab below steps back from there.
    Robot::key(VK_SPACE);
    EXPECT_TRUE(isChecked(round));

    Element& to = nth("select", 1);
    Robot::key(VK_TAB, Robot::kShift);
    EXPECT_EQ(window->view().focusedElement(), &to);
    Robot::key(VK_DOWN);
    EXPECT_EQ(selectedIndex(to), 2);
}

// Pictures arrive one by one from the fetcher's threads; the page is laid out once for the
// batch, not once for each picture, and shows every picture at its size.
TEST_F(SamplePages, ManyPicturesArrivingAreLaidOutOncePerBatch)
{
    constexpr int kPictures = 120;
    std::string html = "<html><body>";
    for (int i = 0; i < kPictures; ++i) {
        std::string name = "p" + std::to_string(i) + ".gif";
        dir.write(name, test::redPixelGif());
        html += "<img id=i" + std::to_string(i) + " src=" + name + "> ";
    }
    dir.write("pictures.htm", html + "</body></html>");

    // The window's tasks run as they come, without painting in between.
    window->browser().navigate({dir.file("pictures.htm")});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.documentCompletes == 0 && std::chrono::steady_clock::now() < deadline) {
        // open() is not used here because it pumps messages: a paint between two pictures could
        // add a layout and spoil the count.
        window->runTasks();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(events.documentCompletes, 1);
    pumpMessages();
    DocumentLayout& layout = window->browser().top().layout();
    // A bound, not an exact number, since the fetcher's threads decide how the 120 pictures fall
    // into batches.
    EXPECT_LE(layout.layoutCount(), 3);
    RECT last = box(*window->browser().top().document()->getElementById("i119"));
    // The tags give no size, so a width of 1 must come from the loaded picture.
    EXPECT_EQ(last.right - last.left, 1);

    // Later changes wait for the next paint too.
    int before = layout.layoutCount();
    for (int i = 0; i < 10; ++i) {
        setInnerHtml(*window->browser().top().document()->body(), "<p>changed</p>");
        window->refresh();
    }
    EXPECT_EQ(layout.layoutCount(), before);
    pumpMessages();
    EXPECT_EQ(layout.layoutCount(), before + 1);
}

// A new page with text for several windows is laid out once, at the width the vertical bar
// leaves; when its text is mostly hidden the guess is taken back and the page has the width.
TEST_F(SamplePages, LongPagesAreLaidOutOnceBesideTheirScrollBar)
{
    std::string paragraphs;
    for (int i = 0; i < 200; ++i)
        paragraphs += "<p>Raise and support the vehicle, remove the wheel and the caliper guide "
                      "pin bolts, and lift the caliper off its bracket.</p>";
    struct Case {
        const char* name;
        std::string html;
        bool bar;
        int layouts;
    } cases[] = {
        {"long.htm", "<html><body>" + paragraphs + "</body></html>", true, 1},
        {"hidden.htm",
         "<html><body><div style=\"display: none\">" + paragraphs + "</div>short</body></html>", false,
         2},
        {"short.htm", "<html><body><p>short</p></body></html>", false, 1},
    };
    for (const Case& c : cases) {
        // A new window for each case starts the layout count afresh and carries over no scroll
        // bar.
        window = BrowserWindow::create(nullptr, RECT{0, 0, 640, 480}, 0,
                                       WS_OVERLAPPEDWINDOW | WS_VISIBLE, events);
        dir.write(c.name, c.html);
        open(c.name);
        RECT client;
        GetClientRect(window->hwnd(), &client);
        EXPECT_EQ((GetWindowLongA(window->hwnd(), GWL_STYLE) & WS_VSCROLL) != 0, c.bar) << c.name;
        EXPECT_EQ(window->view().clientSize().cx, client.right) << c.name;
        // Checked before box() below, whose update() could add a layout. The hidden text costs
        // two: one beside the guessed bar, one at full width.
        EXPECT_EQ(window->browser().top().layout().layoutCount(), c.layouts) << c.name;
        Element& body = *window->browser().top().document()->body();
        // The body's margin is 8, so a client width of 600 puts its right edge at 592.
        EXPECT_EQ(box(body).right, client.right - 8) << c.name;
    }
}

}  // namespace
}  // namespace platform::browser
