#pragma once
// The command-string text of an aftermarket list, apart from the window that lays it out: the
// choosable entries and headings of a catalog list, and the part lines of a part type under
// their column headings. Catalog texts are written as plain text, so no byte of theirs starts
// a control sequence.

#include <cstdint>
#include <functional>
#include <string>

#include "estimates/aftermarket/AftermarketPartRows.h"

namespace kez {

// The columns of a part list, in layout units (the width of "2").
struct AftermarketPartsFields {
    int nameStart = 0, nameWidth = 0;
    int numberStart = 0, numberWidth = 0;
    int priceStart = 0, priceWidth = 0;
    int stockStart = 0, stockWidth = 0;
    int estimateStart = 0, estimateWidth = 0;
    int addStart = 0, addWidth = 0;
    int qtyStart = 0, qtyWidth = 0;
    int figureStart = 0, figureWidth = 0;

    // The columns for a list `units` wide; never narrower than 58 units.
    static AftermarketPartsFields forWidth(int units);
};

// What the part list shows of a part line beyond the row's own fields.
struct ListedPartLine {
    CatalogPartLine part;
    std::string alternativePartNumber;
    std::string quickNote;
    std::string techNote;
};

// The options of a list text.
struct AftermarketListOptions {
    bool stockIndicator = false;  // the catalog marks stock items
    bool noEstimate = false;      // "Options"/"NoEWS" is 1: no Add and quantity controls
    bool printed = false;         // the printout: stock as an "X", no alternative part numbers
};

// Makes the figure of a row and answers its number: kind 0 entry arrow (state 1 visited),
// 1 stock mark, 2 part row (the Add box, quantity entry and spin).
using RowFigureMaker = std::function<int(int kind, int state, const ListedPartLine* line)>;

class AftermarketListText {
public:
    AftermarketListText(const AftermarketListOptions& options, RowFigureMaker figures)
        : options_(options), figures_(std::move(figures))
    {
    }

    // A catalog choice at `position` (from 1): a link when its value is 0 or more, -1001 or
    // -1002, a heading otherwise.
    void appendQuery(const std::string& text, std::int32_t value, bool visited, int position);
    // A part line; the column headings come first, once, for a list `units` wide.
    void appendPartLine(const ListedPartLine& line, int units);
    // A specification line: its description, specification and technical note.
    void appendSpecLine(const std::string& description, const std::string& specification,
                        const std::string& techNote);

    const std::string& text() const { return text_; }
    const AftermarketPartsFields& columns() const { return columns_; }
    bool listsPartLines() const { return listsPartLines_; }

private:
    void appendHeader(int units);
    void appendFigure(int kind, int state, const ListedPartLine* line, int indent, int limit);

    AftermarketListOptions options_;
    RowFigureMaker figures_;
    AftermarketPartsFields columns_;
    std::string text_;
    bool headerDone_ = false;
    bool listsPartLines_ = false;
};

}  // namespace kez
