#pragma once
// File access for the vehicle files, the vehicle history and the archive reader: failures are
// thrown as the plain record FileErr, which those callers catch by type.

#include <cstdint>
#include <cstdio>
#include <string>

namespace kez {

// "Error <step> <path>".
struct FileErr {
    std::string text;
};

class CarFilePtr {
public:
    CarFilePtr() = default;
    CarFilePtr(const std::string& path, const char* mode);
    virtual ~CarFilePtr();
    CarFilePtr(const CarFilePtr&) = delete;
    CarFilePtr& operator=(const CarFilePtr&) = delete;

    void open(const std::string& path, const char* mode);
    // True when the file was open.
    bool close();
    void seek(long offset);
    void read(void* buffer, size_t n);
    void write(const void* buffer, size_t n);
    // Little-endian; a byte past the end of the file reads as 0xFF.
    void readShort(std::int16_t& value);
    void readInt(std::int32_t& value);
    void writeInt(std::int32_t value);
    long size() const;
    long tell() const;
    // Flushes written bytes to the file; false when that fails.
    bool flush();

    const std::string& path() const { return path_; }
    bool isOpen() const { return stream_ != nullptr; }

private:
    [[noreturn]] void fail(const char* step) const;
    std::uint32_t readLittleEndian(int bytes);

    std::string path_;
    std::FILE* stream_ = nullptr;
};

}  // namespace kez
