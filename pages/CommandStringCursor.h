#pragma once
// The read cursor over a finished layout, made on the stack over a CommandString. Making one
// finishes the layout (a collected line is placed, line blocks are put in order of y). It walks
// the items as a list iterator does: next() visits the item at the position and moves on;
// previous() visits the item at the position and moves back. Past the last item the current
// item is the end item, a LineItem whose value is the end of the content.
//
// The common walk: seek the first y of interest, then read kind() and value() (or the item) and
// step with next() while currentY() is below the last y of interest. currentY() is the top of
// the line the current item stands on.
//
// A cursor is valid until its CommandString is parsed again or destroyed.

#include <cstdint>
#include <optional>
#include <vector>

#include "pages/CommandString.h"

namespace kez {

class CommandStringCursor {
public:
    // CommandStringException 2001 when the layout has no LineItem.
    explicit CommandStringCursor(CommandString& commandString);

    // Takes items from the first until a LineItem at y or below it has been taken; when none
    // is, the end item becomes current and currentY() stays.
    void seek(std::int32_t y);
    void next();
    const CommandStringItem* previous();

    // Of the current item; kind -1 and value 0 before the first step.
    int kind() const { return current_ ? current_->kind() : -1; }
    std::int32_t value() const { return current_ ? current_->value() : 0; }
    const CommandStringItem* item() const { return current_; }
    bool atEnd() const { return current_ == &endItem_; }

    std::int32_t currentY() const { return currentY_; }
    // The y just below the content, and the content height windows and printers use.
    std::int32_t end() const { return end_; }
    std::int32_t lastLine() const { return end_ - 1; }
    // The widest x reached by text or figures.
    int width() const { return width_; }

    std::int32_t offsetAtLine(std::int32_t y) const { return locations_.offsetAtLine(y); }
    std::int32_t lineOfOffset(std::int32_t offset) const { return locations_.lineOfOffset(offset); }

private:
    void visit(size_t index);

    const std::vector<CommandStringItem>& items_;
    const MapLocationOffset& locations_;
    std::optional<size_t> position_;
    const CommandStringItem* current_ = nullptr;
    CommandStringItem endItem_;
    std::int32_t currentY_ = 0;
    std::int32_t end_ = 0;
    int width_ = 0;
};

}  // namespace kez
