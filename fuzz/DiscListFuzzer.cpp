// Reads arbitrary bytes as the copy wizard's disc list: the XML document object model, then the
// discs, their files and sizes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "copywizard/AvailableDiscs.h"
#include "platform/os/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        platform::MessageBoxes::setQuiet(true);
        return true;
    }();
    (void)ready;

    platform::xml::Document document;
    if (!document.loadXml(std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    kez::AvailableDiscs discs;
    if (discs.readDiscList(document))
        for (int i = 0; i < discs.count(); ++i)
            (void)discs.disc(i).files.size();
    platform::MessageBoxes::clearLog();
    return 0;
}
