// The tool bar: commands from clicks, check and check-group buttons, separators of width 0,
// states, texts beside and below the images, tool tips, and the drawing of button states.

#include <cstring>

#include "tests/platform/controls/CommonControlTest.h"

using namespace platform;
using kez::test::ControlTest;

namespace {

// The command ids differ from the button indexes 0 to 5 on purpose of the checks: messages such as
// TB_GETITEMRECT take an index, others such as TB_ISBUTTONCHECKED take an id.
constexpr int kOpen = 100;
constexpr int kToggle = 101;
constexpr int kZoomIn = 102;
constexpr int kZoomOut = 103;
// One colour per image, in image order. All four differ, so a single pixel tells which image was
// drawn.
constexpr COLORREF kImageColors[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200),
                                     RGB(100, 0, 100)};

// The low word of wParam is the button's id and the high word, the notification code, is 0.
const ExpectedMessage kClickOpen[] = {{WM_COMMAND, kSent | kCheckWParam, MAKEWPARAM(kOpen, 0)},
                                      {0, 0}};

const ExpectedMessage kNothing[] = {{0, 0}};

// The bar passes its tips' notifications on.
const ExpectedMessage kHover[] = {
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kOpen, notifyCode(TTN_NEEDTEXTA)},
    {WM_NOTIFY, kSent | kCheckWParam | kCheckLParam, kOpen, notifyCode(TTN_SHOW)},
    {0, 0}};

class ToolBarTest : public ControlTest {
protected:
    void TearDown() override
    {
        // The strip is still null if makeBar has not run.
        if (strip)
            DeleteObject(strip);
        ControlTest::TearDown();
    }

    // A bar of: Open, a gap, a check button, a separator of width 0, two check-group buttons.
    HWND makeBar(DWORD style = 0)
    {
        // Width and height are 0 because TB_AUTOSIZE sizes the bar later. TBSTYLE_TOOLTIPS makes
        // the bar create its own tip window.
        HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                                   WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | style, 0, 0, 0, 0,
                                   parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        // This must come before the buttons are added, since it tells the bar how large each
        // TBBUTTON is.
        SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // Four 16 x 15 images, each one colour.
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        // Made compatible with the screen and not with the memory DC: a new memory DC holds a
        // monochrome bitmap, and the colours would be lost.
        strip = CreateCompatibleBitmap(screen, 64, 15);
        HGDIOBJ old = SelectObject(mem, strip);
        for (int i = 0; i < 4; ++i) {
            HBRUSH brush = CreateSolidBrush(kImageColors[i]);
            // The right edge is excluded, so image 2 covers columns 32 to 47 and the strips meet
            // without a gap.
            RECT r{i * 16, 0, i * 16 + 16, 15};
            FillRect(mem, &r, brush);
            DeleteObject(brush);
        }
        // A bitmap can be selected into only one DC at a time, so it is released here before the
        // bar gets to use it.
        SelectObject(mem, old);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        // With a null instance the second field is a bitmap handle and not a resource id.
        TBADDBITMAP bitmap{nullptr, reinterpret_cast<UINT_PTR>(strip)};
        // The result is the index of the first image added. 0 means that the image numbers in the
        // buttons below match kImageColors.
        EXPECT_EQ(SendMessageA(bar, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&bitmap)), 0);
        // The first field is the image index, but for a separator it is the width: 8 for the gap
        // and 0 for the other one. The two zoom buttons stand side by side and so form one group.
        // A string index of -1 means no text.
        TBBUTTON buttons[] = {
            {0, kOpen, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1},
            {8, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, -1},
            {1, kToggle, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, -1},
            {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, -1},
            {2, kZoomIn, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, -1},
            {3, kZoomOut, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, -1},
        };
        SendMessageA(bar, TB_ADDBUTTONSA, 6, reinterpret_cast<LPARAM>(buttons));
        SendMessageA(bar, TB_AUTOSIZE, 0, 0);
        return bar;
    }

    // Takes the button's index, separators included, and not its command id. The result is in the
    // bar's client coordinates.
    static RECT itemRect(HWND bar, int index)
    {
        RECT r{};
        SendMessageA(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    static POINT middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Takes the command id, unlike itemRect, and reads the state from the bar itself.
    static bool checked(HWND bar, int id)
    {
        return SendMessageA(bar, TB_ISBUTTONCHECKED, static_cast<WPARAM>(id), 0) != 0;
    }

    HBITMAP strip = nullptr;
};

TEST_F(ToolBarTest, AClickOnAnEnabledButtonSendsItsCommand)
{
    HWND bar = makeBar();
    MessageLog log;
    watchParent(log);
    Robot::clickAt(bar, middle(itemRect(bar, 0)));
    EXPECT_SEQUENCE(log, kClickOpen, "click on Open");
    // The new state is in the low word of lParam, so FALSE disables the button.
    SendMessageA(bar, TB_ENABLEBUTTON, kOpen, MAKELONG(FALSE, 0));
    Robot::clickAt(bar, middle(itemRect(bar, 0)));
    Robot::clickAt(bar, middle(itemRect(bar, 1)));  // the gap
    EXPECT_SEQUENCE(log, kNothing, "clicks on a disabled button and on a separator");
    EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONENABLED, kOpen, 0));
    // Enabled was the only state flag Open had, so nothing remains once it is cleared.
    EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, kOpen, 0), 0);
    // No button has the id 999, and -1 tells this apart from a button whose state is 0.
    EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, 999, 0), -1);
}

TEST_F(ToolBarTest, CheckButtonsToggleAndCheckGroupsKeepOne)
{
    HWND bar = makeBar();
    // Index 2 is the check button: one click sets it and the next one clears it again.
    Robot::clickAt(bar, middle(itemRect(bar, 2)));
    EXPECT_TRUE(checked(bar, kToggle));
    Robot::clickAt(bar, middle(itemRect(bar, 2)));
    EXPECT_FALSE(checked(bar, kToggle));
    Robot::clickAt(bar, middle(itemRect(bar, 4)));
    // Index 5 is in the same group as index 4, so checking it must release the one checked just
    // before.
    Robot::clickAt(bar, middle(itemRect(bar, 5)));
    EXPECT_FALSE(checked(bar, kZoomIn));
    EXPECT_TRUE(checked(bar, kZoomOut));
    // The group rule must hold for a check set by message too, not only for clicks.
    SendMessageA(bar, TB_CHECKBUTTON, kZoomIn, MAKELONG(TRUE, 0));
    EXPECT_FALSE(checked(bar, kZoomOut));
    // TB_SETSTATE replaces the whole state, so the enabled flag has to be given again to be kept.
    SendMessageA(bar, TB_SETSTATE, kToggle, MAKELONG(TBSTATE_ENABLED | TBSTATE_INDETERMINATE, 0));
    EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONINDETERMINATE, kToggle, 0));
}

TEST_F(ToolBarTest, ButtonsSeparatorsAndSizes)
{
    HWND bar = makeBar();
    // Separators count as buttons: four real ones and two separators make 6.
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 6);
    EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOINDEX, kZoomOut, 0), 5);
    TBBUTTON button{};
    ASSERT_TRUE(SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button)));
    EXPECT_EQ(button.fsStyle, TBSTYLE_SEP);
    // The separator's width is the 8 given in place of an image index.
    EXPECT_EQ(rectWidth(itemRect(bar, 1)), 8);
    // A button hidden as a separator of width 0 leaves no gap.
    SendMessageA(bar, TB_DELETEBUTTON, 2, 0);
    // It takes the place and the id of the deleted check button, so the buttons after it keep
    // their indexes.
    TBBUTTON hidden{0, kToggle, 0, TBSTYLE_SEP, {}, 0, -1};
    SendMessageA(bar, TB_INSERTBUTTONA, 2, reinterpret_cast<LPARAM>(&hidden));
    EXPECT_EQ(rectWidth(itemRect(bar, 2)), 0);
    // Items 2 and 3 both have width 0, so button 4 must start exactly where the gap at index 1
    // ends.
    EXPECT_EQ(itemRect(bar, 4).left, itemRect(bar, 1).right);

    // Width is in the low word and height in the high word: images of 25 x 26, then buttons of 33
    // x 30.
    SendMessageA(bar, TB_SETBITMAPSIZE, 0, MAKELONG(25, 26));
    SendMessageA(bar, TB_SETBUTTONSIZE, 0, MAKELONG(33, 30));
    RECT r = itemRect(bar, 0);
    EXPECT_EQ(rectWidth(r), 33);
    EXPECT_EQ(rectHeight(r), 33);  // the image's 26 and the edges do not fit in 30
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    RECT window, client;
    GetWindowRect(bar, &window);
    GetClientRect(parent, &client);
    // TB_AUTOSIZE also stretches the bar over the parent's whole client width.
    EXPECT_EQ(rectWidth(window), client.right);
    EXPECT_GE(rectHeight(window), 33);
}

TEST_F(ToolBarTest, TextsGoBelowTheImagesOrBesideThemInTheListStyle)
{
    // The first pass has the texts below the images, the second beside them. DWORD{0} gives both
    // entries of the list the same type.
    for (DWORD style : {DWORD{0}, TBSTYLE_LIST}) {
        HWND bar = makeBar(style);
        // Measured before any text is set, as the base for the growth checked further down.
        int plainHeight = rectHeight(itemRect(bar, 0));
        int plainWidth = rectWidth(itemRect(bar, 0));
        // Each string ends with a zero and the list with one more, which the literal's own
        // terminator supplies. The result is the index of the first string, 0.
        EXPECT_EQ(
            SendMessageA(bar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>("&Open file\0Print\0")),
            0);
        TBBUTTONINFOA info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_TEXT;
        info.pszText = const_cast<char*>("Print");
        SendMessageA(bar, TB_SETBUTTONINFOA, kToggle, reinterpret_cast<LPARAM>(&info));
        // Open gets its text by way of the string list: the button is read first, then deleted,
        // and inserted again at index 0 with string 0. After the deletion there would be nothing
        // left to read.
        TBBUTTON open{};
        SendMessageA(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&open));
        SendMessageA(bar, TB_DELETEBUTTON, 0, 0);
        open.iString = 0;
        SendMessageA(bar, TB_INSERTBUTTONA, 0, reinterpret_cast<LPARAM>(&open));
        char text[32];
        // The length includes the ampersand: "&Open file" has 10 characters.
        EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONTEXTA, kOpen, reinterpret_cast<LPARAM>(text)), 10);
        RECT r = itemRect(bar, 0);
        if (style == TBSTYLE_LIST) {
            EXPECT_GT(rectWidth(r), plainWidth + 30) << "list";
            int ink = 0;
            // Starts 24 pixels in, beyond the 16-pixel image and its margin, so that dark pixels
            // found here belong to the text.
            for (int x = r.left + 24; x < r.right - 2; ++x)
                ink += kez::test::isDark(pixelOf(bar, x, (r.top + r.bottom) / 2));
            EXPECT_GT(ink, 0) << "the text beside the image";
        } else {
            EXPECT_GT(rectHeight(r), plainHeight + 8) << "below";
            // Index 2 carries the shorter "Print", so equal widths show that the longest text sets
            // the width for all.
            EXPECT_EQ(rectWidth(itemRect(bar, 2)), rectWidth(r));  // all buttons alike
        }
        // The next pass creates a bar with the same id under the same parent, so this one has to
        // go first.
        DestroyWindow(bar);
    }
}

TEST_F(ToolBarTest, HoveringAButtonAsksTheParentForItsTip)
{
    HWND bar = makeBar();
    HWND tips = reinterpret_cast<HWND>(SendMessageA(bar, TB_GETTOOLTIPS, 0, 0));
    ASSERT_TRUE(tips);
    // Answers the request for text by writing into the notification's own buffer. The header
    // arrives as const, hence the cast. The 14 letters and the terminator fit in the 80 characters
    // of szText.
    kez::test::notifyHook() = [](const NMHDR& header) {
        if (header.code == TTN_NEEDTEXTA)
            std::strcpy(
                const_cast<NMTTDISPINFOA&>(reinterpret_cast<const NMTTDISPINFOA&>(header)).szText,
                "Open a vehicle");
    };
    MessageLog log;
    watchParent(log);
    Robot::moveTo(bar, middle(itemRect(bar, 0)));
    // The tip waits half a second, so nothing shows until the clock has moved 500 ms. The expected
    // wParam is kOpen: the bar uses the command id as the tool's id.
    Robot::stepClock(500);
    EXPECT_SEQUENCE(log, kHover, "half a second over Open");
    EXPECT_TRUE(IsWindowVisible(tips));
    // This point is away from the bar's button, so the tip must disappear.
    Robot::moveTo(parent, {300, 300});
    Robot::stepClock(200);
    EXPECT_FALSE(IsWindowVisible(tips));
}

TEST_F(ToolBarTest, ButtonStatesAreDrawn)
{
    HWND bar = makeBar();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    RECT open = itemRect(bar, 0);
    POINT c = middle(open);
    // The middle of the button lies within its image, so the pixel has the plain colour of image
    // 0.
    EXPECT_EQ(pixelOf(bar, c.x, c.y), kImageColors[0]);
    EXPECT_EQ(pixelOf(bar, open.left, open.top), GetSysColor(COLOR_3DLIGHT));  // raised

    // Pressed: sunken edge, image one pixel down and right.
    POINT screen = c;
    // The input functions take screen coordinates, while the button's rectangle is in client
    // coordinates.
    ClientToScreen(bar, &screen);
    Input::mouseMove(screen);
    // Press and release are sent apart, because the sunken edge can only be seen while the button
    // is held down.
    Input::mouseButton(MouseButton::Left, true, screen);
    Robot::pump();
    EXPECT_EQ(pixelOf(bar, open.left, open.top), GetSysColor(COLOR_BTNSHADOW));
    // Released before the next checks, so that the bar no longer holds a pressed button.
    Input::mouseButton(MouseButton::Left, false, screen);
    Robot::pump();

    // Checked: a dotted face around the image.
    SendMessageA(bar, TB_CHECKBUTTON, kToggle, MAKELONG(TRUE, 0));
    RECT toggle = itemRect(bar, 2);
    // The dots alternate from pixel to pixel, so two neighbours in one row must differ, whereas a
    // plain face would give equal colours.
    COLORREF a = pixelOf(bar, toggle.left + 3, toggle.top + 3);
    COLORREF b = pixelOf(bar, toggle.left + 4, toggle.top + 3);
    EXPECT_NE(a, b);

    // Disabled: the image's colour is gone, its shape embossed in the shadow colour.
    SendMessageA(bar, TB_ENABLEBUTTON, kOpen, MAKELONG(FALSE, 0));
    EXPECT_EQ(pixelOf(bar, c.x, c.y), GetSysColor(COLOR_BTNSHADOW));
    // The pixel is not the face colour either, so the image's shape is still drawn and has not
    // just vanished.
    EXPECT_NE(pixelOf(bar, c.x, c.y), face);
}

}  // namespace
