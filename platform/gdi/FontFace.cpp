/*
 * Turns a Windows LOGFONT into text measured and drawn with pango and cairo. A request enters
 * through realizeFont, which returns a cached FontFace or builds one; the constructor picks a
 * family, works out the em size and fetches a SizedFace with pango's measurements. Widths come one
 * character at a time from advance, which scales and rounds what SizedFace measured, and width and
 * draw build on it. The pango contexts, the family list and the SizedFace cache are shared by the
 * process and used under pangoMutex; the FontFace cache has its own mutex.
 */
#include "platform/gdi/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <pango/pangocairo.h>
#include <set>

#include "platform/gdi/Pixels.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace platform::gui {

namespace {

// Windows face names and the installed families of similar metrics that stand in for them.
struct Substitute {
    const char* face;
    const char* family;
};
constexpr Substitute kSubstitutes[] = {
    {"MS Sans Serif", "Liberation Sans"},  {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"}, {"Microsoft Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},          {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},         {"System", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Verdana", "DejaVu Sans"},            {"Segoe UI", "DejaVu Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},      {"Georgia", "DejaVu Serif"},
    {"Courier New", "Liberation Mono"},    {"Courier", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},       {"Terminal", "Liberation Mono"},
    {"Lucida Console", "DejaVu Sans Mono"}, {"Consolas", "DejaVu Sans Mono"},
    {"Symbol", "DejaVu Sans"},             {"Wingdings", "DejaVu Sans"},
};

// Stands in for an lfHeight of 0. It is positive, so the constructor treats it as a cell height
// and derives the em from it.
constexpr int kDefaultCellHeight = 16;

// Recursive because locked code calls functions that lock again: the FontFace constructor calls
// mapFaceName and advance, and draw calls advance. A plain mutex would deadlock there.
std::recursive_mutex& pangoMutex()
{
    static std::recursive_mutex m;
    return m;
}

// One context per antialiasing mode, created on first use and kept. The lazy creation has no guard
// of its own, so callers must hold pangoMutex.
PangoContext* context(bool antialias)
{
    static PangoContext* contexts[2] = {nullptr, nullptr};
    PangoContext*& ctx = contexts[antialias ? 1 : 0];
    if (!ctx) {
        ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
        pango_cairo_context_set_resolution(ctx, 96);
        cairo_font_options_t* options = cairo_font_options_create();
        // Metric hinting rounds font metrics to whole pixels, which suits the integer advances GDI
        // reports.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY
                                                            : CAIRO_ANTIALIAS_NONE);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
    }
    return ctx;
}

// Listed once, so families installed while the program runs are not noticed. The set ignores case,
// and its entries keep the spelling pango reports.
const std::set<std::string, CaseInsensitiveLess>& installedFamilies()
{
    static const auto families = [] {
        std::set<std::string, CaseInsensitiveLess> names;
        PangoFontFamily** list = nullptr;
        int n = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &n);
        for (int i = 0; i < n; ++i)
            names.insert(pango_font_family_get_name(list[i]));
        // The array belongs to the caller, but the families in it belong to the font map and must
        // not be released.
        g_free(list);
        return names;
    }();
    return families;
}

// Characters GDI would not show as glyphs become blanks.
std::string displayText(std::string_view text)
{
    std::string copy(text);
    // Each replaced byte becomes exactly one blank, so the text keeps its character count. Line
    // breaks are among them; left in, they would make pango start a new line.
    for (char& c : copy) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            c = ' ';
    }
    return cp1252ToUtf8(copy);
}

// The caller owns the returned layout and must release it with g_object_unref.
PangoLayout* newLayout(PangoContext* ctx, const PangoFontDescription* description, int extra,
                       bool underline, bool strikeOut)
{
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, description);
    PangoAttrList* attrs = pango_attr_list_new();
    // With these features on, neighbouring characters could change each other's width, and the
    // advances cached per character would no longer add up to the drawn text.
    pango_attr_list_insert(attrs, pango_attr_font_features_new("-kern,-liga,-clig"));
    if (extra)
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(extra * PANGO_SCALE));
    if (underline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (strikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    return layout;
}

// Pango units to the nearest pixel: 7680 units / 1024 = 7.5, which rounds to 8.
int logicalWidth(PangoLayout* layout)
{
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<int>(std::lround(static_cast<double>(logical.width) / PANGO_SCALE));
}

}  // namespace

// The substitute table wins even when the named family is installed; then come installed families,
// then the pitch and family bits. A null face counts as an empty name, and strnlen allows a name
// that fills its 32 bytes without a terminator.
std::string mapFaceName(const char* face, BYTE pitchAndFamily)
{
    std::lock_guard lock(pangoMutex());
    std::string name = face ? std::string(face, strnlen(face, LF_FACESIZE)) : std::string();
    for (const auto& s : kSubstitutes)
        if (equalsIgnoreCase(name, s.face))
            return s.family;
    if (!name.empty() && installedFamilies().count(name))
        return *installedFamilies().find(name);
    // The high four bits hold the family, the low two the pitch. Roman is tested first, so 0x11
    // (roman, fixed pitch) gives the serif family, while 0x31 gives the monospaced one.
    BYTE family = pitchAndFamily & 0xF0;
    if (family == FF_ROMAN)
        return "Liberation Serif";
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH)
        return "Liberation Mono";
    return "Liberation Sans";
}

void startReadingFonts()
{
    std::lock_guard lock(pangoMutex());
    pango_cairo_font_map_get_default();
}

// One pango description at one size as pango measures it, shared by every LOGFONT that maps to
// it: measuring a size costs the text library a font load and a layout of a sample text.
struct SizedFace {
    PangoFontDescription* description = nullptr;
    double ascent = 0;
    double descent = 0;
    double average = 0;
    double baseline = 0;  // pango's baseline below the top of a line
    std::array<int, 256> widths;  // single characters' logical widths, -1 until measured

    // Call under pangoMutex. The width is unstretched and always taken from the antialiased
    // context, so measurements do not depend on how the text is later drawn.
    int width(unsigned char c)
    {
        if (widths[c] >= 0)
            return widths[c];
        PangoLayout* layout = newLayout(context(true), description, 0, false, false);
        std::string text = displayText(std::string_view(reinterpret_cast<const char*>(&c), 1));
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        widths[c] = logicalWidth(layout);
        g_object_unref(layout);
        return widths[c];
    }
};

namespace {

// Under pangoMutex.
std::shared_ptr<SizedFace> sizedFace(const std::string& family, int weight, bool italic, double em)
{
    static std::map<std::string, std::shared_ptr<SizedFace>> faces;
    // The key joins the name, a zero byte, and the raw bytes of weight and em, so two sizes share
    // an entry only when their em values are bit for bit the same.
    std::string key = family;
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
    key.push_back(italic ? 'i' : 'n');
    key.append(reinterpret_cast<const char*>(&em), sizeof em);
    auto& face = faces[key];
    if (face)
        return face;
    face = std::make_shared<SizedFace>();
    // The array has no initial values of its own, and 0 is a valid width, so -1 marks the
    // characters still to be measured.
    face->widths.fill(-1);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family.c_str());
    pango_font_description_set_weight(description, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units, not points, so the context's resolution does not scale
    // it: an em of 13 pixels is passed as 13312.
    pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
    face->description = description;
    PangoFontMetrics* m = pango_context_get_metrics(context(true), description, nullptr);
    face->ascent = static_cast<double>(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
    face->descent = static_cast<double>(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
    face->average =
        static_cast<double>(pango_font_metrics_get_approximate_char_width(m)) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    PangoLayout* layout = newLayout(context(true), description, 0, false, false);
    pango_layout_set_text(layout, "x", 1);
    face->baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    g_object_unref(layout);
    return face;
}

}  // namespace

FontFace::FontFace(const LOGFONTA& logFont) : logFont_(logFont)
{
    std::lock_guard lock(pangoMutex());
    // Must precede the tmMaxCharWidth loop at the end, which already reads and fills this cache
    // through advance.
    advances_.fill(-1);
    family_ = mapFaceName(logFont.lfFaceName, logFont.lfPitchAndFamily);
    // FW_DONTCARE becomes 400; other weights are forced into 100 to 1000, so 1200 becomes 1000.
    // tmWeight reports the result.
    int weight = logFont.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp<int>(logFont.lfWeight, 100, 1000);
    bool italic = logFont.lfItalic != 0;

    // Negative heights are character (em) heights, positive ones cell heights.
    LONG height = logFont.lfHeight == 0 ? kDefaultCellHeight : logFont.lfHeight;
    double em = std::abs(static_cast<double>(height));
    // A cell height covers ascent plus descent, so the em is found by proportion from a 100 pixel
    // probe. If the probe's ascent and descent add up to 115, a height of 16 gives 1600 / 115, an
    // em of about 13.9.
    if (height > 0) {
        auto probe = sizedFace(family_, weight, italic, 100);
        em = std::max(1.0, height * 100 / (probe->ascent + probe->descent));
    }
    em = std::clamp(em, 1.0, 2000.0);
    sized_ = sizedFace(family_, weight, italic, em);
    const double ascent = sized_->ascent, descent = sized_->descent, average = sized_->average;
    int cell = height > 0 ? static_cast<int>(height)
                          : static_cast<int>(std::lround(ascent + descent));
    auto& tm = metrics_;
    tm.tmAscent = static_cast<LONG>(std::lround(ascent));
    // The descent takes what the rounded ascent leaves of the cell, so that tmHeight matches the
    // requested height: a cell of 16 with an ascent of 12.6 gives 13 + 3. Rounding both separately
    // could miss by a pixel.
    tm.tmDescent = std::max<LONG>(0, cell - tm.tmAscent);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
    tm.tmExternalLeading = 0;
    // An lfWidth of 9 against an average of 6.2, rounded to 6, stretches by 1.5. Zero or negative
    // widths keep the natural 1.0.
    if (logFont.lfWidth > 0 && average > 0)
        stretch_ = logFont.lfWidth / std::max(1.0, std::round(average));
    tm.tmWeight = weight;
    tm.tmItalic = logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = logFont.lfStrikeOut ? 1 : 0;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmCharSet = logFont.lfCharSet;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    bool fixed = family_.find("Mono") != std::string::npos;
    // TMPF_FIXED_PITCH set means variable pitch, as Windows has it.
    tm.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                            TMPF_TRUETYPE | (logFont.lfPitchAndFamily & 0xF0));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(average * stretch_));
    tm.tmMaxCharWidth = 0;
    // The widest of a few broad characters serves as the maximum. advance needs sized_ and
    // stretch_, so this comes after both are set.
    for (unsigned char c : std::string_view("WM@m"))
        tm.tmMaxCharWidth = std::max<LONG>(tm.tmMaxCharWidth, advance(c));
}

FontFace::~FontFace() = default;

// Stretches first and rounds after: a width of 7 at 1.5 is 10.5, which becomes 11. The result is
// cached in a mutable array, hence const.
int FontFace::advance(unsigned char c) const
{
    if (advances_[c] >= 0)
        return advances_[c];
    std::lock_guard lock(pangoMutex());
    advances_[c] = static_cast<int>(std::lround(sized_->width(c) * stretch_));
    return advances_[c];
}

// The extra also follows the last character: three advances of 7 with an extra of 2 make 27.
int FontFace::width(std::string_view text, int extra) const
{
    int total = 0;
    for (char c : text)
        total += advance(static_cast<unsigned char>(c)) + extra;
    return total;
}

void FontFace::draw(cairo_t* cr, double x, double y, std::string_view text, std::uint32_t color,
                    int extra, bool antialias, int underlineAt) const
{
    if (text.empty())
        return;
    std::lock_guard lock(pangoMutex());
    // Underlines and strike-outs are drawn below, not by pango.
    PangoLayout* layout = newLayout(context(antialias), sized_->description, 0, false, false);
    std::string utf8 = displayText(text);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    cairo_save(cr);
    setSourcePixel(cr, color);
    // Shifts the layout so that pango's baseline falls on y + tmAscent, the baseline the metrics
    // promise, even where the two ascents differ by a fraction.
    double top = y + metrics_.tmAscent - sized_->baseline;
    // lfEscapement counts tenths of a degree counter-clockwise, while cairo's positive angles turn
    // clockwise with y pointing down, hence the minus. 900 is a quarter turn about (x, y), and the
    // lines below turn with the text.
    if (logFont_.lfEscapement) {
        cairo_translate(cr, x, y);
        cairo_rotate(cr, -logFont_.lfEscapement * M_PI / 1800.0);
        cairo_translate(cr, -x, -y);
    }
    if (extra == 0 && stretch_ == 1.0) {
        cairo_move_to(cr, x, top);
        pango_cairo_show_layout(cr, layout);
    } else {
        // Characters one by one at the advances GDI measures.
        double pen = x;
        for (size_t i = 0; i < text.size(); ++i) {
            std::string one = displayText(text.substr(i, 1));
            pango_layout_set_text(layout, one.data(), static_cast<int>(one.size()));
            // Saved and restored per character so that offsets and scaling do not pile up. The pen
            // itself moves by advances that already include the stretch.
            cairo_save(cr);
            cairo_translate(cr, pen, top);
            cairo_scale(cr, stretch_, 1.0);
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout(cr, layout);
            cairo_restore(cr);
            pen += advance(static_cast<unsigned char>(text[i])) + extra;
        }
    }
    // Lines whole pixels thick, as GDI draws them: pango's own can fall between pixel centres
    // and vanish at small sizes.
    double thickness = std::max(1.0, std::round(metrics_.tmHeight / 16.0));
    double baseline = std::round(y + metrics_.tmAscent);
    auto line = [&](double from, double to, double offset) {
        cairo_rectangle(cr, from, baseline + offset, to - from, thickness);
        cairo_fill(cr);
    };
    double underline = std::max(1.0, std::round(metrics_.tmDescent / 3.0));
    if (logFont_.lfUnderline)
        line(x, x + width(text, extra), underline);
    if (logFont_.lfStrikeOut)
        line(x, x + width(text, extra), -std::round(metrics_.tmAscent * 0.3));
    // An index of -1 or one past the text marks nothing. The line starts after the widths of the
    // preceding characters and leaves out the extra.
    if (underlineAt >= 0 && static_cast<size_t>(underlineAt) < text.size()) {
        double from = x + width(text.substr(0, static_cast<size_t>(underlineAt)), extra);
        line(from, from + advance(static_cast<unsigned char>(text[static_cast<size_t>(underlineAt)])),
             underline);
    }
    cairo_restore(cr);
    g_object_unref(layout);
}

std::shared_ptr<FontFace> realizeFont(const LOGFONTA& logFont)
{
    static std::mutex mutex;
    // Programs create and delete the same fonts on every paint: faces stay for the process.
    static std::map<std::string, std::shared_ptr<FontFace>> cache;
    LOGFONTA key = logFont;
    size_t nameLength = strnlen(key.lfFaceName, LF_FACESIZE);
    // Clears whatever follows the name's terminator, since the key is the raw bytes and leftovers
    // there would make equal fonts look different.
    std::memset(key.lfFaceName + nameLength, 0, LF_FACESIZE - nameLength);
    std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    std::lock_guard lock(mutex);
    // The lookup leaves an empty slot for a new key; should construction throw, the slot stays
    // null and the next call tries again. Holding the lock meanwhile keeps two threads from
    // building the same face.
    if (auto& face = cache[bytes])
        return face;
    auto face = std::make_shared<FontFace>(key);
    cache[bytes] = face;
    return face;
}

}  // namespace platform::gui
