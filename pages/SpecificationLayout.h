#pragma once
// The layout of a specification table into command-string markup: column widths measured in the
// context's fonts (values at size 10, notes at size 8), the widest columns narrowed by wrapping
// their longest texts until the table fits, column groups that repeat the label columns when a
// printout is too wide, the caption and heading note, the list of figures, one block of lines
// per table row, figures referenced from cells, convertible values marked as metalinks (number
// 101), and the horizontal and vertical rules of a grid that respects cells spanning rows and
// columns. Widths and columns count in units: the width of "0" at size 10.
//
// Laying out normalises and wraps the entries' display texts and notes in place; the next
// layout starts from them as they were left (a unit conversion sets the texts again).
//
// registerSpecificationLayout() hands this layout to the data layer (setSpecificationLayout),
// whose specification nodes lay themselves out and print through it.

#include <cstdint>
#include <string>

#include "data/SpecificationData.h"
#include "data/SpecificationNode.h"
#include "pages/LayoutContext.h"

namespace kez {

enum class SpecTableMode {
    Screen = 0,        // the table with its figures
    PrintText = 1,     // the table without figures
    PrintFigures = 2,  // the figures only
};

// The markup of the table for the mode, in place of the output. KezDbException 2007 for a table
// too large to lay out.
void formatSpecTable(SpecificationData& data, LayoutContext& context, std::string& out,
                     SpecTableMode mode);

// Appends the heading note's markup: from column 2, wrapped until it fits the context's width.
void buildSpecRowMarkup(const std::string& text, int unit, LayoutContext& context,
                        std::string& out);
// The text with line feeds in place of the blanks before words that would reach beyond `limit`
// characters from their line's start; a word is never split.
std::string wrapAtBlanks(std::string text, int limit);
// Line n (from 1) of a text of line-feed ended lines; empty past the last.
std::string textLine(const std::string& text, int n);

// The layout the data layer calls (formatTable, the printout's conversions, the conversion of
// a table).
class SpecTableLayout : public SpecificationLayout {
public:
    void formatTable(SpecificationNode& node, SpecificationData& data, OutputContext& context,
                     std::string& text, int mode) override;
    std::vector<std::int32_t> chosenConversions() override;
    void convertSpecTableUnits(SpecificationData& data, std::int32_t conversion) override;
};

// Registers one SpecTableLayout for the whole program (again: no change).
void registerSpecificationLayout();

}  // namespace kez
