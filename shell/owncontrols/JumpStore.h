#pragma once
// Jump links: the clickable areas and keyboard stops of a window (hyperlink hot spots,
// annotation marks, the stops the focus keys move between), kept in a store that owns them.
// Links are numbered from 1 in list order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace kez {

// The base record: a kind, an area in the coordinates of the window that owns the store, and a
// payload whose meaning the kind gives.
struct AJumplink {
    virtual ~AJumplink() = default;

    std::int32_t kind = 0;
    RECT rect{};
    std::int32_t key = 0;
};

// Kinds of keyboard stop.
enum KbJumpLinkKind : std::int32_t {
    kChildButtonLink = 0,  // a child button; the key is its control id
    kTextLink = 1,         // a text link the control draws itself
    kMetaTextLink = 2,     // the same, from a metalink
    kAnnotationMark = 3,
    kCheckBoxLink = 4,     // a child control with a check box; the key is its control id
};

// A keyboard stop: the key finds the stop again after the links are rebuilt; text links carry
// their text and the entry of the control's link font table they are drawn with.
struct KbJumpLink : AJumplink {
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::string text;
    std::int32_t fontEntry = 0;
};

class JumpStore {
public:
    using Links = std::vector<std::unique_ptr<AJumplink>>;

    void add(std::unique_ptr<AJumplink> link) { links_.push_back(std::move(link)); }
    // The first link whose area holds the point (left and top inclusive), or null.
    AJumplink* hitTest(POINT point) const;
    // The n-th link counted from 1, or null when n is out of range.
    AJumplink* linkAt(int n) const;
    int count() const { return static_cast<int>(links_.size()); }
    // The list itself, for callers that insert in an order of their own.
    Links& links() { return links_; }
    void clear() { links_.clear(); }

private:
    Links links_;
};

}  // namespace kez
