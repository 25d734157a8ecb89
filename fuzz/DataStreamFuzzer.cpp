// Reads tagged values from arbitrary bytes until the stream ends.

#include <cstddef>
#include <cstdint>

#include "data/DataStream.h"
#include "data/KezException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kez::DataStreamValue value;
    size_t pos = 0;
    try {
        do {
            value.readFrom(data, size, pos);
            if (value.type() == kez::DataStreamValue::String)
                (void)value.getString();
        } while (value.type() != 0);
    } catch (const kez::DataStreamException&) {
    }
    return 0;
}
