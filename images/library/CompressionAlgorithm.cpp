/*
 * Holds the state and helpers the codecs share, and the registry that owns one instance of each. A
 * caller sets the input on a codec, asks it to recognize or decompress, and then reads the decoded
 * size from the same object. Since the instances are shared, each new input resets that size.
 * Lookup by index, lookup by name and the name list all go through the one registry.
 */
#include "images/library/CompressionAlgorithm.h"

#include <cstring>

#include "images/library/ArithCodecs.h"
#include "images/library/GifCodec.h"
#include "images/library/JpegCodec.h"
#include "images/library/PngCodec.h"

namespace kez {

void CompressionAlgorithm::setInput(const std::uint8_t* data, int length)
{
    input_ = data;
    // A null pointer or a length below 1 counts as empty input.
    inputLength_ = data && length > 0 ? length : 0;
    setDecodedSize(0, 0);
}

void CompressionAlgorithm::setDecodedSize(long long width, long long height, bool whole)
{
    // A size that is not positive or does not fit an int is stored as 0, which readers take as
    // unknown.
    decodedWidth_ = width > 0 && width <= 0x7FFFFFFF ? int(width) : 0;
    decodedHeight_ = height > 0 && height <= 0x7FFFFFFF ? int(height) : 0;
    decodedWhole_ = whole;
}

void CompressionAlgorithm::handOver(const std::uint8_t* bytes, std::size_t length,
                                    CodecHeader& header, std::unique_ptr<std::uint8_t[]>& out)
{
    // An empty encoding still gets a one-byte buffer, while totalLength is 0.
    out.reset(new std::uint8_t[length ? length : 1]);
    std::memcpy(out.get(), bytes, length);
    header.totalLength = std::int32_t(length);
}

CodecHeader CompressionAlgorithm::standardHeader(const tagHybridImage& image, int bitsPerPixel)
{
    CodecHeader header;
    header.resolution = 300;
    header.width = image.header.biWidth;
    header.height = image.rowCount;
    header.bitsPerPixel = bitsPerPixel;
    return header;
}

const std::vector<std::unique_ptr<CompressionAlgorithm>>& CompressionAlgorithms::registry()
{
    // Runs once, on the first call. The order of the entries is the order in which decoding tries
    // them, so a new codec's place matters.
    static const std::vector<std::unique_ptr<CompressionAlgorithm>> codecs = [] {
        std::vector<std::unique_ptr<CompressionAlgorithm>> list;
        list.push_back(std::make_unique<Arith>());
        list.push_back(std::make_unique<ArithT>());
        list.push_back(std::make_unique<Ad4>());
        list.push_back(std::make_unique<LegacyArith>());
        list.push_back(std::make_unique<Gif>());
        list.push_back(std::make_unique<Png>());
        list.push_back(std::make_unique<Jpeg>());
        return list;
    }();
    return codecs;
}

int CompressionAlgorithms::count() { return int(registry().size()); }

CompressionAlgorithm* CompressionAlgorithms::at(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    return registry()[std::size_t(index)].get();
}

CompressionAlgorithm* CompressionAlgorithms::find(const std::string& name)
{
    // The comparison is case-sensitive, so a name must be spelled just as names() lists it.
    for (const auto& codec : registry())
        if (name == codec->name())
            return codec.get();
    return nullptr;
}

std::vector<std::string> CompressionAlgorithms::names()
{
    std::vector<std::string> list;
    for (const auto& codec : registry())
        list.emplace_back(codec->name());
    return list;
}

}  // namespace kez
