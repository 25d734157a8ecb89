/*
 * Answers the layout engine litehtml when it asks for fonts, text widths, pictures and style
 * sheets, and paints the result with GDI. Layout measures on a memory DC at scale one; painting
 * looks the same fonts up by handle and draws through a PaintTarget, which maps layout positions
 * to device pixels. Fonts and measured widths are cached, and relative addresses go through
 * resolve before the resources object gets them. The viewport and base address have to be set
 * before the calls that read them, and set_clip and del_clip must come in pairs.
 */
#include "platform/browser/PageContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/browser/TagElement.h"
#include "platform/browser/Url.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

constexpr int kDefaultFontSize = 16;

COLORREF colourOf(const litehtml::web_color& c)
{
    return RGB(c.red, c.green, c.blue);
}

// Multiplies each channel and clamps before the cast to a byte, which would otherwise wrap: 200 at
// 0.5 gives 100.
COLORREF shade(const litehtml::web_color& c, double factor)
{
    auto scale = [&](int v) { return static_cast<BYTE>(std::clamp(v * factor, 0.0, 255.0)); };
    return RGB(scale(c.red), scale(c.green), scale(c.blue));
}

// Moves each channel halfway to 255, so 100 becomes 177 and black becomes 127. Multiplying as
// shade does would leave black as it is, and a black border would show no light side.
COLORREF lighten(const litehtml::web_color& c)
{
    auto mix = [](int v) { return static_cast<BYTE>(v + (255 - v) / 2); };
    return RGB(mix(c.red), mix(c.green), mix(c.blue));
}

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    // Empty and inverted rectangles end here, before a brush is created for nothing.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A CSS font-family list: the first family that is not a generic name, and the GDI family
// that stands in for the generic names.
void chooseFace(const char* families, LOGFONTA& lf)
{
    std::string list = families ? families : "";
    lf.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
    std::string face;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string name(trim(std::string_view(list).substr(start, end - start)));
        if (name.size() >= 2 && (name.front() == '"' || name.front() == '\''))
            name = name.substr(1, name.size() - 2);
        start = end + 1;
        if (name.empty())
            continue;
        if (equalsIgnoreCase(name, "serif")) {
            lf.lfPitchAndFamily = FF_ROMAN | VARIABLE_PITCH;
            face = face.empty() ? "Times New Roman" : face;
        } else if (equalsIgnoreCase(name, "sans-serif")) {
            lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
            face = face.empty() ? "Arial" : face;
        } else if (equalsIgnoreCase(name, "monospace")) {
            lf.lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
            face = face.empty() ? "Courier New" : face;
        } else if (face.empty()) {
            face = name;
        }
        if (!face.empty())
            break;
    }
    if (face.empty())
        face = "Times New Roman";
    // Copies at most LF_FACESIZE - 1 characters, and strncpy adds no terminator to a longer name.
    // The caller must pass a zeroed LOGFONTA, as create_font does, so that the last byte is still
    // the terminator.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
}

// Takes the largest value that still fits, again and again; the subtractive pairs stand in the
// table in order, so 1994 gives m, cm, xc, iv. Zero and negative numbers give an empty string. The
// length check keeps a huge list index from building a string of thousands of letters.
std::string toRoman(int n, bool upper)
{
    static const std::pair<int, const char*> kDigits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
        {50, "l"}, {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
    std::string out;
    for (const auto& [value, digits] : kDigits)
        while (n >= value && out.size() < 32) {
            out += digits;
            n -= value;
        }
    return upper ? toUpper(out) : out;
}

// Counts a to z, then aa, ab and so on. There is no zero digit, hence the decrement before each
// remainder: 28 becomes 27, which gives "b" and leaves 1, which becomes 0 and gives "a", so "ab".
// Zero and negative numbers give an empty string.
std::string toAlpha(int n, bool upper)
{
    std::string out;
    while (n > 0 && out.size() < 8) {
        --n;
        out.insert(out.begin(), static_cast<char>((upper ? 'A' : 'a') + n % 26));
        n /= 26;
    }
    return out;
}

// Pieces of a picture along one side, each drawn on its own: `count` pixels of the picture, from
// `first`, stretched over device pixels [from, to).
struct PicturePiece {
    int first;
    int count;
    int from;
    int to;
};

// The pieces that show a side of a picture of `count` pixels stretched over device pixels
// [from, to), where [seenFrom, seenTo) can be seen. GDI takes memory and time for every device
// pixel a picture is stretched over, seen or not: a side that reaches far beyond the device is
// cut to the pixels of the picture seen, each shown where the whole side shows it (pixels of a
// piece of several, within a device pixel of it).
std::vector<PicturePiece> seenPieces(int count, long long from, long long to, int seenFrom,
                                     int seenTo)
{
    constexpr long long kStretchedWhole = 1 << 16;
    auto device = [&](long long at) { return PaintTarget::held(from + at); };
    const long long size = to - from;
    // A side of up to 65536 device pixels goes to GDI in one piece, whatever part of it is seen.
    if (size <= kStretchedWhole)
        return {{0, count, device(0), device(size)}};
    // a and b bound the seen part, counted from the start of the side; both are clamped into it,
    // so a side wholly out of view gives a == b and no pieces.
    long long a = std::clamp(seenFrom - from, 0LL, size);
    long long b = std::clamp(seenTo - from, a, size);
    if (a == b)
        return {};
    // Device pixel i shows the picture's pixel i * count / size; pixel k starts at start(k).
    auto start = [&](long long k) { return (k * size + count - 1) / count; };
    // The range of picture pixels touched by the seen part, with end exclusive. For 1000 pixels
    // over 100000, seen from 250 to 1000, first is 2 and end is 10, so eight pixels are stretched
    // over 200 to 1000.
    long long first = a * count / size;
    long long end = (b - 1) * count / size + 1;
    // Three pixels or more seen: those within take at most the part seen, all at most three
    // times it. Fewer may each reach far beyond it, and show one colour wherever they are cut.
    if (end - first >= 3)
        return {{static_cast<int>(first), static_cast<int>(end - first), device(start(first)),
                 device(start(end))}};
    std::vector<PicturePiece> pieces;
    // One or two pixels are seen here, each cut to the seen part. With 2 pixels over 100000 and 0
    // to 1000 seen, pixel 0 alone is drawn, over 0 to 1000 instead of 0 to 50000.
    for (long long k = first; k < end; ++k)
        pieces.push_back({static_cast<int>(k), 1, device(std::max(a, start(k))),
                          device(std::min(b, start(k + 1)))});
    return pieces;
}

}  // namespace

// The memory DC serves for measuring only, so text can be measured while nothing is being painted.
PageContainer::PageContainer() : measure_(CreateCompatibleDC(nullptr)) {}

// The container owns each font's handle and its scaled copies. The methods that select a font put
// the old one back, so none is still selected in measure_ when it is deleted here.
PageContainer::~PageContainer()
{
    for (auto& f : fonts_) {
        if (!f)
            continue;
        DeleteObject(f->handle);
        for (auto& [height, handle] : f->scaled)
            DeleteObject(handle);
    }
    DeleteDC(measure_);
}

void PageContainer::setViewport(int width, int height)
{
    viewportWidth_ = width;
    viewportHeight_ = height;
}

// A non-empty base is first resolved against the page's own address, since it may be relative
// itself; src is then resolved against the result. With no base the page's address serves
// directly.
std::string PageContainer::resolve(const char* src, const char* base) const
{
    std::string b = base && *base ? resolveUrl(baseUrl_, base) : baseUrl_;
    return resolveUrl(b, src ? src : "");
}

// Handles are positions in fonts_ plus one, which leaves 0 to mean no font. An unknown handle
// gives null, and callers have to check for it.
PageContainer::Font* PageContainer::font(litehtml::uint_ptr handle) const
{
    if (handle == 0 || handle > fonts_.size())
        return nullptr;
    return fonts_[handle - 1].get();
}

// Finds or creates the font for a set of properties. The key is built from the LOGFONT after
// clamping and face selection, so requests that differ only in what those steps discard share one
// font: bold Arial of 16 pixels has the key "Arial/-16/700/000". Both paths fill fm when it is
// given.
litehtml::uint_ptr PageContainer::create_font(const char* faceName, int size, int weight,
                                              litehtml::font_style italic,
                                              unsigned int decoration,
                                              litehtml::font_metrics* fm)
{
    LOGFONTA lf{};
    // A negative height asks GDI for a character height, which is what a CSS font size means; a
    // positive one would include the internal leading and give smaller letters.
    lf.lfHeight = -std::clamp(size, 1, 2000);
    lf.lfWeight = std::clamp(weight, 100, 900);
    lf.lfItalic = italic == litehtml::fontStyleItalic;
    lf.lfUnderline = (decoration & litehtml::font_decoration_underline) != 0;
    lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) != 0;
    lf.lfCharSet = ANSI_CHARSET;
    chooseFace(faceName, lf);
    std::string key = std::string(lf.lfFaceName) + "/" + std::to_string(lf.lfHeight) + "/" +
                      std::to_string(lf.lfWeight) + "/" + std::to_string(lf.lfItalic) +
                      std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut);
    if (auto found = fontKeys_.find(key); found != fontKeys_.end()) {
        if (fm)
            *fm = font(found->second)->metrics;
        return found->second;
    }
    auto f = std::make_unique<Font>();
    f->logFont = lf;
    f->handle = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(measure_, f->handle);
    TEXTMETRICA tm{};
    GetTextMetricsA(measure_, &tm);
    SIZE x{};
    GetTextExtentPoint32A(measure_, "x", 1, &x);
    SelectObject(measure_, old);
    f->metrics.height = tm.tmHeight;
    f->metrics.ascent = tm.tmAscent;
    f->metrics.descent = tm.tmDescent;
    // Taken as half the ascent, at least 1, and not measured from the glyph.
    f->metrics.x_height = std::max<int>(1, tm.tmAscent / 2);
    // Underlines and strikeouts have to run on through the spaces between words, so for such fonts
    // the spaces are drawn too.
    f->metrics.draw_spaces = lf.lfUnderline || lf.lfStrikeOut;
    if (fm)
        *fm = f->metrics;
    fonts_.push_back(std::move(f));
    // Read after the push, so the size is already the new font's position plus one. Entries must
    // not be removed or reordered, or handles given out earlier would name other fonts.
    litehtml::uint_ptr handle = fonts_.size();
    fontKeys_[key] = handle;
    return handle;
}

void PageContainer::delete_font(litehtml::uint_ptr)
{
    // Fonts are shared by key and live as long as the container.
}

// An unknown handle gives the shared default metrics, so the caller gets a valid reference either
// way.
const litehtml::font_metrics& PageContainer::metrics(litehtml::uint_ptr handle) const
{
    static const litehtml::font_metrics none;
    Font* f = font(handle);
    return f ? f->metrics : none;
}

// Width in layout pixels, at scale one whatever the scale of painting. The cache is kept per font
// and keyed by the UTF-8 text, so a repeated word costs neither the conversion nor a GDI call.
int PageContainer::textWidth(std::string_view utf8, litehtml::uint_ptr handle)
{
    Font* f = font(handle);
    if (!f || utf8.empty())
        return 0;
    // A page measures the same words again and again.
    constexpr size_t kMostWidths = 65536;
    if (auto known = f->widths.find(utf8); known != f->widths.end())
        return known->second;
    std::string text = utf8ToCp1252(utf8);
    HGDIOBJ old = SelectObject(measure_, f->handle);
    SIZE size{};
    GetTextExtentPoint32A(measure_, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(measure_, old);
    // A full cache is emptied as a whole, which bounds the memory a page of endless different
    // words can take; words still in use are simply measured again.
    if (f->widths.size() >= kMostWidths)
        f->widths.clear();
    f->widths.emplace(utf8, size.cx);
    return size.cx;
}

int PageContainer::text_width(const char* text, litehtml::uint_ptr font)
{
    return textWidth(text ? text : "", font);
}

// Gives the font at a painting scale, created on first use and kept in f.scaled until the
// container goes. The rounded height is the key, so scales that round alike share a handle: -16 at
// 1.5 and at 1.51 are both -24.
HFONT PageContainer::fontFor(Font& f, double scale)
{
    if (scale == 1.0)
        return f.handle;
    int height = static_cast<int>(std::lround(f.logFont.lfHeight * scale));
    if (auto found = f.scaled.find(height); found != f.scaled.end())
        return found->second;
    LOGFONTA lf = f.logFont;
    lf.lfHeight = height;
    HFONT handle = CreateFontIndirectA(&lf);
    f.scaled[height] = handle;
    return handle;
}

// Draws on the baseline: the ascent is added in layout pixels before t.y scales the sum, so the
// baseline follows the layout even where the scaled font's own ascent rounds differently. The DC's
// font and alignment are put back afterwards.
void PageContainer::drawTextAt(const PaintTarget& t, std::string_view utf8,
                               litehtml::uint_ptr handle, COLORREF colour, int x, int top)
{
    Font* f = font(handle);
    if (!f || utf8.empty())
        return;
    std::string text = utf8ToCp1252(utf8);
    HGDIOBJ old = SelectObject(t.dc, fontFor(*f, t.scale));
    SetTextColor(t.dc, colour);
    SetBkMode(t.dc, TRANSPARENT);
    UINT oldAlign = SetTextAlign(t.dc, TA_BASELINE | TA_LEFT);
    ExtTextOutA(t.dc, t.x(x), t.y(top + f->metrics.ascent), 0, nullptr, text.data(),
                static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(t.dc, oldAlign);
    SelectObject(t.dc, old);
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos)
{
    if (!text || color.alpha == 0)
        return;
    const Font* f = this->font(font);
    // The text is set against the bottom of its box: a box ending at 30 with a font 18 high starts
    // its text at 12. The sum is done in 64 bits and brought back by withinInt, as a page can ask
    // for extreme positions.
    int top = f ? withinInt(static_cast<long long>(bottomOf(pos)) - f->metrics.height) : pos.y;
    drawTextAt(target(hdc), text, font, colourOf(color), pos.x, top);
}

int PageContainer::pt_to_px(int pt) const
{
    // Multiplies before dividing so that little is lost to integer division: 12 points give 16
    // pixels, and 10 give 13.
    return pt * 96 / 72;
}

int PageContainer::get_default_font_size() const
{
    return kDefaultFontSize;
}

const char* PageContainer::get_default_font_name() const
{
    return "Times New Roman";
}

// Draws a bullet picture, a shape, or a number or letters followed by a full stop. A marker
// picture that is not available falls through to the marker's type, so the list keeps a visible
// marker.
void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    const PaintTarget& t = target(hdc);
    // Markers are drawn inside their box, a number at most a line above or below it.
    if (painting_ && !paintArea_.empty()) {
        const Font* f = font(marker.font);
        // Leaves room for a number taller than its box; the 64-bit sum keeps the comparison from
        // overflowing at extreme positions. Markers out of the painted area are skipped before any
        // GDI object is made.
        long long reach = std::max(marker.pos.height, f ? f->metrics.height : 0) + 1LL;
        if (marker.pos.y - reach >= bottomOf(paintArea_) ||
            bottomOf(marker.pos) + reach <= paintArea_.y)
            return;
    }
    COLORREF colour = colourOf(marker.color);
    if (!marker.image.empty() && resources_) {
        if (auto picture = resources_->picture(resolve(marker.image.c_str(), marker.baseurl))) {
            drawPicture(t, *picture, marker.pos);
            return;
        }
    }
    std::string text;
    switch (marker.marker_type) {
    case litehtml::list_style_type_none: return;
    case litehtml::list_style_type_circle:
    case litehtml::list_style_type_disc: {
        RECT r = t.rect(marker.pos);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HBRUSH brush = marker.marker_type == litehtml::list_style_type_disc
                           ? CreateSolidBrush(colour)
                           : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
        HGDIOBJ oldPen = SelectObject(t.dc, pen);
        HGDIOBJ oldBrush = SelectObject(t.dc, brush);
        Ellipse(t.dc, r.left, r.top, r.right, r.bottom);
        // The old objects go back before the deletes, since GDI does not delete a pen or brush
        // still selected in a DC. The circle's hollow brush is a stock object and is not deleted.
        SelectObject(t.dc, oldBrush);
        SelectObject(t.dc, oldPen);
        DeleteObject(pen);
        if (marker.marker_type == litehtml::list_style_type_disc)
            DeleteObject(brush);
        return;
    }
    case litehtml::list_style_type_square: fill(t.dc, t.rect(marker.pos), colour); return;
    case litehtml::list_style_type_lower_roman:
    case litehtml::list_style_type_upper_roman:
        text = toRoman(marker.index, marker.marker_type == litehtml::list_style_type_upper_roman);
        break;
    case litehtml::list_style_type_lower_alpha:
    case litehtml::list_style_type_lower_latin:
    case litehtml::list_style_type_upper_alpha:
    case litehtml::list_style_type_upper_latin:
        text = toAlpha(marker.index, marker.marker_type == litehtml::list_style_type_upper_alpha ||
                                         marker.marker_type == litehtml::list_style_type_upper_latin);
        break;
    default: text = std::to_string(marker.index); break;
    }
    text += ".";
    // The number stands right of the marker box's left edge, ending where the text starts.
    int width = textWidth(text, marker.font);
    const Font* f = font(marker.font);
    int height = f ? f->metrics.height : marker.pos.height;
    // With the box's right edge at 30, its width 10 and text 14 wide, the number starts at 30 - 14
    // + 5 - 2 = 19.
    int x = withinInt(static_cast<long long>(rightOf(marker.pos)) - width + marker.pos.width / 2 -
                      2);
    // Centres the text on the box, then lifts it by half the descent: for a box at 100 that is 8
    // high, a font 18 high with descent 4 starts at 100 + 4 - 9 - 2 = 93.
    int top = withinInt(static_cast<long long>(marker.pos.y) + marker.pos.height / 2 - height / 2 -
                        (f ? f->metrics.descent / 2 : 0));
    drawTextAt(t, text, marker.font, colour, x, top);
}

void PageContainer::load_image(const char* src, const char* baseurl, bool redrawOnReady)
{
    if (!resources_ || !src || !*src)
        return;
    std::string url = resolve(src, baseurl);
    // Backgrounds and pictures whose element gives both sides only need drawing when they
    // arrive; the others change the layout.
    if (!redrawOnReady)
        sizedByPicture_.insert(url);
    resources_->requestPicture(url);
}

void PageContainer::get_image_size(const char* src, const char* baseurl, litehtml::size& sz)
{
    // Zeroed first, so a picture not yet available measures 0 by 0. One that was left out still
    // carries its size, and the layout keeps its place.
    sz.width = sz.height = 0;
    if (!resources_ || !src || !*src)
        return;
    if (auto picture = resources_->picture(resolve(src, baseurl))) {
        sz.width = picture->width;
        sz.height = picture->height;
    }
}

// Stretches a picture over a layout box. A left-out picture has no pixels, so it must be handled
// before the code below that reads them. Where fewer than three pixels of a side are seen there
// are at most two pieces, so one picture costs at most four StretchDIBits calls.
void PageContainer::drawPicture(const PaintTarget& t, const Picture& picture,
                                const litehtml::position& box)
{
    RECT r = t.rect(box);
    if (r.right <= r.left || r.bottom <= r.top || picture.width <= 0 || picture.height <= 0)
        return;
    if (picture.leftOut) {
        // A grey box crossed from corner to corner stands for a picture left out.
        fill(t.dc, r, RGB(0xE0, 0xE0, 0xE0));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
        HGDIOBJ oldPen = SelectObject(t.dc, pen);
        HGDIOBJ oldBrush = SelectObject(t.dc, GetStockObject(NULL_BRUSH));
        Rectangle(t.dc, r.left, r.top, r.right, r.bottom);
        MoveToEx(t.dc, r.left, r.top, nullptr);
        LineTo(t.dc, r.right - 1, r.bottom - 1);
        MoveToEx(t.dc, r.right - 1, r.top, nullptr);
        LineTo(t.dc, r.left, r.bottom - 1);
        SelectObject(t.dc, oldBrush);
        SelectObject(t.dc, oldPen);
        DeleteObject(pen);
        return;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    // A negative height tells GDI that the rows run top down, as Picture stores them; a positive
    // one would show the picture upside down.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The clip box is the part that can be seen; seenPieces cuts very long sides to it.
    RECT seen{};
    GetClipBox(t.dc, &seen);
    auto across = seenPieces(picture.width, t.exactX(box.x),
                             t.exactX(static_cast<long long>(box.x) + box.width), seen.left,
                             seen.right);
    auto down = seenPieces(picture.height, t.exactY(box.y),
                           t.exactY(static_cast<long long>(box.y) + box.height), seen.top,
                           seen.bottom);
    auto stretch = [&](const void* pixels, DWORD rop) {
        for (const PicturePiece& y : down)
            for (const PicturePiece& x : across)
                StretchDIBits(t.dc, x.from, y.from, x.to - x.from, y.to - y.from, x.first,
                              y.first, x.count, y.count, pixels, &info, DIB_RGB_COLORS, rop);
    };
    // This mode takes whole pixels without averaging, so the mask below stays purely black and
    // white when stretched.
    int oldMode = SetStretchBltMode(t.dc, COLORONCOLOR);
    if (!picture.transparent) {
        stretch(picture.pixels.data(), SRCCOPY);
    } else if (!across.empty() && !down.empty()) {
        // Transparent pixels keep what is below: a mask (white where transparent) ANDed in,
        // then the picture (black where transparent) ORed in.
        std::vector<std::uint32_t> mask(picture.pixels.size());
        std::vector<std::uint32_t> colour(picture.pixels.size());
        for (size_t i = 0; i < picture.pixels.size(); ++i) {
            // Alpha counts as on or off, with no blending: 0x80 and above covers what is below,
            // 0x7F and under leaves it showing.
            bool opaque = (picture.pixels[i] >> 24) >= 0x80;
            mask[i] = opaque ? 0 : 0x00FFFFFF;
            colour[i] = opaque ? picture.pixels[i] & 0x00FFFFFF : 0;
        }
        stretch(mask.data(), SRCAND);
        stretch(colour.data(), SRCPAINT);
    }
    SetStretchBltMode(t.dc, oldMode);
}

// Paints the colour over the clip box, then the picture on top, once or as tiles. A side without a
// given size takes the picture's own.
void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    const PaintTarget& t = target(hdc);
    RECT clip = t.rect(bg.clip_box);
    if (bg.color.alpha > 0)
        fill(t.dc, clip, colourOf(bg.color));
    if (bg.image.empty() || !resources_)
        return;
    // Pictures of elements are drawn as their backgrounds.
    auto picture = resources_->picture(resolve(bg.image.c_str(), bg.baseurl.c_str()));
    if (!picture)
        return;
    int w = bg.image_size.width > 0 ? bg.image_size.width : picture->width;
    int h = bg.image_size.height > 0 ? bg.image_size.height : picture->height;
    if (w <= 0 || h <= 0)
        return;
    // Tiles may stick out of the area on every side; this clip cuts them off. The early returns
    // come before the save, so it is matched by the restore at the end.
    int saved = SaveDC(t.dc);
    IntersectClipRect(t.dc, clip.left, clip.top, clip.right, clip.bottom);
    const litehtml::position& area = bg.clip_box;
    long long x0 = bg.position_x;
    long long y0 = bg.position_y;
    // A picture left out shows once, not as tiles.
    bool repeatX = !picture->leftOut && (bg.repeat == litehtml::background_repeat_repeat ||
                                         bg.repeat == litehtml::background_repeat_repeat_x);
    bool repeatY = !picture->leftOut && (bg.repeat == litehtml::background_repeat_repeat ||
                                         bg.repeat == litehtml::background_repeat_repeat_y);
    // Tiles start at the last one at or before the area's edge.
    if (repeatX && x0 > area.x)
        x0 -= (x0 - area.x + w - 1) / w * w;
    if (repeatY && y0 > area.y)
        y0 -= (y0 - area.y + h - 1) / h * h;
    // At most a few thousand tiles: a tiny picture on a huge area is drawn coarsely.
    long long tiles = 1;
    if (repeatX)
        tiles *= (rightOf(area) - x0) / w + 1;
    if (repeatY)
        tiles *= (bottomOf(area) - y0) / h + 1;
    if (tiles <= 4096) {
        // An axis that does not repeat has the limit y0 + 1 or x0 + 1, so its loop runs exactly
        // once.
        for (long long y = y0; y < (repeatY ? bottomOf(area) : y0 + 1); y += h)
            for (long long x = x0; x < (repeatX ? rightOf(area) : x0 + 1); x += w)
                drawPicture(t, *picture, litehtml::position(withinInt(x), withinInt(y), w, h));
    }
    RestoreDC(t.dc, saved);
}

// Draws the four sides as filled rectangles. Inset and groove darken the top and left and lighten
// the others, outset and ridge do the reverse, and the remaining visible styles come out as plain
// bars.
void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& pos, bool)
{
    const PaintTarget& t = target(hdc);
    auto side = [&](const litehtml::border& b, bool topLeft, RECT r) {
        if (b.width <= 0 || b.style == litehtml::border_style_none ||
            b.style == litehtml::border_style_hidden)
            return;
        COLORREF colour = colourOf(b.color);
        switch (b.style) {
        case litehtml::border_style_inset:
        case litehtml::border_style_groove:
            colour = topLeft ? shade(b.color, 0.5) : lighten(b.color);
            break;
        case litehtml::border_style_outset:
        case litehtml::border_style_ridge:
            colour = topLeft ? lighten(b.color) : shade(b.color, 0.5);
            break;
        default: break;
        }
        fill(t.dc, r, colour);
    };
    RECT box = t.rect(pos);
    auto scaled = [&](int width) {
        // A border that exists keeps at least one device pixel: a width of 1 at scale 0.4 would
        // round to 0 and vanish from a reduced page.
        return width > 0 ? std::max(1, static_cast<int>(std::lround(width * t.scale))) : 0;
    };
    int top = scaled(borders.top.width);
    int bottom = scaled(borders.bottom.width);
    int left = scaled(borders.left.width);
    int right = scaled(borders.right.width);
    side(borders.top, true, {box.left, box.top, box.right, box.top + top});
    side(borders.bottom, false, {box.left, box.bottom - bottom, box.right, box.bottom});
    // The left and right bars run between the top and bottom ones, so the corners belong to the
    // horizontal sides and no pixel is filled twice in an ordinary box.
    side(borders.left, true, {box.left, box.top + top, box.left + left, box.bottom - bottom});
    side(borders.right, false, {box.right - right, box.top + top, box.right, box.bottom - bottom});
}

void PageContainer::set_caption(const char*) {}

// The new address is resolved against the current one, so a relative base works and repeated calls
// build on each other. An empty one changes nothing.
void PageContainer::set_base_url(const char* base_url)
{
    if (base_url && *base_url)
        baseUrl_ = resolveUrl(baseUrl_, base_url);
}

void PageContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&)
{
}

void PageContainer::on_anchor_click(const char*, const litehtml::element::ptr&) {}

void PageContainer::set_cursor(const char*)
{
    // The view asks the layout what is under the mouse and picks the cursor itself.
}

void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    switch (tt) {
    case litehtml::text_transform_uppercase: text = toUpper(text); break;
    case litehtml::text_transform_lowercase: text = toLower(text); break;
    // Only the first byte changes, which capitalises a single word; split_text is what cuts
    // running text into words.
    case litehtml::text_transform_capitalize:
        if (!text.empty())
            text[0] = asciiUpper(text[0]);
        break;
    default: break;
    }
}

// Replaces text by the style sheet's content, or by nothing when there are no resources. baseurl
// becomes the sheet's own address, so that relative addresses inside the sheet resolve against it
// and not against the page.
void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url,
                               litehtml::tstring& baseurl)
{
    std::string address = resolve(url.c_str(), baseurl.c_str());
    text = resources_ ? resources_->styleSheet(address) : std::string();
    baseurl = address;
}

// Narrows the clip for the content that follows. The call brings no DC, so the one being painted
// is used, and outside painting nothing happens. Saving first lets clips nest: each intersects the
// one around it. Corner radii are not applied, so the clip is a plain rectangle.
void PageContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&,
                             bool, bool)
{
    if (!painting_)
        return;
    const PaintTarget& t = *painting_;
    SaveDC(t.dc);
    RECT r = t.rect(pos);
    IntersectClipRect(t.dc, r.left, r.top, r.right, r.bottom);
}

// Undoes the most recent save, the one made by set_clip. Any other SaveDC made in between must
// already have been restored, or this would pop that one instead.
void PageContainer::del_clip()
{
    if (painting_)
        RestoreDC(painting_->dc, -1);
}

void PageContainer::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

std::shared_ptr<litehtml::element> PageContainer::create_element(
    const char* tag_name, const litehtml::string_map&,
    const std::shared_ptr<litehtml::document>& doc)
{
    return createTagElement(tag_name, doc);
}

// Device sizes are given as the viewport's, so queries on device-width answer as those on width
// do. print_ decides whether rules for print or for screen apply.
void PageContainer::get_media_features(litehtml::media_features& media) const
{
    media.type = print_ ? litehtml::media_type_print : litehtml::media_type_screen;
    media.width = viewportWidth_;
    media.height = viewportHeight_;
    media.device_width = viewportWidth_;
    media.device_height = viewportHeight_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture = "";
}

// Cuts UTF-8 text into words and single white-space characters, reported in their order in the
// text, which must not be null. Each ideograph is a word of its own, so a line can break between
// any two. Other multi-byte characters stay whole inside a word, as none of their bytes equals a
// white-space character tested here; a no-break space thus joins its neighbours.
void PageContainer::split_text(const char* text, const std::function<void(const char*)>& on_word,
                               const std::function<void(const char*)>& on_space)
{
    std::string word;
    auto endWord = [&] {
        if (!word.empty()) {
            on_word(word.c_str());
            word.clear();
        }
    };
    for (const char* p = text; *p;) {
        auto c = static_cast<unsigned char>(*p);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            endWord();
            const char space[] = {*p, '\0'};
            on_space(space);
            ++p;
            continue;
        }
        // The ideographs are the three-byte sequences from E4 B8 80 to E9 BF 8C.
        if (c >= 0xE4 && c <= 0xE9 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            // Puts together the 4, 6 and 6 payload bits: E4 B8 80 gives 0x4000 + 0xE00 + 0 =
            // 0x4E00. The range check is still needed, since lead bytes E4 and E9 also begin
            // characters outside it.
            unsigned code = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
            if (code >= 0x4E00 && code <= 0x9FCC) {
                endWord();
                on_word(std::string(p, 3).c_str());
                p += 3;
                continue;
            }
        }
        word += *p++;
    }
    // Text that does not end in white space still holds its last word here.
    endWord();
}

}  // namespace platform::browser
