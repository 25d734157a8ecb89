// The parts-and-labor list of a component with 2,000 part rows: reading its trees, building the
// list text and laying it out (target: under 150 ms with the row controls, which the windowless
// layout here replaces by figures of their size); and the shop's jobs: loading and saving a
// "custom.dat" of 1,000 jobs (target: under 50 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DataFolders.h"
#include "data/KezDbFile.h"
#include "estimates/CustomPartStore.h"
#include "estimates/partslabor/PnlNode.h"
#include "estimates/partslabor/PnlWnd.h"
#include "pages/CommandString.h"
#include "pages/LayoutContext.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleShopJobs.h"

namespace {

namespace fs = std::filesystem;
using namespace kez;

// Makes the named folder under the system's temporary folder, with the "estimate" subfolder that
// the shop-jobs benchmark writes "custom.dat" into, and sets it as the data base folder. The name
// is fixed and nothing here deletes the folder, so a later run finds it again and overwrites the
// files.
fs::path benchFolder(const char* name)
{
    fs::path folder = fs::temp_directory_path() / name;
    fs::create_directories(folder / "estimate");
    setDataBaseFolder(folder.string());
    return folder;
}

// A data base whose one component lists `rows` parts in its parts group.
std::string partsDataBase(int rows)
{
    using namespace sample;
    // Records are written from the leaves up, because a parent's child list needs the BlockRefs of
    // its children: parts, then their group, the component and last the contents roots.
    AdbWriter w("2.3");
    std::vector<BlockRef> parts;
    // Row 1234, for example, gets the number "P-11234" and the price "234.95"; prices repeat every
    // 500 rows, part numbers do not.
    for (int i = 0; i < rows; ++i)
        parts.push_back(addPart(w, addPartData(w, {"Motorcraft", "P-" + std::to_string(10000 + i),
                                                   std::to_string(i % 500) + ".95",
                                                   "Part number " + std::to_string(i)})));
    BlockRef group = addInformationType(w, 12, w.childListForAll(parts));
    BlockRef component = addComponent(w, {"Engine", w.childListForAll({group})});
    AdbHeader header;
    header.itTable = w.itTable({{12, 0, 0, "Parts & Labor"}});
    // The component hangs under root 1, and BM_PartsLaborList looks for it there as the first
    // child.
    header.roots = {{0, addToc(w, "Repair")}, {1, addToc(w, "Parts & Labor", w.childListForAll({component}))}};
    w.setHeader(header);
    return w.bytes();
}

void BM_PartsLaborList(benchmark::State& state)
{
    fs::path folder = benchFolder("kez-bench-partslabor");
    std::string file = (folder / "parts.adb").string();
    sample::writeFile(file, partsDataBase(static_cast<int>(state.range(0))));
    KezDbFile db(file);
    db.setCarId(1068);
    DbNode component = db.rootNode(1).firstChild();
    FixedMetricsFont font;
    for (auto _ : state) {
        // The window gets raw pointers into these trees, so they are declared before it and
        // destroyed after it.
        PnlTrees trees = readPnlTrees(component);
        PnlWnd window(component, trees.parts.get(), trees.third.get(), trees.labor.get());
        PnlDevice device;
        device.font = &font;
        // The same width as the LayoutContext below, so the text is built and laid out for one
        // width.
        device.width = 800;
        std::string text;
        window.buildText(text, device);
        LayoutContext context(LayoutSurface::Window, font, 800, 600);
        CommandString layout(context);
        layout.setFigureFactory([](int) {
            auto figure = std::make_unique<CommandStringFigure>();
            figure->width = figure->height = 15;
            return figure;
        });
        layout.parse(text);
        benchmark::DoNotOptimize(layout);
    }
}
BENCHMARK(BM_PartsLaborList)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ShopJobsLoadAndSave(benchmark::State& state)
{
    fs::path folder = benchFolder("kez-bench-shopjobs");
    std::vector<sample::SampleEstimateLine> jobs;
    std::vector<sample::SampleEstimateLine> kinds = sample::sampleShopJobs();
    // The sample jobs are used in turn, so their list must not be empty. Each copy gets its own
    // negative id: -10 for the first, -10000 for the thousandth.
    for (int i = 0; i < state.range(0); ++i) {
        sample::SampleEstimateLine job = kinds[static_cast<size_t>(i) % kinds.size()];
        job.description = "Job " + std::to_string(i);
        job.id = -(i + 1) * 10;
        jobs.push_back(job);
    }
    std::string file = (folder / "estimate" / "custom.dat").string();
    const std::string bytes = sample::shopJobsFile(jobs);
    for (auto _ : state) {
        // Written again in each pass so that load() starts from the same bytes whatever the last
        // save() left; the measured time includes this write.
        sample::writeFile(file, bytes);
        CustomPartStore store(file);
        store.load();
        store.save();
    }
}
BENCHMARK(BM_ShopJobsLoadAndSave)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
