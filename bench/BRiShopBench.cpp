// BRiShop as a shop system meets it: Open and Close pairs on the maker's repair server from
// another process, with 500 computers registered and the client found last in the list; and one
// trace line with tracing on and off. BRiShop is started by COM on first use, in a registry hive
// and runtime folder of the benchmark's own.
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

BENCHMARK_MAIN();
