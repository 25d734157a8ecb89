// The "Static" class: text (left, centred, right, one line or wrapped), icons and bitmaps (the
// window text names the resource at creation, STM_SETICON and STM_SETIMAGE change it), filled
// rectangles, frames, etched lines and owner-drawn statics. Without SS_NOTIFY a static lets the
// mouse through to the window below it.

#include <cstdlib>

#include "platform/gdi/ClassicLook.h"
#include "platform/gui/internal/Control.h"
#include "platform/gdi/SystemMetrics.h"

namespace platform::gui {

namespace {

class Static : public Control {
public:
    Static(HWND hwnd, const CREATESTRUCTA& create);

protected:
    LRESULT onCreate(const CREATESTRUCTA&) override;
    void onPaint(HDC hdc, const PAINTSTRUCT&) override { paint(hdc); }
    LRESULT onGetDlgCode() override { return DLGC_STATIC; }
    LRESULT onMouse(UINT message, WPARAM keys, LPARAM lParam) override;
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DWORD type() const { return style() & SS_TYPEMASK; }
    void loadImage(HINSTANCE instance, const char* name);
    HANDLE setImage(HANDLE image, bool icon);
    void fitToImage();
    void paint(HDC hdc);

    HANDLE image_ = nullptr;
};

Static::Static(HWND hwnd, const CREATESTRUCTA& create) : Control(hwnd)
{
    DWORD t = static_cast<DWORD>(create.style) & SS_TYPEMASK;
    if ((t == SS_ICON || t == SS_BITMAP) && create.lpszName && *create.lpszName)
        loadImage(create.hInstance, create.lpszName);
}

// The window text of an icon or bitmap static names the resource ("#123" for a number).
void Static::loadImage(HINSTANCE instance, const char* name)
{
    // A number from a template ("#32513") may name one of the system's icons.
    const char* system = name;
    if (name[0] == '#')
        system = MAKEINTRESOURCEA(static_cast<WORD>(std::atoi(name + 1)));
    if (type() == SS_ICON) {
        HICON icon = LoadIconA(instance, name);
        if (!icon)
            icon = LoadIconA(nullptr, system);
        image_ = icon;
    } else {
        image_ = LoadBitmapA(instance, name);
    }
}

void Static::fitToImage()
{
    if (!image_ || (style() & (SS_CENTERIMAGE | SS_REALSIZEIMAGE)) == SS_CENTERIMAGE)
        return;
    SIZE size{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    if (type() == SS_BITMAP)
        size = bitmapSize(image_);
    SetWindowPos(hwnd(), nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HANDLE Static::setImage(HANDLE image, bool icon)
{
    if (icon != (type() == SS_ICON))
        return nullptr;
    HANDLE old = image_;
    image_ = image;
    fitToImage();
    invalidate(true);
    return old;
}

LRESULT Static::onCreate(const CREATESTRUCTA&)
{
    fitToImage();
    return 0;
}

LRESULT Static::onMouse(UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_LBUTTONDOWN: notify(STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: notify(STN_DBLCLK); return 0;
    default: return byDefault();
    }
}

LRESULT Static::onMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCHITTEST: return style() & SS_NOTIFY ? byDefault() : HTTRANSPARENT;
    case STM_GETICON: return type() == SS_ICON ? reinterpret_cast<LRESULT>(image_) : 0;
    case STM_SETICON: return reinterpret_cast<LRESULT>(setImage(reinterpret_cast<HANDLE>(wParam), true));
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
    case STM_SETIMAGE:
        return reinterpret_cast<LRESULT>(setImage(reinterpret_cast<HANDLE>(lParam),
                                                  wParam == IMAGE_ICON));
    default: return byDefault();
    }
}

void Static::paint(HDC hdc)
{
    RECT r = client();
    DWORD t = type();
    if (t == SS_OWNERDRAW) {
        DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(id()), 0, ODA_DRAWENTIRE,
                            enabled() ? 0u : ODS_DISABLED, hwnd(), hdc, r, 0};
        SendMessageA(parent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        return;
    }
    switch (t) {
    case SS_BLACKRECT: fillSysColor(hdc, r, COLOR_3DDKSHADOW); return;
    case SS_GRAYRECT: fillSysColor(hdc, r, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: fillSysColor(hdc, r, COLOR_BTNHIGHLIGHT); return;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DDKSHADOW)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNHIGHLIGHT)); return;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); return;
    default: break;
    }
    HBRUSH brush = parentBrush(hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &r, brush);
    if (style() & SS_SUNKEN)
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (t == SS_ICON) {
        if (image_) {
            int size = GetSystemMetrics(SM_CXICON);
            bool centre = style() & SS_CENTERIMAGE;
            DrawIcon(hdc, centre ? (r.left + r.right - size) / 2 : r.left,
                     centre ? (r.top + r.bottom - size) / 2 : r.top, static_cast<HICON>(image_));
        }
        return;
    }
    if (t == SS_BITMAP) {
        if (image_) {
            SIZE size = bitmapSize(image_);
            bool centre = style() & SS_CENTERIMAGE;
            drawBitmap(hdc, image_, centre ? (r.left + r.right - size.cx) / 2 : r.left,
                       centre ? (r.top + r.bottom - size.cy) / 2 : r.top);
        }
        return;
    }
    UINT format = DT_EXPANDTABS;
    switch (t) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style() & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if (style() & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    if (style() & SS_ENDELLIPSIS)
        format |= DT_END_ELLIPSIS;
    HGDIOBJ oldFont = SelectObject(hdc, font());
    COLORREF color = SetTextColor(hdc, 0);
    SetTextColor(hdc, color);
    drawLabel(hdc, text(), r, format, enabled(), color);
    SelectObject(hdc, oldFont);
}

}  // namespace

void registerStaticClass()
{
    registerControlClass<Static>(WC_STATICA, CS_DBLCLKS);
}

}  // namespace platform::gui
