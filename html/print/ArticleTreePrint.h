#pragma once
// An HTML article together with every article below it, printed as one HTML document by the
// browser's printing: a table of contents, an information type or a bulletin whose first
// article is HTML prints this way. Articles in markup text join the document converted to HTML.
// The figures that HTML articles name through the data base are left out: the document holds
// their articles' text only.

#include <string>

#include "data/DbNode.h"

namespace kez {

// The document: the title, then the body of each article of the tree in depth-first child
// order, the node itself first. A node reached twice (the data base is a graph) counts once.
std::string articleTreeDocument(const DbNode& node, const std::string& title);

// Prints the document on the named printer, the title (its first line) as the pages' header;
// PrinterException 2030 when the job cannot be printed. PrinterManager::printHtmlArticleTree
// opens the printer first.
void printArticleTreeDocument(const DbNode& node, const std::string& title,
                              const std::string& printerName);

}  // namespace kez
