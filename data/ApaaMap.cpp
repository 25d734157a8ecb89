/*
 * Reads the vehicle-code map whole and answers lookups in both directions by scanning its records
 * in order. recordsIn sets the bounds for both: it limits the count stored in the file to the
 * records present. Lookups by car id open, read and close the file on each call and use whatever
 * records a short file holds. Lookups by code need a successful open first, read the held file
 * again each time, and give nothing when it is short.
 */
#include "data/ApaaMap.h"

#include <cstring>

#include "data/DataHost.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// The installation folder as the catalog reads it: at most 259 characters and a terminator.
constexpr std::size_t kMaxFolderBytes = 260;

// The whole of an open file into the buffer (its earlier content replaced); false when it cannot
// be read.
bool readAll(std::FILE* file, std::vector<std::uint8_t>& bytes)
{
    // Seeks by itself, so the position left by the magic test or an earlier lookup does not
    // matter.
    bytes.clear();
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(size));
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    // Shrinks the buffer to what was really read, in case the file became shorter after it was
    // measured. Only a stream error counts as failure, not an early end.
    bytes.resize(got);
    return !std::ferror(file);
}

// The whole file at the path; empty when it cannot be read.
std::vector<std::uint8_t> readApaaFile(const std::string& path)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes;
    if (!readAll(file, bytes))
        bytes.clear();
    std::fclose(file);
    return bytes;
}

// The records present of those the count promises.
struct RecordRun {
    // Points into the caller's bytes, so a run is usable only while that buffer lives unchanged.
    const std::uint8_t* first = nullptr;
    std::size_t count = 0;
    bool complete = true;
};

RecordRun recordsIn(std::span<const std::uint8_t> bytes)
{
    RecordRun run;
    if (bytes.size() < ApaaMap::kCountOffset + 4)
        return run;
    const std::int32_t count = platform::getLEInt32(bytes.data() + ApaaMap::kCountOffset);
    // The count is signed in the file; zero and negative values both give an empty, complete run.
    if (count <= 0)
        return run;
    const std::size_t present =
        bytes.size() < ApaaMap::kRecordsOffset
            ? 0
            : (bytes.size() - ApaaMap::kRecordsOffset) / ApaaMap::kRecordSize;
    // With 30 bytes and a count of 5, (30 - 10) / 8 gives 2 records present: the run holds 2, is
    // not complete, and the 4 bytes left over are ignored.
    run.complete = present >= static_cast<std::size_t>(count);
    run.count = run.complete ? static_cast<std::size_t>(count) : present;
    run.first = bytes.data() + ApaaMap::kRecordsOffset;
    return run;
}

}  // namespace

bool ApaaMap::hasMagic(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

ApaaMap::Records ApaaMap::parse(std::span<const std::uint8_t> bytes)
{
    const RecordRun run = recordsIn(bytes);
    Records result;
    result.complete = run.complete;
    result.records.reserve(run.count);
    for (std::size_t i = 0; i < run.count; ++i) {
        const std::uint8_t* at = run.first + i * kRecordSize;
        result.records.push_back({platform::getLEInt32(at), platform::getLEInt32(at + 4)});
    }
    return result;
}

std::vector<std::int32_t> ApaaMap::codesOfCar(const std::string& path, std::int32_t carId)
{
    std::vector<std::int32_t> codes;
    // The records are copies, so they outlive the file's bytes, and the loop keeps parse's
    // temporary result alive until it ends.
    for (const ApaaRecord& record : parse(readApaaFile(path)).records)
        if (record.carId == carId)
            codes.push_back(record.code);
    return codes;
}

std::vector<std::int32_t> ApaaMap::codesOfCar(std::int32_t carId)
{
    const std::string folder = installationPathValue(kMaxFolderBytes).value_or(".");
    // An empty folder uses the bare file name, which resolves against the current folder just as
    // "." does.
    return codesOfCar(folder.empty() ? std::string(kFileName)
                                     : platform::joinPath(folder, kFileName),
                      carId);
}

ApaaMap::~ApaaMap()
{
    if (file_)
        std::fclose(file_);
}

ApaaMap::OpenResult ApaaMap::open(const std::string& path, bool testMagic)
{
    // The earlier file is closed before the new one is tried, so after a failed open the object
    // holds no file and isOpen is false.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return OpenResult::CannotOpen;
    std::uint8_t magic[sizeof kMagic] = {};
    // A file shorter than the magic is reported as the wrong type, not as one that cannot be
    // opened.
    if (testMagic &&
        (std::fread(magic, 1, sizeof magic, file) != sizeof magic || !hasMagic(magic))) {
        std::fclose(file);
        return OpenResult::WrongType;
    }
    // Ownership passes to the object only after the tests; from here the destructor or the next
    // open closes the file.
    file_ = file;
    return OpenResult::Opened;
}

std::vector<std::int32_t> ApaaMap::carsOfCode(std::int32_t code) const
{
    std::vector<std::int32_t> cars;
    // Although const, a lookup rewrites buffer_ and moves the file position, so threads sharing
    // one object need their own locking.
    if (!file_ || !readAll(file_, buffer_))
        return cars;
    // A file cut short of the records its count promises is a read error: no entries.
    const RecordRun run = recordsIn(buffer_);
    if (!run.complete)
        return cars;
    for (std::size_t i = 0; i < run.count; ++i) {
        const std::uint8_t* at = run.first + i * kRecordSize;
        // Records whose car id is 0 are returned like the others, so a caller has to expect 0
        // among the results.
        if (platform::getLEInt32(at) == code)
            cars.push_back(platform::getLEInt32(at + 4));
    }
    return cars;
}

void readApaaCodes(std::int32_t carId, std::vector<std::int32_t>& codes)
{
    std::vector<std::int32_t> found = ApaaMap::codesOfCar(carId);
    codes.insert(codes.end(), found.begin(), found.end());
}

}  // namespace kez
