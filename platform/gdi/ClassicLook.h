#pragma once
// Drawing in the classic look, shared by the controls, the message box and the menus: push
// button faces, check boxes and radio buttons, group frames, text that is embossed when
// disabled, and the mnemonic letter of a label ("&File" has F).

#include <string_view>

#include "platform/gdi/Gdi.h"

namespace platform::gui {

// The face of a push button: raised, or sunk while pushed; a default button has a dark frame
// around it. Answers the rectangle inside the frame for the label and the focus rectangle.
RECT drawPushButtonFace(HDC hdc, const RECT& rect, bool pushed, bool isDefault);

// The focus rectangle of a button label: three pixels inside the face.
RECT focusRectOf(const RECT& face);

// Check box (check 0, 1 or 2 for indeterminate) and radio button marks in a square box.
void drawCheckMarkBox(HDC hdc, const RECT& box, int check, bool pushed, bool enabled);
void drawRadioMark(HDC hdc, const RECT& box, bool checked, bool pushed, bool enabled);
// The size of the check and radio marks.
inline constexpr int kCheckMarkSize = 13;

// An etched frame with the caption breaking its top edge (a group box).
void drawGroupFrame(HDC hdc, const RECT& rect, std::string_view caption, bool enabled);

// Text in the selected font with DrawText's format; disabled text is drawn grey with a white
// shadow, as the classic look shows it. The colour is used for enabled text.
void drawLabel(HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled,
               COLORREF color);

void fillSysColor(HDC hdc, const RECT& rect, int colorIndex);

// The size of a bitmap, and the bitmap copied whole to a point.
SIZE bitmapSize(HANDLE bitmap);
void drawBitmap(HDC hdc, HANDLE bitmap, int x, int y);

// The upper-case letter after a single '&' of a label, 0 when there is none.
char mnemonicOf(std::string_view text);

}  // namespace platform::gui
