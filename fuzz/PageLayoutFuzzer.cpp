// Lays arbitrary bytes out as a command string on a narrow window and on short printed pages
// with page headers, with factories whose links nest markup in markup, then walks the items.
// ("\233" is the byte 0x9B.)

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/KezException.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"

namespace {

using namespace kez;

void walk(CommandString& commandString)
{
    CommandStringCursor cursor(commandString);
    std::int64_t sum = 0;
    for (cursor.seek(0); !cursor.atEnd(); cursor.next()) {
        sum += cursor.value();
        if (const CommandStringItem* item = cursor.item(); item->kind() == TextItem)
            sum += static_cast<std::int64_t>(item->text().size());
        if (cursor.offsetAtLine(cursor.currentY()) < 0)
            __builtin_trap();
    }
    cursor.seek(cursor.lastLine() / 2);
    for (int i = 0; i < 8 && cursor.previous(); ++i)
        sum += cursor.kind();
    if (sum == 42)  // keeps the walk from being optimised away
        cursor.next();
}

void layOut(std::string_view text, LayoutSurface surface, int width, int pageHeight)
{
    FixedMetricsFont font(7, 13);
    LayoutContext context(surface, font, width, pageHeight);
    CommandString commandString(context);
    commandString.setTitle("\2331mTitle 10.53 \2336Fof the page\n");
    commandString.setVersionText("10.53");
    commandString.setHeading("Heading");
    commandString.setFigureFactory([](int n) {
        auto figure = std::make_unique<CommandStringFigure>();
        figure->width = (n & 0x3FF) - 100;
        figure->height = (n >> 10) & 0x3FF;
        figure->skip = (n & 0x7) == 7;
        figure->caption = (n & 1) ? "Fig. \2335@caption" : "";
        return figure;
    });
    commandString.setHyperlinkFactory([](int n) {
        auto link = std::make_unique<CommandStringHyperlink>();
        link->text = (n & 1) ? "See \2331m\2333>again\2330m" : "plain link";
        return n == 13 ? nullptr : std::move(link);
    });
    commandString.setMetalinkFactory([](int n) {
        auto link = std::make_unique<CommandStringMetalink>();
        link->text = "\2331m\2334m\2332<";
        link->flag = n & 1;
        return link;
    });
    try {
        commandString.parse(text);
    } catch (const CommandStringException&) {
    }
    try {
        commandString.append(text.substr(0, 64));
        walk(commandString);
    } catch (const CommandStringException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    layOut(text, LayoutSurface::Window, 120, 400);
    layOut(text, LayoutSurface::Printer, 300, 60);
    CommandString::clearSavedMetalinkFont();
    return 0;
}
