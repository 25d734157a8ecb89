// The aftermarket parts in a headless Kez on the sample installation, the catalog's supplier in
// its own process, beside its target (the counter target_ms):
//   PartTypeToPaintedList  a click on a part type, through the catalog and the supplier, to a
//                          painted list of 500 part lines with their Add boxes (200)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/BenchKezInstallation.h"
#include "estimates/aftermarket/AftermarketPartsFeature.h"
#include "estimates/aftermarket/AftermarketPartsPage.h"
#include "platform/gui/Robot.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "tools/sample/SampleCatalog.h"
#include "tools/sample/SampleFiles.h"
#include "tools/sample/SampleInstallation.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;
using platform::Robot;

constexpr int kPartLines = 500;
constexpr char16_t kGroup = 0x1D;

// The brake pads of the sample catalog, 500 lines long; asked for in either spelling.
supplier::SupplierCatalog longPartList()
{
    std::u16string lines = u"PD";
    auto field = [&](std::string_view text) {
        lines += kGroup;
        lines.append(text.begin(), text.end());
    };
    field("MR");
    field("TX");
    field("Northside Brakes");
    for (int n = 0; n < kPartLines; ++n) {
        for (std::string_view text : {"PR", "PN"})
            field(text);
        field("BP-" + std::to_string(2000 + n));
        field("LP");
        field(std::to_string(10 + n % 90) + ".25");
        for (std::string_view text : {"TX", "Ceramic, with hardware", "MT", "1", "PI", "101",
                                      "GD", "Front Brake Pads"})
            field(text);
    }
    lines += kGroup;
    lines += u"\x1E\x17";
    supplier::SupplierCatalog catalog;
    for (const char16_t* name : {u"*Brake Pad*", u"*BRAKE PAD*"})
        catalog.add({u"*", u"P1", name, 0, lines});
    return catalog;
}

struct Kez : bench::KezFixture {
    Kez()
    {
        root = fs::temp_directory_path() / ("kez-bench-aftermarket-" + std::to_string(::getpid()));
        sample::writeSampleInstallation(root.string());
        // The long list answers first; the sample's answers follow for everything else.
        sample::writeFile((root / sample::kSupplierCatalogFile).string(),
                          longPartList().text() + sample::sampleSupplierCatalog().text());
        bench::useKezInstallation(root);
        registerFeatureServices();
        registerAftermarketParts();
        app = bench::startKez();
        app->setCurrentCar(1068, nullptr);
        app->features().showFeature(kAftermarketFeature);
        Robot::pump();
        // The part categories, a part group, its part types.
        for (int step = 0; step < 2 && control(); ++step) {
            control()->choose(1);
            Robot::pump();
        }
    }

    AftermarketPartsPageControl* control()
    {
        auto* feature = dynamic_cast<AftermarketPartsFeature*>(
            app->features().featureOfType(kAftermarketFeature));
        AftermarketPartsPage* page = feature ? feature->page() : nullptr;
        return page ? page->control() : nullptr;
    }

};

void BM_PartTypeToPaintedList(benchmark::State& state)
{
    Kez& k = bench::sharedKez<Kez>();
    CWnd* main = k.app->mainWindow();
    for (auto _ : state) {
        if (!k.control() || k.control()->listsPartLines()) {
            state.SkipWithError("the part types did not show");
            return;
        }
        k.control()->choose(1);
        k.control()->UpdateWindow();
        Robot::pump();
        state.PauseTiming();
        size_t rows = k.control() ? k.control()->rows().size() : 0;
        if (rows < kPartLines) {
            state.SkipWithError("the part list did not show 500 lines");
            return;
        }
        main->SendMessage(WM_COMMAND, AftermarketPartsPageControl::kBackCommand);
        Robot::pump();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_PartTypeToPaintedList)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
