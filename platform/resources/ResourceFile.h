#pragma once
// A resource pack: the resources of one resource library in the layout of a 32-bit compiled
// resource (.res) file. The file starts with an empty entry; each entry is a header (data size,
// header size, type, name, data version, memory flags, language, version, characteristics)
// followed by its data, both padded to four bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/ResourceTypes.h"

namespace platform {

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    WORD memoryFlags = RESOURCE_MOVEABLE | RESOURCE_PURE | RESOURCE_DISCARDABLE;
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    std::string data;
};

// The entries of a pack; nullopt (with a reason) when the bytes are not a well-formed pack.
std::optional<std::vector<ResourceEntry>> readResourcePack(std::string_view bytes,
                                                           std::string* error = nullptr);
std::string writeResourcePack(const std::vector<ResourceEntry>& entries);

// Whether the bytes begin like a resource pack.
bool looksLikeResourcePack(std::string_view bytes);

}  // namespace platform
