#pragma once
// GUIDs: 128-bit identities in the Windows layout, made from the system's random source and
// written in the 38-character registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};

namespace platform {

inline constexpr size_t kGuidTextLength = 38;

// A new random (version 4) GUID.
GUID newGuid();
bool isNullGuid(const GUID& guid);
// The registry form, upper-case hexadecimal digits.
std::string guidText(const GUID& guid);
// The registry form back, either case of hexadecimal digits; nothing for any other text.
std::optional<GUID> parseGuid(std::string_view text);

}  // namespace platform
