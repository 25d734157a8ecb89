// The parts-data library's two lookups a shop system waits for: an APAA code mapped through a
// vehicle-code map of 200,000 records (target: under 10 ms), and a component of 2,000 items
// opened, expanded and read record by record (target: under 50 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/fennix/BrimoltCarMapping.h"
#include "catalog/fennix/BrimoltPartAccess.h"
#include "data/KezDbFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleVehicles.h"

namespace {

namespace fs = std::filesystem;
using namespace kez;

// Large enough that a lookup which reads the records one by one shows its cost.
constexpr int kMapRecords = 200000;
constexpr int kItems = 2000;

// The first call writes both files and later calls return the stored path, so the 200,000 records
// are built once per process. The reference stays valid because the string is static.
const std::string& benchFolder()
{
    static const std::string folder = [] {
        fs::path dir = fs::temp_directory_path() / "kez-bench-fennix";
        fs::create_directories(dir);
        std::vector<sample::ApaaSampleRecord> records;
        // Codes run from 100000 to 299999 without a gap, while the second value cycles through
        // 1001 to 1090: i = 100 gives the pair 100100 and 1011.
        for (int i = 0; i < kMapRecords; ++i)
            records.push_back({100000 + i, 1001 + i % 90});
        sample::writeFile((dir / "apaacar.map").string(), sample::apaaMapFile(records));
        sample::sampleVehicleFile().write((dir / "brimolt.car").string());
        return dir.string();
    }();
    return folder;
}

void mapCode(benchmark::State& state)
{
    platform::MessageBoxes::setQuiet(true);
    // The full path is taken before the switch, since a plain "." would afterwards mean the bench
    // folder.
    const std::string saved = platform::fullPath(".");
    SetCurrentDirectoryA(benchFolder().c_str());
    // The constructor gets no path, so the bench folder is made current around it. The old folder
    // is restored before the timed loop, which leaves later code with the working directory it
    // expects.
    fennix::BrimoltCarMapping mapping;
    SetCurrentDirectoryA(saved.c_str());
    // The code of the middle record: every record is read.
    const std::int32_t code = 100000 + kMapRecords / 2;
    // The code is 100000 + 100000 = 200000, held by the record with i = 100000, whose second value
    // is 1011.
    for (auto _ : state)
        benchmark::DoNotOptimize(mapping.mapAPAAtoBRIMOLT(code));
}
BENCHMARK(mapCode)->Unit(benchmark::kMillisecond);

// A data base whose root has one information type of 2,000 parts and labor operations.
const std::string& partsDataBase()
{
    static const std::string path = [] {
        sample::AdbWriter w("2.3");
        // The file is built from the bottom up, because a child list needs the references of
        // blocks already added: first the items, then the information type, then the contents
        // root, and the header last. Odd indexes become labor and even ones parts, 1,000 of each.
        std::vector<sample::BlockRef> items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(i % 2 ? sample::addLabor(w, {'R', "1.0", "0.8", 'B',
                                                         "Operation " + std::to_string(i)})
                                  : sample::addPart(w, sample::addPartData(
                                                           w, {"Maker", std::to_string(i), "9.99",
                                                               "Part " + std::to_string(i)})));
        // The 12 here has to match the entry in the header's table below.
        sample::BlockRef section = sample::addInformationType(w, 12, w.childListForAll(items));
        sample::AdbHeader header;
        header.itTable = w.itTable({{12, 0, 0, "Parts & Labor"}});
        // The root is stored under 1, the number readComponent passes to rootNode.
        header.roots = {{1, sample::addToc(w, "Parts & Labor", w.childListForAll({section}))}};
        w.setHeader(header);
        std::string file = (fs::path(benchFolder()) / "parts.adb").string();
        w.write(file);
        return file;
    }();
    return path;
}

void readComponent(benchmark::State& state)
{
    // Fetched before the loop so that writing the data base is not timed.
    const std::string& path = partsDataBase();
    for (auto _ : state) {
        // Opened anew in each iteration, so opening the file is part of the measured time.
        KezDbFile db(path);
        DbNode root = db.rootNode(1);
        // Summing the sizes makes use of each record built, so the work cannot be dropped as
        // unused.
        std::size_t bytes = 0;
        for (const auto& item : fennix::collectPartsAndLabor(root.firstChild(), 0))
            bytes += fennix::partsRecord(item.node, item.level).size();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(readComponent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
