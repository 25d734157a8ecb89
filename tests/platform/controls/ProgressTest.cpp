// The progress bar: range and position rules, its drawing as blocks or a smooth bar, and a worker
// thread driving it.

#include <atomic>
#include <thread>

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

using ProgressTest = ControlTest;

TEST_F(ProgressTest, PositionsStayInTheRangeAndAnswersAreThePreviousValues)
{
    HWND bar = control(PROGRESS_CLASSA, 0, {10, 10, 210, 30});
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 20)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE32, 0, 25000), MAKELONG(0, 20));
    struct Step {
        UINT message;
        WPARAM wParam;
        LRESULT answer;
        int after;
    } steps[] = {
        {PBM_SETPOS, 1000, 0, 1000},
        {PBM_DELTAPOS, 500, 1000, 1500},
        {PBM_SETPOS, static_cast<WPARAM>(-1), 1500, 0},  // below the range: its lower end
        {PBM_SETPOS, 90000, 0, 25000},
        {PBM_SETSTEP, 3000, 10, 25000},
        {PBM_STEPIT, 0, 25000, 3000},  // past the end starts again from the start
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SendMessageA(bar, s.message, s.wParam, 0), s.answer) << s.message;
        EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), s.after) << s.message;
    }
    PBRANGE range{};
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
    EXPECT_EQ(range.iHigh, 25000);
}

TEST_F(ProgressTest, TheFilledPartFollowsThePosition)
{
    COLORREF bar = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    HWND smooth = control(PROGRESS_CLASSA, PBS_SMOOTH, {10, 10, 212, 30}, 1);
    HWND blocks = control(PROGRESS_CLASSA, 0, {10, 40, 212, 60}, 2);
    for (HWND h : {smooth, blocks})
        SendMessageA(h, PBM_SETPOS, 50, 0);
    EXPECT_EQ(pixelOf(smooth, 50, 10), bar);
    EXPECT_EQ(pixelOf(smooth, 99, 10), bar);
    EXPECT_EQ(pixelOf(smooth, 103, 10), face);
    EXPECT_EQ(pixelOf(smooth, 150, 10), face);
    // Blocks leave gaps of the background between them.
    int gaps = 0;
    for (int x = 2; x < 95; ++x)
        gaps += pixelOf(blocks, x, 10) == face;
    EXPECT_GT(gaps, 5);
    EXPECT_EQ(pixelOf(blocks, 150, 10), face);
    SendMessageA(smooth, PBM_SETBARCOLOR, 0, RGB(0, 128, 0));
    EXPECT_EQ(pixelOf(smooth, 50, 10), RGB(0, 128, 0));
}

// A worker sends its progress while the window's thread goes on answering messages: the bar's
// thread handles each message, and the worker sees the answers.
TEST_F(ProgressTest, AWorkerThreadDrivesTheBar)
{
    HWND bar = control(PROGRESS_CLASSA, PBS_SMOOTH, {10, 10, 212, 30});
    std::atomic<bool> done{false};
    LRESULT lastAnswer = -1;
    std::thread worker([&] {
        SendMessageA(bar, PBM_SETRANGE32, 0, 400);
        for (int position = 0; position <= 300; position += 10)
            lastAnswer = SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
        done = true;
    });
    while (!done)
        Robot::pump();
    worker.join();
    EXPECT_EQ(lastAnswer, 290);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 300);
    EXPECT_EQ(pixelOf(bar, 140, 10), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(pixelOf(bar, 160, 10), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
