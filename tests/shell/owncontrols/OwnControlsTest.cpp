// The program's own controls: the buttons' kinds, looks and latching, the link button's clicks,
// cursor and font, the colour swatch over the scroll area, the resource picture, the edit and
// spin fields, the rich-edit box and the boxed label.

#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/owncontrols/ARichEditCtrl.h"
#include "shell/owncontrols/CVRMLabel.h"
#include "shell/owncontrols/ColorView.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/pages/ADib.h"
#include "tests/shell/owncontrols/ShellFixture.h"

namespace kez::test {
namespace {

// Adds two helpers to the shell fixture: one swaps the resource module for the length of a call,
// the other puts a control into the view and has it painted.
class OwnControlsTest : public ShellFixture {
protected:
    // The test pack's resources stand in for the resource library while `use` runs.
    template <typename Use>
    void withTestPack(Use use)
    {
        HMODULE pack = LoadLibraryA(KEZ_TEST_PACK);
        // A failed assertion returns from this helper only: `use` is then skipped, but the calling
        // test goes on.
        ASSERT_NE(pack, nullptr);
        HINSTANCE library = AfxGetResourceHandle();
        AfxSetResourceHandle(pack);
        use();
        // The old handle goes back before the pack is freed, or it would for a moment name an
        // unloaded module. A failed assertion inside `use` leaves only the lambda, so these two
        // lines still run.
        AfxSetResourceHandle(library);
        FreeLibrary(pack);
    }

    template <typename Control>
    Control* add(Control* control)
    {
        // Painting at once lets a test read pixels straight after adding. The control comes back
        // with its own type, so the caller needs no cast.
        view().addControl(control);
        view().UpdateWindow();
        return control;
    }
};

TEST_F(OwnControlsTest, ButtonFlagsChooseTheKindOfButton)
{
    start();
    struct Case {
        std::uint32_t flags;
        DWORD type;  // the button type and left-text bits
        bool visible, checked;
    };
    // The first row gives two kinds together, and the push button wins over the radio button. The
    // hidden row must still get its type although it is not visible.
    const Case cases[] = {
        {AButton::kPushButton | AButton::kRadioButton, BS_PUSHBUTTON, true, false},
        {AButton::kCheckBox | AButton::kChecked, BS_AUTOCHECKBOX, true, true},
        {AButton::kThreeState | AButton::kTextLeft, BS_AUTO3STATE | BS_LEFTTEXT, true, false},
        {AButton::kRadioButton | AButton::kHidden, BS_AUTORADIOBUTTON, false, false},
        {AButton::kLatching, BS_OWNERDRAW, true, false},
    };
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto* button = add(new AButton(RECT{0, 0, 80, 20}, "Go", id++, nullptr, c.flags));
        // 0x2F keeps the low four bits, which hold the button type, and 0x20, which is
        // BS_LEFTTEXT; the window style bits would spoil the comparison.
        EXPECT_EQ(button->GetStyle() & 0x2F, c.type);
        EXPECT_EQ(button->IsWindowVisible() != FALSE, c.visible);
        EXPECT_EQ(button->SendMessage(BM_GETCHECK) == BST_CHECKED, c.checked);
    }
}

TEST_F(OwnControlsTest, OwnerDrawnButtonsDrawRaisedPushedAndHighlightedLooks)
{
    start();
    const ColorTable& c = colors();
    auto* button = add(new AButton(RECT{10, 10, 90, 40}, "Go", 310, nullptr, AButton::kOwnerDrawn));
    auto px = [&](int x, int y) { return clientPixel(*button, x, y); };
    // The button is 80 x 30, so 79,29 is its last pixel. Raised, the top left is light and the
    // bottom right dark; pushed, the two change places.
    EXPECT_EQ(px(0, 0), c.buttonHighlight);
    EXPECT_EQ(px(2, 2), c.buttonHighlight);
    EXPECT_EQ(px(79, 29), c.buttonShadow);
    button->setPressed(1);
    EXPECT_EQ(px(0, 0), c.buttonShadow);
    EXPECT_EQ(px(2, 2), c.buttonShadow);
    EXPECT_EQ(px(79, 29), c.buttonHighlight);

    // A bitmap button's picture sits in the middle and turns inverted while highlighted.
    HBITMAP bitmap = findBitmap("PARTSU");
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    // The button is 20 pixels larger than the bitmap both ways, so a centred picture starts at
    // 10,10.
    auto* picture = add(new AButton(RECT{0, 50, info.bmWidth + 20, 50 + info.bmHeight + 20},
                                    "partsu", 311, nullptr, AButton::kBitmapButton));
    // The expected colour is read from the bitmap itself. A bitmap can be selected into only one
    // device context at a time, so it is taken out again before the button next paints it.
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    COLORREF centre = GetPixel(memory, info.bmWidth / 2, info.bmHeight / 2);
    SelectObject(memory, old);
    DeleteDC(memory);
    POINT at{10 + info.bmWidth / 2, 10 + info.bmHeight / 2};
    EXPECT_EQ(clientPixel(*picture, at.x, at.y), centre);
    picture->setHighlight(1);
    picture->Invalidate();
    picture->UpdateWindow();
    // The exclusive-or flips all 24 colour bits: 0xC0C0C0, for example, turns into 0x3F3F3F.
    EXPECT_EQ(clientPixel(*picture, at.x, at.y), centre ^ 0xFFFFFF);
}

TEST_F(OwnControlsTest, ALatchingButtonStaysPushedOnlyWhenReleasedInside)
{
    start();
    auto* button = add(new AButton(RECT{10, 10, 90, 40}, "Hold", 320, nullptr, AButton::kLatching));
    platform::Robot::click(view(), 320);
    EXPECT_EQ(button->pressed(), 1);
    // Released by hand, so that a 0 at the end shows that the second press did not latch.
    button->setPressed(0);
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 80 wide, so x = 200 is a release outside it.
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(button->pressed(), 0);
}

TEST_F(OwnControlsTest, ALinkButtonSendsItsIdWhileEnabledAndShowsItByFontCursorAndMark)
{
    start();
    new TestPage(&view(), 2, app_->features().currentFeature());
    auto* button = new ITButton(RECT{10, 10, 400, 60}, "PARTS", "Parts and labor", 401);
    button->setFont(10, 0, false);
    add(button);
    const RECT caption = *button->focusRect();
    int pictureWidth = placeInParent(button->picture()).right;
    // The caption starts at the next multiple of 8 after the picture: a picture 50 wide gives 50 /
    // 8 * 8 + 8 = 56. One of exactly 48 also gives 56, so there is always a gap.
    EXPECT_EQ(caption.left, pictureWidth / 8 * 8 + 8);
    POINT inCaption{caption.left + 2, (caption.top + caption.bottom) / 2};

    platform::Robot::clickAt(*button, inCaption);
    // The picture is a child window with the link button's own id, so a click on it sends the same
    // command as one on the caption.
    platform::Robot::click(*button, 401);  // the picture
    platform::Robot::clickAt(*button, POINT{395, 2});  // outside both
    EXPECT_EQ(calls(), (std::vector<std::string>{"command 401", "command 401"}));

    auto cursorOverCaption = [&] {
        // The pointer is moved first and the cursor message then sent by hand, so that the answer
        // belongs to the caption and not to an earlier position.
        platform::Robot::moveTo(*button, inCaption);
        button->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button->m_hWnd), HTCLIENT);
        return GetCursor();
    };
    auto font = [&] {
        // Reduces the font to two facts, bold and underlined, which are what tell an enabled link
        // from a disabled one.
        LOGFONTA lf{};
        GetObjectA(button->font(), sizeof lf, &lf);
        return std::make_pair(lf.lfWeight >= FW_BOLD, lf.lfUnderline != 0);
    };
    EXPECT_EQ(cursorOverCaption(), linkCursor());

    button->enable(false);
    // The two commands recorded earlier must go, or the check for no calls would fail.
    calls().clear();
    platform::Robot::clickAt(*button, inCaption);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(cursorOverCaption(), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(font(), std::make_pair(false, false));
    button->enable(true);
    EXPECT_EQ(font(), std::make_pair(true, true));

    // The focus mark fills the caption with the highlight colour.
    button->setCurrentLink(1);
    button->showFocus();
    button->UpdateWindow();
    EXPECT_EQ(clientPixel(*button, caption.left, caption.top), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(OwnControlsTest, AColorViewCoversTheWholeScrollArea)
{
    start();
    view().beginUpdate();
    view().setContentRect(RECT{0, 0, 2000, 1500});
    view().endUpdate();
    // The 10 x 10 rectangle has no effect on the result: the swatch takes the scroll area's 2000 x
    // 1500, and the pixel read below lies outside what was asked for.
    auto* swatch = add(new ColorView(RECT{0, 0, 10, 10}, RGB(10, 200, 30)));
    CRect client;
    swatch->GetClientRect(&client);
    EXPECT_EQ(client.Width(), 2000);
    EXPECT_EQ(client.Height(), 1500);
    swatch->UpdateWindow();
    EXPECT_EQ(clientPixel(*swatch, 50, 50), RGB(10, 200, 30));
}

TEST_F(OwnControlsTest, AResourcePictureTakesItsSizeAndDrawsItsRows)
{
    start();
    withTestPack([&] {
        // The right and bottom of 0 are replaced from the picture's own size of 4 x 2: 5 + 4 = 9
        // and 5 + 2 = 7.
        auto* picture = add(new ADib(RECT{5, 5, 0, 0}, "TWOROWS"));
        ASSERT_TRUE(picture->hasPicture());
        EXPECT_EQ(text(*picture->rect()), "5,5,9,7");
        // The rows differ in colour, so a picture drawn upside down would fail here.
        EXPECT_EQ(clientPixel(*picture, 0, 0), RGB(0, 255, 0));
        EXPECT_EQ(clientPixel(*picture, 3, 1), RGB(255, 0, 0));
        // The pack does hold this name, but as text, so the loader has to report failure and not
        // return a picture.
        EXPECT_FALSE(loadDibResource(AfxGetResourceHandle(), "NOTICE"));  // not a bitmap
    });
}

TEST_F(OwnControlsTest, EditAndSpinFieldsStartHiddenWithABorderAndRegisterTheirFigure)
{
    start();
    int figure = 0;
    auto* fig = reinterpret_cast<CommandStringFigure*>(&figure);
    auto* edit = add(new AEdit(RECT{0, 0, 100, 20}, 330, fig, ES_AUTOHSCROLL));
    auto* spin = add(new ASpinControl(RECT{100, 0, 120, 20}, 331, fig, 0));
    // The two fields have different types; the list of base pointers lets one loop check what they
    // share.
    for (GuiControl* field : std::initializer_list<GuiControl*>{edit, spin}) {
        EXPECT_FALSE(field->IsWindowVisible());
        EXPECT_TRUE(field->GetStyle() & WS_BORDER);
        EXPECT_TRUE(field->GetExStyle() & WS_EX_CLIENTEDGE);
        EXPECT_EQ(figureForControl(field->controlId()), fig);
    }
    char name[32]{};
    GetClassNameA(*spin, name, sizeof name);
    EXPECT_STREQ(name, "msctls_updown32");
    edit->SetWindowText("brake pads");
    setEditSelection(edit, 2, 5);
    // The message packs the start into the low word and the end into the high word. The end is
    // exclusive, so 2 to 5 selects "ake".
    EXPECT_EQ(edit->SendMessage(EM_GETSEL), MAKELONG(2, 5));
}

// A relayout makes the new fields before the old ones go: the old field's going must not take
// the new field's figure with it.
TEST_F(OwnControlsTest, AFieldGoingLeavesTheFigureOfANewerFieldWithItsId)
{
    start();
    int first = 0, second = 0;
    auto* oldFigure = reinterpret_cast<CommandStringFigure*>(&first);
    auto* newFigure = reinterpret_cast<CommandStringFigure*>(&second);
    auto* oldField = add(new AEdit(RECT{0, 0, 100, 20}, 332, oldFigure, ES_AUTOHSCROLL));
    // Both fields now use id 332, and the one registered last owns the entry.
    auto* newField = add(new AEdit(RECT{0, 30, 100, 50}, 332, newFigure, ES_AUTOHSCROLL));
    // Removing the entry by id alone would fail here: the old field may clear it only while it is
    // still its own.
    view().deleteControl(oldField);
    EXPECT_EQ(figureForControl(332), newFigure);
    view().deleteControl(newField);
    EXPECT_EQ(figureForControl(332), nullptr);
}

TEST_F(OwnControlsTest, TheRichEditBoxShowsTextReadOnlyAndKeepsItWhenAFileIsMissing)
{
    start();
    ARichEditCtrl box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 100), &frame(), 900));
    box.streamIn("{\\rtf1 Brake lines\\par}");
    // Create was not given this style, so the box adds it itself.
    EXPECT_TRUE(box.GetStyle() & ES_READONLY);
    CString shown;
    box.GetWindowText(shown);
    // Searches for the words instead of comparing the whole text, because the paragraph mark may
    // add a line end.
    EXPECT_NE(std::string(shown).find("Brake lines"), std::string::npos);

    // The earlier text must survive, so the box may not be emptied before the file is known to
    // open.
    box.showFile(dir_.file("missing.rtf"));
    CString after;
    box.GetWindowText(after);
    EXPECT_EQ(std::string(after), std::string(shown));

    withTestPack([&] {
        EXPECT_EQ(box.loadResourceText("NOTICE"), "Plain notice");
        // A missing resource gives an empty string, not an error.
        EXPECT_EQ(box.loadResourceText("NOSUCHTEXT"), "");
    });
}

TEST_F(OwnControlsTest, TheBoxedLabelDrawsItsTitleBandAndBody)
{
    start();
    CVRMLabel label;
    ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 80), &frame()));
    label.setTitle("Vehicle");
    label.setRowCount(2);
    label.setLabel(0, "Year");
    label.setValue(0, "1998");
    // With two rows only 0 and 1 exist, so a label for row 5 must be dropped and not stored past
    // the end.
    label.setLabel(5, "ignored");
    label.UpdateWindow();
    // The label is 200 x 80, so columns 0 and 199 are its black border. The title band shows at
    // 3,3 and the white body at 195,75.
    EXPECT_EQ(clientPixel(label, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(clientPixel(label, 3, 3), CVRMLabel::kTitleBandColor);
    EXPECT_EQ(clientPixel(label, 195, 75), RGB(255, 255, 255));
    EXPECT_EQ(clientPixel(label, 199, 75), RGB(0, 0, 0));
}

}  // namespace
}  // namespace kez::test
