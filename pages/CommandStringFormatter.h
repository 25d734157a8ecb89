#pragma once
// The layout state of one CommandString layout and the algorithms that lay markup out into its
// item list (see CommandString.h for the grammar). Used by CommandString only.
//
// Item list rule: an XItem, LineItem or FontItem replaces the last item of its own kind added
// since the last item of any other kind, so between two content items only the last position,
// line and font survive. A line collected for alignment ('F' 6 and 7, hanging values, figure
// captions) gathers its items apart, with WidthItems in place of XItems, and is placed when a
// forced line end, an indent or the end of the layout flushes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/CommandString.h"

namespace kez {

class CommandStringFormatter {
public:
    explicit CommandStringFormatter(CommandString& owner);

    bool started() const { return started_; }
    // Starts the layout: page 1, the page header (printer), the heading.
    void begin();
    // Lays out a text; positions in it are its text offsets.
    void layoutText(std::string_view text);
    void add(CommandStringItem item);
    void placeFigure(std::unique_ptr<CommandStringFigure> figure);
    void newPage();
    void putHeading();
    // Places a line still being collected.
    void flushAlignment();
    // The owner put its items in another order: items added from now on start afresh.
    void itemsReordered() { tail_ = owner_.items_.size(); }

    int lineHeight() const { return lineHeight_; }
    // Where a figure of the width would stand if placed now (see CommandString::figureRoom).
    CommandString::FigureRoom figureRoom(int figureWidth) const;

private:
    enum class LineEnd { Soft, Forced };
    enum Alignment { NoAlignment = 0, Centred = 1, RightAligned = 2 };

    // A line collected for alignment: where it started, its right limit and its items.
    struct CollectedLine {
        int x0 = 0;
        int right = 0;
        std::vector<CommandStringItem> items;
        size_t tail = 0;  // the first item after the last content item
    };

    void execute(std::string_view parameters, char final);
    void mode(int n);
    void special(int n);
    void invalid();
    void selectFont(int size, int family, int style);
    void restoreFont(int number);
    int width(std::string_view text);
    int units(long long n) const;

    void putText(std::string_view run, std::int32_t offset);
    void layoutRun(std::string_view piece);
    void wrapText(std::string_view piece);
    void addText(std::string_view piece);
    void newLine(LineEnd end);

    void indent(int n);
    void setRightLimit(int n);
    void beginAlignment(Alignment alignment);
    void beginHanging();
    void dotLeader(int target);
    void rule(std::int32_t n);
    // The element the factory makes for the number.
    template <class Element>
    std::unique_ptr<Element> makeElement(
        const std::function<std::unique_ptr<Element>(int)>& factory, int n);
    void figure(int n);
    void hyperlink(int n);
    void metalink(int n);
    // Places the items of a collected line from `first` up to its next LineItem; the index after
    // that LineItem, or the end.
    size_t placeCollectedSegment(CollectedLine& line, size_t first);
    void noteContentWidth(long long x);
    std::string headerLine() const;

    CommandString& owner_;
    LayoutContext& context_;
    KezFont& font_;
    int currentFont_ = 0;
    int y_ = 0;
    int lineTop_ = 0;
    int x_ = 0;
    bool hidden_ = false;
    int wrap_ = 1;
    int lineHeight_ = 0;
    int lineStart_ = 0;
    int page_ = 1;
    bool blankLine_ = false;
    bool lineUsed_ = false;
    bool hanging_ = false;
    Alignment alignment_ = NoAlignment;
    bool started_ = false;
    int unit_ = 1;
    int rightLimit_ = 0;
    bool dashToSlash_ = false;
    bool columnOpen_ = false;
    int columnRight_ = 0;
    int columnTop_ = 0;
    int columnBottom_ = 0;
    std::int32_t textOffset_ = 0;
    std::string header_;
    std::optional<CollectedLine> collected_;
    size_t tail_ = 0;  // the first item of the list after its last content item
    bool strict_ = false;
};

}  // namespace kez
