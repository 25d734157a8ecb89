// A page of arbitrary bytes through the browser: decoded, parsed (within the bounds for hostile
// pages), laid out and drawn on the screen, as a printout draws it on a printer's page, and in
// the frames it names as the view places and draws them; then its content changed and laid out
// again, and its markup written back and parsed again.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/browser/DocumentLayout.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/ImageDecoder.h"
#include "platform/browser/PageView.h"
#include "platform/browser/Printing.h"
#include "platform/browser/Serializer.h"
#include "platform/gdi/Gdi.h"

namespace {

using namespace platform::browser;

// Every picture a page names is the same small one, so that pictures take part in the layout.
class OnePicture : public PageResources {
public:
    std::shared_ptr<const Picture> picture(const std::string&) override { return picture_; }
    void requestPicture(const std::string&) override {}
    std::string styleSheet(const std::string&) override { return "p { margin: 3px } td { padding: 2px }"; }

private:
    std::shared_ptr<const Picture> picture_ = [] {
        auto p = std::make_shared<Picture>();
        p->width = 3;
        p->height = 2;
        p->pixels = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF000000};
        p->transparent = true;
        return p;
    }();
};

constexpr char kPageUrl[] = "file:///C:/Kez/html/page.htm";

// The page's frames as the view shows them, without a browser (whose fetches could reach the
// network): each frame shows the page again, kFrameDepth deep, the innermost a frameset whose
// frames show nothing; at most kMostFrames in all. A frame's document is laid out for the area
// the view gives it, scrolled to its far corner (where the End key and a scroll bar pulled to its
// end take it), and drawn as the view draws it.
class Frames {
public:
    Frames(PageResources& resources, std::shared_ptr<Document> page, HDC dc)
        : resources_(resources), page_(std::move(page)), dc_(dc)
    {
    }

    // A frame laid out for `rect`, of which `visible` can be seen, drawn within `dirty`.
    void show(DocumentLayout& layout, const RECT& rect, const RECT& visible, const RECT& dirty,
              int depth)
    {
        auto extent = [](LONG from, LONG to) {
            return static_cast<int>(std::clamp(static_cast<long long>(to) - from, 1LL,
                                               static_cast<long long>(INT_MAX)));
        };
        auto far = [](int size, int seen) {
            return static_cast<LONG>(std::max(0LL, static_cast<long long>(size) - seen));
        };
        POINT scroll{far(layout.width(), extent(rect.left, rect.right)),
                     far(layout.height(), extent(rect.top, rect.bottom))};
        RECT drawn = paintInFrame(layout, dc_, rect, visible, scroll, dirty);
        if (!layout.document())
            return;
        layout.document()->forEachElement([&](Element& owner) {
            if (!owner.is("frame") && !owner.is("iframe"))
                return true;
            if (framesLeft_ == 0)
                return false;
            --framesLeft_;
            auto area = frameArea(layout, owner, rect, scroll);
            if (!area)
                return true;
            DocumentLayout frame(&resources_, LayoutLimits{}, DocumentLayout::Watch::Once);
            if (depth + 1 < kFrameDepth)
                frame.setDocument(page_, kPageUrl);
            else if (depth + 1 == kFrameDepth)
                frame.setDocument(parseDocument(kFrameset), kPageUrl);
            frame.layout(extent(area->left, area->right), extent(area->top, area->bottom));
            RECT seen{std::max(area->left, visible.left), std::max(area->top, visible.top),
                      std::min(area->right, visible.right), std::min(area->bottom, visible.bottom)};
            show(frame, *area, seen, drawn, depth + 1);
            return true;
        });
    }

private:
    static constexpr int kFrameDepth = 2;
    static constexpr int kMostFrames = 6;
    static constexpr std::string_view kFrameset =
        "<frameset rows=\"30%,*\"><frame><frameset cols=\"40,*\"><frame><frame></frameset>"
        "</frameset>";

    PageResources& resources_;
    std::shared_ptr<Document> page_;
    HDC dc_;
    int framesLeft_ = kMostFrames;
};

}  // namespace

// The font libraries keep caches that the leak checker reports when the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    static HDC dc = [] {
        HDC screen = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateBitmap(160, 120, 1, 32, nullptr);
        SelectObject(screen, bitmap);
        return screen;
    }();
    OnePicture resources;
    auto doc = parseDocument(decodePage(bytes));
    DocumentLayout layout(&resources);
    layout.setDocument(doc, kPageUrl);
    layout.layout(160, 120);
    layout.paint(PaintTarget{dc}, RECT{0, 0, 160, 120});
    if (auto box = layout.borderBox(*doc->body())) {
        auto middle = [](LONG a, LONG b) {
            return static_cast<int>((static_cast<long long>(a) + b) / 2);
        };
        layout.elementAt(middle(box->left, box->right), middle(box->top, box->bottom));
    }

    // A printout: a layout of its own in print media at a page's width, its first pages drawn at
    // a 600 dpi printer's scale, each page's top at the top of the bitmap.
    {
        constexpr double kPrinterScale = 600.0 / 96;
        constexpr int kPageWidth = 720;
        constexpr int kPageHeight = 960;
        DocumentLayout printout(&resources, LayoutLimits{}, DocumentLayout::Watch::Once);
        printout.container().setPrintMedia(true);
        printout.setDocument(doc, kPageUrl);
        printout.layout(kPageWidth, kPageHeight);
        std::vector<int> breaks =
            pageBreaks(printout.lineExtents(), printout.height(), kPageHeight);
        int top = 0;
        for (size_t page = 0; page < std::min<size_t>(breaks.size(), 2); ++page) {
            int origin = -static_cast<int>(std::lround(top * kPrinterScale));
            printout.paint(PaintTarget{dc, 0, origin, kPrinterScale},
                           RECT{0, top, kPageWidth, breaks[page]});
            top = breaks[page];
        }
    }

    const RECT view{0, 0, 160, 120};
    Frames(resources, doc, dc).show(layout, view, view, view, 0);

    // The first element with content gets new content, as pages change theirs.
    Element* target = nullptr;
    doc->body()->forEachElement([&](Element& e) {
        target = &e;
        return e.children().empty();
    });
    if (target) {
        setInnerHtml(*target, bytes.substr(0, std::min<size_t>(bytes.size(), 256)));
        target->setAttribute("style", "visibility: hidden");
        layout.layout(160, 120);
        layout.paint(PaintTarget{dc, 0, 0, 2.0}, RECT{0, 0, 80, 60});
    }
    std::string markup = documentHtml(*doc);
    parseDocument(markup);
    return 0;
}
