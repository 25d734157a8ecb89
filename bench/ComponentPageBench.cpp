// The component page in a headless Kez beside its target (the counter target_ms):
//   ComponentPage  a component with 19 information-type buttons, each with five link rows (95
//                  in all), and 150 sub-components in the second pane: both panes shown (100)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKezInstallation.h"
#include "bench/BenchPageHosts.h"
#include "data/KezDbFile.h"
#include "data/NavigationNodes.h"
#include "pages/views/CompPage.h"
#include "pages/views/ComponentControl.h"
#include "shell/app/KezApp.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

using bench::NoNavigation;
using bench::PlainFeature;

struct Kez : bench::KezFixture {
    Kez()
    {
        root = bench::prepareKezInstallation("kez-bench-comppage");
        app = bench::startKez();
        using namespace sample;
        AdbWriter w("2.3");
        std::vector<BlockRef> children;
        std::vector<AdbItRow> names;
        for (const ComponentClassRow& row : componentClassTable(kDescriptionsFeature)) {
            std::vector<BlockRef> folders;
            for (int i = 0; i < 6; ++i)
                folders.push_back(addToc(w, std::string(row.name) + " article folder " + std::to_string(i),
                                         w.childListForAll({addArticle(w, std::string("A.\n"))})));
            children.push_back(addInformationType(w, row.itId, w.childListForAll(folders)));
            names.push_back({row.itId, 0, 0, row.name});
        }
        for (int i = 0; i < 150; ++i)
            children.push_back(addComponent(w, {"Sub-component " + std::to_string(i)}));
        AdbHeader header;
        header.itTable = w.itTable(names);
        header.roots = {{0, addComponent(w, {"Engine", w.childListForAll(children)})}};
        w.setHeader(header);
        w.write((root / "bench.adb").string());
        db = std::make_unique<KezDbFile>((root / "bench.adb").string());
        db->setCarId(1);
        component = db->rootNode(0);
    }
    ~Kez() override { stop(); }

    std::unique_ptr<KezDbFile> db;
    DbNode component;
    PlainFeature feature;
    NoNavigation navigation;
};

void BM_ComponentPage(benchmark::State& state)
{
    Kez& k = bench::sharedKez<Kez>();
    GuiView* view = k.app->panes().paneView(0);
    bench::timeOpening(
        state,
        [&] {
            auto* page = new CompPage(view, &k.feature, &k.navigation);
            page->setNode(k.component);
            if (page->rows().size() < 95 || !page->componentList())
                state.SkipWithError("the page did not show the component");
            return page;
        },
        [](CompPage* page) { delete page; });
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_ComponentPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
