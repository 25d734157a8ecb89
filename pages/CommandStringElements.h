#pragma once
// The elements that users of the markup engine make and the engine places: figures (a picture,
// a table button, a row of a list), hyperlinks and metalinks. Pages derive their own elements
// from these and hand them to the engine through factories.
//
// An element belongs to the items that hold it: each holding item holds one use (ElementUse),
// an element enters with one use, and the last use released deletes it.

#include <functional>
#include <memory>
#include <string>

#include "data/NodePath.h"

namespace kez {

class CommandStringElement {
public:
    virtual ~CommandStringElement() = default;

    // The number of the control sequence that made it (set by the engine).
    int number = 0;

    int useCount() const { return uses_; }
    // One more holder.
    void retain() { ++uses_; }
    // One holder less: deletes the element when it was the last.
    void release()
    {
        if (uses_ <= 1)
            delete this;
        else
            --uses_;
    }

protected:
    CommandStringElement() = default;
    CommandStringElement(const CommandStringElement&) = delete;
    CommandStringElement& operator=(const CommandStringElement&) = delete;

private:
    int uses_ = 1;
};

// A figure reserves width x height pixels in the layout; a non-empty caption is laid out below
// it as a centred bold line.
class CommandStringFigure : public CommandStringElement {
public:
    bool skip = false;  // the engine drops the figure instead of placing it
    std::string caption;
    int width = 0;
    int height = 0;
};

// A hyperlink's text is markup laid out in its place.
class CommandStringHyperlink : public CommandStringElement {
public:
    std::string text;
    std::unique_ptr<NodePath> target;
};

// A metalink marks a stretch of text up to its end sequence; its text (usually only font
// changes) is laid out where it starts. One with neither target nor flag is dropped.
class CommandStringMetalink : public CommandStringElement {
public:
    std::string text;
    std::unique_ptr<NodePath> target;
    int flag = 0;
};

// One use of an element: releases it when destroyed; a copy takes one more use.
class ElementUse {
public:
    ElementUse() = default;
    // Takes over the one use the element enters with (or that the caller retained for it).
    explicit ElementUse(CommandStringElement* element) : element_(element) {}
    ~ElementUse() { reset(); }
    ElementUse(const ElementUse& other) : element_(other.element_)
    {
        if (element_)
            element_->retain();
    }
    ElementUse(ElementUse&& other) noexcept : element_(other.element_) { other.element_ = nullptr; }
    ElementUse& operator=(ElementUse other) noexcept
    {
        std::swap(element_, other.element_);
        return *this;
    }

    CommandStringElement* get() const { return element_; }
    explicit operator bool() const { return element_ != nullptr; }
    void reset()
    {
        if (element_)
            element_->release();
        element_ = nullptr;
    }

private:
    CommandStringElement* element_ = nullptr;
};

// Factories, called while a layout runs with the number of the control sequence; none makes the
// engine raise CommandStringException 2003.
using FigureFactory = std::function<std::unique_ptr<CommandStringFigure>(int number)>;
using HyperlinkFactory = std::function<std::unique_ptr<CommandStringHyperlink>(int number)>;
using MetalinkFactory = std::function<std::unique_ptr<CommandStringMetalink>(int number)>;

}  // namespace kez
