#pragma once
// Resource names and types: a number (carried in a pointer, as MAKEINTRESOURCE does) or a text
// that compares without regard to case. Standard type numbers keep their documented values.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/WinTypes.h"

inline const char* MAKEINTRESOURCEA(WORD id)
{
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(id));
}
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }

inline constexpr WORD RT_CURSOR_ID = 1;
inline constexpr WORD RT_BITMAP_ID = 2;
inline constexpr WORD RT_ICON_ID = 3;
inline constexpr WORD RT_MENU_ID = 4;
inline constexpr WORD RT_DIALOG_ID = 5;
inline constexpr WORD RT_STRING_ID = 6;
inline constexpr WORD RT_FONTDIR_ID = 7;
inline constexpr WORD RT_FONT_ID = 8;
inline constexpr WORD RT_ACCELERATOR_ID = 9;
inline constexpr WORD RT_RCDATA_ID = 10;
inline constexpr WORD RT_MESSAGETABLE_ID = 11;
inline constexpr WORD RT_GROUP_CURSOR_ID = 12;
inline constexpr WORD RT_GROUP_ICON_ID = 14;
inline constexpr WORD RT_VERSION_ID = 16;
inline constexpr WORD RT_DLGINCLUDE_ID = 17;
inline constexpr WORD RT_HTML_ID = 23;

inline const char* const RT_CURSOR = MAKEINTRESOURCEA(RT_CURSOR_ID);
inline const char* const RT_BITMAP = MAKEINTRESOURCEA(RT_BITMAP_ID);
inline const char* const RT_ICON = MAKEINTRESOURCEA(RT_ICON_ID);
inline const char* const RT_MENU = MAKEINTRESOURCEA(RT_MENU_ID);
inline const char* const RT_DIALOG = MAKEINTRESOURCEA(RT_DIALOG_ID);
inline const char* const RT_STRING = MAKEINTRESOURCEA(RT_STRING_ID);
inline const char* const RT_ACCELERATOR = MAKEINTRESOURCEA(RT_ACCELERATOR_ID);
inline const char* const RT_RCDATA = MAKEINTRESOURCEA(RT_RCDATA_ID);
inline const char* const RT_MESSAGETABLE = MAKEINTRESOURCEA(RT_MESSAGETABLE_ID);
inline const char* const RT_GROUP_CURSOR = MAKEINTRESOURCEA(RT_GROUP_CURSOR_ID);
inline const char* const RT_GROUP_ICON = MAKEINTRESOURCEA(RT_GROUP_ICON_ID);
inline const char* const RT_VERSION = MAKEINTRESOURCEA(RT_VERSION_ID);
inline const char* const RT_HTML = MAKEINTRESOURCEA(RT_HTML_ID);

// Accelerator flags.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;
inline constexpr WORD MAKELANGID(WORD primary, WORD sub)
{
    return static_cast<WORD>((sub << 10) | primary);
}

// Memory flags of a resource entry (kept for the file format's sake).
inline constexpr WORD RESOURCE_MOVEABLE = 0x0010;
inline constexpr WORD RESOURCE_PURE = 0x0020;
inline constexpr WORD RESOURCE_PRELOAD = 0x0040;
inline constexpr WORD RESOURCE_DISCARDABLE = 0x1000;

namespace platform {

// A resource type or name: a 16-bit number, or an upper-cased text.
class ResourceId {
public:
    ResourceId() = default;
    ResourceId(WORD number) : number_(number), isNumber_(true) {}
    explicit ResourceId(std::string_view name);
    // From a Win32 argument: MAKEINTRESOURCE(n), "#n", or a name.
    static ResourceId fromArgument(const char* argument);

    bool isNumber() const { return isNumber_; }
    WORD number() const { return number_; }
    const std::string& name() const { return name_; }
    std::string toString() const;

    bool operator==(const ResourceId& other) const
    {
        return isNumber_ == other.isNumber_ && number_ == other.number_ && name_ == other.name_;
    }
    bool operator<(const ResourceId& other) const;

private:
    WORD number_ = 0;
    bool isNumber_ = false;
    std::string name_;  // upper case
};

}  // namespace platform
