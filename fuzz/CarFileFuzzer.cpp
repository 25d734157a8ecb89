// Reads a vehicle file from arbitrary bytes: the selection lists, the vehicle records with their
// names, and the vehicle index.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "data/CarDb.h"
#include "data/VehicleIndex.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/MessageBox.h"

namespace {

// The readers take a path: every input is written to the same temporary file.
const std::string& inputPath()
{
    static const std::string path = [] {
        std::string pattern = "/tmp/kez-fuzz-carfile-XXXXXX";
        int fd = ::mkstemp(pattern.data());
        if (fd >= 0)
            ::close(fd);
        platform::MessageBoxes::setQuiet(true);
        return pattern;
    }();
    return path;
}

// At most this many entries of each list are walked into.
constexpr size_t kBranch = 6;

void walk(kez::CarDb& db)
{
    auto years = db.years();
    for (size_t y = 0; y < std::min(years.size(), kBranch); ++y) {
        auto makes = db.makes(years[y].id);
        for (size_t m = 0; m < std::min(makes.size(), kBranch); ++m) {
            auto models = db.models(years[y].id, makes[m].id);
            for (size_t d = 0; d < std::min(models.size(), kBranch); ++d) {
                auto engines = db.engines(years[y].id, makes[m].id, models[d].id);
                for (size_t e = 0; e < std::min(engines.size(), kBranch); ++e) {
                    std::int32_t carId =
                        db.engineName(years[y].id, makes[m].id, models[d].id, engines[e].id);
                    db.find(carId, true);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = inputPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        kez::CarDb db(path);
        walk(db);
    } catch (const kez::CarDbErr&) {
    }
    kez::VehicleIndex& index = kez::vehicleIndex();
    index.setLocalFile(path);
    for (std::int32_t mode : {0, 1}) {
        try {
            index.setMode(mode);
            // The id of the first vehicle-index record, when there is one.
            std::int32_t carId = 1001;
            if (size >= 60) {
                std::int32_t offset = platform::getLEInt32(data + 54);
                if (offset >= 0 && static_cast<size_t>(offset) + 4 <= size)
                    carId = platform::getLEInt32(data + offset);
            }
            index.lookup(carId);
            index.collect(carId);
        } catch (const kez::CarDbErr&) {
        }
    }
    return 0;
}
