#pragma once
// Layouts for tests: a command string on fixed metrics (at size 10 a character is 8 pixels wide
// and a line 16 high, so one unit is 8 pixels), and the items of a layout written as one line
// of words:
//   L16 line at y 16   X40 x 40   F1 font 1   'ab' text   W16 width   P2 page 2   R9 rule 9
//   V1 vertical-rule control 1   @5 figure 5   H5 / H- hyperlink 5 starts / ends
//   M5 / M- metalink 5 starts / ends

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/KezException.h"
#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"

namespace kez::test {

// Markup written with '^' for the control sequence introducer 0x9B.
inline std::string markup(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '^')
            c = static_cast<char>(0x9B);
    return out;
}

inline std::string describeItem(const CommandStringItem& item)
{
    auto element = [&](const char* letter) {
        return std::string(letter) +
               (item.element() ? std::to_string(item.element()->number) : std::string("-"));
    };
    switch (item.kind()) {
    case XItem: return "X" + std::to_string(item.value());
    case LineItem: return "L" + std::to_string(item.value());
    case FontItem: return "F" + std::to_string(item.value());
    case TextItem: return "'" + item.text() + "'";
    case HyperlinkItem: return element("H");
    case MetalinkItem: return element("M");
    case FigureItem: return element("@");
    case PageItem: return "P" + std::to_string(item.value());
    case WidthItem: return "W" + std::to_string(item.value());
    case RuleItem: return "R" + std::to_string(item.value());
    case VerticalItem: return "V" + std::to_string(item.value());
    }
    return "?";
}

inline std::string describeItems(CommandString& commandString)
{
    CommandStringCursor cursor(commandString);
    std::string out;
    for (cursor.next(); !cursor.atEnd(); cursor.next())
        out += (out.empty() ? "" : " ") + describeItem(*cursor.item());
    return out;
}

// Figures of the number's size: n = 5 gives a figure 40 wide and 30 high (n x 8, n x 6).
inline std::unique_ptr<CommandStringFigure> sizedFigure(int n)
{
    auto figure = std::make_unique<CommandStringFigure>();
    figure->width = n * 8;
    figure->height = n * 6;
    return figure;
}

struct FixedLayout {
    explicit FixedLayout(int width, LayoutSurface surface = LayoutSurface::Window,
                         int pageHeight = 1000)
        : context(surface, font, width, pageHeight), commandString(context)
    {
        commandString.setFigureFactory(sizedFigure);
    }

    // The items of the text, written with '^' for 0x9B.
    std::string items(std::string_view text)
    {
        commandString.parse(markup(text));
        return describeItems(commandString);
    }

    FixedMetricsFont font;
    LayoutContext context;
    CommandString commandString;
};

// The code of the CommandStringException the call raises (none when it raises none).
template <class Call>
std::optional<MessageCode> commandStringError(Call call)
{
    try {
        call();
    } catch (const CommandStringException& e) {
        return e.code();
    }
    return std::nullopt;
}

}  // namespace kez::test
