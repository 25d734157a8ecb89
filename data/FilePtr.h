#pragma once
// File access for the data layer: one wrapper of a file stream whose failures go to a handler.
// The data bases' files throw FileException (code 2018) with the failing step and the path;
// CarFilePtr, the vehicle files', the vehicle history's and the archive reader's file, throws the
// plain record FileErr instead. BuffFilePtr serves small reads from a cache of fixed-size blocks,
// as every data-base file on a data location is read.

#include <cstdint>
#include <cstdio>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "data/PlainError.h"

namespace kez {

class FilePtr {
public:
    // Gets the failing step ("opening", "seeking", "reading bytes", "writing bytes", "statting
    // file") and the path; must throw.
    using FailureHandler = void (*)(const char* step, const std::string& path);
    // The default handler: FileException 2018 with the step and the path.
    [[noreturn]] static void throwFileException(const char* step, const std::string& path);
    // CarFilePtr's handler: FileErr "Error <step> <path>".
    [[noreturn]] static void throwFileErr(const char* step, const std::string& path);

    explicit FilePtr(FailureHandler onFailure = throwFileException) : onFailure_(onFailure) {}
    FilePtr(const std::string& path, const char* mode,
            FailureHandler onFailure = throwFileException);
    virtual ~FilePtr();
    FilePtr(const FilePtr&) = delete;
    FilePtr& operator=(const FilePtr&) = delete;

    void open(const std::string& path, const char* mode);
    // True when the file was open.
    bool close();
    virtual void seek(long offset);
    // Exactly n bytes; anything short, n = 0 included, fails with "reading bytes".
    void read(void* buffer, size_t n);
    // Exactly n bytes; anything short, n = 0 included, fails with "writing bytes".
    void write(const void* buffer, size_t n);
    // Single-byte reads, least significant first; a byte past the end reads as 0xFF.
    void readShort(std::int16_t& value);
    void readInt(std::int32_t& value);
    void writeInt(std::int32_t value);
    virtual long tell() const;
    // The file's length from the file system, by path.
    long size() const;
    // Flushes written bytes to the file; false when that fails.
    bool flush();

    const std::string& path() const { return path_; }
    bool isOpen() const { return stream_ != nullptr; }

protected:
    [[noreturn]] void fail(const char* step) const;

private:
    std::uint32_t readLittleEndian(int bytes);

    FailureHandler onFailure_;
    std::FILE* stream_ = nullptr;
    std::string path_;
};

// The file of the vehicle classes and the archive reader: a FilePtr that throws FileErr.
class CarFilePtr : public FilePtr {
public:
    CarFilePtr() : FilePtr(throwFileErr) {}
    CarFilePtr(const std::string& path, const char* mode) : FilePtr(path, mode, throwFileErr) {}
};

class BuffFilePtr;

// Fixed-size blocks of one file in most-recently-used order.
class BlockCache {
public:
    struct Block {
        bool valid = false;
        long offset = 0;     // a multiple of the block size
        size_t length = 0;   // bytes loaded (short for the file's last block)
        std::vector<std::uint8_t> bytes;
    };

    BlockCache(BuffFilePtr& owner, size_t blockSize, size_t count);

    // The block that holds the position, loaded if need be, now at the head of the list.
    const Block& find(long position);
    size_t blockSize() const { return blockSize_; }
    // Number of block loads so far (for tests and statistics).
    size_t loads() const { return loads_; }

private:
    Block& load(long position);

    BuffFilePtr& owner_;
    size_t blockSize_;
    std::list<Block> blocks_;  // head: most recently used
    size_t loads_ = 0;
};

class BuffFilePtr : public FilePtr {
public:
    // Opens the path read-only; blockSize must be a power of two.
    BuffFilePtr(const std::string& path, size_t blockSize, size_t blockCount,
                size_t largestCachedRead);
    ~BuffFilePtr() override = default;

    // Reads n bytes at the current position; reads up to the largest cached read come from the
    // cache, longer ones straight from the file. Bytes past the end of the file fail the read.
    void read(void* buffer, size_t n);
    // The position is kept here and the stream is moved only for reads that reach the file.
    void seek(long offset) override;
    long tell() const override { return position_; }

    const BlockCache& cache() const { return *cache_; }

private:
    friend class BlockCache;
    // n bytes at an offset straight from the file.
    void readAt(long offset, void* buffer, size_t n);
    [[noreturn]] void failRead() const { fail("reading bytes"); }

    size_t largestCachedRead_;
    long position_ = 0;
    long length_ = 0;  // data-base files are read-only: the length is taken once
    std::unique_ptr<BlockCache> cache_;
};

}  // namespace kez
