#include "data/ApaaMap.h"

#include <cstring>

#include "data/DataHost.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// The installation folder as the catalog reads it: at most 259 characters and a terminator.
constexpr std::size_t kMaxFolderBytes = 260;

std::vector<std::uint8_t> readAll(std::FILE* file)
{
    std::vector<std::uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return bytes;
    std::uint8_t chunk[64 * 1024];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, file))
        bytes.insert(bytes.end(), chunk, chunk + got);
    if (std::ferror(file))
        bytes.clear();
    return bytes;
}

// The whole file at the path; empty when it cannot be read.
std::vector<std::uint8_t> readApaaFile(const std::string& path)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return {};
    std::vector<std::uint8_t> bytes = readAll(file);
    std::fclose(file);
    return bytes;
}

}  // namespace

bool ApaaMap::hasMagic(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kMagic && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

ApaaMap::Records ApaaMap::parse(std::span<const std::uint8_t> bytes)
{
    Records result;
    if (bytes.size() < kCountOffset + 4)
        return result;
    const std::int32_t count = platform::getLEInt32(bytes.data() + kCountOffset);
    if (count <= 0)
        return result;
    const std::size_t present =
        bytes.size() < kRecordsOffset ? 0 : (bytes.size() - kRecordsOffset) / kRecordSize;
    const std::size_t wanted = static_cast<std::size_t>(count);
    result.complete = present >= wanted;
    const std::size_t n = result.complete ? wanted : present;
    result.records.reserve(n);
    const std::uint8_t* at = bytes.data() + kRecordsOffset;
    for (std::size_t i = 0; i < n; ++i, at += kRecordSize)
        result.records.push_back({platform::getLEInt32(at), platform::getLEInt32(at + 4)});
    return result;
}

std::vector<std::int32_t> ApaaMap::codesOfCar(const std::string& path, std::int32_t carId)
{
    std::vector<std::int32_t> codes;
    for (const ApaaRecord& record : parse(readApaaFile(path)).records)
        if (record.carId == carId)
            codes.push_back(record.code);
    return codes;
}

std::vector<std::int32_t> ApaaMap::codesOfCar(std::int32_t carId)
{
    const std::string folder = installationPathValue(kMaxFolderBytes).value_or(".");
    return codesOfCar(folder.empty() ? std::string(kFileName)
                                     : platform::joinPath(folder, kFileName),
                      carId);
}

ApaaMap::~ApaaMap()
{
    if (file_)
        std::fclose(file_);
}

ApaaMap::OpenResult ApaaMap::open(const std::string& path)
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return OpenResult::CannotOpen;
    std::uint8_t magic[sizeof kMagic] = {};
    if (std::fread(magic, 1, sizeof magic, file) != sizeof magic || !hasMagic(magic)) {
        std::fclose(file);
        return OpenResult::WrongType;
    }
    file_ = file;
    return OpenResult::Opened;
}

std::vector<std::int32_t> ApaaMap::carsOfCode(std::int32_t code) const
{
    std::vector<std::int32_t> cars;
    if (!file_)
        return cars;
    Records read = parse(readAll(file_));
    if (!read.complete)
        return cars;
    for (const ApaaRecord& record : read.records)
        if (record.code == code)
            cars.push_back(record.carId);
    return cars;
}

void readApaaCodes(std::int32_t carId, std::vector<std::int32_t>& codes)
{
    std::vector<std::int32_t> found = ApaaMap::codesOfCar(carId);
    codes.insert(codes.end(), found.begin(), found.end());
}

}  // namespace kez
