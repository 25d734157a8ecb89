#pragma once
// Jump links: the clickable areas and keyboard stops of a window (hyperlink hot spots,
// annotation marks, the stops the focus keys move between), kept in a store that owns them.
// Links are numbered from 1 in list order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GuiTypes.h"

namespace kez {

// The base record: a kind, an area in the coordinates of the window that owns the store, and a
// payload whose meaning the kind gives.
struct AJumplink {
    virtual ~AJumplink() = default;

    std::int32_t kind = 0;
    RECT rect{};
    std::int32_t key = 0;
};

// The mouse areas a window makes at paint, each an AJumplink with its kind preset.
enum JumplinkKind : std::int32_t {
    kFigureButtonArea = 0,
    kHyperlinkArea = 1,
    kMetalinkArea = 2,
    kAnnotationArea = 3,
};

class CommandStringHyperlink;
class CommandStringMetalink;

// A hyperlink: the element holding the target path, owned by the window that made it.
struct AHyperlink : AJumplink {
    AHyperlink(const RECT& area, CommandStringHyperlink* element) : link(element)
    {
        kind = kHyperlinkArea;
        rect = area;
    }
    CommandStringHyperlink* link;
};

// A metalink: the element whose value is the target node's id, owned by the window's layout.
struct AMetalink : AJumplink {
    AMetalink(const RECT& area, CommandStringMetalink* element) : link(element)
    {
        kind = kMetalinkArea;
        rect = area;
    }
    CommandStringMetalink* link;
};

// A note mark: the key is the note's index among the notes of the window's node.
struct AAnnotationlink : AJumplink {
    AAnnotationlink(const RECT& area, std::int32_t noteIndex)
    {
        kind = kAnnotationArea;
        rect = area;
        key = noteIndex;
    }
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

// Walks a store from the first link to the last (first, next) or from the last to the first
// (last, previous); each gives null after the end. The store must not change during a walk.
class JumpStoreIterator {
public:
    explicit JumpStoreIterator(const JumpStore& store) : store_(store) {}

    AJumplink* first();
    AJumplink* next();
    AJumplink* last();
    AJumplink* previous();

private:
    AJumplink* at(int index);

    const JumpStore& store_;
    int index_ = -1;
};

}  // namespace kez
