/*
 * Builds a small data base in memory around an article whose text the caller gives, and returns
 * its bytes with the offsets of the main blocks. The text is split at the two marks, each replaced
 * by a control sequence naming a real block; everything else passes through unchanged.
 */
#include "tools/sample/SampleNodeText.h"

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleArticles.h"

namespace kez::sample {

NodeTextDataBase nodeTextDataBase(const std::string& text, const std::string& contents)
{
    AdbWriter w("2.3");
    BlockRef target = addArticle(w, "The target article.\n");
    TableRecordWriter cells;
    cells.cell(1, 1, 0x0000, "Torque");
    cells.cell(1, 2, 0x0000, "25 N.m");
    BlockRef table = addTableRecord(w, addTableDataWithId(w, "Torque Table", cells.tableData(1, 1)));
    // Reserved first because the link path must name this block before its record, which lists the
    // article, can be filled in.
    BlockRef root = w.reserve(adb::TableOfContents);
    BlockRef links = w.childListForAll({w.nodePath({root, target})});
    ArticleText article;
    const struct {
        std::string mark;
        BlockRef block;
    } marks[] = {{"\x9B@LINKS@", links}, {"\x9B@TABLE@", table}};
    size_t from = 0;
    for (;;) {
        size_t at = std::string::npos;
        const auto* found = &marks[0];
        // Picks the mark that comes first; a missing one yields npos, which is never below `at`.
        for (const auto& m : marks)
            if (size_t place = text.find(m.mark, from); place < at)
                at = place, found = &m;
        // A mark at the very end has no final character, so it stays in the text as it stands.
        if (at == std::string::npos || at + found->mark.size() >= text.size())
            break;
        article.text(text.substr(from, at - from));
        article.sequence(found->block, text[at + found->mark.size()]);
        from = at + found->mark.size() + 1;
    }
    article.text(text.substr(from));
    BlockRef node = addArticle(w, article.data());
    w.set(root, tocRecord(w.nextId(), contents, w.childListForAll({node, target, table})));
    AdbHeader header;
    header.itTable = w.itTable({{1, 0, 0, "Articles"}});
    header.roots = {{0, root}};
    w.setHeader(header);
    return {w.bytes(), w.offsetOf(node), w.offsetOf(links), w.offsetOf(target), w.offsetOf(table)};
}

}  // namespace kez::sample
