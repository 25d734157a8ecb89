/*
 * Builds one growing string of control codes and catalog text for a later layout step. Each append
 * call adds its piece at the end, so the order of calls is the order on the page. The first part
 * line writes the column headings and fixes the positions that later part lines reuse. Pictures
 * and controls are made by the owner's callback, and only the number it answers goes into the
 * text.
 */
#include "estimates/aftermarket/AftermarketListText.h"

#include <algorithm>

#include "pages/PrintMarkup.h"
#include "platform/os/Text.h"

namespace kez {

namespace {

// At 58 units the name column is 58 - 48 = 10 units wide; at 48 it would vanish, so forWidth
// raises any smaller width to this.
constexpr int kNarrowestList = 58;
constexpr std::int32_t kNoneOfTheAbove = -1001;
constexpr std::int32_t kShowAll = -1002;

// A catalog text trimmed, with the control byte written as '>'.
std::string plain(std::string_view text)
{
    std::string out;
    appendCommandStringText(out, platform::trim(text));
    return out;
}

// Headings and catalog texts alike pass through plain here, so callers hand over raw text.
void cell(std::string& out, std::string_view text, int start, int width, unsigned flags)
{
    std::string piece;
    commandStringCell(piece, plain(text), start, width, flags);
    out += piece;
}

std::string oneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

}  // namespace

AftermarketPartsFields AftermarketPartsFields::forWidth(int units)
{
    int u = std::max(units, kNarrowestList);
    AftermarketPartsFields f;
    f.nameStart = 3;
    // The name column takes all the slack and the others hang from the right edge: for u = 80
    // names run from 3 to 35, numbers from 35 to 45 and prices from 45 to 54.
    f.nameWidth = u - 48;
    f.numberStart = u - 45;
    f.numberWidth = 10;
    f.priceStart = u - 35;
    f.priceWidth = 9;
    f.stockStart = u - 25;
    f.stockWidth = 6;
    f.estimateStart = u - 19;
    f.estimateWidth = 10;
    f.addStart = u - 19;
    f.addWidth = 5;
    f.qtyStart = u - 14;
    f.qtyWidth = 17;
    f.figureStart = u - 19;
    f.figureWidth = 3;
    return f;
}

void AftermarketListText::appendFigure(int kind, int state, const ListedPartLine* line,
                                       int indent, int limit)
{
    int number = figures_ ? figures_(kind, state, line) : 0;
    // A negative indent means the caller has already placed the figure, as appendQuery does with
    // its own G code.
    if (indent >= 0) {
        appendCommandStringCode(text_, 'G', indent);
        appendCommandStringCode(text_, 'R', limit);
    }
    appendCommandStringCode(text_, '@', number);
}

void AftermarketListText::appendQuery(const std::string& text, std::int32_t value, bool visited,
                                      int position)
{
    // Zero is a real choice. Of the negative values just these two make links; -1, for instance,
    // gives a heading.
    bool choosable = value >= 0 || value == kNoneOfTheAbove || value == kShowAll;
    if (choosable) {
        appendCommandStringCode(text_, 'G', 4);
        appendFigure(0, visited ? 1 : 0, nullptr, -1, 0);
        // The link opens with its position and is closed by the same code with 0 after the text,
        // so both must stay around it.
        appendCommandStringCode(text_, '<', position);
        appendCommandStringCode(text_, 'C', 10);
        appendCommandStringCode(text_, 'm', 4);
        text_ += plain(text);
        appendCommandStringCode(text_, 'C', 10);
        appendCommandStringCode(text_, '<', 0);
        appendCommandStringCode(text_, 'C', 1);
    } else {
        appendCommandStringCode(text_, 'G', 3);
        appendCommandStringCode(text_, 'C', 10);
        appendCommandStringCode(text_, 'm', 1);
        text_ += plain(text);
        appendCommandStringCode(text_, 'C', 10);
        appendCommandStringCode(text_, 'C', 1);
    }
    appendCommandStringNewLines(text_, 1);
}

void AftermarketListText::appendHeader(int units)
{
    columns_ = AftermarketPartsFields::forWidth(units);
    headerDone_ = true;
    const AftermarketPartsFields& c = columns_;
    appendCommandStringCode(text_, 'C', 10);
    appendCommandStringCode(text_, 'm', 1);
    // Starts one unit left of the price column with the same width, so "List" ends one unit before
    // "Price" on the line below.
    cell(text_, "List", c.priceStart - 1, c.priceWidth, CellRight);
    if (options_.stockIndicator)
        cell(text_, "Stock", c.stockStart, c.stockWidth, CellCentre | CellNoWrap);
    if (!options_.noEstimate)
        cell(text_, "Estimate", c.estimateStart, c.estimateWidth,
             CellCentre | CellScreenOnly | CellNoWrap);
    appendCommandStringNewLines(text_, 1);
    cell(text_, "Parts", c.nameStart, c.nameWidth, 2);
    cell(text_, "Part No.", c.numberStart, c.numberWidth, CellRight);
    cell(text_, "Price", c.priceStart, c.priceWidth, CellRight);
    if (options_.stockIndicator)
        cell(text_, "Item", c.stockStart, c.stockWidth, CellCentre);
    if (!options_.noEstimate) {
        cell(text_, "Add", c.addStart, c.addWidth, CellCentre | CellScreenOnly);
        cell(text_, "Qty", c.qtyStart, c.qtyWidth, CellCentre | CellScreenOnly);
    }
    appendCommandStringNewLines(text_, 1);
    appendCommandStringCode(text_, 'C', 10);
}

void AftermarketListText::appendPartLine(const ListedPartLine& line, int units)
{
    listsPartLines_ = true;
    // The width given with the first part line sets the columns for the whole list; units passed
    // with later lines have no effect.
    if (!headerDone_) {
        appendHeader(units);
        if (options_.printed) {
            appendCommandStringCode(text_, 'C', 1);
            appendCommandStringNewLines(text_, 2);
        }
    }
    const AftermarketPartsFields& c = columns_;
    const CatalogPartLine& part = line.part;
    appendCommandStringCode(text_, 'C', 10);
    cell(text_, part.catalogName, c.nameStart, c.nameWidth, CellLeader);
    cell(text_, part.estimatePartNumber(), c.numberStart, c.numberWidth, CellRight);
    // A price of exactly zero counts as not given and shows as words instead of 0.00.
    cell(text_, part.price.int64 == 0 ? "No Info" : currencyText(part.price), c.priceStart,
         c.priceWidth, CellRight);
    // On paper the mark is plain text, on screen a figure from the callback. In a 58-unit list
    // stockStart is 33, so that figure gets indent 37 and limit 39.
    if (options_.stockIndicator && part.stock && options_.printed)
        cell(text_, "X", c.stockStart, c.stockWidth, CellCentre);
    else if (options_.stockIndicator && part.stock)
        appendFigure(1, 1, &line, c.stockStart + 4, c.stockStart + 6);
    if (!options_.noEstimate && !options_.printed && part.isCatalogPart())
        appendFigure(2, 0, &line, c.figureStart, c.figureStart + c.figureWidth);
    appendCommandStringNewLines(text_, 1);
    if (!options_.printed && !platform::trim(line.alternativePartNumber).empty()) {
        cell(text_, "Alternative Part Number:  " + std::string(platform::trim(line.alternativePartNumber)),
             c.nameStart + 3, c.nameWidth, 2);
        appendCommandStringNewLines(text_, 1);
    }
    for (const std::string* note : {&line.quickNote, &line.techNote}) {
        if (note->empty())
            continue;
        // Line breaks inside a note become spaces first, so the note is laid out as one run of
        // text in the name column.
        cell(text_, oneLine(*note), c.nameStart, c.nameWidth, 2);
        appendCommandStringNewLines(text_, 1);
    }
    appendCommandStringNewLines(text_, 1);
}

void AftermarketListText::appendSpecLine(const std::string& description,
                                         const std::string& specification,
                                         const std::string& techNote)
{
    appendCommandStringCode(text_, 'G', 3);
    appendCommandStringCode(text_, 'C', 10);
    appendCommandStringCode(text_, 'm', 1);
    text_ += plain(description);
    appendCommandStringCode(text_, 'C', 1);
    appendCommandStringNewLines(text_, 1);
    appendCommandStringCode(text_, 'C', 10);
    const std::string* texts[] = {&specification, &techNote};
    // Both texts take a line even when empty, so an entry adds the same line ends each time: 1
    // after the description, then 1 and 2.
    for (int i = 0; i < 2; ++i) {
        appendCommandStringCode(text_, 'G', 3);
        text_ += plain(*texts[i]);
        appendCommandStringCode(text_, 'C', 1);
        appendCommandStringNewLines(text_, i == 0 ? 1 : 2);
        appendCommandStringCode(text_, 'C', 10);
    }
}

}  // namespace kez
