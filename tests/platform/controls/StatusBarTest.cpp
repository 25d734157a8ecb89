// The status bar: its place along the parent, panes and their texts, simple mode, a progress
// bar living in a pane, and the drawing of panes and aligned texts.

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

class StatusBarTest : public ControlTest {
protected:
    HWND bar(DWORD style = 0)
    {
        // No rectangle is passed, since the bar places itself along the parent's bottom. "Ready"
        // becomes the text of the first pane.
        return CreateStatusWindowA(static_cast<LONG>(WS_CHILD | WS_VISIBLE | style), "Ready",
                                   parent, 0xE801);
    }
    static RECT paneRect(HWND hwnd, int pane)
    {
        // Zeroed first, so a pane the bar does not have gives an empty rectangle instead of stray
        // values.
        RECT r{};
        SendMessageA(hwnd, SB_GETRECT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // Dark (text) pixels in a band of a pane.
    static int inkBetween(HWND hwnd, const RECT& pane, int from, int to)
    {
        int ink = 0;
        // Both bounds are x positions in the bar's client area, with the end excluded. Two rows at
        // the top and two at the bottom are skipped so that the pane's frame does not count as
        // text.
        for (int x = from; x < to; ++x)
            for (int y = pane.top + 2; y < pane.bottom - 2; ++y)
                ink += kez::test::isDark(pixelOf(hwnd, x, y));
        return ink;
    }
};

TEST_F(StatusBarTest, ItSpansTheParentsBottomAndFollowsItsSize)
{
    HWND hwnd = bar();
    ASSERT_TRUE(hwnd);
    RECT client, r;
    GetClientRect(parent, &client);
    GetWindowRect(hwnd, &r);
    // Maps the two corners from screen to parent coordinates, so they compare directly with the
    // client rectangle.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);
    EXPECT_GT(rectHeight(r), 15);

    MoveWindow(parent, 50, 50, 500, 300, TRUE);
    // The bar realigns itself when it receives WM_SIZE and takes the size from its parent, so the
    // zero parameters do no harm.
    SendMessageA(hwnd, WM_SIZE, 0, 0);  // as the parent passes its WM_SIZE on
    GetClientRect(parent, &client);
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.right, client.right);
    EXPECT_EQ(r.bottom, client.bottom);

    // These two styles switch off the alignment and the sizing. The rectangle from MoveWindow must
    // survive WM_SIZE: 10 + 100 = 110 and 20 + 30 = 50.
    HWND kept = bar(CCS_NOPARENTALIGN | CCS_NORESIZE);
    MoveWindow(kept, 10, 20, 100, 30, TRUE);
    SendMessageA(kept, WM_SIZE, 0, 0);
    GetWindowRect(kept, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r, (RECT{10, 20, 110, 50}));
}

TEST_F(StatusBarTest, PanesHoldTheirTextsAndSimpleModeShowsOne)
{
    HWND hwnd = bar();
    // These are right edges in client coordinates, not widths: pane 1 runs from about 200 to 300.
    // The -1 stretches the last pane to the end of the bar.
    int rights[] = {200, 300, 350, -1};
    ASSERT_TRUE(SendMessageA(hwnd, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(rights)));
    int back[4] = {};
    EXPECT_EQ(SendMessageA(hwnd, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)), 4);
    // The edge comes back as it was stored, while SB_GETRECT below resolves it to the real right
    // side.
    EXPECT_EQ(back[3], -1);
    EXPECT_EQ(paneRect(hwnd, 1).right, 300);
    RECT client;
    GetClientRect(hwnd, &client);
    EXPECT_EQ(paneRect(hwnd, 3).right, client.right);

    // The low byte of wParam names the pane and the bits above it carry the drawing style.
    SendMessageA(hwnd, SB_SETTEXTA, 2 | SBT_POPOUT, reinterpret_cast<LPARAM>("CAP"));
    char text[16];
    // The result packs the text's length, 3 for "CAP", in the low word and the drawing style in
    // the high word.
    EXPECT_EQ(SendMessageA(hwnd, SB_GETTEXTA, 2, reinterpret_cast<LPARAM>(text)),
              MAKELONG(3, SBT_POPOUT));
    EXPECT_STREQ(text, "CAP");
    EXPECT_EQ(SendMessageA(hwnd, SB_GETTEXTLENGTHA, 0, 0), MAKELONG(5, 0));  // "Ready"
    // The window text is the text of pane 0, so its length turns from 5 to 10.
    SetWindowTextA(hwnd, "Loading...");
    EXPECT_EQ(LOWORD(SendMessageA(hwnd, SB_GETTEXTLENGTHA, 0, 0)), 10);

    SendMessageA(hwnd, SB_SIMPLE, TRUE, 0);
    // SB_SIMPLEID addresses the text of simple mode, which is kept apart from the texts of the
    // panes.
    SendMessageA(hwnd, SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>("Opens a vehicle"));
    EXPECT_TRUE(SendMessageA(hwnd, SB_ISSIMPLE, 0, 0));
    RECT simple = paneRect(hwnd, 0);
    EXPECT_GT(inkBetween(hwnd, simple, simple.left, simple.left + 80), 0);
    EXPECT_EQ(simple.right, client.right);  // one pane across the bar
}

TEST_F(StatusBarTest, TextsAlignByTabsAndAProgressBarInAPaneStaysVisible)
{
    HWND hwnd = bar();
    int rights[] = {400, -1};
    SendMessageA(hwnd, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    // One leading tab centres a text and two align it right. In a pane about 400 wide the first
    // 300 columns must stay empty and the last 60 hold the letters.
    SendMessageA(hwnd, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("\t\tNUM"));
    RECT pane = paneRect(hwnd, 0);
    EXPECT_EQ(inkBetween(hwnd, pane, pane.left, pane.left + 300), 0);
    EXPECT_GT(inkBetween(hwnd, pane, pane.right - 60, pane.right), 0);
    // The sunken frame: shadow along the pane's top.
    EXPECT_EQ(pixelOf(hwnd, pane.left + 20, pane.top), GetSysColor(COLOR_BTNSHADOW));

    // The progress bar is a child of the status bar, not of a pane. It covers x from 100 to 300,
    // and 2 pixels are left above and below for the pane's frame.
    HWND progress = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | PBS_SMOOTH,
                                    100, pane.top + 2, 200, rectHeight(pane) - 4, hwnd,
                                    reinterpret_cast<HMENU>(1), nullptr, nullptr);
    // 100 is the end of the default range, so the bar is filled over its whole width.
    SendMessageA(progress, PBM_SETPOS, 100, 0);
    Robot::pump();
    // Setting the text repaints pane 0, right where the child stands. The pixel at x = 200, the
    // middle of the progress bar, must still show its fill.
    SendMessageA(hwnd, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Loading..."));
    EXPECT_EQ(pixelOf(hwnd, 200, (pane.top + pane.bottom) / 2), GetSysColor(COLOR_HIGHLIGHT));
}

}  // namespace
