#include "platform/gui/internal/ControlSupport.h"

#include "platform/gui/internal/WindowManager.h"

namespace platform::gui {

void registerControlClass(const char* name, WNDPROC proc, UINT style, int background)
{
    WNDCLASSA wc{};
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(background + 1));
    wc.lpszClassName = name;
    registerSystemClass(wc);
}

LRESULT notify(HWND control, UINT code, NMHDR* header, HWND target)
{
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    if (!target)
        target = GetParent(control);
    return SendMessageA(target, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

LRESULT notify(HWND control, UINT code)
{
    NMHDR header{};
    return notify(control, code, &header);
}

HFONT ControlFont::get() const
{
    return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int fontHeight(HFONT font)
{
    HDC hdc = GetDC(nullptr);
    FontScope scope(hdc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    ReleaseDC(nullptr, hdc);
    return tm.tmHeight;
}

int textWidth(HFONT font, const std::string& text)
{
    HDC hdc = GetDC(nullptr);
    SIZE size{};
    {
        FontScope scope(hdc, font);
        GetTextExtentPoint32A(hdc, text.data(), static_cast<int>(text.size()), &size);
    }
    ReleaseDC(nullptr, hdc);
    return size.cx;
}

}  // namespace platform::gui
