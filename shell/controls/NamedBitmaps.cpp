/*
 * Holds the program's pictures as a vector of bitmap handles that runs parallel to a fixed name
 * table. loadNamedBitmaps fills the vector and recolours each picture by reading its pixels,
 * replacing the background and writing them back; findBitmap looks up a name and returns the
 * handle at the same position. The target colours come from the colour table, so that has to be
 * filled first, and after it changes reloadNamedBitmaps brings the pictures up to date.
 */
#include "shell/controls/NamedBitmaps.h"

#include "data/Vocabulary.h"
#include "platform/gui/Dib.h"
#include "platform/gui/Window.h"
#include "platform/os/Text.h"
#include "shell/controls/Colors.h"

namespace kez {

namespace {

constexpr COLORREF kBackground = RGB(192, 192, 192);

// Position i belongs to entry i of namedBitmapTable(), and is null when that picture did not load.
// The handles are owned here and deleted by freeNamedBitmaps.
std::vector<HBITMAP>& loaded()
{
    static std::vector<HBITMAP> bitmaps;
    return bitmaps;
}

// 32-bit top-down pixels of a bitmap, and writing them back.
bool readPixels(HBITMAP bitmap, BITMAPINFO& info, std::vector<std::uint32_t>& pixels)
{
    BITMAP b{};
    if (!GetObjectA(bitmap, sizeof b, &b) || b.bmWidth <= 0 || b.bmHeight <= 0)
        return false;
    info = {};
    info.bmiHeader = platform::gui::topDownHeader(b.bmWidth, b.bmHeight);
    // At 32 bits a pixel the rows need no padding, so width times height entries hold the picture:
    // 16 by 16 takes 256.
    pixels.assign(static_cast<size_t>(b.bmWidth) * static_cast<size_t>(b.bmHeight), 0);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(b.bmHeight), pixels.data(), &info,
                         DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read counts as failure, so callers never write back an incomplete picture.
    return rows == b.bmHeight;
}

void writePixels(HBITMAP bitmap, BITMAPINFO& info, const std::vector<std::uint32_t>& pixels)
{
    HDC screen = GetDC(nullptr);
    // A top-down header has a negative height, so it is negated to get the row count: -(-16) is
    // 16.
    SetDIBits(screen, bitmap, 0, static_cast<UINT>(-info.bmiHeader.biHeight), pixels.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
}

// A DIB pixel (0x00RRGGBB) of a COLORREF (0x00BBGGRR).
std::uint32_t pixelOf(COLORREF c)
{
    // Red and blue change places: RGB(0, 0, 206) is 0x00CE0000 as a COLORREF and 0x000000CE as a
    // pixel.
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

}  // namespace

const std::vector<NamedBitmapEntry>& namedBitmapTable()
{
    using K = RecolorKind;
    static const std::vector<NamedBitmapEntry> table = [] {
        std::vector<NamedBitmapEntry> t;
        // Unselected and selected pictures of component and node types.
        for (const char* pair : {"PARTS", "APPS", "TSB", "DESC", "SERV", "TEST", "TOOL", "ADJ",
                                 "MAINT", "SPEC", "LOC", "DIAG", "FIELD", "PREC", "SUPPROM",
                                 "SUPNEWS", "SRVINTR", "FNDMNTL", "DTC", "EMERGENCY",
                                 "RETROFITTING"}) {
            // "PARTS" yields "PARTSU", recoloured to the window colour, and "PARTSM", recoloured
            // to the menu colour.
            t.push_back({std::string(pair) + "U", K::WindowUnselected});
            t.push_back({std::string(pair) + "M", K::Menu});
        }
        for (const char* name : {"ARROW", "ARROWLAST", "ARROWREAD", "ARTICLE", "ARTICLEREAD",
                                 "ARTICLELAST", "CLOSEDBOOK", "CLOSEDBOOKREAD", "CLOSEDBOOKLAST"})
            t.push_back({name, K::Window});
        for (const char* name : {"UP", "BACK", "BACKEXIT"})
            t.push_back({name, K::Menu});
        for (const char* name : {"DNRFEAT", "MAINTFEAT", "ESTFEAT", "WHATFEAT", "TMSFEAT",
                                 "AFTERMARKETFEAT", "ONLINEFEAT"})
            t.push_back({name, K::ButtonFace});
        t.push_back({"PHONE", K::Window});
        t.push_back({"PHONEW", K::ButtonFace});
        t.push_back({"PHONEH", K::Jump});
        for (const char* name : {"OPENFOLDER", "OPENFOLDERREAD", "OPENFOLDERLAST", "ANNOTATE"})
            t.push_back({name, K::Window});
        t.push_back({"PNLDISP", K::ButtonFace});
        t.push_back({"EXPLODED_DIAGRAMSU", K::WindowUnselected});
        t.push_back({"IMAGECAMERA", K::ButtonFace});
        for (const char* name : kPartnerBitmaps)
            t.push_back({name, K::ButtonFace});
        return t;
    }();
    return table;
}

COLORREF recolorTarget(RecolorKind kind)
{
    switch (kind) {
    case RecolorKind::ButtonFace: return colors().buttonFace;
    case RecolorKind::Menu: return colors().menu;
    case RecolorKind::Jump: return colors().jump;
    case RecolorKind::Window:
    case RecolorKind::WindowUnselected: break;
    }
    // Both window kinds end here and get the same colour.
    return colors().window;
}

// Only exact matches change; a pixel of (191, 192, 192) stays. Once replaced, the background can
// no longer be told from the picture, so a second call with another colour finds nothing to change
// unless the first target was the same light grey. That is why reloadNamedBitmaps fetches the
// original pixels first.
void recolorBitmap(HBITMAP bitmap, COLORREF target)
{
    BITMAPINFO info;
    std::vector<std::uint32_t> pixels;
    if (!readPixels(bitmap, info, pixels))
        return;
    const std::uint32_t from = pixelOf(kBackground), to = pixelOf(target);
    // The mask ignores the top byte, which carries no colour.
    for (auto& p : pixels)
        if ((p & 0xFFFFFF) == from)
            p = to;
    writePixels(bitmap, info, pixels);
}

void freeNamedBitmaps()
{
    for (HBITMAP b : loaded())
        if (b)
            DeleteObject(b);
    loaded().clear();
}

void loadNamedBitmaps(HINSTANCE module)
{
    // Handles obtained from findBitmap before this call become invalid; reloadNamedBitmaps is the
    // way to refresh pictures that are in use.
    freeNamedBitmaps();
    for (const auto& entry : namedBitmapTable()) {
        HBITMAP b = LoadBitmapA(module, entry.name.c_str());
        if (b)
            recolorBitmap(b, recolorTarget(entry.kind));
        // A failed load is stored as null too; skipping it would shift every later picture to the
        // wrong name.
        loaded().push_back(b);
    }
}

void reloadNamedBitmaps(HINSTANCE module)
{
    const auto& table = namedBitmapTable();
    // Before the first load the vector is empty, so the loop does nothing.
    for (size_t i = 0; i < loaded().size() && i < table.size(); ++i) {
        HBITMAP existing = loaded()[i];
        if (!existing)
            continue;
        if (HBITMAP fresh = LoadBitmapA(module, table[i].name.c_str())) {
            BITMAPINFO info;
            std::vector<std::uint32_t> pixels;
            if (readPixels(fresh, info, pixels)) {
                BITMAPINFO old;
                std::vector<std::uint32_t> oldPixels;
                // The fresh pixels go into the old bitmap only when the pixel counts agree;
                // otherwise the old image stays.
                if (readPixels(existing, old, oldPixels) && oldPixels.size() == pixels.size())
                    writePixels(existing, info, pixels);
            }
            // The fresh bitmap is just a source of pixels, while the existing handle remains the
            // one in use.
            DeleteObject(fresh);
        }
        recolorBitmap(existing, recolorTarget(table[i].kind));
    }
}

HBITMAP findBitmap(std::string_view name)
{
    const auto& table = namedBitmapTable();
    // The second bound makes a search before loading answer null, as it does for an unknown name
    // or a picture that failed to load.
    for (size_t i = 0; i < table.size() && i < loaded().size(); ++i)
        if (platform::equalsIgnoreCase(table[i].name, name))
            return loaded()[i];
    return nullptr;
}

std::string featurePictureName(int type)
{
    switch (type) {
    case 2: return "DNRFEAT";
    case 3: return "WHATFEAT";
    case 4: return "ESTFEAT";
    case 5: return "MAINTFEAT";
    case 7: return "TMSFEAT";
    case 10: return "AFTERMARKETFEAT";
    case 11: return "ONLINEFEAT";
    default: return "";
    }
}

// Gives the "U" picture of a type, the one on the window colour. Several types share a picture:
// parts, labor and parts information all give "PARTSU". Each name returned has to match one in
// namedBitmapTable() for findBitmap to find it.
std::string nodePictureName(int type)
{
    switch (type) {
    case kItPrec: return "PRECU";
    case kItApps: return "APPSU";
    case kItDesc: return "DESCU";
    case kItAdj: return "ADJU";
    case kItTest: return "TESTU";
    case kItDiag:
    case kItExplodedDiagrams: return "DIAGU";
    case kItLoc: return "LOCU";
    case kItSpec: return "SPECU";
    case kItServ: return "SERVU";
    case kItParts:
    case kItLabor:
    case kItPartsInformation: return "PARTSU";
    case kItTsb: return "TSBU";
    case kItField: return "FIELDU";
    case kItTool: return "TOOLU";
    case kItMaint: return "MAINTU";
    case kItSupNews: return "SUPNEWSU";
    case kItSupProm: return "SUPPROMU";
    case kItSrvIntr: return "SRVINTRU";
    case kItFndmntl: return "FNDMNTLU";
    case kItEmergency: return "EMERGENCYU";
    case kItRetrofitting: return "RETROFITTINGU";
    case kItDtc: return "DTCU";
    default: return "";
    }
}

SIZE bitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

}  // namespace kez
