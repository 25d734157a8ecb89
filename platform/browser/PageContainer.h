#pragma once
// What litehtml asks of its host, answered over the GDI stand-in: fonts (LOGFONTs measured on
// a memory DC), text, backgrounds, pictures, borders and list markers drawn with GDI calls on
// whatever device context paints the page (a window, a bitmap for a screenshot, a printer
// page). Drawing can be scaled (a printer has more pixels to the inch than the screen the page
// is laid out for). Text is drawn in the system's code page: characters outside it show as '?'.

#include <algorithm>
#include <climits>
#include <functional>
#include <litehtml/litehtml.h>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/browser/ImageDecoder.h"
#include "platform/gdi/Gdi.h"

namespace platform::browser {

// Sums of layout positions are taken wide and held within int: a page may give boxes places
// and sizes near int's ends, and the layout's own sums of them may have wrapped anywhere.
inline int withinInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
inline int rightOf(const litehtml::position& p)
{
    return withinInt(static_cast<long long>(p.x) + p.width);
}
inline int bottomOf(const litehtml::position& p)
{
    return withinInt(static_cast<long long>(p.y) + p.height);
}
// Whether the box holds the point, edges included.
inline bool holds(const litehtml::position& p, int x, int y)
{
    return x >= p.x && x <= rightOf(p) && y >= p.y && y <= bottomOf(p);
}
// Whether two boxes meet, edges included; a null box stands for no bound, which every box meets.
inline bool meets(const litehtml::position& a, const litehtml::position* b)
{
    return !b || (a.x <= rightOf(*b) && rightOf(a) >= b->x && a.y <= bottomOf(*b) &&
                  bottomOf(a) >= b->y);
}

// Where a page is drawn: layout pixel (x, y) lands on device pixel
// (originX + x * scale, originY + y * scale), held within kFarOnDevice of the device's origin:
// far outside any device (a page printed at 1200 dpi is some 20,000 pixels across), yet near
// enough that the sums of a shape's edges, the control's and GDI's, stay within int, and that
// cairo below GDI (whose coordinates are fixed point, 24 bits whole) draws the shape as it is.
struct PaintTarget {
    static constexpr long long kFarOnDevice = 1 << 20;

    HDC dc = nullptr;
    int originX = 0;
    int originY = 0;
    double scale = 1.0;

    int x(long long layoutX) const { return held(exactX(layoutX)); }
    int y(long long layoutY) const { return held(exactY(layoutY)); }
    RECT rect(const litehtml::position& p) const
    {
        return {x(p.x), y(p.y), x(static_cast<long long>(p.x) + p.width),
                y(static_cast<long long>(p.y) + p.height)};
    }
    // Where a layout position lands before it is held: for what the control cuts to the part
    // of the device seen before GDI is given it.
    long long exactX(long long layoutX) const { return onDevice(originX, layoutX); }
    long long exactY(long long layoutY) const { return onDevice(originY, layoutY); }
    static int held(long long device)
    {
        return static_cast<int>(std::clamp(device, -kFarOnDevice, kFarOnDevice));
    }

private:
    long long onDevice(int origin, long long layout) const
    {
        double scaled = std::clamp(static_cast<double>(layout) * scale, -0x1p62, 0x1p62);
        return origin + static_cast<long long>(scaled + (layout >= 0 ? 0.5 : -0.5));
    }
};

// What the layout needs from whoever loads a page's resources.
class PageResources {
public:
    virtual ~PageResources() = default;
    // The picture at an address; null while it is not (or cannot be) loaded.
    virtual std::shared_ptr<const Picture> picture(const std::string& url) = 0;
    // Starts loading a picture; the layout is told through its owner when it arrives.
    virtual void requestPicture(const std::string& url) = 0;
    // The text of a style sheet, when it can be read now (local files); empty otherwise.
    virtual std::string styleSheet(const std::string& url) = 0;
};

class PageContainer final : public litehtml::document_container {
public:
    PageContainer();
    ~PageContainer();
    PageContainer(const PageContainer&) = delete;
    PageContainer& operator=(const PageContainer&) = delete;

    void setResources(PageResources* resources) { resources_ = resources; }
    void setBaseUrl(std::string url) { baseUrl_ = std::move(url); }
    const std::string& baseUrl() const { return baseUrl_; }
    void setViewport(int width, int height);
    void setPrintMedia(bool print) { print_ = print; }
    // The target of the drawing in progress (litehtml's clip calls do not name it), and the
    // part of the page it shows (layout coordinates): what lies outside is not drawn.
    void setPaintTarget(const PaintTarget* target, const litehtml::position& area = {})
    {
        painting_ = target;
        paintArea_ = area;
    }

    std::string resolve(const char* src, const char* base) const;
    // Whether an element of the page takes its size from the picture at an address.
    bool sizedByPicture(const std::string& url) const { return sizedByPicture_.count(url) > 0; }
    void forgetPictures() { sizedByPicture_.clear(); }

    // Text measurement outside of litehtml (form fields).
    int textWidth(std::string_view utf8, litehtml::uint_ptr font);
    const litehtml::font_metrics& metrics(litehtml::uint_ptr font) const;
    // Draws UTF-8 text with its top-left corner at the layout position.
    void drawTextAt(const PaintTarget& target, std::string_view utf8, litehtml::uint_ptr font,
                    COLORREF colour, int x, int top);
    // A picture scaled into a layout rectangle, its transparent pixels left out.
    void drawPicture(const PaintTarget& target, const Picture& picture,
                     const litehtml::position& box);

    // litehtml::document_container
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const char* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const char* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redraw_on_ready) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const char* caption) override;
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const char* url, const litehtml::element::ptr& el) override;
    void set_cursor(const char* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const char* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    // Text into words and white space as litehtml splits it, without its round trip through
    // wide characters: each white-space character (space, tab, line feed, carriage return, form
    // feed) on its own, each CJK ideograph (U+4E00 to U+9FCC) a word of its own.
    void split_text(const char* text, const std::function<void(const char*)>& on_word,
                    const std::function<void(const char*)>& on_space) override;

private:
    // Finds a text without making a string of it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    struct Font {
        LOGFONTA logFont{};
        HFONT handle = nullptr;
        litehtml::font_metrics metrics;
        std::map<int, HFONT> scaled;  // by device height, for scaled drawing
        std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;  // measured texts
    };
    Font* font(litehtml::uint_ptr handle) const;
    HFONT fontFor(Font& font, double scale);
    static const PaintTarget& target(litehtml::uint_ptr hdc)
    {
        return *reinterpret_cast<const PaintTarget*>(hdc);
    }

    PageResources* resources_ = nullptr;
    // Pictures some element takes its size from (one not sized by its attributes or style).
    std::unordered_set<std::string> sizedByPicture_;
    std::string baseUrl_;
    bool print_ = false;
    int viewportWidth_ = 800;
    int viewportHeight_ = 600;
    HDC measure_ = nullptr;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::map<std::string, litehtml::uint_ptr> fontKeys_;
    const PaintTarget* painting_ = nullptr;
    litehtml::position paintArea_;
};

}  // namespace platform::browser
