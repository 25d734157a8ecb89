// The shell's pieces outside the application object: the named bitmaps and their recolouring,
// the owner-drawn menu, and the splash window's ticks.

#include <memory>

#include "platform/resources/Modules.h"
#include "shell/controls/BmMenu.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/SplashScreen.h"
#include "tests/platform/GuiTestSupport.h"
#include "tests/shell/BitmapPixel.h"

namespace kez {
namespace {

// Loads the resource library, the system colours and the named bitmaps before a test body runs,
// then checks the controls against values that the code itself reports, such as colors() and
// GetSystemMetrics, so the tests don't depend on one colour scheme. The colours are loaded before
// the bitmaps because the tests expect a loaded picture to carry its scheme colour already. The
// menu test relies on the same bitmap set, as an item names its picture and must get the object
// that findBitmap returns. The splash test moves time by stepping the robot's clock instead of
// waiting.
class ShellControlsTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        library_ = LoadLibraryA((std::string(KEZ_BIN) + "/TELSVGA.DLL").c_str());
        ASSERT_NE(library_, nullptr);
        loadSystemColors();
        loadNamedBitmaps(library_);
    }
    void TearDown() override
    {
        // The bitmaps came from the library, so they are freed while it is still loaded.
        freeNamedBitmaps();
        FreeLibrary(library_);
        test::GuiTest::TearDown();
    }

    // A pixel of a bitmap.
    static COLORREF pixel(HBITMAP bitmap, int x, int y) { return test::bitmapPixel(bitmap, x, y); }

    HMODULE library_ = nullptr;
};

TEST_F(ShellControlsTest, NamedBitmapsTakeTheColourOfTheirKindAndAreFoundWithoutCase)
{
    struct Case {
        const char* name;
        COLORREF expected;
    };
    // The pictures' corners are the light grey that recolouring replaces.
    const Case cases[] = {
        {"PARTSU", colors().window},    {"arrow", colors().window},
        {"DnrFeat", colors().buttonFace}, {"PHONEH", colors().jump},
        {"BACK", colors().menu},        {"ShopDesk", colors().buttonFace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HBITMAP bitmap = findBitmap(c.name);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(pixel(bitmap, 0, 0), c.expected);
    }
    EXPECT_EQ(findBitmap("NOSUCHPICTURE"), nullptr);
    EXPECT_EQ(findBitmap(""), nullptr);

    // A colour-scheme change recolours the same bitmap objects.
    HBITMAP parts = findBitmap("PARTSU");
    // Paints the picture back to light grey first. Without this the corner would still have the
    // window colour from SetUp, and the last check would pass even if the reload did nothing.
    recolorBitmap(parts, RGB(192, 192, 192));
    reloadNamedBitmaps(library_);
    EXPECT_EQ(findBitmap("PARTSU"), parts);
    EXPECT_EQ(pixel(parts, 0, 0), colors().window);
}

TEST_F(ShellControlsTest, MenuItemsMeasureTheirPictureTextAndTitleFont)
{
    BmMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.appendItem(MF_STRING, 10, "", "Brakes", 0);
    // 0x40 is a bit outside the title and colour flags, added to see that the stored record drops
    // it.
    menu.appendItem(MF_STRING, 11, "", "Brakes", BmMenuItem::kTitle | 0x40);
    menu.appendItem(MF_STRING, 12, "DNRFEAT", "Brakes", BmMenuItem::kJumpColor);
    menu.appendItem(MF_SEPARATOR, 0, "", "", 0);
    ASSERT_EQ(menu.items().size(), 4u);
    EXPECT_EQ(menu.items()[1]->flags, BmMenuItem::kTitle);  // only the title and colour flags
    EXPECT_EQ(menu.items()[0]->bitmap, nullptr);
    EXPECT_EQ(menu.items()[2]->bitmap, findBitmap("DNRFEAT"));

    auto measure = [&](int index) {
        MEASUREITEMSTRUCT m{};
        // An owner-drawn item is recognised by its itemData, so the request carries the address of
        // the record, as a real WM_MEASUREITEM would.
        m.itemData = reinterpret_cast<ULONG_PTR>(menu.items()[static_cast<size_t>(index)].get());
        menu.MeasureItem(&m);
        return SIZE{static_cast<LONG>(m.itemWidth), static_cast<LONG>(m.itemHeight)};
    };
    SIZE plain = measure(0), title = measure(1), picture = measure(2);
    EXPECT_GE(plain.cy, GetSystemMetrics(SM_CYMENU));
    EXPECT_GE(title.cy, plain.cy + BmMenu::kTitleExtraHeight - 1);
    EXPECT_EQ(picture.cx, plain.cx + 32);  // the picture's width beside the same text
    EXPECT_EQ(menu.widestItem(), std::max({plain.cx, title.cx, picture.cx}));

    // Deleting the separator keeps every record; deleting an item drops its own.
    menu.deleteItemAt(3);
    EXPECT_EQ(menu.items().size(), 4u);
    menu.deleteItemAt(0);
    ASSERT_EQ(menu.items().size(), 3u);
    EXPECT_EQ(menu.items()[0]->id, 11);
    // The separator's record outlives its menu entry, so the two counts differ: records 11, 12 and
    // the separator's make 3, while the menu itself holds 2 items.
    EXPECT_EQ(menu.GetMenuItemCount(), 2);
}

TEST_F(ShellControlsTest, TheSplashWindowIsDoneAtItsFirstTickAndClosesAtItsThird)
{
    SplashScreen splash(library_);
    EXPECT_EQ(splash.size().cx, 480);
    splash.show(1);
    ASSERT_NE(splash.window(), nullptr);
    EXPECT_EQ(splashEdition(), 1);
    RECT r;
    GetWindowRect(splash.window(), &r);
    // Half of the 480 pixel width is 240, so the left edge puts the window in the middle of the
    // screen's client width.
    EXPECT_EQ(r.left, GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 240);

    platform::Robot::stepClock(SplashScreen::kTickMs);
    EXPECT_TRUE(splash.done());
    EXPECT_NE(splash.window(), nullptr);
    // One tick has passed already; two more tick lengths bring the count to 3, where the window
    // goes.
    platform::Robot::stepClock(2 * SplashScreen::kTickMs, SplashScreen::kTickMs);
    EXPECT_EQ(splash.ticks(), 3);
    EXPECT_EQ(splash.window(), nullptr);
}

}  // namespace
}  // namespace kez
