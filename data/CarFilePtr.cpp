#include "data/CarFilePtr.h"

#include "platform/os/Paths.h"

namespace kez {

CarFilePtr::CarFilePtr(const std::string& path, const char* mode) { open(path, mode); }

CarFilePtr::~CarFilePtr() { close(); }

void CarFilePtr::fail(const char* step) const { throw FileErr{"Error " + std::string(step) + " " + path_}; }

void CarFilePtr::open(const std::string& path, const char* mode)
{
    close();
    path_ = path;
    stream_ = platform::openFile(path, mode);
    if (!stream_)
        fail("opening");
}

bool CarFilePtr::close()
{
    if (!stream_)
        return false;
    std::fclose(stream_);
    stream_ = nullptr;
    return true;
}

void CarFilePtr::seek(long offset)
{
    if (!stream_ || offset < 0 || std::fseek(stream_, offset, SEEK_SET) != 0)
        fail("seeking");
}

void CarFilePtr::read(void* buffer, size_t n)
{
    if (!stream_ || n == 0 || std::fread(buffer, n, 1, stream_) != 1)
        fail("reading bytes");
}

void CarFilePtr::write(const void* buffer, size_t n)
{
    if (!stream_ || n == 0 || std::fwrite(buffer, n, 1, stream_) != 1)
        fail("writing bytes");
}

std::uint32_t CarFilePtr::readLittleEndian(int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        int c = stream_ ? std::fgetc(stream_) : EOF;
        v |= (c == EOF ? 0xFFu : static_cast<std::uint32_t>(c)) << (8 * i);
    }
    return v;
}

void CarFilePtr::readShort(std::int16_t& value)
{
    value = static_cast<std::int16_t>(readLittleEndian(2));
}

void CarFilePtr::readInt(std::int32_t& value)
{
    value = static_cast<std::int32_t>(readLittleEndian(4));
}

void CarFilePtr::writeInt(std::int32_t value)
{
    unsigned char bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    write(bytes, 4);
}

long CarFilePtr::size() const
{
    auto n = platform::fileSize(path_);
    if (!n)
        fail("statting file");
    return static_cast<long>(*n);
}

long CarFilePtr::tell() const { return stream_ ? std::ftell(stream_) : -1; }

bool CarFilePtr::flush() { return stream_ && std::fflush(stream_) == 0; }

}  // namespace kez
