// An HTML article of 200 KB with 40 figures, 40 hyperlinks and 40 paragraph marks (40 notes) over
// a data base of its own, headless:
//   BM_ArticleRewrites: the rewrites made once per article (style sheets, hyperlinks, metalinks)
//     and those of every reload (figure tables, note marks), as the article window makes them;
//   BM_ArticleToFirstPaint: the node's text rewritten, parsed, laid out at 800 pixels and the
//     first screen painted, beside bench_browser's BM_LoadLayoutPaint of a page of its size.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BrowserBenchSupport.h"
#include "data/KezDbFile.h"
#include "html/article/ArticleHtml.h"
#include "platform/browser/DocumentLayout.h"
#include "platform/browser/HtmlParser.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace {

using namespace kez;
using namespace kez::sample;
using namespace platform::browser;

using bench::Canvas;
using bench::Pictures;
constexpr int kFigures = 40;

// The data base: a table of contents over the article and the hyperlinks' target.
struct ArticleDataBase {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("kez-bench-html-" + std::to_string(::getpid()));
    std::unique_ptr<KezDbFile> db;
    DbNode article;

    ArticleDataBase()
    {
        AdbWriter w("2.3");
        BlockRef bitmap = addBitmap(w, {0, 0, 8, 1, 200, rawBitmapRows({"########"}, 8)});
        BlockRef figure =
            addImageRecord(w, addImageBlock(w, {"F", 0, {}, 1, {bitmap}, "Fig. 1: Caliper"}));
        BlockRef root = w.reserve(1);
        BlockRef target = addArticle(w, std::string("<html><body>T</body></html>"), true);
        BlockRef links = w.childListForAll({w.nodePath({root, target})});
        ArticleText html;
        html.text("<html><head><title>Brake System</title><link rel=\"stylesheet\" "
                  "href=\"br:style_sheet=kez_article\"></head><body>");
        std::string filler;
        for (int i = 0; i < 27; ++i)
            filler += "Raise and support the vehicle. Remove the wheel and the caliper guide pin "
                      "bolts, lift the caliper off the bracket and support it with wire so that "
                      "the brake hose carries no weight. ";
        for (int n = 1; n <= kFigures; ++n) {
            html.text("<h2>Section " + std::to_string(n) + "</h2><br:para=" + std::to_string(n) +
                      "/><p>" + filler + "See ");
            html.htmlHyperlink(links);
            html.text(" and ");
            html.htmlMetalink(links, "the lining thickness");
            html.text(". ");
            html.htmlFigure(figure);
            html.text("</p>");
        }
        html.text("</body></html>");
        BlockRef node = addArticle(w, html.data(), true, kFigures);
        w.set(root, tocRecord(w.nextId(), "Brakes", w.childListForAll({node, target})));
        AdbHeader header;
        header.itTable = w.itTable({{10, 0, 0, "Service"}});
        header.roots = {{0, root}};
        w.setHeader(header);
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "a.adb").string();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(w.bytes().data()),
                   static_cast<std::streamsize>(w.bytes().size()));
        db = std::make_unique<KezDbFile>(file);
        db->setCarId(1);
        article = db->rootNode(0).firstChild();
    }
    ~ArticleDataBase()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

ArticleDataBase& dataBase()
{
    static ArticleDataBase base;
    return base;
}

ArticleAnnotationMap notes()
{
    ArticleAnnotationMap map;
    for (int n = 1; n <= kFigures; ++n)
        map[n] = n - 1;
    return map;
}

// What the article window shows: its initialHtml followed by html.
std::string shownHtml(const DbNode& article, const ArticleAnnotationMap& marks)
{
    std::string text = article.text();
    rewriteStyleSheets(text);
    rewriteHyperlinks(text, article);
    rewriteMetalinks(text, article);
    ArticleImageMap images;
    buildImageTables(text, article, kFirstImageButtonId, images);
    addAnnotationButtons(text, marks, false);
    return text;
}

void BM_ArticleRewrites(benchmark::State& state)
{
    const DbNode& article = dataBase().article;
    const ArticleAnnotationMap marks = notes();
    for (auto _ : state)
        benchmark::DoNotOptimize(shownHtml(article, marks));
    state.counters["article KB"] = static_cast<double>(article.text().size()) / 1024;
}
BENCHMARK(BM_ArticleRewrites)->Unit(benchmark::kMillisecond);

void BM_ArticleToFirstPaint(benchmark::State& state)
{
    const DbNode& article = dataBase().article;
    const ArticleAnnotationMap marks = notes();
    Pictures pictures;
    Canvas canvas;
    for (auto _ : state) {
        auto doc = parseDocument(shownHtml(article, marks));
        DocumentLayout layout(&pictures);
        layout.setDocument(doc, "about:blank");
        layout.layout(bench::kWidth, bench::kHeight);
        canvas.paint(layout);
        benchmark::DoNotOptimize(layout.height());
    }
}
BENCHMARK(BM_ArticleToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
