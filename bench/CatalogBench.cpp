// The parts catalog's supplier link: data-source round trips to kezsupplier in its own process
// (a small answer, and a part list of 256 KB), and parsing a part list into records. Aims: 5,000
// small requests a second, 50 MB/s of part records. The server runs in a registry hive and
// runtime folder of the benchmark's own, answering from a catalog the benchmark writes.
// The catalog walk: from a car id with three APAA codes through the bridge down to a list of
// 200 part lines (aim: under 50 ms), and the car ids of a supplier vehicle in a car file of
// 50,000 vehicles (aim: under 100 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "catalog/pennicor/CatalogElements.h"
#include "catalog/pennicor/PartRecords.h"
#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/com/Apartment.h"
#include "platform/os/CodePage.h"
#include "data/DataHost.h"
#include "platform/os/Registry.h"
#include "tools/kezsupplier/SupplierCatalog.h"
#include "tools/sample/SampleApaaMap.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleVehicles.h"

namespace {

constexpr std::size_t kPartListBytes = 256 * 1024;
constexpr int kWalkPartLines = 200;
constexpr std::int32_t kWalkCar = 77;
constexpr int kCarFileVehicles = 50000;

// Texts below write GS as '|', RS as '^' and ETB as '$'.
std::u16string wire(std::string_view text)
{
    std::u16string out;
    for (char16_t c : platform::utf8ToUtf16(text))
        out += c == u'|' ? char16_t{0x1D} : c == u'^' ? char16_t{0x1E} : c == u'$' ? char16_t{0x17}
                                                                                     : c;
    return out;
}

// The walk's answers: every code reaches one vehicle; its part type lists 200 priced lines.
void addWalkAnswers(kez::supplier::SupplierCatalog& catalog)
{
    std::string lines = "PD|";
    for (int n = 0; n < kWalkPartLines; ++n)
        lines += "PR|PN|WP-" + std::to_string(n) + "|LP|" + std::to_string(10 + n) +
                 ".25|MN|Northside|GD|Walk Pads|";
    const std::pair<const char*, std::string> answers[] = {
        {"vY", "Y|2001|^$"},        {"vM", "Y|Make 0|1|M0|^$"}, {"vm", "Y|Model 0|1|^$"},
        {"vE", "Y|Engine 0|1|^$"},  {"PG", "Y|Disc Brakes|11|B|^$"},
        {"Pv", "Y|Walk Pad|301|WP|1|^$"}, {"P1", lines + "^$"},
    };
    for (const auto& [verb, text] : answers)
        catalog.add({u"*", platform::utf8ToUtf16(verb),
                     wire(verb == std::string_view("P1") ? "*|WALK PAD|*" : "*"), 0, wire(text)});
}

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
        catalog.add({u"*", u"CT", u"", 0, u"Y\x1D" u"Brakes\x1D" u"1\x1D" u"Engine\x1D" u"2\x1E\x17"});
        addWalkAnswers(catalog);
        catalog.add({u"*", u"P1", u"*", 0, partList()});
        std::string path = folder_ + "/supplier.txt";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::string text = catalog.text();
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        std::system((std::string("'") + KEZ_SUPPLIER + "' -RegServer --catalog '" + path + "'")
                        .c_str());
        // The installation folder: the car's codes, and the car file of the mapping back.
        platform::Registry::writeString(kez::kInstallationKey, "Path", folder_);
        kez::sample::writeFile(folder_ + "/apaacar.map",
                               kez::sample::apaaMapFile({{501, kWalkCar}, {502, 1}, {503, kWalkCar},
                                                         {504, kWalkCar}}));
        kez::sample::VehicleFileWriter writer(2);
        for (int i = 0; i < kCarFileVehicles; ++i) {
            int j = i / 30;
            writer.add({1001 + i, static_cast<std::int16_t>(1980 + i % 30),
                        "Make " + std::to_string(j % 20), "Model " + std::to_string(j / 20 % 10),
                        "Engine " + std::to_string(j / 200), "\\main.adb", 'A'});
        }
        writer.write(folder_ + "/brimolt.car");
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
        if (FAILED(records.parse(queue)) || records.records.empty()) {
            state.SkipWithError("the part list did not parse");
            return;
        }
        benchmark::DoNotOptimize(records.records.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * 2));
    state.SetLabel("aim: 50 MB/s");
}
BENCHMARK(BM_PartRecordParsing);

// A bridge over the benchmark's supplier, its count held by the caller.
BRReusable::counted_ref<IPennicorBridge> openBridge()
{
    BRReusable::counted_ref<IPennicorBridge> bridge(new CPennicorBridge);
    if (!supplier() || FAILED(bridge->initialize()))
        return {};
    return bridge;
}

static void BM_CarIdToPartLinesOutOfProcess(benchmark::State& state)
{
    auto bridge = openBridge();
    if (!bridge) {
        state.SkipWithError("kezsupplier did not start");
        return;
    }
    for (auto _ : state) {
        using platform::com::ComPtr;
        ComPtr<ICatalogElement> mapping, categories, groups, types, lines;
        ComPtr<IDataCollection> list;
        LONG count = 0;
        const char* failed = nullptr;
        if (FAILED(bridge->Vehicle(kWalkCar, mapping.out())))
            failed = "Vehicle";
        else if (FAILED(bridge->selectCandidate(0, categories.out())))
            failed = "selectCandidate";
        else if (FAILED(bridge->selectCategory(1, groups.out())))
            failed = "selectCategory";
        else if (FAILED(bridge->selectPartGroup(11, types.out())))
            failed = "selectPartGroup";
        else if (FAILED(bridge->selectComponent(u"WALK PAD", lines.out())) || !lines ||
                 FAILED(lines->get(list.out())) || FAILED(list->get_Count(&count)) ||
                 count != kWalkPartLines)
            failed = "selectComponent: no 200 part lines";
        if (failed) {
            state.SkipWithError(failed);
            return;
        }
    }
    state.SetLabel("aim: under 50 ms a walk");
}
BENCHMARK(BM_CarIdToPartLinesOutOfProcess)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_CarIdsOfASupplierVehicle(benchmark::State& state)
{
    auto bridge = openBridge();
    if (!bridge) {
        state.SkipWithError("kezsupplier did not start");
        return;
    }
    auto& vehicle = static_cast<CPennicorBridge*>(bridge.get())->vehicle();
    vehicle.setYear(1995, u"1995");
    vehicle.setMake(3, u"Make 3");
    vehicle.setModel(4, u"Model 4");
    LONG count = 0;
    for (auto _ : state) {
        platform::com::ComPtr<ICatalogElement> mapping;
        platform::com::ComPtr<IDataCollection> list;
        if (FAILED(bridge->getBRIMOLTId(mapping.out())) || !mapping ||
            FAILED(mapping->get(list.out())) || FAILED(list->get_Count(&count)) || count == 0) {
            state.SkipWithError("no car ids");
            return;
        }
    }
    state.counters["car ids"] = static_cast<double>(count);
    state.SetLabel("aim: under 100 ms over 50,000 vehicles");
}
BENCHMARK(BM_CarIdsOfASupplierVehicle)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
