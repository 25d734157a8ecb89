#pragma once
// An ordered array of texts: the header lines of an HTTP request.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

class StringArrayAccess {
public:
    virtual ~StringArrayAccess() = default;

    void add(std::string text) { lines_.push_back(std::move(text)); }
    size_t size() const { return lines_.size(); }
    const std::string& operator[](size_t i) const { return lines_[i]; }

    // The number after the first ':' of the first line that contains the key (case-sensitive),
    // read as atoi reads it; -1 when no line contains the key.
    std::int32_t findNumber(const std::string& key) const;

private:
    std::vector<std::string> lines_;
};

// The leading number of a text as atoi and atol read it: blanks, an optional sign, decimal
// digits; the first other character ends it; no digits give 0. Values beyond 64 bits saturate.
std::int64_t leadingNumber(std::string_view text);

}  // namespace kez
