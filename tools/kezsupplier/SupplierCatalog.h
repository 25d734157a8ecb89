#pragma once
// The answers of kezsupplier, the stand-in for the catalog supplier's server: a text file of
// one answer per line (UTF-8),
//
//     SUPPLIER <tab> VERB <tab> PARAMETERS <tab> STATUS <tab> RESPONSE
//
// where SUPPLIER may be "*" (any), PARAMETERS are the request's parameter text without its
// final RS and ETB, in which each "*" matches any run of characters, and in PARAMETERS and
// RESPONSE "\g" stands for GS, "\r" for RS,
// "\e" for ETB, "\t" for a tab and "\\" for a backslash. Blank lines and lines starting with
// "#" are comments. The first line that matches a request answers it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez::supplier {

struct CatalogAnswer {
    std::u16string supplier;    // "*": any
    std::u16string verb;
    std::u16string parameters;  // each "*" matches any run
    std::int32_t status = 0;
    std::u16string response;
};

// The status of a request that no line answers, and of one without its final RS ETB.
inline constexpr std::int32_t kStatusNoAnswer = 2;
inline constexpr std::int32_t kStatusMalformedRequest = 3;

// A field's text with its escapes replaced; nothing for an unknown escape.
std::optional<std::u16string> unescapeField(std::string_view field);

class SupplierCatalog {
public:
    // The answers of a file's text; the first malformed line's number and reason otherwise.
    static std::optional<SupplierCatalog> parse(std::string_view text, std::string* problem);

    void add(CatalogAnswer answer) { answers_.push_back(std::move(answer)); }
    // The file's text for the answers (what parse reads back).
    std::string text() const;

    // The answer to a request: status and response text.
    std::pair<std::int32_t, std::u16string> answer(std::u16string_view supplier,
                                                   std::u16string_view verb,
                                                   std::u16string_view parameters) const;

private:
    std::vector<CatalogAnswer> answers_;
};

}  // namespace kez::supplier
