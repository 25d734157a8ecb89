#pragma once
// The Windows binary layouts of resources, each with an encoder (for the resource compiler) and
// a decoder (for the window system and the dialog manager): string-table blocks, menus (MENU and
// MENUEX), accelerator tables, dialog templates (DIALOG and DIALOGEX), version information, and
// icon and cursor groups. Decoders take bytes from resource packs and answer nullopt on
// malformed input. Texts are CP1252 here and UTF-16 in the layouts.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/resources/ResourceTypes.h"

namespace platform {

// ---- string tables: blocks of sixteen strings; block n holds ids (n - 1) * 16 .. n * 16 - 1 ----

using StringBlock = std::array<std::string, 16>;
inline WORD stringBlockId(UINT id) { return static_cast<WORD>((id >> 4) + 1); }
std::string encodeStringBlock(const StringBlock& strings);
// The string at `index` (0..15) of a block; nullopt when the block is malformed.
std::optional<std::string> stringFromBlock(std::string_view block, unsigned index);

// ---- menus ----

inline constexpr UINT MF_GRAYED_BIT = 0x0001;
inline constexpr UINT MF_DISABLED_BIT = 0x0002;
inline constexpr UINT MF_BITMAP_BIT = 0x0004;
inline constexpr UINT MF_CHECKED_BIT = 0x0008;
inline constexpr UINT MF_POPUP_BIT = 0x0010;
inline constexpr UINT MF_MENUBARBREAK_BIT = 0x0020;
inline constexpr UINT MF_MENUBREAK_BIT = 0x0040;
inline constexpr UINT MF_END_BIT = 0x0080;
inline constexpr UINT MF_OWNERDRAW_BIT = 0x0100;
inline constexpr UINT MF_HELP_BIT = 0x4000;
inline constexpr UINT MFT_SEPARATOR_BIT = 0x0800;
inline constexpr UINT MFT_RADIOCHECK_BIT = 0x0200;
inline constexpr UINT MFS_HILITE_BIT = 0x0080;
inline constexpr UINT MFS_DEFAULT_BIT = 0x1000;

struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    UINT type = 0;   // MFT_*: separator, owner-drawn, breaks, radio check, right justified
    UINT state = 0;  // MFS_*: grayed/disabled (3), checked (8), hilite, default
    DWORD helpId = 0;
    bool popup = false;
    std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
    bool extended = false;
    DWORD helpId = 0;
    std::vector<MenuItemTemplate> items;
};

std::string encodeMenu(const MenuTemplate& menu);
std::optional<MenuTemplate> decodeMenu(std::string_view bytes);

// ---- accelerator tables (flags FVIRTKEY, FSHIFT, ... in ResourceTypes.h) ----

struct AcceleratorEntry {
    BYTE flags = 0;
    WORD key = 0;
    WORD command = 0;
};

std::string encodeAccelerators(const std::vector<AcceleratorEntry>& entries);
std::optional<std::vector<AcceleratorEntry>> decodeAccelerators(std::string_view bytes);

// ---- dialog templates ----

// Atoms of the predefined control classes in templates.
inline constexpr WORD kButtonAtom = 0x0080;
inline constexpr WORD kEditAtom = 0x0081;
inline constexpr WORD kStaticAtom = 0x0082;
inline constexpr WORD kListBoxAtom = 0x0083;
inline constexpr WORD kScrollBarAtom = 0x0084;
inline constexpr WORD kComboBoxAtom = 0x0085;

inline constexpr DWORD DS_SETFONT_BIT = 0x40;
inline constexpr DWORD DS_SHELLFONT_BITS = 0x48;

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    WORD classAtom = 0;               // one of the atoms above, or 0 and a class name
    std::string className;
    std::string title;
    std::optional<WORD> titleNumber;  // a resource number in place of the text (icons)
    std::string creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    DWORD helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::optional<ResourceId> menu;
    std::optional<WORD> classAtom;
    std::string className;  // empty: the dialog class
    std::string title;
    bool hasFont = false;  // style has DS_SETFONT
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string face;
    std::vector<DialogItemTemplate> items;
};

std::string encodeDialog(const DialogTemplate& dialog);
std::optional<DialogTemplate> decodeDialog(std::string_view bytes);

// ---- version information ----

struct VersionInfo {
    WORD fileVersion[4] = {};
    WORD productVersion[4] = {};
    DWORD fileFlagsMask = 0x3F;
    DWORD fileFlags = 0;
    DWORD fileOS = 0x40004;  // VOS_NT_WINDOWS32
    DWORD fileType = 1;      // VFT_APP
    DWORD fileSubtype = 0;
    struct StringTable {
        std::string language;  // "040904b0": language and code page in hexadecimal
        std::vector<std::pair<std::string, std::string>> values;
    };
    std::vector<StringTable> strings;
    std::vector<std::pair<WORD, WORD>> translations;
};

std::string encodeVersionInfo(const VersionInfo& info);
std::optional<VersionInfo> decodeVersionInfo(std::string_view bytes);

// ---- icons and cursors ----

// One image of an .ico or .cur file.
struct IconImage {
    BYTE width = 0;   // 0 means 256
    BYTE height = 0;
    BYTE colorCount = 0;
    WORD planes = 1;      // hot spot x for cursors
    WORD bitCount = 0;    // hot spot y for cursors
    std::string data;     // the DIB (XOR and AND masks) or PNG bytes
};

struct IconFile {
    bool cursor = false;
    std::vector<IconImage> images;
};

std::optional<IconFile> decodeIconFile(std::string_view bytes);
// The group resource listing the images, which are resources numbered from `firstId`.
std::string encodeIconGroup(const IconFile& file, WORD firstId);
// An image resource: icons hold the DIB as it is, cursors put the hot spot before it.
std::string encodeIconResource(const IconFile& file, const IconImage& image);

struct IconGroupEntry {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    WORD id = 0;
};
std::optional<std::vector<IconGroupEntry>> decodeIconGroup(std::string_view bytes, bool cursor);

}  // namespace platform
