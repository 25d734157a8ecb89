// The parts catalog's supplier link: data-source round trips to kezsupplier in its own process
// (a small answer, and a part list of 256 KB), and parsing a part list into records. Aims: 5,000
// small requests a second, 50 MB/s of part records. The server runs in a registry hive and
// runtime folder of the benchmark's own, answering from a catalog the benchmark writes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "catalog/pennicor/PartRecords.h"
#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/com/Apartment.h"
#include "platform/os/CodePage.h"
#include "tools/kezsupplier/SupplierCatalog.h"

namespace {

constexpr std::size_t kPartListBytes = 256 * 1024;

// "PD", then part records up to 256 KB of UTF-16.
std::u16string partList()
{
    std::u16string text = u"PD\x1D";
    for (int n = 0; text.size() * 2 < kPartListBytes; ++n) {
        std::string record = "PR\x1DPN\x1D" "BP-" + std::to_string(10000 + n) + "\x1DLP\x1D" +
                             std::to_string(n % 500) + ".75\x1D" "CP\x1D" "1.25\x1DTX\x1D"
                             "Ceramic brake pad with hardware\x1DMT\x1D" "1\x1DPI\x1D" "101\x1D";
        text += platform::utf8ToUtf16(record);
    }
    return text + u"\x1E\x17";
}

class SupplierProcess {
public:
    SupplierProcess()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("KEZ_REGISTRY", (folder_ + "/hive.reg").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", (folder_ + "/com").c_str(), 1);
        kez::supplier::SupplierCatalog catalog;
        catalog.add({u"*", u"SL", u"", 0, u"TS\x1E\x17"});
        catalog.add({u"*", u"CT", u"", 0, u"Y\x1D" u"1\x1D" u"Brakes\x1D" u"2\x1D" u"Engine\x1E\x17"});
        catalog.add({u"*", u"P1", u"*", 0, partList()});
        std::string path = folder_ + "/supplier.txt";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::string text = catalog.text();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        std::system((std::string("'") + KEZ_SUPPLIER + "' -RegServer --catalog '" + path + "'")
                        .c_str());
        CoInitialize(nullptr);
        opened_ = SUCCEEDED(source_.Open());
    }
    ~SupplierProcess()
    {
        source_ = CPennicorDataSource();
        CoUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const CPennicorDataSource* source() const { return opened_ ? &source_ : nullptr; }

private:
    std::string folder_;
    CPennicorDataSource source_;
    bool opened_ = false;
};

const CPennicorDataSource* supplier()
{
    static auto running = std::make_unique<SupplierProcess>();
    return running->source();
}

}  // namespace

static void BM_SmallRequestOutOfProcess(benchmark::State& state)
{
    const CPennicorDataSource* source = supplier();
    if (!source) {
        state.SkipWithError("kezsupplier did not start");
        return;
    }
    for (auto _ : state) {
        CPennicorDataSource::Pairs rows;
        source->Categories(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("aim: 5000 items/s");
}
BENCHMARK(BM_SmallRequestOutOfProcess)->UseRealTime();

static void BM_PartListOutOfProcess(benchmark::State& state)
{
    const CPennicorDataSource* source = supplier();
    if (!source) {
        state.SkipWithError("kezsupplier did not start");
        return;
    }
    CVehicleInfo vehicle;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::u16string> tokens;
        source->PartsOrConditions(vehicle, u"Brake Pad", {}, tokens);
        bytes = 0;
        for (const auto& t : tokens)
            bytes += (t.size() + 1) * 2;
        benchmark::DoNotOptimize(tokens.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PartListOutOfProcess)->UseRealTime();

static void BM_PartRecordParsing(benchmark::State& state)
{
    const std::u16string text = partList();
    for (auto _ : state) {
        std::vector<std::u16string> tokens;
        CPennicorDataSource::splitResponse(text, tokens);
        PartTokens queue(std::make_move_iterator(tokens.begin() + 1),
                         std::make_move_iterator(tokens.end()));
        PennicorPartRecords records;
        records.parse(queue);
        benchmark::DoNotOptimize(records.records.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
    state.SetLabel("aim: 50 MB/s");
}
BENCHMARK(BM_PartRecordParsing);

BENCHMARK_MAIN();
