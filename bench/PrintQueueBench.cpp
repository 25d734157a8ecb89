// Printing a long article with figures to a PDF printer as the program does: the article (about
// 50 pages at 300 dots per inch with 20 figures, each a 640 x 480 arithmetic-coded piece) is laid
// out and queued in one call, then the queue is run pass by pass as the application's idle
// handler runs it, until the PDF is written. Counters: the pages printed, pages per second (all
// of it), the time of the layout call, the very first pass (it includes the printer device's
// one-time set-up of its page raster), and of all other passes the longest, the 99th percentile
// and the number over 50 ms (the aim is none, so the program stays responsive while it prints).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/KezDbFile.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/ImageDecoders.h"
#include "platform/gdi/Print.h"
#include "platform/os/MessageBox.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/SampleDrawings.h"
#include "tools/sample/SamplePieces.h"

namespace {

using namespace kez;
using Clock = std::chrono::steady_clock;

constexpr int kFigures = 20;
constexpr int kParagraphsPerFigure = 24;

std::string paragraph(int n)
{
    std::string text = "\233" "1m" + std::to_string(n) + ".\233" "0m\233" "5G";
    for (int sentence = 0; sentence < 4; ++sentence)
        text += "Loosen the bolts of the bracket in a crosswise order, remove the bracket and "
                "check the sealing faces for damage before fitting the new gasket. ";
    return text + "\n\n";
}

// The article's data base in the folder: a table of contents over one information type over the
// article.
std::string writeDataBase(const std::filesystem::path& folder)
{
    using namespace sample;
    AdbWriter w("2.3");
    ArticleText text;
    text.text("\233" "15C\233" "1mCYLINDER HEAD\233" "0m\233" "10C\n\n");
    for (int figure = 0; figure < kFigures; ++figure) {
        for (int p = 0; p < kParagraphsPerFigure; ++p)
            text.text(paragraph(figure * kParagraphsPerFigure + p + 1));
        AdbImage image;
        image.title = "Figure " + std::to_string(figure + 1);
        image.caption = "Fig. " + std::to_string(figure + 1) + ": Cylinder head bolts";
        image.pieces = {addBitmap(w, bilevelPiece(drawLineArt(640, 480, 20 + figure), 17))};
        text.figure(addImageRecord(w, addImageBlock(w, image))).text("\n");
    }
    BlockRef article = addArticle(w, text.data(), false, kFigures);
    AdbHeader header;
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
    header.roots = {{0, addToc(w, "Engine", w.childListForAll({addInformationType(
                                                w, 10, w.childListForAll({article}))}))}};
    w.setHeader(header);
    const std::string path = (folder / "long.adb").string();
    w.write(path);
    return path;
}

void BM_PrintLongArticle(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kez-bench-print-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("KEZ_REGISTRY", (folder / "registry.reg").c_str(), 1);
    platform::MessageBoxes::setQuiet(true);
    platform::PrinterInfo printer;
    printer.name = "Bench PDF";
    printer.spoolFolder = (folder / "spool").string();
    platform::Printers::define(printer);
    platform::Printers::setDefault(printer.name);
    registerImageDecoders();

    KezDbFile db(writeDataBase(folder));
    db.setCarId(1);
    DbNode article = db.rootNode(0).firstChild().firstChild();
    PrinterManager manager;

    double pages = 0;
    double seconds = 0;
    double layoutMs = 0;
    double firstPassMs = -1;
    std::vector<double> passMs;
    for (auto _ : state) {
        const auto start = Clock::now();
        manager.printNode(article, "Kez Cylinder Head", kPrintWithFigures);
        const auto laidOut = Clock::now();
        int ends = 1;
        for (const PrinterCommand& c : manager.printer()->queue())
            ends += c.code == EndPageCommand;
        for (bool more = true; more;) {
            const auto before = Clock::now();
            more = manager.processQueue() == 1;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            if (firstPassMs < 0)
                firstPassMs = ms;
            else
                passMs.push_back(ms);
        }
        pages += ends;
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        layoutMs = std::chrono::duration<double, std::milli>(laidOut - start).count();
    }
    state.counters["pages"] = pages / static_cast<double>(state.iterations());
    state.counters["pages_per_s"] = pages / seconds;
    state.counters["layout_ms"] = layoutMs;
    state.counters["first_pass_ms"] = firstPassMs;
    std::sort(passMs.begin(), passMs.end());
    if (!passMs.empty()) {
        state.counters["longest_pass_ms"] = passMs.back();
        state.counters["p99_pass_ms"] = passMs[passMs.size() * 99 / 100];
        const auto perDocument = benchmark::Counter::kAvgIterations;
        state.counters["passes_over_50ms"] = benchmark::Counter(
            static_cast<double>(passMs.end() -
                                std::upper_bound(passMs.begin(), passMs.end(), 50.0)),
            perDocument);
        state.counters["passes"] =
            benchmark::Counter(static_cast<double>(passMs.size()), perDocument);
    }
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_PrintLongArticle)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
