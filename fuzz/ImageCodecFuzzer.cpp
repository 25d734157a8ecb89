// Decodes arbitrary bytes with one codec of the image library (KEZ_FUZZ_CODEC names it) and,
// when that succeeds, encodes the decoded image again with the same codec.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "images/library/ArithFormats.h"
#include "images/library/CompressionAlgorithm.h"
#include "images/library/PixelBuffer.h"
#include "platform/os/ByteCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kez::CompressionAlgorithm* const codec =
        kez::CompressionAlgorithms::find(KEZ_FUZZ_CODEC);
    if (size > (1u << 22))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    // "Legacy Arith" images carry a checksum: keep it right so that mutations reach the decoder.
    if (std::strcmp(KEZ_FUZZ_CODEC, "Legacy Arith") == 0 &&
        bytes.size() >= kez::LegacyHeader::kSize)
        platform::putBE32(
            bytes.data() + 4, kez::LegacyHeader::checksumOf(bytes.data(), bytes.size()));

    codec->setInput(bytes.data(), int(bytes.size()));
    (void)codec->recognize();
    kez::tagHybridImage image{};
    kez::CodecHeader header;
    std::vector<kez::TextRecord> texts;
    if (codec->decompress(header, image, texts) == 0) {
        std::unique_ptr<std::uint8_t[]> out;
        (void)codec->compress(header, image, out, texts);
    }
    kez::releasePixels(image);
    return 0;
}
