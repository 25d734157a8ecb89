// The specification window and the service-interval window in a headless Kez with the GDI
// stand-in's real fonts, each beside its target (the counter target_ms):
//   SpecificationsOpen     20 sibling tables of 40 rows: window made, every table formatted and
//                          laid out (100)
//   SpecificationsConvert  the same tables converted to the other torque unit and laid out
//                          again (100)
//   IntervalsSelectAll     Select All over 300 intervals: every box ticked and every row's
//                          prepared line put on the current estimate (300)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKezInstallation.h"
#include "data/KezDbFile.h"
#include "estimates/CurrentEstimate.h"
#include "pages/SpecificationLayout.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "pages/views/SpecificationPage.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleDataBase.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SpecTablesDataBase.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

// 300 intervals of three information types under one contents node.
std::string intervalsDataBase()
{
    using namespace sample;
    AdbWriter w("2.3");
    std::vector<BlockRef> intervals;
    for (int i = 0; i < 300; ++i)
        intervals.push_back(addServiceInterval(
            w, {3000 * (i % 40 + 1), 10 + i % 3, 100 + i % 25, "Component " + std::to_string(i),
                false, ' ', "", "", "Inspect and replace as needed."}));
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}, {11, 0, 0, "Inspect"},
                                {12, 0, 0, "Lubricate"}});
    header.roots = {{0, addToc(w, "Schedule", w.childListForAll(intervals))}};
    w.setHeader(header);
    return w.bytes();
}

// A private installation and Kez started on it, with the two data bases.
struct Kez : bench::KezFixture {
    Kez()
    {
        root = bench::prepareKezInstallation("kez-bench-tables");
        app = bench::startKez();
        registerSpecificationLayout();
        sample::writeFile((root / "tables.adb").string(), sample::specificationTablesDataBase(20, 40));
        sample::writeFile((root / "intervals.adb").string(), intervalsDataBase());
        tables = std::make_unique<KezDbFile>((root / "tables.adb").string());
        tables->setCarId(1068);
        intervals = std::make_unique<KezDbFile>((root / "intervals.adb").string());
        intervals->setCarId(1068);
    }
    ~Kez() override
    {
        currentEstimate().discard();
        stop();
    }

    GuiView& view() { return *app->panes().currentView(); }
    // Adds a control to the view, which creates it.
    template <class C>
    C* show(C* control)
    {
        view().beginUpdate();
        view().addControl(control);
        view().endUpdate();
        view().UpdateWindow();
        return control;
    }
    SpecificationWnd* openTables()
    {
        return show(new SpecificationWnd(RECT{0, 5, 410, 500},
                                         tables->rootNode(0).firstChild(), nullptr));
    }

    std::unique_ptr<KezDbFile> tables;
    std::unique_ptr<KezDbFile> intervals;
};

Kez& kez() { return bench::sharedKez<Kez>(); }

// The menu command of a unit, or 0.
UINT convertCommand(const SpecificationWnd& window, std::int32_t unit)
{
    std::vector<SpecConvertGroup> groups = specConvertGroups(window.tables());
    for (UINT id = SpecificationWnd::kFirstConvertId; specConvertUnit(groups, id) != 0; ++id)
        if (specConvertUnit(groups, id) == unit)
            return id;
    return 0;
}

void BM_SpecificationsOpen(benchmark::State& state)
{
    Kez& k = kez();
    bench::timeOpening(
        state,
        [&] {
            SpecificationWnd* window = k.openTables();
            state.counters["tables"] = static_cast<double>(window->tables().size());
            return window->layoutWidth();
        },
        [&](auto) { k.view().deleteAllControls(); });
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_SpecificationsOpen)->Unit(benchmark::kMillisecond);

void BM_SpecificationsConvert(benchmark::State& state)
{
    Kez& k = kez();
    SpecificationWnd* window = k.openTables();
    std::int32_t unit = sample::FootPounds;
    for (auto _ : state) {
        state.PauseTiming();
        UINT id = convertCommand(*window, unit);
        state.ResumeTiming();
        if (!window->convertUnit(id)) {
            state.SkipWithError("no conversion to the unit");
            break;
        }
        unit = unit == sample::FootPounds ? sample::NewtonMeters : sample::FootPounds;
    }
    state.counters["target_ms"] = 100;
    k.view().deleteAllControls();
}
BENCHMARK(BM_SpecificationsConvert)->Unit(benchmark::kMillisecond);

void BM_IntervalsSelectAll(benchmark::State& state)
{
    Kez& k = kez();
    std::vector<DbNode> nodes;
    for (DbNode n = k.intervals->rootNode(0).firstChild(); !n.empty(); n = n.sibling(0))
        nodes.push_back(n);
    ServiceIntervalWnd* window = k.show(new ServiceIntervalWnd(nodes, "Schedule"));
    for (auto _ : state) {
        window->selectAll();
        state.PauseTiming();
        window->clearAll();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(window->rows().size());
    state.counters["target_ms"] = 300;
    k.view().deleteAllControls();
    currentEstimate().discard();
}
BENCHMARK(BM_IntervalsSelectAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
