// Reads arbitrary bytes as the shop's "custom.dat": the jobs read, listed with their amounts
// and ids, and written again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/DataFolders.h"
#include "estimates/CustomPartStore.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/EstimateTotals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = [] {
        auto path = std::filesystem::temp_directory_path() / "kez-fuzz-custom";
        std::filesystem::create_directories(path / "estimate");
        kez::setDataBaseFolder(path.string());
        return (path / "estimate" / "custom.dat").string();
    }();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kez::CustomPartStore store(file);
    store.load();
    kez::EstimateRateValues rates;
    for (int i = 0; i < store.count(); ++i) {
        kez::EstimateNode& job = *store.storedEntry(i)->job;
        kez::EstimateTotals(rates, job, nullptr).compute();
        store.assignIds(job);
        (void)kez::customJobName(job);
    }
    store.save();
    std::filesystem::remove(file + ".bad");
    return 0;
}
