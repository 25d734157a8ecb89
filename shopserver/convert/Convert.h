#pragma once
// The converter that BRiShop exports: a repair article's ISO article text (or a table record
// stream) to HTML. Each call converts on its own; only the state of a ConversionContext (by
// default the process's) carries from one call to the next.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shopserver/convert/ConversionContext.h"

#define KEZ_CONVERT_EXPORT __attribute__((visibility("default")))

namespace kez {

class KEZ_CONVERT_EXPORT Convert {
public:
    // The output kind. Any other non-zero value converts as Article.
    enum Type : std::int32_t {
        TableRecords = 0,  // a table record stream to an HTML table
        Article = 1,       // ISO article text, with numbered lists and tables recognised
        BlockTree = 2,     // ISO article text through a tree of paragraph and table blocks
    };

    // Converts the zero-terminated text and stores a new zero-terminated text in *out, which the
    // caller releases with delete[]: the HTML, or an empty text when the conversion fails.
    // Answers 0 on success, 1 on failure. ISO article text always converts; a table record
    // stream fails when it holds no cells, more than 100 cells in a row or 500 notes. Table
    // record streams hold zero bytes: pass them with their length.
    static std::int32_t convert(const char* text, char** out, Type type);
    static std::int32_t convert(const char* data, std::size_t length, char** out, Type type);
    static std::int32_t convert(const char* data, std::size_t length, char** out, Type type,
                                ConversionContext& context);
};

struct ConversionResult {
    std::int32_t result = 0;  // 0 success, 1 failure
    std::string text;         // the HTML; empty on failure
    bool complete = true;     // false: a table record stream ended early, the HTML has the rest
};

// The conversion behind Convert::convert, for callers in C++.
ConversionResult convertArticle(std::string_view data, Convert::Type type,
                                ConversionContext& context = ConversionContext::process());

}  // namespace kez
