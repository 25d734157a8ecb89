// The A-to-Z dialog in a headless Kez over an index of 30,000 entries, beside its targets (the
// counter target_ms):
//   AtoZDialogOpen     command 32927 until the dialog shows its tree of all entries (500)
//   AtoZDialogKeystroke one letter typed into the search field: the group list refilled (30)

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAtoZIndex.h"
#include "bench/BenchKezInstallation.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/KezDbFile.h"
#include "pages/views/AtoZ.h"
#include "pages/views/AtoZDlg.h"
#include "pages/views/RepairPages.h"
#include "platform/gui/Robot.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/frame/MainFrame.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The index is written for this car and the same car is made current; with two different ids the
// dialog would be asked for a vehicle the index was not written for.
constexpr std::int32_t kCarId = 1068;
constexpr UINT kDescriptionsCommand = 340;
constexpr UINT kAtoZCommand = 32927;

// Sends every database connection to the generated index: both arguments are ignored, and each
// call gives the caller a new reader of its own.
class App : public bench::BenchApp {
public:
    std::unique_ptr<KezDb> openDbConnection(int, Car*) override
    {
        return std::make_unique<KezDbFile>(dbPath);
    }
    // Has to be set before the first connection is opened; the fixture does so before it starts
    // the application.
    std::string dbPath;
};

// Set-up order matters: the installation comes first, then the index and the vehicle file, and
// only then does the application start and read them.
struct Kez : bench::KezFixture {
    Kez()
    {
        root = bench::prepareKezInstallation("kez-bench-atoz-dialog");
        registerFeatureServices();
        registerRepairPages();
        auto atozApp = std::make_unique<App>();
        atozApp->dbPath = (root / "main.adb").string();
        bench::writeAtoZDataBase(atozApp->dbPath, kCarId);
        app = std::move(atozApp);
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        fs::create_directories(fs::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app->InitApplication();
        app->InitInstance();
        CurrentVehicle& vehicle = *app->currentVehicle();
        // The car comes from the vehicle file written above, so kCarId must be among the sample
        // vehicles.
        vehicle.setCar(vehicle.carDb().find(kCarId, true), nullptr, false);
        app->setCurrentCar(kCarId, nullptr);
        app->mainFrame()->SendMessage(WM_COMMAND, kDescriptionsCommand);
        platform::Robot::pump();
    }
    // Runs before the base class's members go, so the shared index state is released while the
    // application still exists.
    ~Kez() override { AtoZFull::release(); }
};

// Both benchmarks use this one instance, so start-up is paid for once and outside the timed spans.
Kez& kez() { return bench::sharedKez<Kez>(); }

// Runs the dialog once: `inside` with it shown; answers the time from the command to the shown
// tree.
double runDialog(Kez& k, const std::function<void(HWND)>& inside, bool& treeShown)
{
    // Both times start equal, so a dialog that never opens gives 0 seconds and treeShown stays
    // false.
    Clock::time_point start = Clock::now(), shown = start;
    treeShown = false;
    // The handler must be in place before the command is sent: SendMessage does not return until
    // the modal dialog has closed, and the Escape typed here is what closes it.
    platform::Robot::onModal([&](HWND dialog) {
        // Taken first, so that checking the tree, running `inside` and closing the dialog stay out
        // of the result.
        shown = Clock::now();
        auto* window = dynamic_cast<AtoZDlg*>(CWnd::FromHandle(dialog));
        treeShown = window && window->tree().GetRootItem() != nullptr;
        inside(dialog);
        platform::Robot::key(VK_ESCAPE);
    });
    k.app->mainFrame()->SendMessage(WM_COMMAND, kAtoZCommand);
    return std::chrono::duration<double>(shown - start).count();
}

void BM_AtoZDialogOpen(benchmark::State& state)
{
    Kez& k = kez();
    for (auto _ : state) {
        bool treeShown = false;
        double seconds = runDialog(k, [](HWND) {}, treeShown);
        if (!treeShown)
            state.SkipWithError("the dialog showed no tree");
        state.SetIterationTime(seconds);
    }
    state.counters["target_ms"] = 500;
}
// Manual time counts only the seconds handed to SetIterationTime: 0.25 reads as 250 ms beside the
// target of 500.
BENCHMARK(BM_AtoZDialogOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AtoZDialogKeystroke(benchmark::State& state)
{
    Kez& k = kez();
    for (auto _ : state) {
        double seconds = 0;
        int lines = 0;
        bool treeShown = false;
        // The search text lives in an instance that outlasts the dialog; emptied here, it cannot
        // carry the "S" of one run into the next.
        AtoZFull::instance().searchText.clear();
        runDialog(
            k,
            [&](HWND dialog) {
                auto* window = dynamic_cast<AtoZDlg*>(CWnd::FromHandle(dialog));
                Clock::time_point start = Clock::now();
                platform::Robot::type("S");
                // The clock stops before the lines are counted, so only the typing and the refill
                // it sets off are timed.
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                lines = window ? window->list().GetCount() : 0;
            },
            treeShown);
        // Zero lines means that the dialog did not open, that another window came up, or that the
        // letter left the list empty.
        if (lines == 0)
            state.SkipWithError("typing listed no group");
        state.SetIterationTime(seconds);
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_AtoZDialogKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
