#pragma once
// A small data base around one article whose text is given as it stands: a contents node holding
// the article, a second article that the text's links may name and a table its figures may
// name. For node texts that no sample article holds (cut-short or unknown control sequences,
// links left open).

#include <cstdint>
#include <string>

namespace kez::sample {

struct NodeTextDataBase {
    std::string bytes;
    std::int32_t article = 0;  // the offset of the article with the text
    std::int32_t links = 0;    // a link list naming the second article
    std::int32_t target = 0;   // the second article's offset
    std::int32_t table = 0;    // the table node's offset
};

// The text may hold "\x9B" + "@LINKS@" + final, which names the link list, and "\x9B" +
// "@TABLE@" + final, which names the table node. The contents node is named `contents`, the
// first name of the link's path.
NodeTextDataBase nodeTextDataBase(const std::string& text,
                                  const std::string& contents = "Contents");

}  // namespace kez::sample
