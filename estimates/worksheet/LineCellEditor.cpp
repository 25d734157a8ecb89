/*
 * Carries text typed in a grid cell over to the estimate line behind the row. commit is the entry:
 * it finds the line, or lets commitNewLine make one in the last row, and then hands the text to
 * the code for its column. An accepted change is written to the line first, then the cells are
 * updated from it and changed() is called. A refused one shows a message, puts the line's present
 * text back in the cell and makes commit return false. The hooks supply the adding of lines and
 * the labor rates.
 */
#include "estimates/worksheet/LineCellEditor.h"

#include "estimates/EstimateNode.h"
#include "estimates/EstimateRateValues.h"
#include "estimates/worksheet/EstimateTable.h"
#include "estimates/worksheet/WorksheetDialogs.h"
#include "platform/os/MessageBox.h"

namespace kez {

namespace {

const char* const kQuantityRefused =
    "The quantity value is invalid.  Please retype the current value with no more than two "
    "decimal places. (ERROR #3083)";
const char* const kPriceRefused =
    "The price is invalid.  Please retype the current value with no more than two decimal "
    "places. (ERROR #3085)";
const char* const kHoursRefused =
    "The labor time is invalid.  Please retype the current value with no more than two decimal "
    "places. (ERROR #3084)";
const char* const kNoLaborRate =
    "You must set a valid Labor Rate (in setup) before this change can be completed. (ERROR "
    "#3087)";
const char* const kPercentRefused =
    "The percentage value is invalid.  Please retype the current value with no more than two "
    "decimal places. (ERROR #3086)";

}  // namespace

// Only the cell is put back; the caller must not have changed the line yet and returns false
// itself.
void LineCellEditor::refuse(int, unsigned helpId, const char* text, int column, int row,
                               const std::string& shown)
{
    platform::showMessageBox(owner_.m_hWnd, text, "", MB_OK | MB_ICONERROR | MB_HELP, helpId);
    grid_.setCellString(column, row, shown.c_str());
}

bool LineCellEditor::commitNewLine(int column, int row, const std::string& text)
{
    // A line starts with a description or with a type from 1 to 8. A note, a blank or an unknown
    // text in the type column does not start one, nor does a number in the other columns.
    const bool makes = (column == EstimateTable::kDescription && !text.empty()) ||
                       (column == EstimateTable::kType && estimateLineItemOf(text) > kNoteItem);
    if (!makes) {
        grid_.setCellString(column, row, "");
        return false;
    }
    auto line = std::make_unique<EstimateNode>();
    line->setKind(0);
    line->setTaxClass(0);
    // Taken before the move, as the hook becomes the owner. The grid keeps this plain pointer and
    // does not own the line.
    EstimateNode* raw = line.get();
    if (!hooks_.addLine || !hooks_.addLine(std::move(line))) {
        grid_.setCellString(column, row, "");
        return false;
    }
    // The line must be listed before refreshLine can find it by its row. It takes the row that was
    // typed in, and addRecord supplies the next empty one.
    grid_.lines().push_back(raw);
    grid_.addRecord();
    grid_.refreshLine(row);
    return true;
}

bool LineCellEditor::commitType(EstimateNode& line, int row, const std::string& text)
{
    const int item = estimateLineItemOf(text);
    // A part number (-1) or one of the blank items leaves the line as it is and counts as
    // accepted.
    if (item < 0 || item > kNonTaxableItem)
        return true;
    // These two helpers fill only what is empty, so changing the type of a line keeps a quantity
    // or price already entered.
    auto quantityOne = [&] {
        if (line.quantityText().empty())
            line.setQuantity("1");
    };
    auto zeroPrice = [&] {
        if (line.priceText().empty())
            line.setPrice("0.00", EstimateNode::Marking::MarkModified);
    };
    switch (item) {
    case kNoteItem:
        line.setKind(0);
        line.setTaxClass(0);
        // A note has nothing to show beside its description. The other four cells are emptied
        // directly, and the function returns without refreshing the row.
        for (int column = 1; column < 5; ++column)
            grid_.setCellString(column, row, "");
        changed();
        return true;
    case kFlatRateItem:
    case kPartItem:
    case kNonTaxableItem:
        line.setKind(1);
        // All three items are kind 1 and differ only in the tax class: flat rate 2, part 1,
        // non-taxable 0.
        line.setTaxClass(item == kFlatRateItem ? 2 : item == kPartItem ? 1 : 0);
        quantityOne();
        zeroPrice();
        break;
    case kPercentageItem: {
        PercentageCharge dialog(&owner_);
        // After a cancel the quantity is left alone, but the row is still refreshed below, which
        // replaces the item text chosen in the cell.
        if (dialog.edit(line) == IDOK)
            quantityOne();
        break;
    }
    case kTsbSearchItem:
        line.setKind(2);
        line.setTaxClass(2);
        if (line.description().empty())
            line.setDescription("Search for applicable TSB's");
        quantityOne();
        if (line.hoursText().empty())
            line.setHours("0.5", EstimateNode::Marking::MarkModified, EstimateNode::Places::Hundredths);
        break;
    default:  // the three labor rates
        line.setKind(2);
        line.setTaxClass(2);
        // The letter is set only when the line does not have this rate yet. Item 2 gives 'A' + 2 -
        // 1, which is 'B'.
        if (line.rateText() != std::string("Labor ") + text)
            line.setRateLetter(static_cast<char>('A' + item - kRate1Item));
        quantityOne();
        if (line.hoursText().empty())
            line.setHours("0.0", EstimateNode::Marking::MarkModified, EstimateNode::Places::Hundredths);
        break;
    }
    grid_.refreshLine(row);
    // When labor is shown as amounts, the type cell of a rate line is left empty. This has to
    // follow refreshLine, which writes the row's cells.
    if (item >= kRate1Item && item <= kRate3Item && !(grid_.flags() & kLaborAsHours))
        grid_.setCellString(EstimateTable::kType, row, "");
    changed();
    return true;
}

bool LineCellEditor::commitNumber(EstimateNode& line, int column, int row, std::string text)
{
    using Places = EstimateNode::Places;
    using Marking = EstimateNode::Marking;
    const int kind = line.kind();
    // Lines of other kinds, such as notes, carry no numbers: typed text is removed, and the entry
    // still counts as accepted.
    if (kind < 1 || kind > 5) {
        if (!text.empty())
            grid_.setCellString(column, row, "");
        return true;
    }
    if (column == EstimateTable::kQuantity) {
        // Here and in the branches below, unchanged text returns early, so merely leaving a cell
        // does not mark the line as modified.
        if (text == line.quantityText())
            return true;
        if (!line.setQuantity(text)) {
            refuse(3083, 3043, kQuantityRefused, column, row, line.quantityText());
            return false;
        }
    } else if (kind == 1) {
        if (text == line.priceText())
            return true;
        // Checked before the setters run, so a refused price leaves both the list price and the
        // price untouched.
        if (!EstimateNode::isValidNumberText(text, 2)) {
            refuse(3085, 3045, kPriceRefused, column, row, line.priceText());
            return false;
        }
        line.setKeepPrice();
        line.setListPrice(text);
        line.setPrice(text, Marking::MarkModified);
    } else if (kind == 2 && (grid_.flags() & kLaborAsHours)) {
        // Compared with the two places shown, not the exact value. A line holding 0.33333333 hours
        // shows 0.33 and keeps its full value when the cell is left unchanged.
        if (text == line.hoursValue().fixedText(2))
            return true;
        if (!EstimateNode::isValidNumberText(text, 2)) {
            refuse(3084, 3044, kHoursRefused, column, row, line.hoursValue().fixedText(2));
            return false;
        }
        line.setListHours(text, Places::Hundredths);
        line.setHours(text, Marking::MarkModified, Places::Hundredths);
    } else if (kind == 2) {
        if (text == line.priceText())
            return true;
        const int letter = line.rateLetter();
        const EstimateRateValues* rates = hooks_.rates ? hooks_.rates() : nullptr;
        // Letters A to C pick values 0 to 2. Any other letter, or no rates at all, gives zero,
        // which is refused below before it can become a divisor.
        const Decimal rate = rates && letter >= 'A' && letter <= 'C' ? rates->value(letter - 'A')
                                                                     : Decimal();
        if (rate.isZero()) {
            refuse(3087, 3047, kNoLaborRate, column, row, line.priceText());
            return false;
        }
        if (!EstimateNode::isValidNumberText(text, 2)) {
            refuse(3085, 3045, kPriceRefused, column, row, line.priceText());
            return false;
        }
        // A labor amount is stored as hours. 20.00 at a rate of 60 becomes 0.33333333; with only
        // two places, 0.33 hours would come back as 19.80.
        const std::string hours = Decimal::parse(text).dividedBy(rate, 8).fixedText(8);
        line.setListHours(hours, Places::Exact);
        line.setHours(hours, Marking::MarkModified, Places::Exact);
    } else {
        // The cell shows the percentage with its sign, so one trailing "%" is dropped before
        // comparing and storing: "15%" is treated as "15".
        if (!text.empty() && text.back() == '%')
            text.pop_back();
        if (text == line.percentText())
            return true;
        if (!line.setPercent(text)) {
            refuse(3086, 3046, kPercentRefused, column, row, line.percentText() + "%");
            return false;
        }
    }
    grid_.refreshLine(row);
    changed();
    return true;
}

bool LineCellEditor::commit(int column, int row, const std::string& text)
{
    bool accepted = true;
    EstimateNode* line = grid_.lineAt(row);
    if (!line) {
        // Once a line has been made, the same text is applied to it below like an edit of an
        // existing row. When none was made, commit still returns true.
        if (commitNewLine(column, row, text))
            line = grid_.lineAt(row);
    }
    if (line) {
        switch (column) {
        case EstimateTable::kDescription:
            // A description of nothing but blanks is refused, and an unchanged one neither calls
            // the hook nor reports a change.
            if (text != line->displayText()) {
                if (text.find_first_not_of(' ') == std::string::npos) {
                    refuse(3079, 3042, "The item description cannot be blank. (ERROR #3079)",
                           column, row, line->displayText());
                    accepted = false;
                } else {
                    line->setDescription(text);
                    grid_.setCellString(column, row, line->displayText().c_str());
                    if (hooks_.described)
                        hooks_.described(row, text);
                    changed();
                }
            }
            break;
        case EstimateTable::kType: accepted = commitType(*line, row, text); break;
        case EstimateTable::kQuantity:
        case EstimateTable::kPrice: accepted = commitNumber(*line, column, row, text); break;
        // Text in the extended column is accepted without being stored.
        default: break;
        }
    }
    return accepted;
}

}  // namespace kez
