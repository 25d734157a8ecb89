#include "pages/CommandStringCursor.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "data/KezException.h"
#include "pages/CommandStringFormatter.h"

namespace kez {

CommandStringCursor::CommandStringCursor(CommandString& commandString)
    : items_((commandString.finish(), commandString.items_)),
      locations_(commandString.locations_),
      endItem_(LineItem, 0),
      width_(commandString.contentWidth_)
{
    auto lastLine = std::find_if(items_.rbegin(), items_.rend(), [](const CommandStringItem& item) {
        return item.kind() == LineItem;
    });
    if (lastLine == items_.rend())
        throw CommandStringException(MessageCode::MissingYLocation);
    long long texts = std::count_if(items_.rbegin(), lastLine, [](const CommandStringItem& item) {
        return item.kind() == TextItem;
    });
    long long end = lastLine->value() + texts * commandString.formatter_->lineHeight();
    end_ = static_cast<std::int32_t>(
        std::min<long long>(end, std::numeric_limits<std::int32_t>::max()));
    endItem_ = CommandStringItem(LineItem, end_);
    if (!items_.empty())
        position_ = 0;
}

void CommandStringCursor::visit(size_t index)
{
    current_ = &items_[index];
    if (current_->kind() == LineItem)
        currentY_ = current_->value();
}

void CommandStringCursor::seek(std::int32_t y)
{
    if (items_.empty())
        throw std::invalid_argument("CommandStringCursor::seek over an empty list");
    for (size_t i = 0; i < items_.size(); ++i) {
        visit(i);
        position_ = i + 1 < items_.size() ? std::optional<size_t>(i + 1) : std::nullopt;
        if (current_->kind() == LineItem && current_->value() >= y)
            return;
    }
    current_ = &endItem_;
}

void CommandStringCursor::next()
{
    if (!position_) {
        current_ = &endItem_;
        return;
    }
    size_t index = *position_;
    visit(index);
    position_ = index + 1 < items_.size() ? std::optional<size_t>(index + 1) : std::nullopt;
}

const CommandStringItem* CommandStringCursor::previous()
{
    if (items_.empty())
        return nullptr;
    size_t index = position_ ? *position_ : items_.size() - 1;
    visit(index);
    position_ = index > 0 ? std::optional<size_t>(index - 1) : std::nullopt;
    return current_;
}

}  // namespace kez
