// BRiShop as a shop system meets it: Open and Close pairs on the maker's repair server from
// another process, with 500 computers registered and the client found last in the list; one
// trace line with tracing on and off; a 1,000-item parts-and-labor list walked from another
// process, eight calls an item, beside the same number of the cheapest calls (the runtime's own
// rate); and a 10,000-item list built in process. The maker's navigation page of the sample car
// built in process (pages/s; bench/brishop-pages.sh measures 20 clients over HTTP) and the
// content of a 100 KB article. 500 part lines of the parent firm's catalog into an item list and
// its parts-and-labor page. BRiShop is started by COM on first use, in a
// registry hive and runtime folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "data/ConnectionManager.h"
#include "data/KezDbFile.h"
#include "images/dbimage/ImageDecoders.h"
#include "platform/com/ComObject.h"
#include "platform/os/System.h"
#include "shopserver/objects/BRiShopServer.h"
#include "shopserver/objects/BrimoltServerImpl.h"
#include "catalog/pennicor/PartLines.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ServerHeap.h"
#include "shopserver/objects/QSServerImpl.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "shopserver/objects/TraceLog.h"
#include "shopserver/pages/PageBuilder.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleNodeText.h"
#include "vehicleserver/VehicleObjects.h"

using namespace platform::com;
using namespace kez::shop;

namespace {

constexpr const char* kInstallation =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

class BenchFolder {
public:
    BenchFolder()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        path = ::mkdtemp(pattern);
        ::setenv("KEZ_REGISTRY", (path + "/hive.reg").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", (path + "/com").c_str(), 1);
        platform::Registry::writeString(kInstallation, "Path", path);
        std::FILE* settings = std::fopen((path + "/kez.ini").c_str(), "w");
        if (settings) {
            std::fputs("[rUvir]\r\nHTTPPort=0\r\n", settings);
            std::fclose(settings);
        }
    }
    ~BenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

class RegisteredServer {
public:
    RegisteredServer()
    {
        std::system((std::string("'") + KEZ_BRISHOP + "' -RegServer").c_str());
        std::string clients;
        for (int i = 0; i < 499; ++i)
            clients += "shop" + std::to_string(i) + ";";
        platform::Registry::writeString(
            "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\rUvir\\clients", "BRRepair",
            clients + "localhost");
        CoInitialize(nullptr);
        addShopInterfaceDescriptions();
        CoCreateInstance(CLSID_rUVIRRepairServer, nullptr, CLSCTX_LOCAL_SERVER,
                         IiSHOPRepairServer::iid, server.outVoid());
    }
    ~RegisteredServer()
    {
        server.reset();
        CoUninitialize();
        // The server ends at the last release; its folder goes once it has.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    BenchFolder folder;
    ComPtr<IiSHOPRepairServer> server;
};

constexpr int kWalkedItems = 1000;

// The list of the test server of filled objects, in its own process.
class FilledList {
public:
    FilledList()
    {
        ::setenv("KEZ_FILLED_ITEMS", std::to_string(kWalkedItems).c_str(), 1);
        std::system((std::string("'") + KEZ_BRISHOP_FILLED + "' -RegServer").c_str());
        CoInitialize(nullptr);
        addShopInterfaceDescriptions();
        // The test server of filled objects (tests/shopserver/objects) registers the list as
        // "KezTest.FilledItemList".
        CLSID clsid{};
        if (SUCCEEDED(CLSIDFromProgID(u"KezTest.FilledItemList", &clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER,
                             IiSHOPPartsLaborDataItemList::iid, list.outVoid());
    }
    ~FilledList()
    {
        list.reset();
        CoUninitialize();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    BenchFolder folder;
    ComPtr<IiSHOPPartsLaborDataItemList> list;
};

}  // namespace

static void BM_OpenCloseRegisteredClient(benchmark::State& state)
{
    RegisteredServer running;
    IiSHOPRepairServer* server = running.server.get();
    if (!server) {
        state.SkipWithError("BRiShop does not start");
        return;
    }
    const Bstr client(u"localhost");
    for (auto _ : state) {
        if (server->Open(client) != S_OK) {
            state.SkipWithError("Open refused the registered client");
            break;
        }
        server->Close();
    }
}
BENCHMARK(BM_OpenCloseRegisteredClient)->Iterations(1000)->Unit(benchmark::kMillisecond);

static void BM_TraceLine(benchmark::State& state)
{
    BenchFolder folder;
    platform::Drives::define({'C', folder.path, DRIVE_FIXED, "", 0});
    platform::Registry::writeString("HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog",
                                    "LogLevel", state.range(0) ? "3072" : "0");
    TraceLog log;
    log.init();
    for (auto _ : state)
        log.write(kBaseTraceLevel, "rUVIRServerImpl::GetNavState done");
}
BENCHMARK(BM_TraceLine)->Arg(1)->Arg(0)->ArgNames({"on"})->Unit(benchmark::kMicrosecond);

#ifdef KEZ_BRISHOP_FILLED
static void BM_WalkPartsListFromAnotherProcess(benchmark::State& state)
{
    FilledList filled;
    IiSHOPPartsLaborDataItemList* list = filled.list.get();
    if (!list) {
        state.SkipWithError("the filled objects' server does not start");
        return;
    }
    const bool reference = state.range(0) == 1;
    for (auto _ : state) {
        LONG count = 0;
        list->get_Count(&count);
        list->MoveFirst();
        for (LONG i = 0; i < count; ++i) {
            if (reference) {
                // Eight of the cheapest calls: what the runtime itself allows.
                for (int k = 0; k < 8; ++k)
                    list->get_Count(&count);
                continue;
            }
            LONG kind = 0;
            float quantity = 0;
            BSTR text = nullptr;
            ComPtr<IiSHOPPrice> price;
            list->get_ItemType(&kind);
            list->get_Description(&text);
            SysFreeString(text);
            list->get_PartNumber(&text);
            SysFreeString(text);
            list->get_Quantity(&quantity);
            list->get_QuantityUOM(&text);
            SysFreeString(text);
            list->get_StandardTime(&text);
            SysFreeString(text);
            list->get_Price(price.out());
            list->MoveNext();
        }
    }
    state.counters["items"] = kWalkedItems;
}
BENCHMARK(BM_WalkPartsListFromAnotherProcess)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"reference"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

static void BM_BuildPartsListInProcess(benchmark::State& state)
{
    // The server keeps its freed memory between requests (its start-up does the same); a cold
    // heap's first touch of each page is what the other case measures.
    const bool warm = state.range(0) != 0;
    if (warm)
        keepFreedHeap();
    CoInitialize(nullptr);
    for (auto _ : state) {
        rUVIRPartsLaborDataItemList* list = nullptr;
        ComPtr<IiSHOPPartsLaborDataItemList> held =
            makeComObject<rUVIRPartsLaborDataItemList, IiSHOPPartsLaborDataItemList>(list);
        for (int i = 0; i < 10000; ++i) {
            rUVIRPrice* price = nullptr;
            ComPtr<IiSHOPPrice> heldPrice = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
            price->setMSRP(61.35);
            list->addPart(u"Brake Pads", 2.0f, u"Each", u"18022720", 11, 22, 14, nullptr,
                          heldPrice.get(), u"Front", i, 1);
            if (i % 10 == 0)
                list->addMessage(u"Check the rotors.", rUVIRMessage::kAfter, 0);
            list->endItem();
        }
        benchmark::DoNotOptimize(list->items().size());
        state.SetLabel("aim: under 20 ms");
        state.PauseTiming();  // the list's release is not part of building it
        held.reset();
        state.ResumeTiming();
    }
    CoUninitialize();
}
BENCHMARK(BM_BuildPartsListInProcess)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"server_heap"})
    ->Unit(benchmark::kMillisecond);

// ---- Pages --------------------------------------------------------------------------------------

// The maker's repair server of this process, open on the sample installation with car 1068 and
// navigated to its root collection. Made once: the data layer keeps the installation's
// locations for the process.
class SamplePagesServer {
public:
    SamplePagesServer()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        kez::sample::writeSampleInstallation(folder_ + "/shop");
        ::setenv("KEZ_REGISTRY", (folder_ + "/shop/registry.reg").c_str(), 1);
        // The HTTP server takes a free port.
        const std::string ini = folder_ + "/shop/kez.ini";
        std::string text = readAll(ini);
        const std::string fixed = "HTTPPort=56134";
        if (size_t at = text.find(fixed); at != std::string::npos)
            text.replace(at, fixed.size(), "HTTPPort=0");
        if (std::FILE* file = std::fopen(ini.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
        CoInitialize(nullptr);
        kez::registerImageDecoders();
        enterInstallation();
        auto* made = new ComObject<vehicleserver::CVehicle>();
        vehicle_ = ComPtr<vehicleserver::IiSHOPVehicle>(
            static_cast<vehicleserver::IiSHOPVehicle*>(made));
        made->finalConstruct();
        ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> set;
        vehicle_->get_Qualifiers(set.out());
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        set->AddQualifier(Bstr::fromAnsi("VehicleID"), Bstr::fromAnsi("1068"),
                          Bstr::fromAnsi("BRIMOLTVehicle"), Bstr::fromAnsi("bench"), 1,
                          added.out());
        server = std::make_unique<rUVIRBrimoltServerImpl>(CLSID_rUVIRRepairServer);
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof name;
        GetComputerNameA(name, &size);
        server->Open(BRiSHOPRepairServer, Bstr::fromAnsi(std::string(name, size)));
        server->SetVehicle(vehicle_.get());
        ComPtr<IiSHOPNavSet> root;
        navigated = SUCCEEDED(server->Navigate(root.out())) && root;
    }
    ~SamplePagesServer()
    {
        server.reset();
        vehicle_.reset();
        kez::connectionManager().clearDevices();
        CoUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static std::string readAll(const std::string& path)
    {
        std::string text;
        if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            while (size_t n = std::fread(buffer, 1, sizeof buffer, file))
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

    std::unique_ptr<rUVIRBrimoltServerImpl> server;
    bool navigated = false;

private:
    std::string folder_;
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle_;
};

// The navigation page of the sample car's root collection, built in process as a request is.
static void BM_NavigationPageInProcess(benchmark::State& state)
{
    static SamplePagesServer pages;
    if (!pages.navigated) {
        state.SkipWithError("the sample car cannot be opened");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        kez::HTTPPage page = pages.server->HTTPAnswer("/NAVCOLLECTION");
        if (page.status != 200 || page.body.empty()) {
            state.SkipWithError("the navigation page failed");
            break;
        }
        bytes += page.body.size();
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_NavigationPageInProcess)->Unit(benchmark::kMicrosecond);

// 500 catalog part lines into a parts-and-labor list and its page, as the parent firm's server
// makes them for one request.
static void BM_PartLinesToItemListAndPage(benchmark::State& state)
{
    static SamplePagesServer pages;  // the installation's templates
    iSHOPQSServerImpl server(CLSID_rUVIRPartsServer, false,
                             [](ComPtr<ICatalog>&) { return E_FAIL; });
    std::vector<ComPtr<IQSPartLine>> lines;
    for (int i = 0; i < 500; ++i) {
        auto* line = new ComObject<CPartLine>();
        PartRecord record;
        record.partNumber = u"PN-" + std::u16string(Bstr::fromAnsi(std::to_string(i)).view());
        record.manufacturerName = u"Brand";
        record.ON = i % 20;
        line->setRecord(record);
        lines.emplace_back(static_cast<IQSPartLine*>(static_cast<IQSPartLine2*>(line)));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        rUVIRPartsLaborDataItemList* list = nullptr;
        ComPtr<IiSHOPPartsLaborDataItemList> held =
            makeComObject<rUVIRPartsLaborDataItemList, IiSHOPPartsLaborDataItemList>(list);
        for (const auto& line : lines)
            server.addPartLine(*list, line.get());
        kez::PageBuilder builder;
        builder.addPartsLaborData(held.get(), "PLData", true);
        bytes += builder.finishPage("", "", nullptr).size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PartLinesToItemListAndPage)->Unit(benchmark::kMillisecond);

// The content of a 100 KB article with a link every 2 KB, through the article conversion.
static void BM_LargeArticlePage(benchmark::State& state)
{
    std::string text;
    const std::string paragraph =
        "Remove the caliper guide pin bolts and lift the caliper off the rotor. ";
    while (text.size() < 100 * 1024) {
        text += paragraph;
        if (text.size() % 2048 < paragraph.size())
            text += "\x9B@LINKS@<linked text\x9B" "0< ";
        if (text.size() % 700 < paragraph.size())
            text += "\n";
    }
    const kez::sample::NodeTextDataBase built = kez::sample::nodeTextDataBase(text);
    BenchFolder folder;
    const std::string path = folder.path + "/article.adb";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(built.bytes.data(), 1, built.bytes.size(), file);
        std::fclose(file);
    }
    kez::KezDbFile db(path);
    for (auto _ : state) {
        kez::PageBuilder builder;
        builder.finishPage("http://bench/", "", &db);
        benchmark::DoNotOptimize(builder.nodeContent(built.article));
    }
}
BENCHMARK(BM_LargeArticlePage)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
