#include "images/library/ArithFormats.h"

#include <cstring>

namespace kez {

std::string ArithHeader::nameOf(const std::uint8_t* in)
{
    const char* name = reinterpret_cast<const char*>(in);
    return std::string(name, strnlen(name, kNameSize));
}

ArithHeader ArithHeader::decodeFrom(const std::uint8_t* in)
{
    ArithHeader h;
    h.name = nameOf(in);
    h.width = std::int16_t(platform::getBE16(in + 14));
    h.height = std::int16_t(platform::getBE16(in + 16));
    h.resolution = std::int16_t(platform::getBE16(in + 18));
    h.codedLength = platform::getBE32(in + 20);
    h.tagged = std::memcmp(in + 24, kTag, sizeof kTag) == 0;
    return h;
}

void ArithHeader::encodeTo(std::uint8_t* out) const
{
    std::memset(out, 0, kSize);
    std::memcpy(out, name.data(), std::min(name.size(), kNameSize));
    platform::putBE16(out + 14, std::uint16_t(width));
    platform::putBE16(out + 16, std::uint16_t(height));
    platform::putBE16(out + 18, std::uint16_t(resolution));
    platform::putBE32(out + 20, codedLength);
    if (tagged)
        std::memcpy(out + 24, kTag, sizeof kTag);
}

BracolorHeader BracolorHeader::decodeFrom(const std::uint8_t* in)
{
    BracolorHeader h;
    h.width = std::int16_t(platform::getBE16(in + 14));
    h.height = std::int16_t(platform::getBE16(in + 16));
    h.resolution = std::int16_t(platform::getBE16(in + 18));
    h.codedLength = platform::getBE32(in + 20);
    h.planeCount = std::int8_t(in[24]);
    h.paletteOffset = platform::getBE32(in + 28);
    return h;
}

void BracolorHeader::encodeTo(std::uint8_t* out) const
{
    std::memset(out, 0, kSize);
    std::memcpy(out, kName, std::strlen(kName));
    platform::putBE16(out + 14, std::uint16_t(width));
    platform::putBE16(out + 16, std::uint16_t(height));
    platform::putBE16(out + 18, std::uint16_t(resolution));
    platform::putBE32(out + 20, codedLength);
    out[24] = std::uint8_t(planeCount);
    platform::putBE32(out + 28, paletteOffset);
}

LegacyHeader LegacyHeader::decodeFrom(const std::uint8_t* in)
{
    LegacyHeader h;
    h.checkWord = platform::getBE32(in);
    h.checksum = platform::getBE32(in + 4);
    h.kind = std::int8_t(in[8]);
    h.subKind = std::int8_t(in[9]);
    h.width = platform::getBE16(in + 14);
    h.height = platform::getBE16(in + 16);
    h.legacyA = std::int8_t(in[18]);
    h.legacyB = std::int8_t(in[19]);
    h.codedLength = platform::getBE32(in + 20);
    return h;
}

void LegacyHeader::encodeTo(std::uint8_t* out) const
{
    std::memset(out, 0, kSize);
    platform::putBE32(out, checkWord);
    platform::putBE32(out + 4, checksum);
    out[8] = std::uint8_t(kind);
    out[9] = std::uint8_t(subKind);
    platform::putBE16(out + 14, width);
    platform::putBE16(out + 16, height);
    out[18] = std::uint8_t(legacyA);
    out[19] = std::uint8_t(legacyB);
    platform::putBE32(out + 20, codedLength);
    std::memcpy(out + 24, ArithHeader::kTag, sizeof ArithHeader::kTag);
}

int LegacyHeader::resolutionOf(int kind)
{
    switch (kind) {
    case 0: case 1: case 5: case 16: case 17: case 18:
        return 200;
    case 9: case 14: case 19:
        return 300;
    default:
        return 0;
    }
}

std::uint32_t LegacyHeader::checksumOf(const std::uint8_t* image, std::size_t length)
{
    std::uint32_t sum = 0;
    std::size_t at = kChecksumFrom;
    for (; at + 4 <= length; at += 4)
        sum += platform::getBE32(image + at);
    for (; at < length; ++at)
        sum += std::uint32_t(std::int32_t(std::int8_t(image[at])));
    return sum;
}

std::vector<std::uint8_t> TextTrailer::encode(const std::vector<TextRecord>& texts)
{
    std::vector<std::uint8_t> records, pool;
    int count = 0;
    for (const TextRecord& t : texts) {
        if (pool.size() > 0x7FFF || count == 0x7FFF)
            break;
        const std::size_t length = std::min(t.text.size(), kMaxText);
        std::uint8_t r[kRecordSize];
        platform::putBE16(r, std::uint16_t(t.left));
        platform::putBE16(r + 2, std::uint16_t(t.top));
        platform::putBE16(r + 4, std::uint16_t(t.right));
        platform::putBE16(r + 6, std::uint16_t(t.bottom));
        platform::putBE16(r + 8, std::uint16_t(t.orderKey));
        r[10] = std::uint8_t(t.orderSubKey);
        r[11] = std::uint8_t(length);
        platform::putBE16(r + 12, std::uint16_t(pool.size()));
        records.insert(records.end(), r, r + kRecordSize);
        pool.insert(pool.end(), t.text.begin(), t.text.begin() + std::ptrdiff_t(length));
        ++count;
    }
    std::vector<std::uint8_t> out(kHeadSize);
    platform::putBE16(out.data(), std::uint16_t(count));
    platform::putBE32(out.data() + 2, std::uint32_t(pool.size()));
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), pool.begin(), pool.end());
    return out;
}

bool TextTrailer::decode(const std::uint8_t* in, std::size_t length,
                         std::vector<TextRecord>& texts, int& poolLength)
{
    if (length < kHeadSize)
        return false;
    const int count = std::int16_t(platform::getBE16(in));
    const std::uint32_t pool = platform::getBE32(in + 2);
    if (count < 0 || std::size_t(count) * kRecordSize > length - kHeadSize ||
        pool > length - kHeadSize - std::size_t(count) * kRecordSize)
        return false;
    const std::uint8_t* texts0 = in + kHeadSize + std::size_t(count) * kRecordSize;
    std::vector<TextRecord> read;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* r = in + kHeadSize + std::size_t(i) * kRecordSize;
        const int textLength = r[11];
        const int offset = std::int16_t(platform::getBE16(r + 12));
        if (offset < 0 || std::uint32_t(offset + textLength) > pool)
            return false;
        TextRecord t;
        t.left = std::int16_t(platform::getBE16(r));
        t.top = std::int16_t(platform::getBE16(r + 2));
        t.right = std::int16_t(platform::getBE16(r + 4));
        t.bottom = std::int16_t(platform::getBE16(r + 6));
        t.orderKey = std::int16_t(platform::getBE16(r + 8));
        t.orderSubKey = std::int8_t(r[10]);
        t.text.assign(reinterpret_cast<const char*>(texts0 + offset), std::size_t(textLength));
        read.push_back(std::move(t));
    }
    texts.insert(texts.end(), read.begin(), read.end());
    poolLength = int(pool);
    return true;
}

}  // namespace kez
