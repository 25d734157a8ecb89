// Edit fields checked against the patterns, key filters, ranges and required flags of their
// string specifications.

#include <string>

#include "platform/os/StringTable.h"
#include "platform/resources/Modules.h"
#include "reusable/windows/RegexForm.h"
#include "tests/platform/GuiTestSupport.h"

namespace kez {
namespace {

using namespace BRReusable::MFCHelpers;

// String with four lines: the frame of the hint, the word for required fields, the message built
// around a hint, and the message for fields without one. The second line serves both as an
// addition to the hint and as the message for a missing value.
constexpr UINT kFormString = 9100;
constexpr UINT kCheckMessage = 0x8002;

// A dialog that answers the form's custom check with a set answer.
class CheckingDialog : public CDialog {
public:
    CheckingDialog() : CDialog(950u) {}
    LRESULT answer = 0;
    std::string asked;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kCheckMessage) {
            // The text is copied because lParam points to a string of the caller.
            asked = *reinterpret_cast<const std::string*>(lParam);
            EXPECT_EQ(HIWORD(wParam), 1);
            return answer;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

class RegexFormTest : public test::GuiTest {
protected:
    void SetUp() override
    {
        test::GuiTest::SetUp();
        // The dialog template comes from this pack, so it must be set before the dialog is
        // created.
        platform::ResourceModules::setProgramPack(std::string(KEZ_TEST_DIALOGS));
        platform::StringTable::add(kFormString,
                                   "%s\nrequired\nEnter %s\nThat value is not allowed");
        ASSERT_TRUE(dialog_.Create(950u));
    }
    void TearDown() override
    {
        dialog_.DestroyWindow();
        // The strings live in a table shared by the whole process and would otherwise reach later
        // tests. The u suffixes give the braced list a single type, without which the loop does
        // not compile.
        for (UINT id : {kFormString, 210u, 211u})
            platform::StringTable::remove(id);
        test::GuiTest::TearDown();
    }

    CheckingDialog dialog_;
};

// A specification is split at line breaks into name, value pattern, key pattern, hint and message,
// and parts at the end may be left out. A value part that starts with rgx: holds rules such as
// maxchars and minmax in place of a regular expression. Both bounds of minmax are allowed values.
TEST_F(RegexFormTest, FieldStatesForSpecificationsAndValues)
{
    struct Case {
        const char* spec;
        UINT flags;
        const char* value;
        int state;
    };
    const Case cases[] = {
        {"Count\n[0-9]+", 0, "12", kFieldValid},
        {"Count\n[0-9]+", 0, "12a", kFieldBad},            // the whole value must match
        {"Count\n[0-9]+", 0, "", kFieldValid},             // empty and optional
        {"Count\n[0-9]+", kFieldRequired, "", kFieldMissing},
        {"Name", kFieldRequired, "x", kFieldValid},        // no pattern
        {"Rate\nrgx:maxchars:3,minmax:int:1:100", 0, "100", kFieldValid},
        {"Rate\nrgx:maxchars:3,minmax:int:1:100", 0, "1", kFieldValid},
        {"Rate\nrgx:maxchars:3,minmax:int:1:100", 0, "0", kFieldBad},
        {"Rate\nrgx:maxchars:3,minmax:int:1:100", 0, "150", kFieldBad},
        {"Rate\nrgx:maxchars:3,minmax:int:1:100", 0, "abc", kFieldBad},  // converts to 0
        {"Tax\nrgx:minmax:double:0:1.5", 0, "1.25", kFieldValid},
        {"Tax\nrgx:minmax:double:0:1.5", 0, "1.75", kFieldBad},
        {"Tax\nrgx:minmax:long:0:1", 0, "9", kFieldValid},  // an unknown type checks nothing
        {"Tax\nrgx:minmax:int:0", 0, "9", kFieldValid},     // too few parts: ignored
        {"Code\n(?i)[a-f]{2}", 0, "Cd", kFieldValid},
    };
    for (const Case& c : cases) {
        platform::StringTable::add(210, c.spec);
        // The list of descriptors ends at the entry whose id is 0.
        const FieldDescriptor fields[] = {{210, c.flags, 24, 0}, {0, 0, 0, 0}};
        RegexForm form;
        form.attach(fields, &dialog_, kFormString, kCheckMessage);
        form.setFieldText(210, c.value);
        // The result counts the fields that failed. A missing value counts like a bad one, and the
        // state below tells them apart.
        EXPECT_EQ(form.checkAll(), c.state == kFieldValid ? 0 : 1) << c.spec << " / " << c.value;
        EXPECT_EQ(form.fieldSpec(210).state, c.state) << c.spec << " / " << c.value;
    }
}

TEST_F(RegexFormTest, HintsMessagesAndLimits)
{
    platform::StringTable::add(210, "Rate\nrgx:maxchars:3,minmax:int:1:100\n\nlabour rate");
    platform::StringTable::add(211, "Shop\n\n\n\nName the shop");
    const FieldDescriptor fields[] = {{210, kFieldRequired, 24, 0}, {211, 0, 24, 0}, {0, 0, 0, 0}};
    RegexForm form;
    form.attach(fields, &dialog_, kFormString, kCheckMessage);

    const FieldSpec& rate = form.fieldSpec(210);
    EXPECT_EQ(rate.name, "Rate");
    // The required flag adds the form string's second line in brackets; the message is built from
    // the bare hint.
    EXPECT_EQ(rate.hint, "labour rate (required)");
    EXPECT_EQ(rate.message, "Enter labour rate");
    // A message given in the specification wins over the one made from the form string.
    EXPECT_EQ(form.fieldSpec(211).message, "Name the shop");
    // An unknown id gives an empty specification with control id 0, not an error.
    EXPECT_EQ(form.fieldSpec(999).controlId, 0u);
    // The maxchars rule is also set as the length limit of the edit control, so it already acts
    // while the user types.
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog_.m_hWnd, 210), EM_GETLIMITTEXT, 0, 0), 3);

    form.setFieldText(210, "");
    form.setFieldText(211, "x");
    EXPECT_EQ(form.checkAll(), 1);
    EXPECT_EQ(form.invalidFields(), std::vector<UINT>{210});
    // The message depends on the state: an empty required field gives the word for missing values,
    // while 500, above the maximum of 100, gives the hint's message.
    EXPECT_EQ(form.messageText(form.fieldSpec(210)), "required");
    form.setFieldText(210, "500");
    form.checkAll();
    EXPECT_EQ(form.messageText(form.fieldSpec(210)), "Enter labour rate");

    // Typing into a bad field makes it valid again until its next check.
    SetWindowTextA(GetDlgItem(dialog_.m_hWnd, 210), "5");
    // The notification alone changes the state here, as no check runs between it and the
    // comparison.
    SendMessageA(dialog_.m_hWnd, WM_COMMAND, MAKEWPARAM(210, EN_CHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog_.m_hWnd, 210)));
    EXPECT_EQ(form.fieldSpec(210).state, kFieldValid);
}

TEST_F(RegexFormTest, DefaultMessagesWithoutHint)
{
    platform::StringTable::add(210, "Plain");
    const FieldDescriptor fields[] = {{210, 0, 0, 0}, {0, 0, 0, 0}};
    RegexForm form;
    form.attach(fields, &dialog_, kFormString, kCheckMessage);
    EXPECT_EQ(form.fieldSpec(210).message, "That value is not allowed");

    // Without the form string a built-in text is the last resort.
    platform::StringTable::remove(kFormString);
    RegexForm bare;
    bare.attach(fields, &dialog_, kFormString, kCheckMessage);
    EXPECT_EQ(bare.fieldSpec(210).message, "Bad Value");
}

TEST_F(RegexFormTest, KeyPatternRefusesCharactersButLetsControlKeysThrough)
{
    platform::StringTable::add(210, "Count\n\n[0-9]");
    const FieldDescriptor fields[] = {{210, 0, 0, 0}, {0, 0, 0, 0}};
    RegexForm form;
    form.attach(fields, &dialog_, kFormString, kCheckMessage);
    HWND edit = GetDlgItem(dialog_.m_hWnd, 210);
    SetWindowTextA(edit, "");
    // Keys go to the edit control itself, where the form can drop them before the control sees
    // them. Of the three, "a" does not match the key pattern and is lost.
    for (char key : std::string("1a2"))
        SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(key), 0);
    char text[16] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "12");
    // Backspace arrives as a character too and does not match [0-9]. It has to pass all the same,
    // or the user could not correct the field.
    SendMessageA(edit, WM_CHAR, VK_BACK, 0);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "1");
}

TEST_F(RegexFormTest, TheDialogsOwnCheck)
{
    platform::StringTable::add(210, "Folder\n\n\nwhere estimates go");
    platform::StringTable::add(211, "Other\n\n\nannotations");
    const FieldDescriptor fields[] = {{210, kFieldAskDialog, 24, 0}, {211, kFieldAskDialog, 24, 0},
                                      {0, 0, 0, 0}};
    RegexForm form;
    form.attach(fields, &dialog_, kFormString, kCheckMessage);
    form.setFieldText(210, "C:\\EST");
    form.setFieldText(211, "");  // empty and optional: the dialog is still asked

    dialog_.answer = 0;
    EXPECT_EQ(form.checkAll(), 0);
    EXPECT_EQ(dialog_.asked, "");

    dialog_.answer = 3;
    // Any of these nonzero answers makes a field bad. The count of 2 shows that the empty second
    // field was put to the dialog as well.
    EXPECT_EQ(form.checkAll(), 2);
    EXPECT_EQ(form.messageText(form.fieldSpec(210)), "Enter where estimates go");

    // The low word 2 marks the field bad and the high word 1 ends the run, which checkAll reports
    // as -1 in place of a count.
    dialog_.answer = 0x10002;  // bad, and stop checking
    EXPECT_EQ(form.checkAll(), -1);
    EXPECT_EQ(form.fieldSpec(210).state, kFieldBad);
    // The text of the first field is still the last one asked about, so the second field was not
    // reached.
    EXPECT_EQ(dialog_.asked, "C:\\EST");
}

TEST_F(RegexFormTest, AnInvalidPatternLeavesTheFormUnattached)
{
    platform::StringTable::add(210, "Broken\n([0-9]");
    const FieldDescriptor fields[] = {{210, 0, 0, 0}, {0, 0, 0, 0}};
    RegexForm form;
    // The group is never closed, so the expression cannot be compiled. The exception reaches the
    // caller, and the form must then hold neither a window nor part of its fields.
    EXPECT_THROW(form.attach(fields, &dialog_, kFormString, kCheckMessage), boost::regex_error);
    EXPECT_EQ(form.window(), nullptr);
    EXPECT_EQ(form.fieldSpec(210).controlId, 0u);
}

TEST_F(RegexFormTest, FocusShowsTheHintBesideTheField)
{
    platform::StringTable::add(210, "Rate\n\n\nlabour rate");
    const FieldDescriptor fields[] = {{210, 0, 24, 0}, {0, 0, 0, 0}};
    RegexForm form;
    // With no delay the hint is up as soon as the focus message returns, so the test need not wait
    // for a timer.
    form.hintDelay = 0;
    form.attach(fields, &dialog_, kFormString, kCheckMessage);
    HWND edit = GetDlgItem(dialog_.m_hWnd, 210);
    SendMessageA(dialog_.m_hWnd, WM_COMMAND, MAKEWPARAM(210, EN_SETFOCUS), reinterpret_cast<LPARAM>(edit));
    ASSERT_TRUE(IsWindowVisible(form.popup().m_hWnd));
    RECT control{}, popup{};
    GetWindowRect(edit, &control);
    GetWindowRect(form.popup().m_hWnd, &popup);
    // The 24 is the third value of the field's descriptor, the gap between the control and its
    // hint. Both rectangles are in screen coordinates.
    EXPECT_EQ(popup.left, control.right + 24);
    SendMessageA(dialog_.m_hWnd, WM_COMMAND, MAKEWPARAM(210, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
    EXPECT_FALSE(IsWindowVisible(form.popup().m_hWnd));
}

}  // namespace
}  // namespace kez
