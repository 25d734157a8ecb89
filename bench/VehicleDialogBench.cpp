// The new-vehicle dialog on a vehicle file of 50,000 vehicles: opening it (the year list filled)
// and choosing a year, a make, a model and an engine, each of which fills the next list (or, for
// the engine, looks the vehicle up). Headless, over the built resource library.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Robot.h"
#include "platform/resources/Modules.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "tools/sample/SampleVehicles.h"

namespace {

constexpr int kVehicles = 50000;

// 30 model years, 20 makes of 10 models with up to 9 engines each.
const std::string& benchFile()
{
    static const std::string path = [] {
        kez::sample::VehicleFileWriter writer(2);
        for (int i = 0; i < kVehicles; ++i) {
            int j = i / 30;
            writer.add({1001 + 2 * i, static_cast<std::int16_t>(1980 + i % 30),
                        "Make " + std::to_string(j % 20), "Model " + std::to_string(j / 20 % 10),
                        "Engine " + std::to_string(j / 200), "\\main.adb", 'A'});
        }
        std::string p = (std::filesystem::temp_directory_path() /
                         ("kez-bench-newcar-" + std::to_string(::getpid()) + ".car"))
                            .string();
        writer.write(p);
        return p;
    }();
    return path;
}

struct Session {
    Session() : db(benchFile()), history("")
    {
        platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/TELSVGA.DLL");
        db.load();
    }
    kez::CarDb db;
    kez::CarHistory history;
};

Session& session()
{
    static Session s;
    return s;
}

// Selects a line of a list as the user's click would and lets the dialog handle the change.
void choose(kez::NewCarDialog& dialog, int list, int line)
{
    SendDlgItemMessageA(dialog.m_hWnd, list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog.m_hWnd, list)));
}

void BM_OpenWithYears(benchmark::State& state)
{
    Session& s = session();
    for (auto _ : state) {
        kez::NewCarDialog dialog(s.history, s.db, {}, kez::Car{}, true, false);
        dialog.Create(kez::NewCarDialog::kWideTemplate);
        benchmark::DoNotOptimize(SendDlgItemMessageA(dialog.m_hWnd, 210, LB_GETCOUNT, 0, 0));
        dialog.DestroyWindow();
    }
}

// Chooses the levels above `level` once, then times choosing line `line` of `level` again and
// again (each time the lists below it are emptied and the next one is filled).
void chooseLevel(benchmark::State& state, int level)
{
    Session& s = session();
    kez::NewCarDialog dialog(s.history, s.db, {}, kez::Car{}, true, false);
    dialog.Create(kez::NewCarDialog::kWideTemplate);
    const int year = 1995 - 1980;
    for (int l = kez::NewCarDialog::YearList; l < level; ++l)
        choose(dialog, l, l == kez::NewCarDialog::YearList ? year : 0);
    for (auto _ : state) {
        choose(dialog, level, level == kez::NewCarDialog::YearList ? year : 0);
        platform::Robot::pump();
    }
    if (level == kez::NewCarDialog::EngineList && dialog.chosen().carId == 0)
        state.SkipWithError("no vehicle was chosen");
    dialog.DestroyWindow();
}

void BM_ChooseYearFillsMakes(benchmark::State& state) { chooseLevel(state, 210); }
void BM_ChooseMakeFillsModels(benchmark::State& state) { chooseLevel(state, 211); }
void BM_ChooseModelFillsEngines(benchmark::State& state) { chooseLevel(state, 212); }
void BM_ChooseEngineFindsTheVehicle(benchmark::State& state) { chooseLevel(state, 213); }

BENCHMARK(BM_OpenWithYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseYearFillsMakes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseMakeFillsModels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseModelFillsEngines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChooseEngineFindsTheVehicle)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(benchFile());
    return 0;
}
