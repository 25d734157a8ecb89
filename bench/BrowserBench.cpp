// The browser on a 200 KB article page (headings, paragraphs with bold text and links, figure
// tables with pictures, specification tables with borders and padding, lists), headless:
//   BM_LoadLayoutPaint: parse the page, lay it out at 800 pixels and paint the first screen;
//   BM_RelayoutAfterInnerHtml: one paragraph's innerHTML changes, the page is laid out again
//   and the first screen painted.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/BrowserBenchSupport.h"
#include "platform/browser/DocumentLayout.h"
#include "platform/browser/HtmlParser.h"

namespace {

using namespace platform::browser;

using bench::Canvas;
using bench::kHeight;
using bench::kWidth;
using bench::Pictures;

const std::string& articlePage()
{
    static const std::string page = [] {
        std::string html = "<html><head><title>Brake System</title></head><body bgcolor=white>";
        for (int section = 1; html.size() < 200 * 1024; ++section) {
            std::string n = std::to_string(section);
            html += "<h2>" + n + ". Front disc brake, section " + n + "</h2>";
            html += "<p id=p" + n + ">Raise and support the vehicle. Remove the wheel. Remove the "
                    "<b>caliper guide pin bolts</b> and lift the caliper off the bracket; support "
                    "it with wire so that the brake hose carries no weight. See "
                    "<a href=\"br:" + n + "123.hyper.offset\">brake pad inspection</a> and "
                    "<a href=\"br:" + n + "456.meta.offset\">the lining thickness</a>.</p>";
            html += "<table border=0 cellpadding=2><tr><td><a href=\"br:" + n +
                    "7.image.offset%piece=0%ID=430\"><img src=\"fig" + n +
                    ".gif\" width=64 height=48 border=0></a></td><td><b>Figure " + n +
                    "</b> Caliper and bracket</td></tr></table>";
            html += "<table border=1 cellpadding=4 cellspacing=0 width=\"80%\"><tr "
                    "bgcolor=#c0c0c0><th>Fastener</th><th>N&middot;m</th><th>ft&middot;lb</th>"
                    "</tr><tr><td>Guide pin bolt</td><td>35</td><td>26</td></tr><tr><td>Bracket "
                    "bolt</td><td>115</td><td>85</td></tr><tr><td>Wheel nut</td><td>140</td><td>"
                    "103</td></tr></table>";
            html += "<ul><li>Check the rotor for scoring.<li>Measure the thickness at eight "
                    "points.<li>Replace pads on both sides of the axle.</ul>";
        }
        return html + "</body></html>";
    }();
    return page;
}

void BM_LoadLayoutPaint(benchmark::State& state)
{
    Pictures pictures;
    Canvas canvas;
    for (auto _ : state) {
        auto doc = parseDocument(articlePage());
        DocumentLayout layout(&pictures);
        layout.setDocument(doc, "file:///C:/Kez/html/article.htm");
        layout.layout(kWidth, kHeight);
        canvas.paint(layout);
        benchmark::DoNotOptimize(layout.height());
    }
    state.counters["page KB"] = static_cast<double>(articlePage().size()) / 1024;
}
BENCHMARK(BM_LoadLayoutPaint)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterInnerHtml(benchmark::State& state)
{
    Pictures pictures;
    Canvas canvas;
    auto doc = parseDocument(articlePage());
    DocumentLayout layout(&pictures);
    layout.setDocument(doc, "file:///C:/Kez/html/article.htm");
    layout.layout(kWidth, kHeight);
    Element* paragraph = doc->getElementById("p40");
    int round = 0;
    for (auto _ : state) {
        setInnerHtml(*paragraph, "Changed text, round " + std::to_string(++round) +
                                     ", with a <a href=\"br:1.hyper.offset\">link</a>.");
        layout.layout(kWidth, kHeight);
        canvas.paint(layout);
        benchmark::DoNotOptimize(layout.height());
    }
}
BENCHMARK(BM_RelayoutAfterInnerHtml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
