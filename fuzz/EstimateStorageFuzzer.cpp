// Reads arbitrary bytes as the shared estimates folder's files are read: as the index "DIR.KEZ"
// (then written again), as an estimate file's record 32000, and as a file of the older record
// format ("estimate.dir", "%08d.EST") with its records split and searched.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "data/DataFolders.h"
#include "data/DataStream.h"
#include "data/KezException.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateDirectory.h"
#include "estimates/OlderEstimateFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Lines stamp themselves with the time of the estimates folder, which lives here.
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / "kez-fuzz-storage";
        std::filesystem::create_directories(path / "estimate");
        kez::setDataBaseFolder(path.string());
        return (path / "estimate").string();
    }();
    std::string bytes(reinterpret_cast<const char*>(data), size);

    kez::EstimateDirectory index{kez::EstimateFiles(folder)};
    index.read(bytes);
    (void)index.bytes();

    try {
        std::istringstream in(bytes);
        kez::DataStreamValue first;
        in >> first;
        kez::Estimate estimate;
        estimate.read(in);
        (void)estimate.writeOlderEstimate();
    } catch (const kez::DataStreamException&) {
    }

    size_t pos = 0;
    std::string_view record;
    while (kez::readLegacyRecord(bytes, pos, record) == kez::LegacyRead::Record) {
        (void)kez::splitLegacyRecord(record);
        for (std::int16_t id : {215, 216, 214, 20005})
            if (auto field = kez::findLegacyField(record, id))
                (void)kez::legacyText(*field);
    }
    return 0;
}
