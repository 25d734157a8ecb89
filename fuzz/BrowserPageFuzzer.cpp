// A page of arbitrary bytes through the browser: decoded, parsed (within the bounds for hostile
// pages), laid out and drawn; then its content changed and laid out again, and its markup
// written back and parsed again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/browser/DocumentLayout.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/ImageDecoder.h"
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
    layout.setDocument(doc, "file:///C:/Kez/html/page.htm");
    layout.layout(160, 120);
    layout.paint(PaintTarget{dc}, RECT{0, 0, 160, 120});
    if (auto box = layout.borderBox(*doc->body())) {
        auto middle = [](LONG a, LONG b) {
            return static_cast<int>((static_cast<long long>(a) + b) / 2);
        };
        layout.elementAt(middle(box->left, box->right), middle(box->top, box->bottom));
    }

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
