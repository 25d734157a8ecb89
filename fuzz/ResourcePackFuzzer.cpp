// Resource packs come from resource libraries on disk: every reader of their layouts must take
// any bytes. The input is read as a pack (behind the pack's opening entry when it lacks one),
// its entries and the input itself by every template reader, and as a DIB and a .bmp file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi/Dib.h"
#include "platform/resources/ResourceFile.h"
#include "platform/resources/ResourceTemplates.h"

namespace {

void decodeAll(std::string_view bytes)
{
    (void)platform::decodeDialog(bytes);
    (void)platform::decodeMenu(bytes);
    (void)platform::decodeAccelerators(bytes);
    (void)platform::decodeVersionInfo(bytes);
    (void)platform::decodeIconGroup(bytes, false);
    (void)platform::decodeIconGroup(bytes, true);
    (void)platform::decodeIconFile(bytes);
    for (unsigned i = 0; i < 16; ++i)
        (void)platform::stringFromBlock(bytes, i);
    (void)platform::gui::decodePackedDib(bytes);
    (void)platform::gui::decodeBmpFile(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    decodeAll(input);
    std::string pack(input);
    if (!platform::looksLikeResourcePack(pack))
        pack = platform::writeResourcePack({}) + pack;
    if (auto entries = platform::readResourcePack(pack))
        for (const auto& e : *entries)
            decodeAll(e.data);
    return 0;
}
