// BRiShop as a shop system meets it: Open and Close pairs on the maker's repair server from
// another process, with 500 computers registered and the client found last in the list; one
// trace line with tracing on and off; a 1,000-item parts-and-labor list walked from another
// process, eight calls an item, beside the same number of the cheapest calls (the runtime's own
// rate); and a 10,000-item list built in process. BRiShop is started by COM on first use, in a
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
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ShopInterfaces.h"
#include "shopserver/objects/TraceLog.h"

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
namespace {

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
        state.PauseTiming();  // the list's release is not part of building it
        held.reset();
        state.ResumeTiming();
    }
    CoUninitialize();
}
BENCHMARK(BM_BuildPartsListInProcess)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
