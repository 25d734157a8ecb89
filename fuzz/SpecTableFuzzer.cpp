// Parses arbitrary bytes as the text of a specification table and lays the table out as markup
// for a narrow window and a narrow printer in every mode, then lays the markup out.

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ByteReader.h"
#include "data/KezException.h"
#include "data/SpecificationData.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/SpecificationLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kez;
    SpecificationData table(nullptr);
    try {
        TextReader reader(std::string(reinterpret_cast<const char*>(data), size));
        table.parse(reader);
    } catch (const KezDbException&) {
        return 0;
    }
    table.setName("Fuzzed table");
    FixedMetricsFont font(7, 13);
    for (auto surface : {LayoutSurface::Window, LayoutSurface::Printer})
        for (auto mode :
             {SpecTableMode::Screen, SpecTableMode::PrintText, SpecTableMode::PrintFigures}) {
            LayoutContext context(surface, font, 200, 300);
            std::string markup;
            try {
                formatSpecTable(table, context, markup, mode);
            } catch (const KezDbException&) {
                return 0;
            }
            CommandString commandString(context);
            commandString.setFigureFactory(
                [](int) { return std::make_unique<CommandStringFigure>(); });
            commandString.setMetalinkFactory([](int) {
                auto link = std::make_unique<CommandStringMetalink>();
                link->flag = 1;
                return link;
            });
            try {
                commandString.parse(markup);
                CommandStringCursor cursor(commandString);
                if (cursor.end() < 0)
                    __builtin_trap();
            } catch (const CommandStringException&) {
                // Values are the disc's text and may hold control sequences of their own.
            }
        }
    return 0;
}
