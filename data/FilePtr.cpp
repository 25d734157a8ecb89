#include "data/FilePtr.h"

#include <cstring>

#include "data/KezException.h"
#include "data/PlainError.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

void FilePtr::throwFileException(const char* step, const std::string& path)
{
    throw FileException(MessageCode::FileError, step, path);
}

void FilePtr::throwFileErr(const char* step, const std::string& path)
{
    throw FileErr("Error " + std::string(step) + " " + path);
}

FilePtr::FilePtr(const std::string& path, const char* mode, FailureHandler onFailure)
    : onFailure_(onFailure)
{
    open(path, mode);
}

FilePtr::~FilePtr() { close(); }

void FilePtr::fail(const char* step) const
{
    onFailure_(step, path_);
    throw FileException(MessageCode::FileError, step, path_);  // a handler that returned
}

void FilePtr::open(const std::string& path, const char* mode)
{
    close();
    path_ = path;
    stream_ = platform::openFile(path, mode);
    if (!stream_)
        fail("opening");
}

bool FilePtr::close()
{
    if (!stream_)
        return false;
    std::fclose(stream_);
    stream_ = nullptr;
    return true;
}

void FilePtr::seek(long offset)
{
    if (!stream_ || offset < 0 || std::fseek(stream_, offset, SEEK_SET) != 0)
        fail("seeking");
}

void FilePtr::read(void* buffer, size_t n)
{
    if (!stream_ || n == 0 || std::fread(buffer, n, 1, stream_) != 1)
        fail("reading bytes");
}

void FilePtr::write(const void* buffer, size_t n)
{
    if (!stream_ || n == 0 || std::fwrite(buffer, n, 1, stream_) != 1)
        fail("writing bytes");
}

std::uint32_t FilePtr::readLittleEndian(int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = stream_ ? std::fgetc(stream_) : EOF;
        v |= (c == EOF ? 0xFFu : static_cast<std::uint32_t>(c)) << (8 * i);
    }
    return v;
}

void FilePtr::readShort(std::int16_t& value)
{
    value = static_cast<std::int16_t>(readLittleEndian(2));
}

void FilePtr::readInt(std::int32_t& value)
{
    value = static_cast<std::int32_t>(readLittleEndian(4));
}

void FilePtr::writeInt(std::int32_t value)
{
    std::uint8_t bytes[4];
    platform::putLE32(bytes, static_cast<std::uint32_t>(value));
    write(bytes, 4);
}

long FilePtr::tell() const { return stream_ ? std::ftell(stream_) : -1; }

long FilePtr::size() const
{
    auto n = platform::fileSize(path_);
    if (!n)
        fail("statting file");
    return static_cast<long>(*n);
}

bool FilePtr::flush() { return stream_ && std::fflush(stream_) == 0; }

BlockCache::BlockCache(BuffFilePtr& owner, size_t blockSize, size_t count)
    : owner_(owner), blockSize_(blockSize)
{
    for (size_t i = 0; i < count; ++i) {
        Block block;
        block.bytes.resize(blockSize);
        blocks_.push_back(std::move(block));
    }
}

const BlockCache::Block& BlockCache::find(long position)
{
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        if (!it->valid) {
            // A never-loaded block is filled before any valid block is replaced.
            blocks_.splice(blocks_.end(), blocks_, it);
            break;
        }
        if (it->offset <= position && position < it->offset + static_cast<long>(blockSize_)) {
            blocks_.splice(blocks_.begin(), blocks_, it);
            return blocks_.front();
        }
    }
    return load(position);
}

BlockCache::Block& BlockCache::load(long position)
{
    auto victim = std::prev(blocks_.end());
    long start = position & ~static_cast<long>(blockSize_ - 1);
    long n = std::min(static_cast<long>(blockSize_), owner_.length_ - start);
    if (n <= 0)
        owner_.failRead();
    victim->valid = false;
    owner_.readAt(start, victim->bytes.data(), static_cast<size_t>(n));
    victim->valid = true;
    victim->offset = start;
    victim->length = static_cast<size_t>(n);
    ++loads_;
    blocks_.splice(blocks_.begin(), blocks_, victim);
    return blocks_.front();
}

BuffFilePtr::BuffFilePtr(const std::string& path, size_t blockSize, size_t blockCount,
                         size_t largestCachedRead)
    : FilePtr(path, "rb"),
      largestCachedRead_(largestCachedRead),
      length_(size()),
      cache_(std::make_unique<BlockCache>(*this, blockSize, blockCount))
{
}

void BuffFilePtr::seek(long offset)
{
    if (offset < 0)
        fail("seeking");
    position_ = offset;
}

void BuffFilePtr::readAt(long offset, void* buffer, size_t n)
{
    FilePtr::seek(offset);
    FilePtr::read(buffer, n);
}

void BuffFilePtr::read(void* buffer, size_t n)
{
    if (n > largestCachedRead_) {
        readAt(position_, buffer, n);
        position_ += static_cast<long>(n);
        return;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (n > 0) {
        const auto& block = cache_->find(position_);
        size_t d = static_cast<size_t>(position_ - block.offset);
        size_t k = std::min(n, cache_->blockSize() - d);
        if (d + k > block.length)
            failRead();  // past the end of the file
        std::memcpy(out, block.bytes.data() + d, k);
        position_ += static_cast<long>(k);
        out += k;
        n -= k;
    }
}

}  // namespace kez
