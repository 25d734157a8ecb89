// Reads a four-plane colour piece from arbitrary bytes as the image control does; a bitmap it
// makes holds the rows it says.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "images/dbimage/PieceBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (auto bitmap = kez::decodeBracImage(data, size)) {
        const std::size_t need =
            static_cast<std::size_t>(bitmap->stride()) * static_cast<std::size_t>(bitmap->height);
        if (bitmap->bits.size() != need || bitmap->width <= 0)
            std::abort();
    }
    return 0;
}
