// Opens arbitrary bytes as a manufacturer archive and looks parts up in it as the part nodes do:
// the manufacturer code of a few sample vehicles, then a search of that index for a few part
// numbers and the texts of any entry found.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "data/ArchFile.h"
#include "data/CarDb.h"
#include "platform/os/MessageBox.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;

std::string scratch(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("kez-fuzz-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

// The sample vehicle file, written once per process.
CarDb& vehicles()
{
    static std::unique_ptr<CarDb> cars = [] {
        std::string path = scratch("brimolt.car");
        kez::sample::sampleVehicleFile().write(path);
        platform::MessageBoxes::setQuiet(true);
        return std::make_unique<CarDb>(path);
    }();
    return *cars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CarDb& cars = vehicles();
    const std::string path = scratch("parts.arc");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static const std::int32_t kVehicles[] = {1004, 1020, 1075, 1090};
    static const char* const kNumbers[] = {"E7TZ-6051-A", "18022720", "", "F1TZ-1125-B-EXTRA-LONG"};
    try {
        ArchFile archive(path, kez::sample::kSampleArchiveKey, cars);
        for (std::int32_t carId : kVehicles) {
            try {
                std::int32_t code = archive.manufacturerCode(carId);
                for (const char* number : kNumbers) {
                    std::int32_t entry = archive.find(code, number);
                    if (entry >= 1) {
                        archive.seek(entry);
                        (void)archive.unscrambled(archive.readText());
                        (void)archive.unscrambled(archive.readText());
                    }
                }
            } catch (const ArchFileErr&) {
            }
        }
    } catch (const ArchFileErr&) {
    }
    platform::MessageBoxes::clearLog();
    std::remove(path.c_str());
    return 0;
}
