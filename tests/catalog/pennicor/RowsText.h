#pragma once
// The data source's rows as one readable text: "(a,b)(c,d)".

#include <string>

#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/os/CodePage.h"

namespace kez::test {

template <std::size_t N>
std::string rowsText(const CPennicorDataSource::Rows<N>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        out += "(";
        for (std::size_t i = 0; i < N; ++i)
            out += (i ? "," : "") + platform::utf16ToUtf8(row[i]);
        out += ")";
    }
    return out;
}

}  // namespace kez::test
