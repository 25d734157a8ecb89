// The X11 display's keys: what an X key event stands for, and the characters that reach an edit
// control when an X server sends the keys a US keyboard types them with.

#include <X11/keysym.h>

#include <string>
#include <string_view>

#include "platform/gui/Controls.h"
#include "platform/gui/Input.h"
#include "platform/gui/MessageLog.h"
#include "platform/gui/internal/X11Keys.h"
#include "tests/platform/GuiTestSupport.h"

using namespace platform;
using platform::gui::x11::KeySymbol;
using platform::gui::x11::translateKey;
using kez::test::GuiTest;

namespace {

// A US keyboard's keys that type two characters: unshifted, then with Shift (written out here,
// not taken from the translation's tables).
constexpr std::string_view kPlainKeys = "`1234567890-=[]\\;',./";
constexpr std::string_view kShiftedKeys = "~!@#$%^&*()_+{}|:\"<>?";

// The symbols an X server reports for a character typed on a US keyboard: the symbol chosen
// (printable ASCII and Latin-1 symbols are their codes) and the key's own first symbol. A
// character no key types (a Latin-1 letter) comes on a key given that symbol alone, as xdotool
// and input methods map one.
struct XKey {
    KeySymbol chosen;
    KeySymbol unshifted;
};
XKey xKeyOf(char c)
{
    const auto code = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z')
        return {code, static_cast<KeySymbol>(c - 'A' + 'a')};
    if (auto at = kShiftedKeys.find(c); at != std::string_view::npos)
        return {code, static_cast<unsigned char>(kPlainKeys[at])};
    return {code, code};
}

TEST(X11KeysTest, AKeyEventIsTheKeysVirtualKeyAndTheCharacterItTyped)
{
    struct Case {
        const char* what;
        KeySymbol chosen, unshifted;
        std::string_view text;
        bool press;
        UINT virtualKey;
        char character;
    };
    const Case cases[] = {
        {"a letter", XK_a, XK_a, "a", true, 'A', 'a'},
        {"a capital", XK_A, XK_a, "A", true, 'A', 'A'},
        {"Shift+9", XK_parenleft, XK_9, "(", true, '9', '('},
        {"Shift+;", XK_colon, XK_semicolon, ":", true, VK_OEM_1, ':'},
        {"Shift+5", XK_percent, XK_5, "%", true, '5', '%'},
        {"Shift+3", XK_numbersign, XK_3, "#", true, '3', '#'},
        {"Shift+7", XK_ampersand, XK_7, "&", true, '7', '&'},
        {"Shift+' released", XK_quotedbl, XK_apostrophe, "\"", false, VK_OEM_7, 0},
        {"a Latin-1 letter on a key of its own", XK_eacute, XK_eacute, "\xE9", true, VK_PACKET, '\xE9'},
        {"AltGr+e", XK_eacute, XK_e, "\xE9", true, 'E', '\xE9'},
        {"Return", XK_Return, XK_Return, "\r", true, VK_RETURN, 0},
        {"Ctrl+C", XK_c, XK_c, "\x03", true, 'C', 0},
        {"Delete", XK_Delete, XK_Delete, "\x7F", true, VK_DELETE, 0},
        {"a control character of a key of no virtual key", XK_dead_grave, XK_dead_grave, "\x1B", true, 0, 0},
        {"F5", XK_F5, XK_F5, "", true, VK_F5, 0},
        {"a dead key", XK_dead_acute, XK_dead_acute, "", true, 0, 0},
        {"a level shift alone", XK_ISO_Level3_Shift, XK_ISO_Level3_Shift, "", true, 0, 0},
    };
    for (const Case& c : cases) {
        auto key = translateKey(c.chosen, c.unshifted, c.text, c.press);
        EXPECT_EQ(key.virtualKey, c.virtualKey) << c.what;
        EXPECT_EQ(key.character, c.character) << c.what;
    }
}

// Every printable ASCII character and a few Latin-1 ones, sent as an X server sends their keys
// (Shift pressed around the shifted ones), reach the edit as typed.
TEST_F(GuiTest, EveryCharacterAnXServerSendsReachesAnEdit)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 300,
                                20, hwnd, nullptr, nullptr, nullptr);
    SetFocus(edit);
    Robot::pump();
    std::string text;
    for (char c = 0x20; c < 0x7F; ++c)
        text += c;
    text += "\xE9\xFC\xDF\xC6\xF1\xA3\xB0\xBF";
    for (char c : text) {
        const XKey x = xKeyOf(c);
        const bool shift = x.chosen != x.unshifted && x.unshifted < 0x80;
        const std::string typed(1, c);
        if (shift)
            Input::key(VK_SHIFT, true);
        for (bool press : {true, false}) {
            auto key = translateKey(x.chosen, x.unshifted, typed, press);
            ASSERT_NE(key.virtualKey, 0u) << "character " << static_cast<int>(static_cast<unsigned char>(c));
            Input::key(key.virtualKey, press, key.character);
        }
        if (shift)
            Input::key(VK_SHIFT, false);
        Robot::pump();
    }
    EXPECT_EQ(platform::windowText(edit), text);
}

// A key pressed and released as an X server sends it, with Ctrl held around it when asked:
// `typed` is what X types for it (Ctrl with a letter types the letter's control code).
void sendXKey(KeySymbol symbol, std::string_view typed, bool control = false)
{
    auto send = [](KeySymbol sym, std::string_view text, bool press) {
        auto key = translateKey(sym, sym, text, press);
        if (key.virtualKey)
            Input::key(key.virtualKey, press, key.character);
    };
    if (control)
        send(XK_Control_L, "", true);
    send(symbol, typed, true);
    send(symbol, typed, false);
    if (control)
        send(XK_Control_L, "", false);
    Robot::pump();
}

std::string charactersReceived(const platform::MessageLog& log)
{
    std::string typed;
    for (const auto& m : log.messages())
        if (m.message == WM_CHAR)
            typed += static_cast<char>(m.wParam);
    return typed;
}

// The keys whose X text is a control character type what Windows types for the key: Return,
// Backspace, Tab and Escape their own, Ctrl with a letter or a bracket its control code,
// Delete and Ctrl with other punctuation nothing; the same as the robot's keys.
TEST_F(GuiTest, ControlCharactersFromAnXServerAreTheKeys)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE);
    HWND target = child(hwnd, 3, {0, 0, 50, 20});
    SetFocus(target);
    Robot::pump();
    struct Case {
        const char* what;
        KeySymbol symbol;
        std::string_view typed;
        bool control;
        std::string_view character;
    };
    const Case cases[] = {
        {"Return", XK_Return, "\r", false, "\r"},
        {"Backspace", XK_BackSpace, "\b", false, "\b"},
        {"Tab", XK_Tab, "\t", false, "\t"},
        {"Escape", XK_Escape, "\x1B", false, "\x1B"},
        {"Delete", XK_Delete, "\x7F", false, ""},
        {"Ctrl+A", XK_a, "\x01", true, "\x01"},
        {"Ctrl+C", XK_c, "\x03", true, "\x03"},
        {"Ctrl+V", XK_v, "\x16", true, "\x16"},
        {"Ctrl+X", XK_x, "\x18", true, "\x18"},
        {"Ctrl+Z", XK_z, "\x1A", true, "\x1A"},
        {"Ctrl+H", XK_h, "\b", true, "\b"},
        {"Ctrl+[", XK_bracketleft, "\x1B", true, "\x1B"},
        {"Ctrl+,", XK_comma, ",", true, ""},
    };
    for (const Case& c : cases) {
        platform::MessageLog log;
        log.watch(target);
        sendXKey(c.symbol, c.typed, c.control);
        const std::string fromX = charactersReceived(log);
        EXPECT_EQ(fromX, c.character) << c.what;
        log.clear();
        Robot::key(translateKey(c.symbol, c.symbol, c.typed, true).virtualKey,
                   c.control ? unsigned{Robot::kControl} : 0u);
        EXPECT_EQ(charactersReceived(log), fromX) << c.what << ", typed by the robot";
    }
}

// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V as an X server sends them select, copy, cut and paste in a
// single-line and a multi-line edit.
TEST_F(GuiTest, CtrlLettersFromAnXServerCopyCutAndPasteInAnEdit)
{
    HWND hwnd = topLevel(WS_POPUP | WS_VISIBLE);
    struct Kind {
        const char* name;
        DWORD style;
    };
    for (const Kind& kind : {Kind{"single-line", ES_AUTOHSCROLL},
                             Kind{"multi-line", ES_MULTILINE | ES_AUTOVSCROLL}}) {
        HWND edit = CreateWindowExA(0, "Edit", "ab", WS_CHILD | WS_VISIBLE | kind.style, 0, 0,
                                    300, 60, hwnd, nullptr, nullptr, nullptr);
        SetFocus(edit);
        Robot::pump();
        const auto ctrl = [](char letter) {
            const std::string typed(1, static_cast<char>(letter & 0x1F));
            sendXKey(XK_a + static_cast<KeySymbol>(letter - 'a'), typed, true);
        };
        ctrl('a');
        ctrl('c');
        sendXKey(XK_End, "");
        ctrl('v');
        EXPECT_EQ(platform::windowText(edit), "abab") << kind.name << ": copied and pasted";
        ctrl('a');
        ctrl('x');
        EXPECT_EQ(platform::windowText(edit), "") << kind.name << ": cut";
        ctrl('v');
        ctrl('v');
        EXPECT_EQ(platform::windowText(edit), "abababab") << kind.name << ": pasted twice";
        DestroyWindow(edit);
    }
}

}  // namespace
