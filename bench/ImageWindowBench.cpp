// The image page on the sample's 3400 x 4400 bilevel figure in a headless Kez, and the note file,
// each beside its target (the counter target_ms):
//   LargeFigureOpen  the figure shown in the second pane: decoded, window made, laid out and
//                    painted, as after a figure button (200)
//   PanStep          one tick of a pan at 100 %: scrolled 2 x 20 pixels and repainted (16, so
//                    that panning holds 60 frames a second)
//   ZoomStep         a zoom step in or out about the centre, laid out and repainted (50)
//   FirstFullSize    the first paint at 100 % of a window opened fitted, which makes the
//                    figure's full-size bitmap once (no target of its own: a zoom step's 50)
//   SaveNotes1000    a note file of 1,000 notes saved (50)

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "bench/BenchKezInstallation.h"
#include "data/DataHost.h"
#include "data/KezDbFile.h"
#include "images/annotations/AnnotationFile.h"
#include "images/annotations/Annotations.h"
#include "images/dbimage/ImageDecoders.h"
#include "images/display/ImagePage.h"
#include "images/display/ImageWnd.h"
#include "platform/framework/View.h"
#include "platform/gui/Robot.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/GuiView.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleLargeFigure.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

// Kez started on a private installation, hive and Windows folder, with a data base holding the
// large figure alone.
struct ImageKez : bench::KezFixture {
    ImageKez()
    {
        root = bench::prepareKezInstallation("kez-bench-image");
        registerImageDecoders();
        app = bench::startKez();
        app->setActive(true);

        using namespace sample;
        AdbWriter w("2.3");
        AdbImage image;
        image.title = kLargeFigureTitle;
        image.caption = "Fig. 4: Brake system schematic, full page";
        image.pieces = {addBitmap(w, largeFigurePiece())};
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, addImageRecord(w, addImageBlock(w, image))}};
        w.setHeader(header);
        w.write((root / "bench.adb").string());
        db = std::make_unique<KezDbFile>((root / "bench.adb").string());
        db->setCarId(1068);
        figure = db->rootNode(0);
    }
    ~ImageKez() override { stop(); }

    // A new image page in the second pane showing the figure, painted.
    ImagePage& open()
    {
        GuiView* second = app->panes().paneView(1);
        auto* page = new ImagePage(second, app->features().currentFeature(), nullptr);
        page->show(figure);
        second->UpdateWindow();
        return *page;
    }

    std::unique_ptr<KezDbFile> db;
    DbNode figure;
};

ImageKez& kez() { return bench::sharedKez<ImageKez>(); }

void BM_LargeFigureOpen(benchmark::State& state)
{
    ImageKez& k = kez();
    bench::timeOpening(state, [&] { return &k.open(); }, [](ImagePage* page) { delete page; });
    state.counters["target_ms"] = 200;
}
BENCHMARK(BM_LargeFigureOpen)->Unit(benchmark::kMillisecond);

void BM_PanStep(benchmark::State& state)
{
    ImageKez& k = kez();
    ImagePage& page = k.open();
    ImageWnd* window = page.window();
    window->SendMessage(WM_COMMAND, ImageWnd::kActualSizeCommand);
    window->SendMessage(WM_COMMAND, ImageWnd::kPanModeCommand);
    auto* view = dynamic_cast<CScrollView*>(page.view());
    const POINT start{200, 200};
    platform::Robot::moveTo(window->m_hWnd, start);
    platform::Robot::clickAt(window->m_hWnd, start);
    int direction = 1;
    for (auto _ : state) {
        // 28 pixels from the start: 4 pixels a tick each way; turn back at the edges.
        const CPoint scroll = view->GetScrollPosition();
        if (scroll.x > 3000 || scroll.y > 3000)
            direction = -1;
        else if (scroll.x < 8 || scroll.y < 8)
            direction = 1;
        state.PauseTiming();
        platform::Robot::moveTo(window->m_hWnd, POINT{scroll.x + start.x + 28 * direction,
                                                      scroll.y + start.y + 28 * direction});
        state.ResumeTiming();
        window->panTick();
        window->UpdateWindow();
    }
    state.counters["target_ms"] = 16;
    window->stopPan();
    delete &page;
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state)
{
    ImageKez& k = kez();
    ImagePage& page = k.open();
    ImageWnd* window = page.window();
    window->zoomTo(0.5);
    // Both sizes' bitmaps made once, as after the first steps (FirstFullSize times that).
    window->zoomIn();
    window->UpdateWindow();
    window->zoomOut();
    window->UpdateWindow();
    bool in = true;
    for (auto _ : state) {
        if (in)
            window->zoomIn();
        else
            window->zoomOut();
        in = !in;
        window->UpdateWindow();
    }
    state.counters["target_ms"] = 50;
    delete &page;
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

void BM_FirstFullSize(benchmark::State& state)
{
    ImageKez& k = kez();
    for (auto _ : state) {
        state.PauseTiming();
        ImagePage& page = k.open();
        state.ResumeTiming();
        page.window()->SendMessage(WM_COMMAND, ImageWnd::kActualSizeCommand);
        page.window()->UpdateWindow();
        state.PauseTiming();
        delete &page;
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_FirstFullSize)->Unit(benchmark::kMillisecond);

void BM_SaveNotes1000(benchmark::State& state)
{
    ImageKez& k = kez();
    const fs::path folder = k.root / "annotate";
    fs::create_directories(folder);
    fs::remove(folder / "1068.ano");
    AnnotationFile file((folder / "1068.ano").string(), k.db.get());
    for (int i = 0; i < 1000; ++i) {
        ImageAnnotation note;
        note.featureType = 0;
        note.componentName = "Brakes";
        note.date = "Mon Dec 14 09:05:00 2026\n";
        note.note = "Pad thickness at the last service: " + std::to_string(i) + " mm";
        file.add(note, false);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(file.save());
    state.counters["notes"] = static_cast<double>(file.notes().size());
    state.counters["target_ms"] = 50;
}
BENCHMARK(BM_SaveNotes1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
