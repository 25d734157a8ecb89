#pragma once
// The keys of the X11 display: what an X key event stands for as a virtual key and a typed
// character, and the X key symbol the robot presses for a virtual key. X's own headers stay out
// of this header (their macros would reach every includer): a key symbol is X's KeySym value.

#include <string_view>

#include "platform/gui/Input.h"

namespace platform::gui::x11 {

using KeySymbol = unsigned long;

// The virtual key of a key symbol, 0 for none.
UINT virtualKeyOf(KeySymbol symbol);
// The key symbol the robot presses for a virtual key, 0 (NoSymbol) for none.
KeySymbol keySymbolOf(UINT virtualKey);

struct TranslatedKey {
    UINT virtualKey = 0;  // 0: the event is no key of ours (a dead key, a bare level shift)
    char character = 0;   // the character typed (CP1252), 0 for none
};

// An X key press or release: `chosen` is the symbol the modifiers picked (Shift+9 on a US
// keyboard gives parenleft), `unshifted` the key's own first symbol (the 9), `text` what the
// event typed in Latin-1. The virtual key is the chosen symbol's, else the key's own, as a
// Windows keyboard names the key and not the character; a key that only types a character
// (a Latin-1 letter on a key of its own) is VK_PACKET. The character is kept on presses only,
// and never a control character: the message loop's translation types those from the key.
TranslatedKey translateKey(KeySymbol chosen, KeySymbol unshifted, std::string_view text, bool press);

}  // namespace platform::gui::x11
