#include "images/library/BrimoltImageImpl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "images/library/CompressionAlgorithm.h"
#include "images/library/PixelBuffer.h"

namespace kez {

BrimoltImageImpl::BrimoltImageImpl() { std::memset(&image, 0, sizeof image); }

BrimoltImageImpl::~BrimoltImageImpl() { releasePixels(image); }

void BrimoltImageImpl::copyRecord(const tagHybridImage& record)
{
    const std::size_t stride = rowBytes(record);
    const int rows = record.pixels ? std::max(record.rowCount, 0) : 0;
    PixelBuffer copy;
    if (!copy.allocate(rows, (long long)stride))
        throw std::bad_alloc();
    if (rows > 0)
        std::memcpy(copy.data(), record.pixels, stride * std::size_t(rows));
    const std::int32_t reserved[2] = {record.reserved[0], record.reserved[1]};
    image.header = record.header;
    std::memcpy(image.palette, record.palette, sizeof image.palette);
    copy.install(image);
    image.reserved[0] = reserved[0];
    image.reserved[1] = reserved[1];
    if (rows == record.rowCount)  // else a record without pixels: an image without rows
        image.header.biHeight = record.header.biHeight;
}

int BrimoltImageImpl::decode(const std::uint8_t* data, int length)
{
    CompressionAlgorithm* codec = nullptr;
    for (int i = 0; (codec = CompressionAlgorithms::at(i)) != nullptr; ++i) {
        codec->setInput(data, length);
        if (codec->recognize())
            break;
    }
    if (!codec)
        return -1;
    std::vector<TextRecord> records;
    const int result = codec->decompress(header, image, records);
    for (const TextRecord& r : records)
        texts.push_back(
            TextRect{r.left, r.top, r.right, r.bottom, r.orderKey, r.orderSubKey, r.text});
    std::stable_sort(texts.begin(), texts.end(), [](const TextRect& a, const TextRect& b) {
        return a.orderKey != b.orderKey ? a.orderKey < b.orderKey : a.orderSubKey < b.orderSubKey;
    });
    return result;
}

int BrimoltImageImpl::encode(std::unique_ptr<std::uint8_t[]>& out, const std::string& algorithm,
                             long& length)
{
    CompressionAlgorithm* codec = CompressionAlgorithms::find(algorithm);
    if (!codec)
        return -1;
    std::vector<TextRecord> records;
    for (const TextRect& t : texts)
        records.push_back(TextRecord{t.left, t.top, t.right, t.bottom, t.orderKey,
                                     std::int8_t(t.orderSubKey & 0xFF), t.text});
    const int result = codec->compress(header, image, out, records);
    if (result != -1)
        length = header.totalLength;
    return result;
}

}  // namespace kez
