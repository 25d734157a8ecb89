// Reads arbitrary bytes as RTF into the rich edit control's paragraphs and checks that the
// text and the lengths the control reports agree. (Laying the text out needs fonts, whose
// libraries keep caches that the leak checker would report.)

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gui/internal/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::gui;
    RichDocument doc = readRtf(std::string_view(reinterpret_cast<const char*>(data), size));
    int length = -2;
    for (const Paragraph& p : doc.paragraphs)
        length += p.length() + 2;
    if (doc.paragraphs.empty() || static_cast<int>(doc.text().size()) != doc.length() ||
        length != doc.length())
        __builtin_trap();
    return 0;
}
