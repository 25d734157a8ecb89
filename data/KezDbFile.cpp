#include "data/KezDbFile.h"

#include "platform/os/ByteCodec.h"

namespace kez {

KezDbFile::KezDbFile(const std::string& path)
    : file_(path, kCacheBlockSize, kCacheBlocks, kCacheBlockSize), length_(file_.size())
{
    readHeader();
}

std::optional<KezBlock> KezDbFile::readBlock(std::int32_t offset)
{
    const long start = offset;
    if (start < 0 || start > length_ - static_cast<long>(KezBlock::kHeaderSize))
        return std::nullopt;
    std::uint8_t word[KezBlock::kHeaderSize];
    file_.seek(start);
    file_.read(word, sizeof word);
    const std::uint32_t header = platform::getLE32(word);
    const long length = KezBlock::lengthOf(header);
    if (length > length_ - start - static_cast<long>(KezBlock::kHeaderSize))
        return std::nullopt;
    KezBlock block;
    block.type = KezBlock::typeOf(header);
    block.data.resize(static_cast<size_t>(length));
    if (length > 0)
        file_.read(block.data.data(), block.data.size());
    return block;
}

}  // namespace kez
