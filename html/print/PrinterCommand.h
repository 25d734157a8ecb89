#pragma once
// One queued drawing step of a print job. A print request is laid out at once and turned into a
// queue of these; the queue is drawn later, a few commands per idle pass (PrinterBase.h).

#include <cstdint>
#include <string>

#include "pages/CommandStringElements.h"

namespace kez {

class PrinterFigureClass;

enum PrinterCommandCode : std::int32_t {
    NoCommand = 0,          // what an empty queue hands out
    TextCommand = 1,        // text at (x, y) in the font
    ImagePieceCommand = 2,  // the next band of a figure's image piece at (x, y)
    EndPageCommand = 3,
    EndDocumentCommand = 4,
    HorizontalLineCommand = 5,  // at y; data: start x in the high 16 bits, end x in the low
    VerticalLineCommand = 6,    // at x; data: start y in the high 16 bits, end y in the low
};

struct PrinterCommand {
    std::int32_t code = NoCommand;
    std::int32_t x = 0;  // printer pixels
    std::int32_t y = 0;  // printer pixels within the current page
    std::int32_t font = 0;  // entry of the printer's font set
    std::uint32_t data = 0;
    std::string text;    // of a text command
    ElementUse figure;   // of an image-piece command: one use of a PrinterFigureClass

    // The figure of an image-piece command; null for the others.
    PrinterFigureClass* printerFigure() const;

    // The two 16-bit halves of the line commands' data.
    static std::uint32_t pack(std::int32_t high, std::int32_t low)
    {
        return (static_cast<std::uint32_t>(high) & 0xFFFF) << 16 |
               (static_cast<std::uint32_t>(low) & 0xFFFF);
    }
    std::int32_t high() const { return static_cast<std::int32_t>(data >> 16); }
    std::int32_t low() const { return static_cast<std::int32_t>(data & 0xFFFF); }
};

}  // namespace kez
