#include "platform/gui/internal/X11Keys.h"

#include <X11/keysym.h>

namespace platform::gui::x11 {

namespace {

struct KeyPair {
    KeySymbol symbol;
    UINT virtualKey;
};
// The keys other than letters, digits, function keys and the number pad; the first of two
// keys with one virtual key is the one the robot presses.
constexpr KeyPair kKeys[] = {
    {XK_Return, VK_RETURN},    {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_Tab, VK_TAB},          {XK_ISO_Left_Tab, VK_TAB},  {XK_BackSpace, VK_BACK},
    {XK_Delete, VK_DELETE},    {XK_Insert, VK_INSERT},     {XK_Home, VK_HOME},
    {XK_End, VK_END},          {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_Left, VK_LEFT},        {XK_Right, VK_RIGHT},       {XK_Up, VK_UP},
    {XK_Down, VK_DOWN},        {XK_space, VK_SPACE},       {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},    {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},       {XK_Alt_R, VK_MENU},        {XK_Caps_Lock, VK_CAPITAL},
    {XK_Pause, VK_PAUSE},      {XK_Menu, VK_APPS},         {XK_comma, VK_OEM_COMMA},
    {XK_period, VK_OEM_PERIOD}, {XK_minus, VK_OEM_MINUS},  {XK_equal, VK_OEM_PLUS},
    {XK_semicolon, VK_OEM_1},  {XK_slash, VK_OEM_2},       {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},  {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7}, {XK_KP_Add, VK_ADD},        {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Divide, VK_DIVIDE}, {XK_KP_Decimal, VK_DECIMAL},
};

}  // namespace

UINT virtualKeyOf(KeySymbol symbol)
{
    if (symbol >= XK_a && symbol <= XK_z)
        return static_cast<UINT>('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z)
        return static_cast<UINT>('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9)
        return static_cast<UINT>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12)
        return static_cast<UINT>(VK_F1 + (symbol - XK_F1));
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + (symbol - XK_KP_0));
    for (const auto& k : kKeys)
        if (k.symbol == symbol)
            return k.virtualKey;
    return 0;
}

KeySymbol keySymbolOf(UINT virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return XK_F1 + (virtualKey - VK_F1);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return XK_KP_0 + (virtualKey - VK_NUMPAD0);
    for (const auto& k : kKeys)
        if (k.virtualKey == virtualKey)
            return k.symbol;
    return 0;  // NoSymbol
}

TranslatedKey translateKey(KeySymbol chosen, KeySymbol unshifted, std::string_view text, bool press)
{
    // X types Latin-1, which is CP1252 for the printable characters. A control character (Ctrl
    // with a letter, Return, Delete) is left out for the message loop to type from the key, as
    // Windows does: Ctrl+V 0x16, Return \r, Delete nothing. Passed on, X's 0x16 would be taken
    // there for a character typed with Ctrl that is no letter, and dropped.
    const char typed = text.size() == 1 ? text[0] : 0;
    const auto code = static_cast<unsigned char>(typed);
    const bool printable = code >= 0x20 && code != 0x7F;
    TranslatedKey key;
    key.virtualKey = virtualKeyOf(chosen);
    if (!key.virtualKey)
        key.virtualKey = virtualKeyOf(unshifted);
    if (!key.virtualKey && printable)
        key.virtualKey = VK_PACKET;
    if (key.virtualKey && press && printable)
        key.character = typed;
    return key;
}

}  // namespace platform::gui::x11
