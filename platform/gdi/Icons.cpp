// Icons and cursors (a colour bitmap and a transparency mask), the standard icons and cursors,
// and loading icons, cursors and bitmaps from resources and files.

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/gdi/Dib.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"
#include "platform/resources/ResourceTemplates.h"

namespace platform::gui {

namespace {

// Makes, stores and draws icons and cursors, each a colour bitmap and a mask behind a handle from
// one table. LoadIconA and LoadCursorA send numbers without a module to the built-in set, which is
// created once per id, and other names to loadShared, which caches what loadGroup chooses and
// iconFromImage decodes. CreateIconIndirect and GetIconInfo copy bitmaps, so the caller's and the
// icon's are freed separately. DrawIconEx joins the two bitmaps on the target: the mask clears the
// shape, then the colours fill it.
struct IconObject {
    HBITMAP color = nullptr;  // black where transparent
    HBITMAP mask = nullptr;   // monochrome: white where transparent
    int width = 0;
    int height = 0;
    bool icon = true;
    POINT hotspot{};
    // Not 0 only for the built-in icons and cursors; CopyIcon and standardCursorId tell them apart
    // by it.
    int standardId = 0;
    bool shared = false;  // loaded with LoadIcon/LoadCursor: not destroyed by the program
};

HandleTable<IconObject>& icons()
{
    // The table is never deleted, so it can still be used while other static objects are destroyed
    // at exit.
    static auto* table = new HandleTable<IconObject>(HandleTag::Icon);
    return *table;
}

// Gives a null handle when the table is full, since add answers 0 then.
HICON addIcon(IconObject icon)
{
    return toHandle<HICON>(icons().add(std::make_shared<IconObject>(icon)));
}

// Draws a shape on the colour bitmap and its silhouette on the mask.
template <typename Paint, typename Silhouette>
HICON drawnIcon(int id, Paint&& paint, Silhouette&& silhouette)
{
    const int size = GetSystemMetrics(SM_CXICON);
    IconObject icon;
    icon.width = icon.height = size;
    icon.standardId = id;
    // The cache in standardIcon keeps this handle, so DestroyIcon must leave the icon in place.
    icon.shared = true;
    icon.color = CreateBitmap(size, size, 1, 32, nullptr);
    icon.mask = CreateBitmap(size, size, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, icon.mask);
    // The mask starts all white, which means transparent; the silhouette then blackens the pixels
    // that are to be opaque.
    PatBlt(dc, 0, 0, size, size, WHITENESS);
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    silhouette(dc);
    SelectObject(dc, icon.color);
    // Pixels that paint does not touch must stay black, because DrawIconEx combines the colours by
    // XOR and black changes nothing.
    PatBlt(dc, 0, 0, size, size, BLACKNESS);
    paint(dc);
    // Deselects the colour bitmap, which the icon keeps, before the device context goes away.
    SelectObject(dc, old);
    DeleteDC(dc);
    return addIcon(icon);
}

void centredMark(HDC dc, const char* mark, COLORREF color)
{
    // A negative height asks for the height of the characters rather than of the whole text cell.
    HFONT font = CreateFontA(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    // The box runs from 2 to 32, so the mark is centred on 17, a little below the middle of the
    // 32-pixel picture.
    RECT r{0, 2, 32, 32};
    DrawTextA(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

// Leaves the brush and pen selected, so the shape drawn next is filled and outlined with them.
void fillWith(HDC dc, COLORREF fill, COLORREF outline)
{
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    DeleteObject(SelectObject(dc, brush));
    DeleteObject(SelectObject(dc, pen));
}

// Draws an icon on the first request for its id and gives the same handle from then on. An id
// without a case of its own gets the picture of a window.
HICON standardIcon(int id)
{
    static std::map<int, HICON> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    // The same shape serves as painting and as silhouette, so the opaque part of the mask matches
    // the coloured part.
    auto circle = [](HDC dc) { Ellipse(dc, 1, 1, 31, 31); };
    HICON icon = nullptr;
    switch (id) {
    case 32513:  // IDI_HAND
        icon = drawnIcon(id, [&](HDC dc) {
            fillWith(dc, RGB(255, 0, 0), RGB(128, 0, 0));
            circle(dc);
            HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, 10, 10, nullptr);
            LineTo(dc, 21, 21);
            MoveToEx(dc, 21, 10, nullptr);
            LineTo(dc, 10, 21);
            // The pen is deselected before it is deleted, and the brush and outline pen of
            // fillWith are in force again.
            SelectObject(dc, old);
            DeleteObject(pen);
        }, circle);
        break;
    case 32514:  // IDI_QUESTION
        icon = drawnIcon(id, [&](HDC dc) {
            fillWith(dc, RGB(0, 0, 192), RGB(0, 0, 128));
            circle(dc);
            centredMark(dc, "?", RGB(255, 255, 255));
        }, circle);
        break;
    case 32515: {  // IDI_EXCLAMATION
        POINT triangle[3] = {{16, 1}, {31, 29}, {1, 29}};
        auto shape = [&](HDC dc) { Polygon(dc, triangle, 3); };
        icon = drawnIcon(id, [&](HDC dc) {
            fillWith(dc, RGB(255, 255, 0), RGB(0, 0, 0));
            shape(dc);
            centredMark(dc, "!", RGB(0, 0, 0));
        }, shape);
        break;
    }
    case 32516:  // IDI_ASTERISK
        icon = drawnIcon(id, [&](HDC dc) {
            fillWith(dc, RGB(255, 255, 255), RGB(0, 0, 128));
            circle(dc);
            centredMark(dc, "i", RGB(0, 0, 192));
        }, circle);
        break;
    default: {  // IDI_APPLICATION, IDI_WINLOGO
        auto frame = [](HDC dc) { Rectangle(dc, 2, 4, 30, 28); };
        icon = drawnIcon(id, [&](HDC dc) {
            fillWith(dc, RGB(255, 255, 255), RGB(0, 0, 0));
            frame(dc);
            // Lies just inside the outline: the frame's border is at x 2 and 29 and at y 4, and
            // the strip fills x 3 to 28 and y 5 to 9. Its colour is the caption colour at the
            // first drawing; the cached picture does not follow later changes.
            RECT title{3, 5, 29, 10};
            FillRect(dc, &title, GetSysColorBrush(COLOR_ACTIVECAPTION));
        }, frame);
        break;
    }
    }
    cache[id] = icon;
    return icon;
}

// Registers a cursor with an id and a size but no bitmaps. DrawIconEx therefore draws nothing for
// it, and standardCursorId recovers the id from the handle.
HCURSOR standardCursor(int id)
{
    static std::map<int, HCURSOR> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    IconObject cursor;
    cursor.icon = false;
    cursor.standardId = id;
    cursor.shared = true;
    cursor.width = cursor.height = GetSystemMetrics(SM_CXCURSOR);
    HCURSOR handle = addIcon(cursor);
    cache[id] = handle;
    return handle;
}

// An icon or cursor image resource: a DIB twice as high as the image (colour rows, then the
// one-bit mask), after a hot spot for cursors.
HICON iconFromImage(std::string_view bytes, bool cursor)
{
    POINT hotspot{};
    if (cursor) {
        if (bytes.size() < 4)
            return nullptr;
        // The hot spot is two 16-bit numbers, x then y. They are cut off so that the DIB header
        // comes first, as in an icon.
        hotspot = {getLE16(bytes.data()), getLE16(bytes.data() + 2)};
        bytes.remove_prefix(4);
    }
    if (bytes.size() < sizeof(BITMAPINFOHEADER))
        return nullptr;
    // A copy, because the height in it is changed below: the 40-byte header and at most 256
    // colours of 4 bytes, 1064 bytes in all.
    std::string header(bytes.substr(0, std::min<size_t>(bytes.size(), 40 + 256 * 4)));
    // The height counts the colour rows and the mask's.
    LONG height = getLEInt32(header.data() + 8) / 2;
    // A 32x32 icon stores the height 64; with 32 written back, the layout describes the colour
    // rows alone.
    putLE32(header.data() + 8, static_cast<std::uint32_t>(height));
    auto layout = readDibLayout(header.data(), header.size(), DIB_RGB_COLORS);
    // A negative height, which marks a top-down DIB, is refused too: the mask loop below counts
    // rows from the bottom.
    if (!layout || height <= 0)
        return nullptr;
    size_t bitsOffset = layout->bitsOffset();
    // Mask rows are padded to whole groups of 4 bytes: a width of 48 gives (48 + 31) / 32 = 2
    // groups, so 8 bytes.
    size_t maskStride = ((static_cast<size_t>(layout->width) + 31) / 32) * 4;
    // The mask must be present even when alpha decides the transparency. This check comes before
    // any pixel is read, as the pointers below rely on it.
    size_t need = bitsOffset + layout->imageSize() + maskStride * layout->height;
    if (bytes.size() < need)
        return nullptr;
    Image color;
    if (!decodeDib(*layout, header.data(), bytes.data() + bitsOffset, DIB_RGB_COLORS, nullptr, color))
        return nullptr;
    const auto* maskBits = reinterpret_cast<const unsigned char*>(bytes.data()) + bitsOffset +
                           layout->imageSize();
    const auto* colorBits = reinterpret_cast<const unsigned char*>(bytes.data()) + bitsOffset;
    // The fourth byte of a 32-bit pixel counts as alpha only if it is set somewhere in the image.
    // If it is zero throughout, the one-bit mask decides; otherwise the whole icon would vanish.
    bool alpha = false;
    if (layout->bitCount == 32)
        for (size_t i = 3; i < layout->imageSize() && !alpha; i += 4)
            alpha = colorBits[i] != 0;
    Image mask;
    mask.width = color.width;
    mask.height = color.height;
    mask.pixels.assign(color.pixels.size(), 0);
    for (int row = 0; row < layout->height; ++row) {
        // The DIB holds its bottom row first and the Image its top row: with 32 rows, row 0 goes
        // to y 31.
        int y = layout->height - 1 - row;
        for (int x = 0; x < layout->width; ++x) {
            // Alpha is cut to on or off at 128, as the mask has no steps between. In the one-bit
            // mask the leftmost pixel is the highest bit: x 10 is in byte 1, bit 0x80 >> 2 = 0x20.
            bool transparent = alpha ? colorBits[row * layout->stride + 4 * x + 3] < 128
                                     : (maskBits[row * maskStride + x / 8] & (0x80 >> (x % 8))) != 0;
            if (transparent) {
                mask.pixels[static_cast<size_t>(y) * mask.width + x] = 0xFFFFFF;
                // Blackened so that the XOR in DrawIconEx keeps the background. Without alpha the
                // colour stays as stored, and a white pixel under a transparent mask inverts the
                // background.
                if (alpha)
                    color.pixels[static_cast<size_t>(y) * color.width + x] = 0;
            }
        }
    }
    IconObject icon;
    icon.icon = !cursor;
    icon.hotspot = hotspot;
    icon.width = color.width;
    icon.height = color.height;
    icon.color = bitmapFromImage(color, false);
    icon.mask = bitmapFromImage(mask, true);
    icon.shared = true;
    return addIcon(icon);
}

// Works in two steps: the group resource lists the sizes and depths on offer, and the id of the
// chosen entry names the resource with the image itself.
HICON loadGroup(HINSTANCE instance, const char* name, bool cursor, int width, int height)
{
    auto group = ResourceModules::find(instance, ResourceId(cursor ? RT_GROUP_CURSOR_ID : RT_GROUP_ICON_ID),
                                       ResourceId::fromArgument(name));
    if (!group) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto entries = decodeIconGroup(*group, cursor);
    if (!entries || entries->empty())
        return nullptr;
    // The entry nearest the size asked for, the deepest colours among equals.
    const IconGroupEntry* best = nullptr;
    // Adds the differences in width and height: for 32x32 a 16x16 entry scores 32 and a 32x32
    // entry 0. Of two entries with 0, the one with more bits per pixel wins.
    auto score = [&](const IconGroupEntry& e) {
        return std::abs(e.width - width) + std::abs(e.height - height);
    };
    for (const auto& e : *entries)
        if (!best || score(e) < score(*best) || (score(e) == score(*best) && e.bitCount > best->bitCount))
            best = &e;
    auto image = ResourceModules::find(instance, ResourceId(cursor ? RT_CURSOR_ID : RT_ICON_ID),
                                       ResourceId(best->id));
    return image ? iconFromImage(*image, cursor) : nullptr;
}

// An icon or cursor of a module as LoadIcon and LoadCursor give it: loaded once, the same shared
// handle for every later call with the module and name.
HICON loadShared(HINSTANCE instance, const char* name, bool cursor, int width, int height)
{
    static std::map<std::tuple<HINSTANCE, bool, std::string>, HICON> loaded;
    // A resource number is carried in the pointer and must not be read as text, so 101 becomes
    // "#101". The size is not part of the key, since both callers pass the system size for their
    // kind.
    const std::string key = IS_INTRESOURCE(name)
                                ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name))
                                : std::string(name);
    // A remembered handle counts only while the table still knows it; otherwise the image is
    // loaded again.
    auto at = loaded.find({instance, cursor, key});
    if (at != loaded.end() && icons().get(handleValue(at->second)))
        return at->second;
    HICON icon = loadGroup(instance, name, cursor, width, height);
    // A failure is not remembered, so a later call tries again.
    if (icon)
        loaded[{instance, cursor, key}] = icon;
    return icon;
}

// A copy of a bitmap, as a monochrome or a colour bitmap.
HBITMAP copyBitmap(HBITMAP source, bool monochrome)
{
    // A null or stale source gives null, which lets callers pass on the missing colour bitmap of
    // an icon that has only a mask.
    auto b = findBitmap(source);
    if (!b)
        return nullptr;
    HBITMAP out = CreateBitmap(b->width, b->height, 1, monochrome ? 1 : 32, nullptr);
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(src, source);
    HGDIOBJ oldTarget = SelectObject(dst, out);
    BitBlt(dst, 0, 0, b->width, b->height, src, 0, 0, SRCCOPY);
    // Both bitmaps are deselected first, so that the copy is handed out free of any device
    // context.
    SelectObject(src, oldSource);
    SelectObject(dst, oldTarget);
    DeleteDC(src);
    DeleteDC(dst);
    return out;
}

std::optional<std::string> readFile(const char* path)
{
    auto host = hostPath(path ? path : "");
    if (!host)
        return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

HBITMAP bitmapFromImage(const Image& image, bool monochrome)
{
    auto bitmap = makeBitmap(image.width, image.height, monochrome);
    if (!bitmap)
        return nullptr;
    // Cairo must finish pending drawing before its pixels are written directly, and must be told
    // of the change afterwards. Pixels are copied unconverted, so an image for a monochrome bitmap
    // must already be pure black and white.
    cairo_surface_flush(bitmap->surface);
    unsigned char* data = cairo_image_surface_get_data(bitmap->surface);
    int stride = cairo_image_surface_get_stride(bitmap->surface);
    // Goes row by row because the surface's stride may be longer than width * 4 bytes.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride,
                    image.pixels.data() + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(image.width) * 4);
    cairo_surface_mark_dirty(bitmap->surface);
    return static_cast<HBITMAP>(addGdiObject(bitmap));
}

}  // namespace platform::gui

using namespace platform;
using namespace platform::gui;

HICON LoadIconA(HINSTANCE instance, const char* name)
{
    if (!name)
        return nullptr;
    // Without a module, a number means a built-in icon; a text name still goes through the
    // resource search.
    if (!instance && IS_INTRESOURCE(name))
        return standardIcon(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
    return loadShared(instance, name, false, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
}

HCURSOR LoadCursorA(HINSTANCE instance, const char* name)
{
    if (!name)
        return nullptr;
    if (!instance && IS_INTRESOURCE(name))
        return standardCursor(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
    return loadShared(instance, name, true, GetSystemMetrics(SM_CXCURSOR),
                      GetSystemMetrics(SM_CYCURSOR));
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    // The mask is required, the colour bitmap optional.
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mask = findBitmap(info->hbmMask);
    auto color = findBitmap(info->hbmColor);
    if (!mask) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The icon keeps copies: the caller deletes its bitmaps.
    IconObject icon;
    icon.icon = info->fIcon;
    icon.hotspot = {static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    icon.width = mask->width;
    // Without a colour bitmap the mask holds two pictures, one above the other, so a 32x64 mask
    // makes a 32x32 icon.
    icon.height = color ? color->height : mask->height / 2;
    icon.mask = copyBitmap(info->hbmMask, true);
    icon.color = copyBitmap(info->hbmColor, false);
    return addIcon(icon);
}

HICON CopyIcon(HICON handle)
{
    auto icon = icons().get(handleValue(handle));
    if (!icon)
        return nullptr;
    // Built-in ones are not copied: a standard cursor has no mask, and CreateIconIndirect would
    // refuse it.
    if (icon->standardId)
        return handle;
    ICONINFO info{icon->icon, static_cast<DWORD>(icon->hotspot.x),
                  static_cast<DWORD>(icon->hotspot.y), icon->mask, icon->color};
    // The copy is not marked shared, even if its source is, so DestroyIcon really frees it.
    return CreateIconIndirect(&info);
}

BOOL DestroyIcon(HICON handle)
{
    auto icon = icons().get(handleValue(handle));
    if (!icon)
        return FALSE;
    // Reports success but keeps the icon, whose handle a cache may give out again.
    if (icon->shared)
        return TRUE;
    icons().remove(handleValue(handle));
    // The local pointer keeps the object alive after its removal from the table, so its bitmap
    // handles can still be read.
    DeleteObject(icon->color);
    DeleteObject(icon->mask);
    return TRUE;
}

// Cursors live in the same table as icons, so one function frees both.
BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

BOOL GetIconInfo(HICON handle, ICONINFO* info)
{
    auto icon = icons().get(handleValue(handle));
    if (!icon || !info)
        return FALSE;
    // The caller owns the bitmaps it gets.
    info->fIcon = icon->icon;
    // An icon reports its centre, 16,16 for 32x32; only a cursor reports its stored hot spot.
    info->xHotspot = static_cast<DWORD>(icon->icon ? icon->width / 2 : icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->icon ? icon->height / 2 : icon->hotspot.y);
    // For a standard cursor both bitmaps come out null, though the call succeeds.
    info->hbmMask = copyBitmap(icon->mask, true);
    info->hbmColor = copyBitmap(icon->color, false);
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH,
                UINT flags)
{
    auto icon = icons().get(handleValue(handle));
    if (!icon || !findDc(hdc))
        return FALSE;
    if (!icon->mask)
        return TRUE;  // a standard cursor has no picture of its own here
    // Zero asks for the system's icon size with DI_DEFAULTSIZE, otherwise for the icon's own.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    HDC source = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(source, icon->mask);
    // A monochrome source is drawn in the target's text colour for black and background colour for
    // white. These two keep the mask's black at 0 and its white at all ones, as the AND needs.
    COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
    COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
    // AND with white keeps the target and with black clears it. A target pixel 0x123456 becomes 0
    // under an opaque mask pixel, and XOR with red then gives 0xFF0000; under a transparent one it
    // stays 0x123456, and XOR with black leaves it so. The mask must therefore come first. With
    // only one of the two flags, that bitmap is copied plainly.
    if (flags & DI_MASK)
        StretchBlt(hdc, x, y, width, height, source, 0, 0, icon->width, icon->height,
                   (flags & DI_IMAGE) ? SRCAND : SRCCOPY);
    if ((flags & DI_IMAGE) && icon->color) {
        SelectObject(source, icon->color);
        StretchBlt(hdc, x, y, width, height, source, 0, 0, icon->width, icon->height,
                   (flags & DI_MASK) ? SRCINVERT : SRCCOPY);
    }
    // The device context belongs to the caller, so its colours are put back.
    SetTextColor(hdc, text);
    SetBkColor(hdc, back);
    SelectObject(source, old);
    DeleteDC(source);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    // The zero sizes with DI_DEFAULTSIZE stretch the icon to the system size, whatever its own.
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

HBITMAP LoadBitmapA(HINSTANCE instance, const char* name)
{
    if (!name || !instance) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto bytes = platform::ResourceModules::find(instance, platform::ResourceId(RT_BITMAP_ID),
                                                 platform::ResourceId::fromArgument(name));
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto image = decodePackedDib(*bytes);
    if (!image) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Even a one-bit resource becomes a 32-bit bitmap.
    return bitmapFromImage(*image, false);
}

HANDLE LoadImageA(HINSTANCE instance, const char* name, UINT type, int width, int height,
                  UINT flags)
{
    constexpr UINT kLoadFromFile = 0x0010;
    if (flags & kLoadFromFile) {
        auto bytes = readFile(name);
        if (!bytes) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        if (type == IMAGE_BITMAP) {
            auto image = decodeBmpFile(*bytes);
            return image ? bitmapFromImage(*image, false) : nullptr;
        }
        auto file = platform::decodeIconFile(*bytes);
        if (!file)
            return nullptr;
        const auto& image = file->images.front();
        // The file's image is put back into resource form, so the same decoder serves both. The
        // file itself, not the type asked for, decides between icon and cursor.
        return iconFromImage(platform::encodeIconResource(*file, image), file->cursor);
    }
    switch (type) {
    case IMAGE_BITMAP: return LoadBitmapA(instance, name);
    case IMAGE_ICON:
        if (!instance && IS_INTRESOURCE(name))
            return LoadIconA(nullptr, name);
        // Goes past the cache of loadShared, so each call makes a new handle, at the size asked
        // for or, for 0, near the system's.
        return loadGroup(instance, name, false, width ? width : GetSystemMetrics(SM_CXICON),
                         height ? height : GetSystemMetrics(SM_CYICON));
    case IMAGE_CURSOR: return LoadCursorA(instance, name);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

namespace platform {

// Gives 0 for a stale handle, an icon or a cursor loaded from a resource; another value is the id
// given to standardCursor.
int standardCursorId(HCURSOR cursor)
{
    auto icon = icons().get(handleValue(cursor));
    return icon && !icon->icon ? icon->standardId : 0;
}

}  // namespace platform
