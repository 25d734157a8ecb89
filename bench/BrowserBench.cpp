// The browser on a 200 KB article page (headings, paragraphs with bold text and links, figure
// tables with pictures, specification tables with borders and padding, lists), headless:
//   BM_LoadLayoutPaint: parse the page, lay it out at 800 pixels and paint the first screen;
//   BM_RelayoutAfterInnerHtml: one paragraph's innerHTML changes, the page is laid out again
//   and the first screen painted;
//   BM_PictureArticleInWindow: the article from files in the control's window, its 200-odd
//   pictures fetched and arriving one by one, until the page completed and the screen is
//   painted (argument 1: the pictures sized by their elements, 0: by themselves); "layouts"
//   counts the layouts of one load.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/BrowserBenchSupport.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/browser/DocumentLayout.h"
#include "platform/browser/HtmlParser.h"

namespace {

using namespace platform::browser;

using bench::Canvas;
using bench::kHeight;
using bench::kWidth;
using bench::Pictures;

// The article; its pictures are sized by their elements unless `naturalPictures`.
std::string makeArticle(bool naturalPictures)
{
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
                ".gif\"" + (naturalPictures ? "" : " width=64 height=48") +
                " border=0></a></td><td><b>Figure " + n +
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
}

const std::string& articlePage()
{
    static const std::string page = makeArticle(false);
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

// The article and one small GIF per figure in a folder of their own, removed at the end.
class ArticleFolder {
public:
    explicit ArticleFolder(bool naturalPictures)
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::string html = makeArticle(naturalPictures);
        std::ofstream(folder_ + "/article.htm", std::ios::binary) << html;
        static const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x80\x80\x80\x00\x00"
                                     "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44"
                                     "\x01\x00;",
                                     35);
        for (size_t at = html.find("src=\"fig"); at != std::string::npos;
             at = html.find("src=\"fig", at + 1)) {
            size_t end = html.find('"', at + 5);
            pictures_ += 1;
            std::ofstream(folder_ + "/" + html.substr(at + 5, end - at - 5), std::ios::binary) << gif;
        }
    }
    ~ArticleFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::string url() const { return "file://" + folder_ + "/article.htm"; }
    int pictures() const { return pictures_; }

private:
    std::string folder_;
    int pictures_ = 0;
};

class CompletedPages : public BrowserEvents {
public:
    int completed = 0;
    void documentComplete(Frame& frame, const std::string&) override { completed += frame.isTop(); }
};

void BM_PictureArticleInWindow(benchmark::State& state)
{
    ArticleFolder folder(state.range(0) == 0);
    CompletedPages events;
    int layouts = 0;
    for (auto _ : state) {
        auto window = BrowserWindow::create(nullptr, RECT{0, 0, kWidth, kHeight}, 0,
                                            WS_OVERLAPPEDWINDOW | WS_VISIBLE, events);
        int before = events.completed;
        window->browser().navigate({folder.url()});
        while (events.completed == before) {
            platform::pumpMessages();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        platform::pumpMessages();
        layouts = window->browser().top().layout().layoutCount();
    }
    state.counters["pictures"] = folder.pictures();
    state.counters["layouts"] = layouts;
}
BENCHMARK(BM_PictureArticleInWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
