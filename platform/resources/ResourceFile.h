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

// An entry: its header and its data, owned (ResourceEntry: what the resource compiler makes and
// writes) or a view of the pack's bytes (ResourceEntryView: what a loaded library holds).
template <typename Data>
struct BasicResourceEntry {
    ResourceId type;
    ResourceId name;
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    WORD memoryFlags = RESOURCE_MOVEABLE | RESOURCE_PURE | RESOURCE_DISCARDABLE;
    DWORD dataVersion = 0;
    DWORD version = 0;
    DWORD characteristics = 0;
    Data data;
};
using ResourceEntry = BasicResourceEntry<std::string>;
using ResourceEntryView = BasicResourceEntry<std::string_view>;

// The entries of a pack, their data viewed in the bytes given (which must outlive them); nullopt
// (with a reason) when the bytes are not a well-formed pack.
std::optional<std::vector<ResourceEntryView>> viewResourcePack(std::string_view bytes,
                                                               std::string* error = nullptr);
// The same with the data of each entry copied.
std::optional<std::vector<ResourceEntry>> readResourcePack(std::string_view bytes,
                                                           std::string* error = nullptr);
std::string writeResourcePack(const std::vector<ResourceEntry>& entries);

// Whether the bytes begin like a resource pack.
bool looksLikeResourcePack(std::string_view bytes);

}  // namespace platform
