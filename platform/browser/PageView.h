#pragma once
// The browser on a screen: the top frame in a client area (and the frames of a frameset or
// inline frames inside it), scrolling, painting, and what the mouse and the keyboard do: links
// followed, fields focused, typed into, ticked and chosen, forms sent, the focus moved with
// Tab. Element events (focus, blur, click, key-up, change) go to the browser's events after
// the view did its part.

#include <optional>
#include <string>

#include "platform/browser/Browser.h"

namespace platform::browser {

enum class CursorShape { Arrow, Hand, IBeam };

class PageView {
public:
    explicit PageView(Browser& browser);

    void resize(int width, int height);
    SIZE clientSize() const { return {width_, height_}; }
    // Lays the frames out when needed; call before reading geometry.
    void update();

    // The top frame's scroll position and the size scrolling covers.
    POINT scrollPosition() const;
    SIZE scrollSize();
    void scrollTo(int x, int y);
    void scrollBy(int dx, int dy) { scrollTo(scrollPosition().x + dx, scrollPosition().y + dy); }

    // Draws the part of the client area inside `dirty` (client coordinates).
    void paint(HDC dc, const RECT& dirty);

    // Mouse input in client coordinates; true when something changed that needs drawing.
    bool mouseDown(int x, int y);
    bool mouseUp(int x, int y);
    CursorShape cursorAt(int x, int y);
    // Keys (virtual-key codes) and typed characters (UTF-8) for the focused element or the page.
    bool keyDown(unsigned key, bool shift, bool control);
    bool keyUp(unsigned key);
    bool character(std::string_view text);

    // What a click on the element does (follow a link, tick a box, send a form), with its
    // click event.
    void click(Element& element);
    // Moves the keyboard focus (null: to the page), reporting blur and focus.
    void focus(Element* element);
    Element* focusedElement() const;
    // Selects the whole text of a field (the input interface's select).
    void selectAll(Element& field);

    // The frame and document point under a client point.
    Frame* frameAt(int x, int y, POINT* documentPoint = nullptr);
    // The frame's rectangle in client coordinates.
    std::optional<RECT> frameRect(const Frame& frame);
    // Brings a document rectangle of the top frame into view, scrolling as little as needed.
    void scrollIntoView(const RECT& box);

private:
    void layoutFrames(Frame& frame, const RECT& area);
    void paintFrame(Frame& frame, HDC dc, const RECT& dirty);
    Element* actionableAt(int x, int y, Frame** frame);
    void activate(Element& element, Frame& frame);
    void submit(Element& form, Element* button, Frame& frame);
    void moveFocus(bool backwards);
    void editField(Element& field, std::string_view insert, int erase);
    void fire(Element& element, ElementEvent event);
    Frame* frameOf(const Element& element);

    Browser& browser_;
    int width_ = 0;
    int height_ = 0;
    Element* pressed_ = nullptr;
    std::string valueAtFocus_;
    std::shared_ptr<Element> focused_;
    // Space pressed a box or button: its typed blank is not text.
    bool swallowSpace_ = false;
};

// How the view places the frames of a document and paints a document in its frame: for the
// view's frames, and for documents shown as frames without a browser (the page fuzzer's).

// Where a frame goes, in client coordinates, when the document that holds its FRAME or IFRAME
// element (`owner`) is laid out in `area` and scrolled to `scroll`: a cell of the frameset that
// is that document's body, or else the element's padding box; nullopt when it has no box.
std::optional<RECT> frameArea(const DocumentLayout& layout, const Element& owner,
                              const RECT& area, POINT scroll);

// Paints the part inside `dirty` of a document in a frame at `rect`, of which `visible` can be
// seen, scrolled to `scroll` (client coordinates), on the document's canvas colour. Returns the
// part painted (empty when none), within which the frames inside it are painted.
RECT paintInFrame(DocumentLayout& layout, HDC dc, const RECT& rect, const RECT& visible,
                  POINT scroll, const RECT& dirty);

}  // namespace platform::browser
