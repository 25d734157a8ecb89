// Converts arbitrary bytes as every output kind: ISO article text (kinds 1 and 2) and a table
// record stream (kind 0).

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shopserver/convert/Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (auto type : {kez::Convert::TableRecords, kez::Convert::Article, kez::Convert::BlockTree}) {
        kez::ConversionContext context;
        context.diagnostics = [](kez::DiagnosticStream, std::string_view) {};
        char* out = nullptr;
        int result = kez::Convert::convert(reinterpret_cast<const char*>(data), size, &out, type,
                                           context);
        if (result != 0 && out[0] != '\0')
            __builtin_trap();
        (void)std::strlen(out);
        delete[] out;
    }
    return 0;
}
