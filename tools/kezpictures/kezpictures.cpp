// kezpictures: draws the pictures of Kez's resource libraries (tool-bar strip, named bitmaps,
// splash picture, icon) as BMP and ICO files into a folder, for the resource compiler.
//
// Usage: kezpictures FOLDER
// Every picture is drawn from code: a light-grey (192, 192, 192) background where the program
// recolours it, a coloured badge and a short label in a small block font.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/os/ByteCodec.h"
#include "tools/ToolArguments.h"

namespace {

using platform::appendLE16;
using platform::appendLE32;

constexpr char kUsage[] = "usage: kezpictures FOLDER\n";

struct Rgb {
    std::uint8_t r, g, b;
};

constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

class Picture {
public:
    Picture(int width, int height, Rgb background)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), background)
    {
    }
    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y * width_ + x)] = c;
    }
    Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)]; }
    void fill(int x, int y, int w, int h, Rgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                set(i, j, c);
    }
    void frame(int x, int y, int w, int h, Rgb c)
    {
        fill(x, y, w, 1, c);
        fill(x, y + h - 1, w, 1, c);
        fill(x, y, 1, h, c);
        fill(x + w - 1, y, 1, h, c);
    }
    void disc(int cx, int cy, int radius, Rgb c)
    {
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i)
                if (i * i + j * j <= radius * radius)
                    set(cx + i, cy + j, c);
    }

private:
    int width_, height_;
    std::vector<Rgb> pixels_;
};

// A 3 x 5 block font: each glyph is five rows of three bits, the high bit on the left.
std::array<std::uint8_t, 5> glyph(char c)
{
    switch (c) {
    case 'A': return {2, 5, 7, 5, 5};
    case 'B': return {6, 5, 6, 5, 6};
    case 'C': return {3, 4, 4, 4, 3};
    case 'D': return {6, 5, 5, 5, 6};
    case 'E': return {7, 4, 6, 4, 7};
    case 'F': return {7, 4, 6, 4, 4};
    case 'G': return {3, 4, 5, 5, 3};
    case 'H': return {5, 5, 7, 5, 5};
    case 'I': return {7, 2, 2, 2, 7};
    case 'J': return {1, 1, 1, 5, 2};
    case 'K': return {5, 5, 6, 5, 5};
    case 'L': return {4, 4, 4, 4, 7};
    case 'M': return {5, 7, 7, 5, 5};
    case 'N': return {6, 5, 5, 5, 5};
    case 'O': return {2, 5, 5, 5, 2};
    case 'P': return {6, 5, 6, 4, 4};
    case 'Q': return {2, 5, 5, 6, 3};
    case 'R': return {6, 5, 6, 5, 5};
    case 'S': return {3, 4, 2, 1, 6};
    case 'T': return {7, 2, 2, 2, 2};
    case 'U': return {5, 5, 5, 5, 7};
    case 'V': return {5, 5, 5, 5, 2};
    case 'W': return {5, 5, 7, 7, 5};
    case 'X': return {5, 5, 2, 5, 5};
    case 'Y': return {5, 5, 2, 2, 2};
    case 'Z': return {7, 1, 2, 4, 7};
    case '0': return {7, 5, 5, 5, 7};
    case '1': return {2, 6, 2, 2, 7};
    case '2': return {6, 1, 2, 4, 7};
    case '3': return {6, 1, 2, 1, 6};
    case '4': return {5, 5, 7, 1, 1};
    case '5': return {7, 4, 6, 1, 6};
    case '6': return {3, 4, 7, 5, 7};
    case '7': return {7, 1, 2, 2, 2};
    case '8': return {7, 5, 7, 5, 7};
    case '9': return {7, 5, 7, 1, 6};
    case '?': return {6, 1, 2, 0, 2};
    case '<': return {1, 2, 4, 2, 1};
    case '>': return {4, 2, 1, 2, 4};
    case '^': return {2, 5, 0, 0, 0};
    case '+': return {0, 2, 7, 2, 0};
    case '.': return {0, 0, 0, 0, 2};
    case '-': return {0, 0, 7, 0, 0};
    case ':': return {0, 2, 0, 2, 0};
    default: return {0, 0, 0, 0, 0};
    }
}

// Draws a text at (x, y), each font pixel a `scale` square; answers the width drawn.
int text(Picture& p, int x, int y, const std::string& s, Rgb c, int scale = 1)
{
    int start = x;
    for (char ch : s) {
        auto rows = glyph(ch);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 3; ++i)
                if (rows[static_cast<size_t>(j)] & (4 >> i))
                    p.fill(x + i * scale, y + j * scale, scale, scale, c);
        x += 4 * scale;
    }
    return x - start - scale;
}

int textWidth(const std::string& s, int scale = 1) { return static_cast<int>(s.size()) * 4 * scale - scale; }

// A stable colour of a name: its bytes hashed into a hue.
Rgb colourOf(const std::string& name)
{
    std::uint32_t h = 2166136261u;
    for (char c : name)
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    static const Rgb palette[] = {{178, 34, 34}, {0, 100, 0},   {0, 0, 139},   {139, 69, 19},
                                  {128, 0, 128}, {0, 128, 128}, {205, 92, 0},  {70, 70, 140},
                                  {34, 120, 60}, {150, 30, 90}, {20, 90, 160}, {120, 90, 20}};
    return palette[h % (sizeof palette / sizeof palette[0])];
}

// The bitmap's info header and its bottom-up 24-bit rows.
std::string dibBody(const Picture& p)
{
    int stride = (p.width() * 3 + 3) & ~3;
    std::string out;
    appendLE32(out, 40);
    appendLE32(out, static_cast<std::uint32_t>(p.width()));
    appendLE32(out, static_cast<std::uint32_t>(p.height()));
    appendLE16(out, 1);
    appendLE16(out, 24);
    appendLE32(out, 0);
    appendLE32(out, static_cast<std::uint32_t>(stride * p.height()));
    appendLE32(out, 2835);
    appendLE32(out, 2835);
    appendLE32(out, 0);
    appendLE32(out, 0);
    for (int y = p.height() - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < p.width(); ++x) {
            Rgb c = p.at(x, y);
            row += static_cast<char>(c.b);
            row += static_cast<char>(c.g);
            row += static_cast<char>(c.r);
        }
        row.resize(static_cast<size_t>(stride), '\0');
        out += row;
    }
    return out;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "kezpictures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeBmp(const std::string& path, const Picture& p)
{
    std::string body = dibBody(p);
    std::string out = "BM";
    appendLE32(out, static_cast<std::uint32_t>(14 + body.size()));
    appendLE32(out, 0);
    appendLE32(out, 14 + 40);
    return writeFile(path, out + body);
}

bool writeIco(const std::string& path, const Picture& p)
{
    // An icon image is the bitmap at double height followed by its AND mask (all opaque).
    std::string body = dibBody(p);
    std::uint32_t height = static_cast<std::uint32_t>(p.height() * 2);
    std::memcpy(body.data() + 8, &height, 4);
    int maskStride = ((p.width() + 31) / 32) * 4;
    body.append(static_cast<size_t>(maskStride * p.height()), '\0');
    std::string out;
    appendLE16(out, 0);
    appendLE16(out, 1);
    appendLE16(out, 1);
    out += static_cast<char>(p.width());
    out += static_cast<char>(p.height());
    out += '\0';
    out += '\0';
    appendLE16(out, 1);
    appendLE16(out, 24);
    appendLE32(out, static_cast<std::uint32_t>(body.size()));
    appendLE32(out, 6 + 16);
    return writeFile(path, out + body);
}

// A named bitmap: a badge with the name's first letters (selected pictures, ending in "M",
// are framed).
Picture namedPicture(const std::string& name, int width, int height)
{
    Picture p(width, height, kGrey);
    Rgb c = colourOf(name.size() > 1 && (name.back() == 'U' || name.back() == 'M')
                         ? name.substr(0, name.size() - 1)
                         : name);
    p.fill(1, 1, width - 2, height - 2, c);
    if (name.size() > 1 && name.back() == 'M')
        p.frame(0, 0, width, height, kBlack);
    std::string label = name.substr(0, width >= 20 ? 4 : 3);
    int w = textWidth(label);
    text(p, (width - w) / 2, (height - 5) / 2, label, kWhite);
    return p;
}

// The labels of the tool-bar images, in button order.
const char* const kToolLabels[] = {"BCK", "<<",  ">>",  "LNK", "1ST", "MNU", "HOM", "DNR",
                                   "MNT", "EST", "ONL", "AFT", "ART", "WS",  "NEW", "PRV",
                                   "TIL", "1",   "2",   "PRT", "ANN", "?",   "AZ",  "FAX"};

// A strip of round buttons, one per label, each w x h.
bool writeButtonStrip(const std::string& path, const std::vector<std::string>& labels, int w, int h)
{
    const int count = static_cast<int>(labels.size());
    Picture strip(w * count, h, kGrey);
    for (int i = 0; i < count; ++i) {
        Rgb c = colourOf(labels[static_cast<size_t>(i)]);
        strip.disc(i * w + w / 2, h / 2, std::min(w, h) / 2 - 1, c);
        text(strip, i * w + (w - textWidth(labels[static_cast<size_t>(i)])) / 2, (h - 5) / 2,
             labels[static_cast<size_t>(i)], kWhite);
    }
    return writeBmp(path, strip);
}

bool writeToolBar(const std::string& folder)
{
    return writeButtonStrip(folder + "/toolbar.bmp",
                            std::vector<std::string>(std::begin(kToolLabels), std::end(kToolLabels)), 24, 22);
}

// The URL dialog's tool bar: Stop, Refresh, Print, Setup, Close.
bool writeUrlToolBar(const std::string& folder)
{
    return writeButtonStrip(folder + "/urltoolbar.bmp", {"X", "R", "P", "S", "C"}, 16, 15);
}

bool writeSplash(const std::string& folder, bool secondEdition)
{
    Picture p(480, 300, {24, 48, 96});
    for (int y = 0; y < 300; ++y)
        p.fill(0, y, 480, 1, {static_cast<std::uint8_t>(24 + y / 10), static_cast<std::uint8_t>(48 + y / 6), 110});
    p.fill(0, 250, 480, 50, {10, 20, 50});
    std::string title = secondEdition ? "VAREK" : "BRIMOLT";
    text(p, (480 - textWidth(title, 10)) / 2, 70, title, kWhite, 10);
    std::string line = "REPAIR INFORMATION";
    text(p, (480 - textWidth(line, 3)) / 2, 150, line, {220, 220, 160}, 3);
    return writeBmp(folder + (secondEdition ? "/splash2.bmp" : "/splash.bmp"), p);
}

bool writeIcon(const std::string& folder)
{
    Picture p(32, 32, {24, 48, 96});
    p.disc(16, 16, 13, {205, 92, 0});
    text(p, 6, 11, "KEZ", kWhite, 2);
    return writeIco(folder + "/kez.ico", p);
}

// The named bitmaps of the main window, with their sizes.
struct Named {
    const char* name;
    int width, height;
};

const Named kNamed[] = {
    {"PARTSU", 16, 16}, {"PARTSM", 16, 16}, {"APPSU", 16, 16}, {"APPSM", 16, 16},
    {"TSBU", 16, 16}, {"TSBM", 16, 16}, {"DESCU", 16, 16}, {"DESCM", 16, 16},
    {"SERVU", 16, 16}, {"SERVM", 16, 16}, {"TESTU", 16, 16}, {"TESTM", 16, 16},
    {"TOOLU", 16, 16}, {"TOOLM", 16, 16}, {"ADJU", 16, 16}, {"ADJM", 16, 16},
    {"MAINTU", 16, 16}, {"MAINTM", 16, 16}, {"SPECU", 16, 16}, {"SPECM", 16, 16},
    {"LOCU", 16, 16}, {"LOCM", 16, 16}, {"DIAGU", 16, 16}, {"DIAGM", 16, 16},
    {"FIELDU", 16, 16}, {"FIELDM", 16, 16}, {"PRECU", 16, 16}, {"PRECM", 16, 16},
    {"SUPPROMU", 16, 16}, {"SUPPROMM", 16, 16}, {"SUPNEWSU", 16, 16}, {"SUPNEWSM", 16, 16},
    {"SRVINTRU", 16, 16}, {"SRVINTRM", 16, 16}, {"FNDMNTLU", 16, 16}, {"FNDMNTLM", 16, 16},
    {"DTCU", 16, 16}, {"DTCM", 16, 16}, {"EMERGENCYU", 16, 16}, {"EMERGENCYM", 16, 16},
    {"RETROFITTINGU", 16, 16}, {"RETROFITTINGM", 16, 16},
    {"ARROW", 12, 12}, {"ARROWLAST", 12, 12}, {"ARROWREAD", 12, 12}, {"ARTICLE", 12, 12},
    {"ARTICLEREAD", 12, 12}, {"ARTICLELAST", 12, 12}, {"CLOSEDBOOK", 12, 12},
    {"CLOSEDBOOKREAD", 12, 12}, {"CLOSEDBOOKLAST", 12, 12},
    {"UP", 16, 16}, {"BACK", 16, 16}, {"BACKEXIT", 16, 16},
    {"DNRFEAT", 32, 24}, {"MAINTFEAT", 32, 24}, {"ESTFEAT", 32, 24}, {"WHATFEAT", 32, 24},
    {"TMSFEAT", 32, 24}, {"AFTERMARKETFEAT", 32, 24}, {"ONLINEFEAT", 32, 24},
    {"PHONE", 16, 16}, {"PHONEW", 16, 16}, {"PHONEH", 16, 16},
    {"OPENFOLDER", 12, 12}, {"OPENFOLDERREAD", 12, 12}, {"OPENFOLDERLAST", 12, 12},
    {"ANNOTATE", 16, 16}, {"PNLDISP", 20, 16}, {"EXPLODED_DIAGRAMSU", 16, 16},
    {"IMAGECAMERA", 20, 16},
};

// The partners of the partner page: a logo each, a shape in the partner's colour beside its
// initials on a band, on the light grey that recolouring replaces.
struct Partner {
    const char* code;
    const char* initials;
    Rgb colour;
    int shape;  // 0 disc, 1 square, 2 two bars, 3 ring, 4 diamond
};

const Partner kPartners[] = {
    {"BRNET", "BN", {0, 63, 119}, 0},     {"PARTSPRO", "PP", {170, 40, 30}, 1},
    {"TOOLCAT", "TC", {30, 120, 60}, 2},  {"FLEETLINK", "FL", {200, 120, 0}, 3},
    {"SHOPDESK", "SD", {90, 60, 140}, 4},
};

Picture partnerPicture(const Partner& partner)
{
    constexpr int w = 48, h = 24;
    Picture p(w, h, kGrey);
    const Rgb c = partner.colour;
    switch (partner.shape) {
    case 0: p.disc(11, 12, 9, c); break;
    case 1: p.fill(3, 4, 17, 17, c); break;
    case 2:
        p.fill(3, 4, 7, 17, c);
        p.fill(13, 4, 7, 17, c);
        break;
    case 3:
        p.disc(11, 12, 9, c);
        p.disc(11, 12, 5, kGrey);
        break;
    default:
        for (int j = -9; j <= 9; ++j)
            p.fill(11 - (9 - std::abs(j)), 12 + j, 2 * (9 - std::abs(j)) + 1, 1, c);
        break;
    }
    p.fill(23, 7, 23, 11, c);
    text(p, 23 + (23 - textWidth(partner.initials, 2)) / 2, 8, partner.initials, kWhite, 2);
    return p;
}

// ---- the image window's cursors, pan indicators and tool bar ----

constexpr Rgb kMagenta{255, 0, 255};

// A filled arrow head of `size` pointing along (dx, dy) (each -1, 0 or 1), its tip at (x, y).
void arrowHead(Picture& p, int x, int y, int dx, int dy, int size, Rgb c)
{
    for (int d = 0; d < size; ++d)
        for (int s = -d; s <= d; ++s) {
            if (dx != 0 && dy != 0) {  // diagonal: a right-angled head behind the tip
                if (s >= 0)
                    p.set(x - dx * s, y - dy * (d - s), c);
            } else if (dx != 0) {
                p.set(x - dx * d, y + s, c);
            } else {
                p.set(x + s, y - dy * d, c);
            }
        }
}

// Arrows from the centre of a square along the directions given (dx, dy pairs).
void arrows(Picture& p, int centre, int length, std::initializer_list<std::pair<int, int>> ways,
            Rgb c)
{
    for (auto [dx, dy] : ways) {
        for (int i = 0; i <= length; ++i)
            p.fill(centre + dx * i, centre + dy * i, 2, 2, c);
        arrowHead(p, centre + dx * length + (dx > 0 ? 1 : 0), centre + dy * length + (dy > 0 ? 1 : 0),
                  dx, dy, 5, c);
    }
}

// A cursor file: one 32 x 32 image, its grey pixels transparent, with a hot spot.
bool writeCur(const std::string& path, const Picture& p, int hotX, int hotY)
{
    std::string body = dibBody(p);
    const std::uint32_t height = static_cast<std::uint32_t>(p.height() * 2);
    std::memcpy(body.data() + 8, &height, 4);
    // The AND mask, bottom-up: 1 where the screen shows through.
    const int maskStride = ((p.width() + 31) / 32) * 4;
    std::string mask(static_cast<size_t>(maskStride * p.height()), '\0');
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.at(x, y);
            if (c.r == kGrey.r && c.g == kGrey.g && c.b == kGrey.b) {
                const size_t at = static_cast<size_t>((p.height() - 1 - y) * maskStride + x / 8);
                mask[at] = static_cast<char>(mask[at] | (0x80 >> (x % 8)));
            }
        }
    // Transparent pixels are black in the colour image so that they leave the screen as it is.
    const int stride = (p.width() * 3 + 3) & ~3;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const Rgb c = p.at(x, y);
            if (c.r == kGrey.r && c.g == kGrey.g && c.b == kGrey.b) {
                const size_t at = 40 + static_cast<size_t>((p.height() - 1 - y) * stride + x * 3);
                body[at] = body[at + 1] = body[at + 2] = '\0';
            }
        }
    body += mask;
    std::string out;
    appendLE16(out, 0);
    appendLE16(out, 2);
    appendLE16(out, 1);
    out += static_cast<char>(p.width());
    out += static_cast<char>(p.height());
    out += '\0';
    out += '\0';
    appendLE16(out, static_cast<std::uint16_t>(hotX));
    appendLE16(out, static_cast<std::uint16_t>(hotY));
    appendLE32(out, static_cast<std::uint32_t>(body.size()));
    appendLE32(out, 6 + 16);
    return writeFile(path, out + body);
}

// A magnifying glass, with a plus when it zooms.
Picture magnifier(bool plus)
{
    Picture p(32, 32, kGrey);
    p.disc(12, 12, 9, kBlack);
    p.disc(12, 12, 7, kWhite);
    for (int i = 0; i < 10; ++i)
        p.fill(18 + i, 18 + i, 4, 4, kBlack);
    if (plus) {
        p.fill(8, 11, 9, 3, kBlack);
        p.fill(11, 8, 3, 9, kBlack);
    }
    return p;
}

// The cursors by resource number: pan (800 idle, 801 both ways, 802-809 the eight directions
// clockwise from up, 810 vertical, 811 horizontal), link 820, zoom 822, no zoom 823, placing 239.
bool writeImageCursors(const std::string& folder)
{
    bool ok = true;
    auto pan = [&](int id, std::initializer_list<std::pair<int, int>> ways) {
        Picture p(32, 32, kGrey);
        p.disc(16, 16, 3, kBlack);
        p.disc(16, 16, 1, kWhite);
        arrows(p, 15, 9, ways, kBlack);
        ok = ok && writeCur(folder + "/cursor" + std::to_string(id) + ".cur", p, 16, 16);
    };
    pan(800, {});
    pan(801, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    const std::pair<int, int> ways[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1},
                                        {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
    for (int i = 0; i < 8; ++i)
        pan(802 + i, {ways[i]});
    pan(810, {{0, -1}, {0, 1}});
    pan(811, {{1, 0}, {-1, 0}});
    Picture hand(32, 32, kGrey);
    hand.fill(10, 2, 5, 16, kBlack);
    hand.fill(11, 3, 3, 15, kWhite);
    hand.fill(6, 14, 18, 14, kBlack);
    hand.fill(7, 15, 16, 12, kWhite);
    ok = ok && writeCur(folder + "/cursor820.cur", hand, 12, 2);
    ok = ok && writeCur(folder + "/cursor822.cur", magnifier(true), 12, 12);
    ok = ok && writeCur(folder + "/cursor823.cur", magnifier(false), 12, 12);
    Picture place(32, 32, kGrey);
    place.fill(15, 2, 2, 28, kBlack);
    place.fill(2, 15, 28, 2, kBlack);
    place.fill(20, 4, 9, 9, {255, 220, 0});
    place.frame(20, 4, 9, 9, kBlack);
    ok = ok && writeCur(folder + "/cursor239.cur", place, 16, 16);
    return ok;
}

// The pan indicators, on the magenta that blending leaves out: 850 both ways, 851 vertical,
// 852 horizontal.
bool writePanIndicators(const std::string& folder)
{
    bool ok = true;
    auto indicator = [&](int id, std::initializer_list<std::pair<int, int>> ways) {
        Picture p(32, 32, kMagenta);
        p.disc(16, 16, 15, {40, 40, 40});
        p.disc(16, 16, 3, kWhite);
        arrows(p, 15, 10, ways, kWhite);
        ok = ok && writeBmp(folder + "/pan" + std::to_string(id) + ".bmp", p);
    };
    indicator(850, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    indicator(851, {{0, -1}, {0, 1}});
    indicator(852, {{1, 0}, {-1, 0}});
    return ok;
}

// The image window's tool bar, ten 25 x 26 images: zoom mode, pan mode, actual size, fit to
// window, fit width, zoom out, print, previous image, next image, zoom in.
bool writeImageToolBar(const std::string& folder)
{
    constexpr int w = 25, h = 26;
    const char* const labels[] = {"ZM", "PAN", "1:1", "FIT", "<>", "-", "PRT", "<", ">", "+"};
    constexpr int count = sizeof labels / sizeof labels[0];
    Picture strip(w * count, h, kGrey);
    for (int i = 0; i < count; ++i) {
        const std::string label = labels[i];
        Rgb c = colourOf("image" + label);
        strip.fill(i * w + 2, 3, w - 4, h - 6, c);
        text(strip, i * w + (w - textWidth(label, 1)) / 2, (h - 5) / 2, label, kWhite);
    }
    return writeBmp(folder + "/imagetools.bmp", strip);
}

}  // namespace

int main(int argc, char** argv)
{
    if (auto exit = kez::tools::checkCommandLine(argc, argv, kUsage, [&] {
            return argc == 2 && !kez::tools::isOption(argv[1]);
        }))
        return *exit;
    std::string folder = argv[1];
    bool ok = writeToolBar(folder) && writeUrlToolBar(folder) && writeSplash(folder, false) && writeSplash(folder, true) &&
              writeIcon(folder) && writeImageCursors(folder) && writePanIndicators(folder) &&
              writeImageToolBar(folder);
    for (const Named& n : kNamed)
        ok = ok && writeBmp(folder + "/" + n.name + ".bmp", namedPicture(n.name, n.width, n.height));
    for (const Partner& partner : kPartners)
        ok = ok && writeBmp(folder + "/" + partner.code + ".bmp", partnerPicture(partner));
    return ok ? 0 : 1;
}
