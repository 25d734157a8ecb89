// The service-interval page of a schedule of 300 intervals: sorting the rows, preparing their
// estimate lines, generating the listing text and laying it out (target: under 100 ms; the
// windowless layout here gives the check boxes figures of their size).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "pages/CommandString.h"
#include "pages/LayoutContext.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace kez;

// A data base whose one contents node holds `rows` intervals of three information types.
std::string intervalsDataBase(int rows)
{
    using namespace sample;
    AdbWriter w("2.3");
    const char warranties[] = {' ', 'S', 'E', 'B', 'v'};
    std::vector<BlockRef> intervals;
    for (int i = 0; i < rows; ++i)
        intervals.push_back(addServiceInterval(
            w, {3000 * (i % 40 + 1), 10 + i % 3, 100 + i % 25, "Component " + std::to_string(i % 50),
                i % 7 == 0, warranties[i % 5], i % 2 ? "Severe service" : "", "SAE 5W-30",
                "Inspect and replace as needed; check the level and the condition of the seals."}));
    BlockRef schedule = addToc(w, "Schedule", w.childListForAll(intervals));
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}, {11, 0, 0, "Inspect"},
                                {12, 0, 0, "Lubricate"}});
    header.roots = {{0, addToc(w, "Maintenance", w.childListForAll({schedule}))}};
    w.setHeader(header);
    return w.bytes();
}

void BM_ServiceIntervalsOpen(benchmark::State& state)
{
    fs::path folder = fs::temp_directory_path() / "kez-bench-intervals";
    fs::create_directories(folder);
    std::string file = (folder / "intervals.adb").string();
    sample::writeFile(file, intervalsDataBase(static_cast<int>(state.range(0))));
    KezDbFile db(file);
    db.setCarId(1068);
    DbNode schedule = db.rootNode(0).firstChild();
    std::vector<DbNode> nodes;
    for (DbNode n = schedule.firstChild(); !n.empty(); n = n.sibling(0))
        nodes.push_back(n);
    FixedMetricsFont font;
    for (auto _ : state) {
        ServiceIntervalWnd window(nodes, "Schedule");
        window.buildRows();
        LayoutContext context(LayoutSurface::Window, font, 800, 0xFFFFFF);
        ServiceIntervalListing listing;
        listing.title = "Schedule";
        listing.rows = &window.rows();
        listing.layout = &context;
        listing.windowFont = &font;
        listing.viewWidth = 800;
        std::string text = serviceIntervalText(listing);
        CommandString layout(context);
        layout.setFigureFactory([](int) {
            auto figure = std::make_unique<CommandStringFigure>();
            figure->width = figure->height = SiCtrl::kSize;
            return figure;
        });
        layout.parse(text);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_ServiceIntervalsOpen)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
