// Rewrites arbitrary bytes as an HTML article's text for display and for printing: style sheets,
// figure placeholders, links and note marks. Without a data base behind the text every figure
// and link has no target and must be dropped, never followed.

#include <cstddef>
#include <cstdint>
#include <string>

#include "html/article/ArticleHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    kez::DbNode none;
    kez::ArticleImageMap images;
    kez::ArticleAnnotationMap notes{{-1, 0}, {3, 0}};
    for (bool placing : {false, true}) {
        std::string html = input;
        kez::rewriteStyleSheets(html);
        kez::rewriteHyperlinks(html, none);
        kez::rewriteMetalinks(html, none);
        if (kez::buildImageTables(html, none, 432, images) != 0 || !images.empty())
            __builtin_trap();
        kez::addAnnotationButtons(html, notes, placing);
    }
    return 0;
}
