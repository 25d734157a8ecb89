/*
 * Builds a small news data base in memory and returns its bytes. Contents nodes are made from the
 * leaves up, since a parent is given the references of its children, and the header comes last
 * because it refers to the root.
 */
#include "tools/sample/SampleWhatsNew.h"

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"

namespace kez::sample {

// "What's New" / "November 2026" / three folders of one article each.
std::string sampleWhatsNewDataBase()
{
    AdbWriter w("2.3");
    auto folder = [&w](const std::string& name, const std::string& text) {
        return addToc(w, name, w.childListForAll({addArticle(w, text)}));
    };
    // The braced list is evaluated left to right, so the folders are added in the order shown.
    BlockRef month = addToc(
        w, "November 2026",
        w.childListForAll(
            {folder("New Vehicles", "Repair information for the 2027 models of four makes.\n"),
             folder("New Procedures", "Updated timing belt procedures for the L6 engines.\n"),
             folder("Program Changes", "Tables of contents open their books in place.\n")}));
    AdbHeader header;
    header.date = "11/01/2026";
    header.name = "WHATSNEW";
    header.name.resize(7);
    header.itTable = w.itTable({{10, 0, 0, "Service & Repair"}});
    header.roots = {{0, addToc(w, "What's New", w.childListForAll({month}))}};
    w.setHeader(header);
    return w.bytes();
}

}  // namespace kez::sample
