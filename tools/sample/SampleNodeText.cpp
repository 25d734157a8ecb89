#include "tools/sample/SampleNodeText.h"

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez::sample {

NodeTextDataBase nodeTextDataBase(const std::string& text)
{
    AdbWriter w("2.3");
    BlockRef target = addArticle(w, "The target article.\n");
    BlockRef root = w.reserve(adb::TableOfContents);
    BlockRef links = w.childListForAll({w.nodePath({root, target})});
    ArticleText article;
    const std::string mark = "\x9B@LINKS@";
    size_t from = 0;
    for (size_t at = text.find(mark); at != std::string::npos && at + mark.size() < text.size();
         at = text.find(mark, from)) {
        article.text(text.substr(from, at - from));
        article.sequence(links, text[at + mark.size()]);
        from = at + mark.size() + 1;
    }
    article.text(text.substr(from));
    BlockRef node = addArticle(w, article.data());
    w.set(root, tocRecord(w.nextId(), "Contents", w.childListForAll({node, target})));
    AdbHeader header;
    header.itTable = w.itTable({{1, 0, 0, "Articles"}});
    header.roots = {{0, root}};
    w.setHeader(header);
    return {w.bytes(), w.offsetOf(node), w.offsetOf(links), w.offsetOf(target)};
}

}  // namespace kez::sample
