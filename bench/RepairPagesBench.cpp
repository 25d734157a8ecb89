// The repair-information pages in a headless Kez with the GDI stand-in's real fonts, each beside
// its target (the counter target_ms):
//   ArticleOpen      an article as tall as a window layout may be at the default font (about
//                    2,000 lines) with 40 figures: window made, laid out and first painted (100)
//   ArticleRelayout  the same article laid out again for another pane width (50)
//   ArticlePaintBand a scrolled band of it painted (16)
//   Contents1000     a table of contents of 1,000 folders shown; the folders' own children are
//                    read only for the rows that fit (250)
//   Bulletins1000    1,000 bulletins below one node gathered, sorted by date and shown (300)
//   BulletinResort   the same list shown in another order (100)
//   PromSelect500    a part of a 500-part PROM list selected: its chain shown (50)
//   Table300x20      a table of 300 rows and 20 columns (a heading row, a fixed column, a noted
//                    cell in every tenth row) shown on its page and first painted (150)
//   TableSideways    one step sideways through that table: the grid's cells and the heading
//                    bitmap moved by a column and painted (16)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchKezInstallation.h"
#include "bench/BenchPageHosts.h"
#include "data/DataHost.h"
#include "data/KezDbFile.h"
#include "pages/views/ArticleWnd.h"
#include "pages/views/PromPage.h"
#include "pages/views/PromWnd.h"
#include "pages/views/TablePage.h"
#include "pages/views/TocPage.h"
#include "pages/views/TsbPage.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Robot.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

using bench::NoNavigation;
using bench::PlainFeature;

// A private installation, registry hive and Windows folder, and Kez started on them.
struct Kez : bench::KezFixture {
    Kez()
    {
        root = bench::prepareKezInstallation("kez-bench-pages");
        app = bench::startKez();
        writeDataBase();
    }
    ~Kez() override { stop(); }

    // Root: "Long" (the tall article) and "Many" (1,000 folders of one article each).
    void writeDataBase()
    {
        using namespace sample;
        AdbWriter w("2.3");
        std::vector<BlockRef> figures;
        for (int i = 0; i < 40; ++i) {
            AdbBitmap bitmap;
            bitmap.width = 8;
            bitmap.height = 8;
            bitmap.data = rawBitmapRows(std::vector<std::string>(8, "#......#"), 8);
            AdbImage image;
            image.title = "Figure " + std::to_string(i);
            image.caption = "Fig. " + std::to_string(i + 1);
            image.pieces = {addBitmap(w, bitmap)};
            figures.push_back(addImageRecord(w, addImageBlock(w, image)));
        }
        ArticleText text;
        for (int line = 0; line < 1900; ++line) {
            text.text("Step " + std::to_string(line) +
                      ": check the part named in the procedure and go on.\n");
            if (line % 47 == 46)
                text.figure(figures[static_cast<size_t>(line / 47) % figures.size()]).text("\n");
        }
        BlockRef longToc = addToc(w, "Long", w.childListForAll({addArticle(w, text.data(), false, 40)}));
        std::vector<BlockRef> folders;
        for (int i = 0; i < 1000; ++i)
            folders.push_back(addToc(w, "Folder " + std::to_string(i),
                                     w.childListForAll({addArticle(w, std::string("A.\n"))})));
        BlockRef many = addToc(w, "Many", w.childListForAll(folders));
        std::vector<BlockRef> bulletins;
        for (int i = 0; i < 1000; ++i) {
            char date[8];
            std::snprintf(date, sizeof date, "%02d%02d%02d", (90 + i / 100) % 100, 1 + i % 12,
                          1 + i % 28);
            std::string number = std::to_string(90000 - i * 7 % 1000) + "-" + std::to_string(i);
            bulletins.push_back(addBulletin(
                w, {"Bulletin " + std::to_string(i * 37 % 1000), w.childListForAll({addArticle(w, std::string("B.\n"))}),
                    1u << adb::Article, 0, number, date, "", static_cast<std::int8_t>(i % 9 == 0)}));
        }
        BlockRef tsbs = addToc(w, "Bulletins", w.childListForAll(bulletins));
        std::vector<BlockRef> proms;
        for (int i = 0; i < 500; ++i) {
            // Chains of ten parts, each superseded by the next.
            std::string next = i % 10 == 9 ? "" : std::to_string(16000000 + i + 1);
            proms.push_back(addProm(w, {"S" + std::to_string(i), "E" + std::to_string(i), "B",
                                        std::to_string(16000000 + i),
                                        "Calibration note for the part, long enough to wrap in the "
                                        "note column of the list once or twice",
                                        next, next.empty() ? "" : "S" + std::to_string(i + 1),
                                        {{"Chevrolet", "91-102-6E"}}}));
        }
        BlockRef promToc = addToc(w, "Proms", w.childListForAll(proms));
        TableRecordWriter cells;
        for (int column = 1; column <= 20; ++column)
            cells.cell(column, 1, 0x4000, "Column " + std::to_string(column));
        for (int row = 2; row <= 301; ++row) {
            cells.cell(1, row, 0x1000, "Row " + std::to_string(row - 1));
            for (int column = 2; column <= 20; ++column)
                cells.cell(column, row, 0, std::to_string(row * column % 997) + ".5",
                           row % 10 == 0 && column == 2 ? std::vector<int>{1} : std::vector<int>{});
        }
        cells.note(1, {"Measured at room temperature."});
        BlockRef table = addTableRecord(w, addTableData(w, "Wide", cells.tableData(2, 2)));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
        header.roots = {{0, addToc(w, "Root", w.childListForAll({longToc, many, tsbs, promToc,
                                                                  table}))}};
        w.setHeader(header);
        w.write((root / "bench.adb").string());
        db = std::make_unique<KezDbFile>((root / "bench.adb").string());
        db->setCarId(1);
        longArticle = db->rootNode(0).firstChild().firstChild();
        manyFolders = db->rootNode(0).firstChild().sibling(0);
        bulletinList = manyFolders.sibling(0);
        promList = bulletinList.sibling(0);
        wideTable = promList.sibling(0);
    }

    GuiView& view() { return *app->panes().currentView(); }
    // The view shown and painted: a hidden view paints nothing, and the current view is not
    // always shown here.
    void paintView()
    {
        view().ShowWindow(SW_SHOW);
        view().UpdateWindow();
    }

    std::unique_ptr<KezDbFile> db;
    DbNode longArticle;
    DbNode manyFolders;
    DbNode bulletinList;
    DbNode promList;
    DbNode wideTable;
    PlainFeature feature;
    NoNavigation navigation;
};

Kez& kez() { return bench::sharedKez<Kez>(); }

ArticleWnd* openArticle(Kez& k)
{
    auto* window = new ArticleWnd(RECT{0, 5, 410, 500}, k.longArticle, nullptr, &k.navigation);
    k.view().beginUpdate();
    k.view().addControl(window);
    k.view().endUpdate();
    k.view().UpdateWindow();
    return window;
}

void BM_ArticleOpen(benchmark::State& state)
{
    Kez& k = kez();
    bench::timeOpening(
        state,
        [&] {
            ArticleWnd* window = openArticle(k);
            state.counters["height"] = static_cast<double>(window->rect()->bottom);
            state.counters["buttons"] = static_cast<double>(window->figureButtons().size());
            return window->layoutWidth();
        },
        [&](int) { k.view().deleteAllControls(); });
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_ArticleOpen)->Unit(benchmark::kMillisecond);

void BM_ArticleRelayout(benchmark::State& state)
{
    Kez& k = kez();
    ArticleWnd* window = openArticle(k);
    int width = 500;
    for (auto _ : state) {
        width = width == 500 ? 450 : 500;
        window->resize(width, 600);
    }
    state.counters["target_ms"] = 50;
    k.view().deleteAllControls();
}
BENCHMARK(BM_ArticleRelayout)->Unit(benchmark::kMillisecond);

void BM_ArticlePaintBand(benchmark::State& state)
{
    Kez& k = kez();
    ArticleWnd* window = openArticle(k);
    k.view().ScrollToPosition(POINT{0, 15000});
    for (auto _ : state) {
        window->Invalidate();
        window->UpdateWindow();
    }
    state.counters["target_ms"] = 16;
    k.view().deleteAllControls();
}
BENCHMARK(BM_ArticlePaintBand)->Unit(benchmark::kMillisecond);

void BM_Contents1000(benchmark::State& state)
{
    Kez& k = kez();
    bench::timeOpening(
        state,
        [&] {
            auto* page = new TocPage(&k.view(), &k.feature, &k.navigation);
            page->setNode(k.manyFolders);
            return page;
        },
        [](TocPage* page) { delete page; });
    state.counters["target_ms"] = 250;
}
BENCHMARK(BM_Contents1000)->Unit(benchmark::kMillisecond);

void BM_Bulletins1000(benchmark::State& state)
{
    Kez& k = kez();
    bench::timeOpening(
        state,
        [&] {
            auto* page = new TsbPage(&k.view(), &k.feature, &k.navigation);
            page->setSortOrder(TsbPage::kByDate);
            page->setNode(k.bulletinList);
            benchmark::DoNotOptimize(page->list(TsbPage::kByDate, false).size());
            return page;
        },
        [](TsbPage* page) { delete page; });
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_Bulletins1000)->Unit(benchmark::kMillisecond);

void BM_BulletinResort(benchmark::State& state)
{
    Kez& k = kez();
    auto* page = new TsbPage(&k.view(), &k.feature, &k.navigation);
    page->setNode(k.bulletinList);
    int order = TsbPage::kByNumber;
    for (auto _ : state) {
        order = order == TsbPage::kByNumber ? TsbPage::kByTitle : TsbPage::kByNumber;
        page->setSortOrder(order);
    }
    state.counters["target_ms"] = 100;
    delete page;
}
BENCHMARK(BM_BulletinResort)->Unit(benchmark::kMillisecond);

void BM_PromSelect500(benchmark::State& state)
{
    Kez& k = kez();
    auto* page = new PromPage(&k.view(), &k.feature, &k.navigation);
    page->setNode(k.promList);
    for (auto _ : state) {
        page->window()->selectPart(PromWnd::kFirstButtonId + 254);
        state.counters["rows"] = static_cast<double>(page->window()->shownNodes().size());
        state.PauseTiming();
        page->window()->clearSelection();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 50;
    delete page;
}
BENCHMARK(BM_PromSelect500)->Unit(benchmark::kMillisecond);

void BM_Table300x20(benchmark::State& state)
{
    Kez& k = kez();
    bench::timeOpening(
        state,
        [&] {
            auto* page = new TablePage(&k.view(), &k.feature, &k.navigation);
            page->setNode(k.wideTable);
            k.paintView();
            state.counters["columns"] =
                static_cast<double>(page->window()->grid().columnWidths().size());
            return page;
        },
        [&](TablePage* page) {
            k.view().deleteAllControls();
            delete page;
        });
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_Table300x20)->Unit(benchmark::kMillisecond);

void BM_TableSideways(benchmark::State& state)
{
    Kez& k = kez();
    auto* page = new TablePage(&k.view(), &k.feature, &k.navigation);
    page->setNode(k.wideTable);
    k.paintView();
    TableGrid& grid = page->window()->grid();
    // Right to the last column, then back to the first.
    WORD step = SB_LINEDOWN;
    int steps = 0;
    for (auto _ : state) {
        const int first = grid.message1342() & 0xFFFF;
        grid.SendMessage(WM_HSCROLL, step);
        if ((grid.message1342() & 0xFFFF) == first) {
            step = step == SB_LINEDOWN ? SB_LINEUP : SB_LINEDOWN;
            grid.SendMessage(WM_HSCROLL, step);
        }
        k.paintView();
        steps += (grid.message1342() & 0xFFFF) != first;
    }
    state.counters["moved"] = static_cast<double>(steps);
    state.counters["target_ms"] = 16;
    k.view().deleteAllControls();
    delete page;
}
BENCHMARK(BM_TableSideways)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv);
}
