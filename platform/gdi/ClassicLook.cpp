// Classic-look drawing shared by controls, message boxes and menus.

#include "platform/gdi/ClassicLook.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/os/Text.h"

namespace platform::gui {

// The system owns the brushes of GetSysColorBrush, so they are not deleted here.
void fillSysColor(HDC hdc, const RECT& rect, int colorIndex)
{
    FillRect(hdc, &rect, GetSysColorBrush(colorIndex));
}

SIZE bitmapSize(HANDLE bitmap)
{
    // Zeroed first, so the size is 0 by 0 if GetObjectA fills in nothing.
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// Copies through a temporary memory DC. The bitmap must not be selected into another live DC,
// because SelectObject refuses it then.
void drawBitmap(HDC hdc, HANDLE bitmap, int x, int y)
{
    SIZE size = bitmapSize(bitmap);
    HDC source = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(hdc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    // The bitmap is taken out before the DC goes, which leaves it free to be selected elsewhere.
    SelectObject(source, old);
    DeleteDC(source);
}

// The answer is the same whether pushed or not, so shifting the label of a pushed button is left
// to the caller. A default button of (0, 0, 75, 23) answers (1, 1, 74, 22).
RECT drawPushButtonFace(HDC hdc, const RECT& rect, bool pushed, bool isDefault)
{
    RECT r = rect;
    if (isDefault) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pushed) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        fillSysColor(hdc, inner, COLOR_BTNFACE);
    } else {
        // Outer edge white and dark shadow, inner edge light and shadow, as button faces have.
        auto line = [&](LONG l, LONG t, LONG rr, LONG b, int color) {
            RECT part{l, t, rr, b};
            fillSysColor(hdc, part, color);
        };
        RECT inner = r;
        InflateRect(&inner, -2, -2);
        fillSysColor(hdc, inner, COLOR_BTNFACE);
        // The light lines stop one pixel short of the right and bottom, leaving the top right and
        // bottom left corners to the dark lines. The inner edge repeats this one pixel further in.
        line(r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNHIGHLIGHT);
        line(r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNHIGHLIGHT);
        line(r.left, r.bottom - 1, r.right, r.bottom, COLOR_3DDKSHADOW);
        line(r.right - 1, r.top, r.right, r.bottom, COLOR_3DDKSHADOW);
        line(r.left + 1, r.top + 1, r.right - 2, r.top + 2, COLOR_3DLIGHT);
        line(r.left + 1, r.top + 1, r.left + 2, r.bottom - 2, COLOR_3DLIGHT);
        line(r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
        line(r.right - 2, r.top + 1, r.right - 1, r.bottom - 1, COLOR_BTNSHADOW);
    }
    return r;
}

RECT focusRectOf(const RECT& face)
{
    RECT r = face;
    InflateRect(&r, -3, -3);
    return r;
}

void drawCheckMarkBox(HDC hdc, const RECT& box, int check, bool pushed, bool enabled)
{
    RECT r = box;
    UINT state = DFCS_BUTTONCHECK;
    if (check == 1)
        state |= DFCS_CHECKED;
    // The indeterminate state needs both flags; any value of check other than 1 or 2 shows an
    // empty box.
    if (check == 2)
        state |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (pushed)
        state |= DFCS_PUSHED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(hdc, &r, DFC_BUTTON, state);
}

void drawRadioMark(HDC hdc, const RECT& box, bool checked, bool pushed, bool enabled)
{
    RECT r = box;
    UINT state = DFCS_BUTTONRADIO;
    if (checked)
        state |= DFCS_CHECKED;
    if (pushed)
        state |= DFCS_PUSHED;
    if (!enabled)
        state |= DFCS_INACTIVE;
    DrawFrameControl(hdc, &r, DFC_BUTTON, state);
}

// The length is passed explicitly because a string_view need not end in a zero. Text colour and
// background mode are put back before returning.
void drawLabel(HDC hdc, std::string_view text, RECT rect, UINT format, bool enabled,
               COLORREF color)
{
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    auto length = static_cast<int>(text.size());
    if (enabled) {
        COLORREF old = SetTextColor(hdc, color);
        DrawTextA(hdc, text.data(), length, &rect, format);
        SetTextColor(hdc, old);
    } else {
        // The highlight copy goes first, one pixel right and down, so that the grey text lies over
        // it.
        RECT shadow = rect;
        OffsetRect(&shadow, 1, 1);
        COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextA(hdc, text.data(), length, &shadow, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(hdc, text.data(), length, &rect, format);
        SetTextColor(hdc, old);
    }
    SetBkMode(hdc, oldMode);
}

void drawGroupFrame(HDC hdc, const RECT& rect, std::string_view caption, bool enabled)
{
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    RECT frame = rect;
    // The top edge runs through the middle of the caption: with a text height of 16 it lies 8
    // pixels below the top of rect.
    frame.top += tm.tmHeight / 2;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty())
        return;
    RECT label{rect.left + 8, rect.top, rect.right - 8, rect.top + tm.tmHeight};
    RECT measured = label;
    DrawTextA(hdc, caption.data(), static_cast<int>(caption.size()), &measured,
              DT_SINGLELINE | DT_CALCRECT);
    // A long caption is cut off 8 pixels before the right edge. For a rect from 0 to 200 and a
    // caption 50 wide, measured.right is 58 and the face colour covers 6 to 60, a margin of 2 on
    // both sides.
    label.right = std::min(label.right, measured.right + 2);
    label.left -= 2;
    fillSysColor(hdc, label, COLOR_BTNFACE);
    label.left += 2;
    drawLabel(hdc, caption, label, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled,
              GetSysColor(COLOR_BTNTEXT));
}

// A doubled '&' stands for a literal one and is skipped as a pair, so "Save && &Close" answers C.
// A lone '&' at the end has no letter after it and is ignored.
char mnemonicOf(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return asciiUpper(text[i + 1]);
    }
    return 0;
}

}  // namespace platform::gui
