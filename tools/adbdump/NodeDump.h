#pragma once
// Prints one node of a data base in full: its common fields, then what its type holds (article
// text, table cells and notes, specification entries, part and labor fields, image pieces ...).

#include <cstdio>

namespace kez {

class RealNode;

void printNode(std::FILE* out, RealNode& node);

}  // namespace kez
