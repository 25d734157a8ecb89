// Reads a vehicle-code map from arbitrary bytes: by car id and, through the map held open, by
// code.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "data/ApaaMap.h"
#include "platform/os/ByteCodec.h"

namespace {

// The readers take a path: every input is written to the same temporary file.
const std::string& inputPath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/kez-fuzz-apaamap-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        return pattern;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = inputPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // The first record's code and car id, when there is one.
    std::int32_t code = 12345, carId = 1068;
    if (size >= kez::ApaaMap::kRecordsOffset + kez::ApaaMap::kRecordSize) {
        code = platform::getLEInt32(data + kez::ApaaMap::kRecordsOffset);
        carId = platform::getLEInt32(data + kez::ApaaMap::kRecordsOffset + 4);
    }
    kez::ApaaMap::codesOfCar(path, carId);
    kez::ApaaMap map;
    if (map.open(path) == kez::ApaaMap::OpenResult::Opened)
        map.carsOfCode(code);
    return 0;
}
