// BRiShopClient's parts exchange through three processes, scripted by the robot: the client's
// navigation dialog in this process, the vehicle (AAIA code 12345) in the vehicle server and
// the parts server in BRiShop, both started by COM over a sample installation of the
// benchmark's own. One exchange opens the server, hands it the vehicle and takes 20 navigation
// steps, each choosing the first entry with a double click, listing the parts and labor with
// "View Parts" and going back with "Clear NavState"; then it closes the server. The budget of
// one exchange is 3 s (the counter budget_ms beside the measured time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/ServerFolder.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/os/System.h"
#include "platform/resources/Modules.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tools/sample/SampleInstallation.h"
#include "vehicleserver/client/ClientResources.h"
#include "vehicleserver/client/PartDialogs.h"

using namespace platform::com;
using namespace kez::shop;
using platform::Robot;

namespace {

class SampleServers {
public:
    SampleServers()
    {
        const std::string install = folder_.path() + "/install";
        kez::sample::writeSampleInstallation(install);
        std::ifstream in(install + "/kez.ini", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string ini = text.str();
        const std::string fixed = "HTTPPort=56134";
        if (auto at = ini.find(fixed); at != std::string::npos)
            ini.replace(at, fixed.size(), "HTTPPort=0");
        std::ofstream(install + "/kez.ini", std::ios::binary) << ini;
        std::filesystem::copy_file(install + "/registry.reg", folder_.path() + "/hive.reg",
                                   std::filesystem::copy_options::overwrite_existing);
        ::setenv("KEZ_WINDIR", (install + "/windows").c_str(), 1);
        for (const char* program : {KEZ_BRISHOP, KEZ_VEHICLESERVER})
            std::system((std::string("'") + program + "' -RegServer").c_str());
        CoInitialize(nullptr);
        addShopInterfaceDescriptions();
        platform::browser::com::registerWebBrowserControl();
        platform::ResourceModules::setProgramPack(KEZ_BRISHOPCLIENT_PACK);
        platform::MessageBoxes::setQuiet(true);
        CLSID clsid{};
        CLSIDFromProgID(Bstr(u"BRiSHOPVehicleServer.Vehicle").get(), &clsid);
        if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IiSHOPVehicle::iid,
                                       vehicle_.outVoid())))
            vehicle_->put_AAIAVehicleID(12345);
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof name;
        GetComputerNameA(name, &size);
        computer_ = std::string(name, size);
    }
    ~SampleServers()
    {
        vehicle_.reset();
        folder_.noteServers();
        CoUninitialize();
    }

    IiSHOPVehicle* vehicle() const { return vehicle_.get(); }
    const std::string& computer() const { return computer_; }
    void noteServers() { folder_.noteServers(); }

private:
    kez::bench::ServerFolder folder_;  // first made, last gone
    ComPtr<IiSHOPVehicle> vehicle_;
    std::string computer_;
};

std::unique_ptr<SampleServers> servers;

void doubleClickFirstLine(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_ENTRIES);
    RECT area{};
    SendMessageA(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&area));
    const POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    Robot::clickAt(list, middle);
    Robot::clickAt(list, middle);
}

}  // namespace

static void BM_PartsExchangeTwentySteps(benchmark::State& state)
{
    if (!servers)
        servers = std::make_unique<SampleServers>();
    if (!servers->vehicle()) {
        state.SkipWithError("the vehicle server does not start");
        return;
    }
    long partLines = 0;
    for (auto _ : state) {
        ComPtr<IiSHOPPartsLaborServer> server;
        if (FAILED(CoCreateInstance(CLSID_rUVIRPartsServer, nullptr, CLSCTX_LOCAL_SERVER,
                                    IiSHOPPartsLaborServer::iid, server.outVoid()))) {
            state.SkipWithError("BRiShop does not start");
            break;
        }
        servers->noteServers();
        server->Open(Bstr::fromAnsi(servers->computer()));
        server->SetVehicle(servers->vehicle());
        kez::client::PartServerDialog dialog(server.get());
        Robot::onModal([&](HWND window) {
            if (window != dialog.m_hWnd)
                return;
            for (int step = 0; step < 20; ++step) {
                doubleClickFirstLine(window);
                Robot::click(window, IDC_VIEW_PARTS);
                partLines += static_cast<long>(SendDlgItemMessageA(window, IDC_ENTRIES, LB_GETCOUNT, 0, 0));
                Robot::click(window, IDC_CLEAR_NAV_STATE);
            }
            Robot::click(window, IDOK);
        });
        dialog.DoModal();
        Robot::onModal({});
        if (dialog.failure()) {
            state.SkipWithError("the exchange failed");
            break;
        }
        server->Close();
    }
    state.counters["part_lines_per_step"] =
        benchmark::Counter(static_cast<double>(partLines) / 20, benchmark::Counter::kAvgIterations);
    state.counters["budget_ms"] = 3000;
}
BENCHMARK(BM_PartsExchangeTwentySteps)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv, [] { servers.reset(); });
}
