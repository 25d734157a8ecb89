#include "pages/CommandString.h"

#include <algorithm>
#include <limits>

#include "pages/CommandStringFormatter.h"

namespace kez {

CommandStringFigure* CommandStringItem::figure() const
{
    return kind_ == FigureItem ? static_cast<CommandStringFigure*>(element_.get()) : nullptr;
}

CommandStringHyperlink* CommandStringItem::hyperlink() const
{
    return kind_ == HyperlinkItem ? static_cast<CommandStringHyperlink*>(element_.get()) : nullptr;
}

CommandStringMetalink* CommandStringItem::metalink() const
{
    return kind_ == MetalinkItem ? static_cast<CommandStringMetalink*>(element_.get()) : nullptr;
}

CommandString::CommandString(LayoutContext& context) : context_(context)
{
    // The formatter starts the item list: made once every member is.
    formatter_ = std::make_unique<CommandStringFormatter>(*this);
}

CommandString::~CommandString() = default;

CommandString::FigureRoom CommandString::figureRoom(int figureWidth) const
{
    if (!formatter_ || !formatter_->started())
        return {0, context_.width()};
    return formatter_->figureRoom(figureWidth);
}

CommandStringFormatter& CommandString::formatter()
{
    if (!formatter_->started())
        formatter_->begin();
    return *formatter_;
}

void CommandString::setHeading(std::string heading)
{
    heading_ = std::move(heading);
    if (formatter_->started()) {
        layoutText("\n");
        formatter_->putHeading();
    }
}

void CommandString::layoutText(std::string_view text)
{
    if (nesting_ >= kMaxNesting)
        return;
    struct Level {
        int& nesting;
        explicit Level(int& n) : nesting(++n) {}
        ~Level() { --nesting; }
    } level(nesting_);
    formatter().layoutText(text);
}

void CommandString::parse(std::string_view text)
{
    formatter_.reset();
    items_.clear();
    locations_.clear();
    contentWidth_ = 0;
    nesting_ = 0;
    formatter_ = std::make_unique<CommandStringFormatter>(*this);
    formatter();
    layoutText(text);
}

void CommandString::append(std::string_view text) { layoutText(text); }

void CommandString::addItem(CommandStringItemKind kind, std::int32_t value)
{
    formatter().add(CommandStringItem(kind, value));
}

void CommandString::addItem(CommandStringItemKind kind, ElementUse element)
{
    formatter().add(CommandStringItem(kind, std::move(element)));
}

void CommandString::addFigure(std::unique_ptr<CommandStringFigure> figure)
{
    if (figure)
        formatter().placeFigure(std::move(figure));
}

void CommandString::newPage() { formatter().newPage(); }

void CommandString::finish()
{
    formatter_->flushAlignment();
    // Line blocks (a LineItem and the items up to the next) in order of y; columns add them out
    // of order. Items before the first LineItem stay first.
    struct Block {
        std::int32_t y;
        size_t first, end;
    };
    std::vector<Block> blocks;
    bool sorted = true;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].kind() != LineItem && !blocks.empty())
            continue;
        std::int32_t y = items_[i].kind() == LineItem ? items_[i].value()
                                                      : std::numeric_limits<std::int32_t>::min();
        if (!blocks.empty()) {
            blocks.back().end = i;
            sorted = sorted && blocks.back().y <= y;
        }
        blocks.push_back({y, i, items_.size()});
    }
    if (sorted)
        return;
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const Block& a, const Block& b) { return a.y < b.y; });
    std::vector<CommandStringItem> ordered;
    ordered.reserve(items_.size());
    for (const Block& block : blocks)
        for (size_t i = block.first; i < block.end; ++i)
            ordered.push_back(std::move(items_[i]));
    items_ = std::move(ordered);
    formatter_->itemsReordered();
}

}  // namespace kez
