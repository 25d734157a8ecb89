// The font dialog: the lists and the start from a LOGFONT, what the caller gets back, the
// refusals of typed faces and sizes, the hook and a face change that keeps the style, and the
// errors.

#include <cstring>
#include <gtest/gtest.h>

#include "platform/gui/FontDialog.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/controls/ControlTestSupport.h"

using namespace platform;
using namespace kez::test;

namespace {

// choice_ points at font_, and both live in the fixture, so a test can read the result in font_
// after the dialog has ended. Copies of choice_ share that same font_.
class FontDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        MessageBoxes::clearLog();
        HDC screen = GetDC(nullptr);
        ppi_ = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        // A negative lfHeight asks for a character height, not a cell height. Ten points at 96
        // pixels per inch are 10 * 96 / 72, rounded to 13, so the field holds -13.
        font_.lfHeight = -MulDiv(10, ppi_, 72);
        font_.lfWeight = FW_BOLD;
        std::strcpy(font_.lfFaceName, "Times New Roman");
        choice_.lStructSize = sizeof choice_;
        choice_.hwndOwner = topLevel();
        choice_.lpLogFont = &font_;
        // CF_INITTOLOGFONTSTRUCT makes the dialog start from font_, and CF_LIMITSIZE puts the two
        // size limits below into force.
        choice_.Flags = CF_SCREENFONTS | CF_ANSIONLY | CF_LIMITSIZE | CF_INITTOLOGFONTSTRUCT;
        choice_.nSizeMin = 2;
        choice_.nSizeMax = 24;
    }
    void TearDown() override
    {
        MessageBoxes::clearScript();
        DialogTest::TearDown();
    }

    // Answers TRUE when the dialog ended with OK. An action that leaves the dialog open, as after
    // a refused entry, gives FALSE.
    BOOL run(std::function<void(HWND)> action)
    {
        Robot::onModal([this, action](HWND dialog) {
            // Emptied first so that a message box refusing an entry does not run the action again
            // on itself.
            Robot::onModal({});
            action(dialog);
        });
        return ChooseFontA(&choice_);
    }

    static std::vector<std::string> listed(HWND dialog, int id)
    {
        std::vector<std::string> items;
        HWND combo = GetDlgItem(dialog, id);
        for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
            // Face names are shorter than LF_FACESIZE, 32 characters, and styles and sizes are
            // short too, so the text fits.
            char text[64] = {};
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.emplace_back(text);
        }
        return items;
    }

    int ppi_ = 96;
    LOGFONTA font_{};
    CHOOSEFONTA choice_{};
};

// As the platform's font dialog shows them, the face, style and size lists are open below their
// fields, whole inside the dialog, and follow what is typed into the field.
TEST_F(FontDialogTest, ItsListsAreOpenBelowTheirFieldsAndFollowWhatIsTyped)
{
    run([&](HWND dialog) {
        RECT client;
        // This is the whole window in screen coordinates, the same system as the rectangles read
        // below, so they can be compared directly.
        GetWindowRect(dialog, &client);
        for (int id : {cmb1, cmb2, cmb3}) {
            SCOPED_TRACE(id);
            HWND combo = GetDlgItem(dialog, id);
            // The open list is a child window of the combo box, found by its class because it is
            // not a direct child of the dialog.
            HWND list = FindWindowExA(combo, nullptr, WC_LISTBOXA, nullptr);
            ASSERT_TRUE(list);
            EXPECT_TRUE(IsWindowVisible(list));
            RECT field, open;
            GetWindowRect(combo, &field);
            GetWindowRect(list, &open);
            EXPECT_GT(open.top, field.top);
            // The list reaches down to the combo's own bottom edge, while its top lies below the
            // top of the field.
            EXPECT_EQ(open.bottom, field.bottom);
            EXPECT_LT(open.bottom, client.bottom);
            EXPECT_GT(open.bottom - open.top, 3 * SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
        }
        Robot::typeInto(dialog, cmb1, "Cou");
        // Typing selects the matching entry in the list but must not complete the text in the
        // field.
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb1)), "Cou");
        auto selected = SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL answers -1 for no selection, which would turn into a huge index in the cast
        // below, so the test stops here first.
        ASSERT_GE(selected, 0);
        EXPECT_EQ(listed(dialog, cmb1)[static_cast<size_t>(selected)], "Courier New");
        Robot::click(dialog, IDCANCEL);
    });
}

TEST_F(FontDialogTest, ItStartsFromTheLogFontAndAnswersTheChosenFont)
{
    // With CF_USESTYLE the dialog writes the chosen style's name back here, so the buffer must
    // hold LF_FACESIZE characters.
    char style[LF_FACESIZE] = {};
    choice_.Flags |= CF_SHOWHELP | CF_USESTYLE;
    choice_.lpszStyle = style;
    BOOL ok = run([&](HWND dialog) {
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb1)), "Times New Roman");
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb2)), "Bold");
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb3)), "10");
        std::vector<std::string> faces = listed(dialog, cmb1);
        EXPECT_NE(std::find(faces.begin(), faces.end(), "Courier New"), faces.end());
        EXPECT_EQ(std::find(faces.begin(), faces.end(), "Symbol"), faces.end());  // ANSI only
        // The upper limit of 24 ends the list, but the lower limit of 2 adds no entries below 8;
        // smaller sizes can still be typed.
        EXPECT_EQ(listed(dialog, cmb3),
                  (std::vector<std::string>{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"}));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, pshHelp)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, chx2)));  // no effects asked for
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, psh3)));
        // The dialog tells the font selected so far.
        LOGFONTA now{};
        SendMessageA(dialog, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&now));
        EXPECT_STREQ(now.lfFaceName, "Times New Roman");
        EXPECT_EQ(now.lfWeight, FW_BOLD);
        // This changes the style without OK, so the checks on font_ below show that an abandoned
        // choice does not reach the caller.
        Robot::chooseComboItem(dialog, cmb2, 1);
    });
    ASSERT_FALSE(ok);  // nobody pressed OK
    // Zero tells a cancelled dialog from a failed one, since ChooseFontA returns FALSE for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(font_.lfFaceName, "Times New Roman");  // untouched

    Robot::answerFontDialog("Courier New", "8.5");
    ASSERT_TRUE(ChooseFontA(&choice_));
    EXPECT_STREQ(font_.lfFaceName, "Courier New");
    // The size is counted in tenths of a point, so 8.5 is 85 and the divisor is 72 * 10. At 96
    // pixels per inch that is 11.33, giving a height of -11.
    EXPECT_EQ(font_.lfHeight, -MulDiv(85, ppi_, 720));
    EXPECT_EQ(font_.lfWeight, FW_BOLD);  // the new face kept the style
    EXPECT_EQ(font_.lfItalic, 0);
    // The two lowest bits hold the pitch and the higher ones the font family, which is masked out
    // here.
    EXPECT_EQ(font_.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_EQ(choice_.iPointSize, 85);
    EXPECT_EQ(choice_.nFontType, SCREEN_FONTTYPE | BOLD_FONTTYPE);
    EXPECT_STREQ(style, "Bold");
    EXPECT_TRUE(MessageBoxes::log().empty());
}

struct TypedCase {
    const char* name;
    DWORD flags;
    const char* face;
    const char* size;
    const char* message;  // part of the message box that refuses it, or null when accepted
};

TEST_F(FontDialogTest, TypedFacesAndSizesAreCheckedBeforeTheDialogEnds)
{
    // Both ends of the size range count as inside: 2 is accepted, while 1.5 and 25 are refused.
    // One decimal is allowed because sizes are kept in tenths, so 10.25 is refused as a number
    // before its range matters.
    const TypedCase cases[] = {
        {"listed face", 0, "Arial", "12", nullptr},
        {"unlisted face taken as typed", 0, "Shop Gothic", "12", nullptr},
        {"unlisted face refused", CF_FORCEFONTEXIST, "Shop Gothic", "12", "no font with that name"},
        {"no face", 0, "", "12", "no font with that name"},
        {"smallest size", 0, "Arial", "2", nullptr},
        {"too large", 0, "Arial", "25", "between 2 and 24 points"},
        {"too small", 0, "Arial", "1.5", "between 2 and 24 points"},
        {"not a number", 0, "Arial", "ten", "must be a number"},
        {"two decimals", 0, "Arial", "10.25", "must be a number"},
    };
    for (const TypedCase& c : cases) {
        // Assigned rather than added, which drops CF_INITTOLOGFONTSTRUCT: a case does not start
        // from the font the previous one left in font_.
        choice_.Flags = CF_SCREENFONTS | CF_LIMITSIZE | c.flags;
        MessageBoxes::clearLog();
        BOOL ok = run([&](HWND dialog) {
            Robot::typeInto(dialog, cmb1, c.face);
            Robot::typeInto(dialog, cmb3, c.size);
            Robot::click(dialog, IDOK);
        });
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            // back() on an empty log is undefined, so the test must stop here if no box appeared.
            ASSERT_FALSE(MessageBoxes::log().empty()) << c.name;
            EXPECT_NE(MessageBoxes::log().back().text.find(c.message), std::string::npos) << c.name;
        } else {
            // This holds for an unlisted face as well: without CF_FORCEFONTEXIST, "Shop Gothic" is
            // handed back exactly as typed.
            EXPECT_STREQ(font_.lfFaceName, c.face) << c.name;
            EXPECT_TRUE(MessageBoxes::log().empty()) << c.name;
        }
    }
}

// A hook like a program's own: it sees the structure first, and on a new face puts the style
// list back to its first entry, telling the dialog as a user's choice would; the dialog's own
// handling of the new face then keeps that style.
UINT_PTR regularOnNewFace(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* choice = reinterpret_cast<CHOOSEFONTA*>(lParam);
        SetWindowTextA(dialog, reinterpret_cast<const char*>(choice->lCustData));
        return TRUE;
    }
    // The second condition skips the reset when the first style is already selected, so the dialog
    // gets no needless notification.
    if (message == WM_COMMAND && LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE &&
        SendDlgItemMessageA(dialog, cmb2, CB_GETCURSEL, 0, 0) != 0) {
        SendDlgItemMessageA(dialog, cmb2, CB_SETCURSEL, 0, 0);
        // CB_SETCURSEL sends no notification by itself, so the dialog would not learn of the new
        // style without this. The message passes through this hook again, but carries cmb2 and so
        // does not match the test above.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb2, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb2)));
    }
    // FALSE lets the dialog go on to handle the same message, which happens after the style has
    // been reset.
    return FALSE;
}

TEST_F(FontDialogTest, AHookSeesTheStructureAndCanResetTheStyleOnANewFace)
{
    choice_.Flags |= CF_ENABLEHOOK | CF_EFFECTS;
    choice_.lpfnHook = regularOnNewFace;
    choice_.lCustData = reinterpret_cast<LPARAM>("Window Font");
    // Together with the bold weight from SetUp this makes the dialog start at "Bold Italic", so
    // the hook has something to reset.
    font_.lfItalic = 1;
    font_.lfUnderline = 1;
    BOOL ok = run([&](HWND dialog) {
        EXPECT_EQ(windowText(dialog), "Window Font");
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb2)), "Bold Italic");
        EXPECT_EQ(IsDlgButtonChecked(dialog, chx2), BST_CHECKED);
        // A start index of -1 searches the whole list from its first entry.
        auto arial = SendDlgItemMessageA(dialog, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("Arial"));
        Robot::chooseComboItem(dialog, cmb1, static_cast<int>(arial));
        EXPECT_EQ(windowText(GetDlgItem(dialog, cmb2)), "Regular");
        // chx1 is strikeout and chx2 underline. The hook resets only the style, so underline
        // survives from font_ and strikeout is added.
        Robot::setCheck(dialog, chx1, true);
        Robot::click(dialog, IDOK);
    });
    ASSERT_TRUE(ok);
    EXPECT_STREQ(font_.lfFaceName, "Arial");
    EXPECT_EQ(font_.lfWeight, FW_NORMAL);
    EXPECT_EQ(font_.lfItalic, 0);
    EXPECT_EQ(font_.lfUnderline, 1);
    EXPECT_EQ(font_.lfStrikeOut, 1);
    EXPECT_EQ(choice_.nFontType, SCREEN_FONTTYPE | REGULAR_FONTTYPE);
}

TEST_F(FontDialogTest, FailuresAreToldByTheExtendedError)
{
    // Each failure starts from a fresh copy of the valid choice_, so a single thing is wrong at a
    // time. No robot action is set, because the calls must fail before a dialog opens.
    CHOOSEFONTA choice = choice_;
    // The structure in memory is still complete; only the size it claims is wrong.
    choice.lStructSize = sizeof choice - 4;
    EXPECT_FALSE(ChooseFontA(&choice));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);

    choice = choice_;
    choice.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFontA(&choice));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);

    choice = choice_;
    // Without a flag naming a source of fonts there is nothing to list, which has an error code of
    // its own.
    choice.Flags &= ~CF_SCREENFONTS;
    EXPECT_FALSE(ChooseFontA(&choice));
    EXPECT_EQ(CommDlgExtendedError(), CFERR_NOFONTS);

    choice = choice_;
    choice.Flags |= CF_ENABLETEMPLATE;
    choice.lpTemplateName = MAKEINTRESOURCEA(4321);
    EXPECT_FALSE(ChooseFontA(&choice));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_FINDRESFAILURE);
}

}  // namespace
