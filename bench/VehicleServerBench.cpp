// One vehicle's life as a shop system and BRiShop see it, across processes: create a vehicle in
// the vehicle server, add 20 qualifiers, read every one back by position (item, its qualifier
// interface, name and value text), release. The server is started by COM on first use, in a
// registry hive and runtime folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/ServerFolder.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

using namespace platform::com;
using namespace vehicleserver;

namespace {

class RegisteredServer {
public:
    RegisteredServer()
    {
        // The server ends soon after the last vehicle is released, so the folder goes quickly.
        ::setenv("KEZ_VEHICLESERVER_IDLE_MS", "100", 1);
        std::system((std::string("'") + KEZ_VEHICLESERVER + "' -RegServer").c_str());
        CoInitialize(nullptr);
        addVehicleInterfaceDescriptions();
        // Keeps the server running between iterations.
        CoCreateInstance(CLSID_Vehicle, nullptr, CLSCTX_LOCAL_SERVER, IiSHOPVehicle::iid,
                         keep_.outVoid());
        folder_.noteServers();
    }
    ~RegisteredServer()
    {
        keep_.reset();
        CoUninitialize();
    }

private:
    kez::bench::ServerFolder folder_;  // first made, last gone
    ComPtr<IiSHOPVehicle> keep_;
};

// Ended by main (runBenchmarks).
std::unique_ptr<RegisteredServer> running;

void startServer()
{
    if (!running)
        running = std::make_unique<RegisteredServer>();
}

}  // namespace

static void BM_VehicleWithTwentyQualifiers(benchmark::State& state)
{
    startServer();
    const Bstr type(u"AAIAQualifier"), description(u"benchmark");
    std::vector<Bstr> names, values;
    for (int i = 0; i < 20; ++i) {
        names.push_back(Bstr::fromAnsi("Name" + std::to_string(i)));
        values.push_back(Bstr::fromAnsi(std::to_string(i * 7)));
    }
    for (auto _ : state) {
        ComPtr<IiSHOPVehicle> vehicle;
        if (FAILED(CoCreateInstance(CLSID_Vehicle, nullptr, CLSCTX_LOCAL_SERVER,
                                    IiSHOPVehicle::iid, vehicle.outVoid()))) {
            state.SkipWithError("the vehicle server does not start");
            break;
        }
        vehicle->put_AAIAVehicleID(4711);
        ComPtr<IiSHOPVehicleQualifierSet> set;
        vehicle->get_Qualifiers(set.out());
        for (int i = 0; i < 20; ++i) {
            ComPtr<IiSHOPVehicleQualifier> added;
            set->AddQualifier(type, values[i], names[i], description, 0, added.out());
        }
        LONG count = 0;
        set->get_Count(&count);
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IDispatch> item;
            ComPtr<IiSHOPVehicleQualifier> q;
            set->get_Item(Variant(i), item.out());
            item->QueryInterface(IiSHOPVehicleQualifier::iid, q.outVoid());
            Bstr name, value;
            q->get_Name(name.out());
            q->get_ValueText(value.out());
            benchmark::DoNotOptimize(value.get());
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VehicleWithTwentyQualifiers)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv, [] { running.reset(); });
}
