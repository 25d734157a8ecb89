/*
 * Reads and writes resource packs in the .res layout. viewResourcePack checks the opening entry,
 * then walks the others, leaving their data in the given bytes; readResourcePack runs it and
 * copies the data; writeResourcePack produces the same layout. Format errors thrown during the
 * walk become nullopt, so a caller gets the whole list or nothing.
 */
#include "platform/resources/ResourceFile.h"

#include "platform/os/CodePage.h"
#include "platform/os/ByteCodec.h"

namespace platform {

namespace {

// Two sizes (8 bytes), two numeric ids (8) and the fixed fields (16).
constexpr size_t kEmptyEntrySize = 32;
constexpr std::uint32_t kMaxEntrySize = 256u << 20;

// A leading 0xFFFF announces a number; anything else is already the first letter of a
// zero-terminated name.
ResourceId readId(ByteCursor& in)
{
    std::uint16_t first = in.u16();
    if (first == 0xFFFF)
        return ResourceId(in.u16());
    std::u16string name;
    for (char16_t c = first; c != 0; c = static_cast<char16_t>(in.u16()))
        name += c;
    return ResourceId(utf16ToCp1252(name));
}

void writeId(ByteWriter& out, const ResourceId& id)
{
    if (id.isNumber()) {
        out.u16(0xFFFF);
        out.u16(id.number());
    } else {
        out.utf16z(cp1252ToUtf16(id.name()));
    }
}

void writeEntry(ByteWriter& out, const ResourceEntry& e)
{
    // The header is built apart because its size has to be written before it.
    ByteWriter header;
    writeId(header, e.type);
    writeId(header, e.name);
    // Aligning within the header alone works because it is placed 8 bytes after an aligned start.
    header.align(4);
    header.u32(e.dataVersion);
    header.u16(e.memoryFlags);
    header.u16(e.language);
    header.u32(e.version);
    header.u32(e.characteristics);
    out.u32(static_cast<std::uint32_t>(e.data.size()));
    // The size counts the two size fields too: numeric type and name give 24 + 8 = 32.
    out.u32(static_cast<std::uint32_t>(header.size() + 8));
    out.bytes(header.data());
    out.bytes(e.data);
    out.align(4);
}

}  // namespace

bool looksLikeResourcePack(std::string_view bytes)
{
    // Data size 0, header size 32, type number 0 and name number 0, little-endian.
    static const char kStart[16] = {0, 0, 0, 0, 0x20, 0, 0, 0, char(0xFF), char(0xFF), 0, 0,
                                    char(0xFF), char(0xFF), 0, 0};
    return bytes.size() >= kEmptyEntrySize && bytes.substr(0, 16) == std::string_view(kStart, 16);
}

std::optional<std::vector<ResourceEntryView>> viewResourcePack(std::string_view bytes,
                                                               std::string* error)
{
    if (!looksLikeResourcePack(bytes)) {
        if (error)
            *error = "not a resource pack";
        return std::nullopt;
    }
    std::vector<ResourceEntryView> entries;
    ByteCursor in(bytes);
    try {
        in.seek(kEmptyEntrySize);
        // Fewer than 8 bytes cannot hold the two sizes, so such a tail ends the walk.
        while (in.remaining() >= 8) {
            size_t start = in.position();
            std::uint32_t dataSize = in.u32();
            std::uint32_t headerSize = in.u32();
            // The 8 added back are the size fields just read, which headerSize includes.
            if (headerSize < 24 || headerSize > in.remaining() + 8 || dataSize > kMaxEntrySize)
                throw FormatError("bad entry header");
            ResourceEntryView e;
            e.type = readId(in);
            e.name = readId(in);
            in.align(4);
            e.dataVersion = in.u32();
            e.memoryFlags = in.u16();
            e.language = in.u16();
            e.version = in.u32();
            e.characteristics = in.u32();
            if (in.position() - start > headerSize)
                throw FormatError("entry header longer than its size");
            // Steps over whatever a longer header holds beyond the known fields.
            in.seek(start + headerSize);
            e.data = in.bytes(dataSize);
            in.align(4);
            entries.push_back(std::move(e));
        }
    } catch (const FormatError& e) {
        if (error)
            *error = std::string(e.what()) + " at offset " + std::to_string(in.position());
        return std::nullopt;
    }
    return entries;
}

std::optional<std::vector<ResourceEntry>> readResourcePack(std::string_view bytes,
                                                           std::string* error)
{
    auto views = viewResourcePack(bytes, error);
    if (!views)
        return std::nullopt;
    std::vector<ResourceEntry> entries;
    entries.reserve(views->size());
    // The values follow the member order of BasicResourceEntry; change both together.
    for (auto& v : *views)
        entries.push_back({std::move(v.type), std::move(v.name), v.language, v.memoryFlags,
                           v.dataVersion, v.version, v.characteristics, std::string(v.data)});
    return entries;
}

std::string writeResourcePack(const std::vector<ResourceEntry>& entries)
{
    ByteWriter out;
    // The empty entry that marks a 32-bit resource file.
    out.u32(0);
    out.u32(kEmptyEntrySize);
    out.u16(0xFFFF);
    out.u16(0);
    out.u16(0xFFFF);
    out.u16(0);
    // Sixteen zero bytes bring the empty entry to its 32.
    for (int i = 0; i < 4; ++i)
        out.u32(0);
    for (const auto& e : entries)
        writeEntry(out, e);
    return out.take();
}

}  // namespace platform
