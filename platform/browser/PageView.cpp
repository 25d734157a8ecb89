/*
 * Carries user input, layout and painting between a client area and the browser's tree of frames.
 * Geometry flows downward: update() places the top frame, then each child from its owner element's
 * position and the parent's scroll, and hit testing and painting read the rectangles stored that
 * way. Input flows the other way: a point or the focused element is resolved to an element and its
 * frame, the default action runs, and events go out to the host. Handlers may detach elements or
 * move the focus, so elements are held by shared pointers and their document is checked again
 * after an event.
 */
#include "platform/browser/PageView.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "platform/browser/FormFields.h"
#include "platform/browser/Forms.h"
#include "platform/browser/Tables.h"
#include "platform/browser/Url.h"
#include "platform/gui/Input.h"
#include "platform/os/Text.h"

namespace platform::browser {

namespace {

constexpr int kLineStep = 40;

// Disjoint rectangles give a zero-sized result rather than a negative one, which empty() and
// contains() both treat as nothing.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Right and bottom edges are exclusive, so a point on the border between two neighbouring frames
// belongs to just one of them.
bool contains(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Sizes of a frameset's rows or columns ("100, 30%, *, 2*") within a length.
std::vector<int> divide(const std::string& spec, int length)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= spec.size()) {
        size_t comma = spec.find(',', start);
        if (comma == std::string::npos)
            comma = spec.size();
        std::string part(trim(std::string_view(spec).substr(start, comma - start)));
        if (!part.empty())
            parts.push_back(part);
        start = comma + 1;
        // Bounds the grid a page can ask for to 64 rows by 64 columns.
        if (parts.size() >= 64)
            break;
    }
    if (parts.empty())
        return {length};
    std::vector<int> sizes(parts.size(), 0);
    std::vector<double> weights(parts.size(), 0);
    int used = 0;
    double weight = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        double n = std::atof(p.c_str());
        if (p.back() == '*') {
            // A bare `*` counts as 1, because atof would read it as 0 and leave the cell without
            // any share.
            weights[i] = p.size() == 1 ? 1 : std::max(n, 0.0);
            weight += weights[i];
        } else if (p.back() == '%') {
            sizes[i] = static_cast<int>(length * std::clamp(n, 0.0, 100.0) / 100);
            used += sizes[i];
        } else {
            sizes[i] = static_cast<int>(std::clamp(n, 0.0, 100000.0));
            used += sizes[i];
        }
    }
    // When the fixed parts already exceed the length, the relative ones get 0 and the fixed ones
    // keep their size.
    int rest = std::max(0, length - used);
    for (size_t i = 0; i < parts.size(); ++i)
        if (weights[i] > 0)
            sizes[i] = static_cast<int>(rest * weights[i] / weight);
    // Without relative parts the fixed ones are scaled to fill the length.
    if (weight == 0 && used > 0)
        for (int& s : sizes)
            s = static_cast<int>(static_cast<long long>(s) * length / used);
    return sizes;
}

// Fills the grid row by row with the frame and frameset children, storing a rectangle for each
// frame. Nested framesets divide their own cell by recursion; the depth limit bounds that
// recursion for deeply nested pages.
void framesetRects(const Element& frameset, const RECT& area, std::map<const Element*, RECT>& out,
                   int depth)
{
    if (depth > 8)
        return;
    auto rows = divide(frameset.attribute("rows").value_or("*"), area.bottom - area.top);
    auto cols = divide(frameset.attribute("cols").value_or("*"), area.right - area.left);
    size_t cell = 0;
    for (const auto& child : frameset.children()) {
        if (!child->isElement())
            continue;
        const auto& e = static_cast<const Element&>(*child);
        if (!e.is("frame") && !e.is("frameset"))
            continue;
        // Frames beyond the grid get no entry in the map, so frameArea() falls back to their
        // padding box.
        if (cell >= rows.size() * cols.size())
            break;
        // With 2 columns, cell 3 lands in row 1, column 1. The division is sound because divide()
        // returns at least one size.
        size_t r = cell / cols.size();
        size_t c = cell % cols.size();
        ++cell;
        // Summed wide: the area may lie near int's ends.
        long long top = area.top;
        for (size_t i = 0; i < r; ++i)
            top += rows[i];
        long long left = area.left;
        for (size_t i = 0; i < c; ++i)
            left += cols[i];
        RECT rect{withinInt(left), withinInt(top), withinInt(left + cols[c]),
                  withinInt(top + rows[r])};
        if (e.is("frame"))
            out[&e] = rect;
        else
            framesetRects(e, rect, out, depth + 1);
    }
}

// The previous or next UTF-8 character boundary.
size_t stepBack(const std::string& text, size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

size_t stepForward(const std::string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// Encodes byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b&é" turns
// into "a+b%26%C3%A9". A line feed is sent as the CR LF pair that form data uses for line ends.
std::string formEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // isalnum needs a non-negative value, and the shift below needs the plain byte, so a
        // signed char must not be used directly.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*')
            out += ch;
        else if (c == ' ')
            out += '+';
        else if (c == '\n')
            out += "%0D%0A";
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isTextField(const Element& e)
{
    return isTextInput(e) || e.is("textarea");
}

}  // namespace

std::optional<RECT> frameArea(const DocumentLayout& layout, const Element& owner,
                              const RECT& area, POINT scroll)
{
    // A frameset body is divided afresh on each call, since its cells depend on the current area.
    // The cells ignore `scroll`; only the padding box path below applies it.
    Element* body = layout.document() ? layout.document()->body() : nullptr;
    if (body && body->is("frameset")) {
        std::map<const Element*, RECT> cells;
        framesetRects(*body, area, cells, 0);
        if (auto found = cells.find(&owner); found != cells.end())
            return found->second;
    }
    // The box is in document coordinates. With the area at 10, the box at 300 and a scroll of 50,
    // the frame starts at 10 + 300 - 50 = 260.
    auto box = layout.paddingBox(owner);
    if (!box)
        return std::nullopt;
    // Summed wide: a page may place a frame near int's ends, and scroll as far.
    auto x = [&](LONG at) { return withinInt(static_cast<long long>(area.left) + at - scroll.x); };
    auto y = [&](LONG at) { return withinInt(static_cast<long long>(area.top) + at - scroll.y); };
    return RECT{x(box->left), y(box->top), x(box->right), y(box->bottom)};
}

RECT paintInFrame(DocumentLayout& layout, HDC dc, const RECT& rect, const RECT& visible,
                  POINT scroll, const RECT& dirty)
{
    RECT r = intersect(visible, dirty);
    if (empty(r))
        return r;
    // The clip set next must not leak into the frames painted afterwards with the same DC, so the
    // state is saved here and restored at the end.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    HBRUSH canvas = CreateSolidBrush(layout.canvasColour());
    FillRect(dc, &r, canvas);
    DeleteObject(canvas);
    // The origin comes from the whole frame rectangle, not its visible part, so a partly hidden
    // frame keeps its content in place. The clip is then turned into document coordinates: a frame
    // at 100 scrolled by 30 has origin 70, and client x 100 becomes document x 30.
    PaintTarget target{dc, rect.left - scroll.x, rect.top - scroll.y, 1.0};
    RECT clip{r.left - target.originX, r.top - target.originY, r.right - target.originX,
              r.bottom - target.originY};
    layout.paint(target, clip);
    RestoreDC(dc, saved);
    return r;
}

PageView::PageView(Browser& browser) : browser_(browser) {}

// Only records the size; the frames take it up at the next update().
void PageView::resize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
}

void PageView::update()
{
    RECT all{0, 0, width_, height_};
    layoutFrames(browser_.top(), all);
}

// Places a frame before its children, because a child's rectangle derives from this frame's area,
// layout and scroll, and its visible part is cut to the parent's visible rectangle.
void PageView::layoutFrames(Frame& frame, const RECT& area)
{
    RECT visible = frame.parent() ? intersect(area, frame.parent()->visibleRect()) : area;
    frame.place(area, visible);
    if (!frame.document())
        return;
    for (auto& child : frame.children()) {
        Element* owner = child->ownerElement();
        if (!owner)
            continue;
        if (auto childArea = frameArea(frame.layout(), *owner, area, frame.scroll()))
            layoutFrames(*child, *childArea);
        else
            child->place({}, {});
    }
}

POINT PageView::scrollPosition() const
{
    return browser_.top().scroll();
}

SIZE PageView::scrollSize()
{
    // The size depends on the layout, so this must come first.
    update();
    return browser_.top().scrollSize();
}

void PageView::scrollTo(int x, int y)
{
    browser_.top().scrollTo(x, y);
    // Child frames are positioned relative to the scrolled document, so their rectangles must be
    // recomputed after a scroll.
    update();
}

void PageView::paint(HDC dc, const RECT& dirty)
{
    update();
    paintFrame(browser_.top(), dc, dirty);
}

// The frame is painted before its children so that they appear on top of it. Passing the painted
// part `r` down as their dirty area keeps them inside it.
void PageView::paintFrame(Frame& frame, HDC dc, const RECT& dirty)
{
    RECT r = paintInFrame(frame.layout(), dc, frame.rect(), frame.visibleRect(), frame.scroll(),
                          dirty);
    if (empty(r))
        return;
    for (auto& child : frame.children())
        paintFrame(*child, dc, r);
}

// Descends one level per pass, into the first child whose visible rectangle holds the point, until
// no child does. The result is therefore the innermost frame, or the top frame when no child
// matches.
Frame* PageView::frameAt(int x, int y, POINT* documentPoint)
{
    update();
    Frame* frame = &browser_.top();
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (auto& child : frame->children())
            if (contains(child->visibleRect(), x, y)) {
                frame = child.get();
                deeper = true;
                break;
            }
    }
    if (documentPoint)
        *documentPoint = {x - frame->rect().left + frame->scroll().x,
                          y - frame->rect().top + frame->scroll().y};
    return frame;
}

std::optional<RECT> PageView::frameRect(const Frame& frame)
{
    update();
    return frame.rect();
}

// Climbs from the innermost element under the point to the nearest form field or link, so a click
// on bold text inside a link finds the link. `frameOut` is set even when nothing is found.
Element* PageView::actionableAt(int x, int y, Frame** frameOut)
{
    POINT p;
    Frame* frame = frameAt(x, y, &p);
    *frameOut = frame;
    for (Element* e = frame->layout().elementAt(p.x, p.y); e; e = e->parentElement())
        if (isFormField(*e) || (e->is("a") && e->hasAttribute("href")))
            return e;
    return nullptr;
}

CursorShape PageView::cursorAt(int x, int y)
{
    Frame* frame;
    Element* e = actionableAt(x, y, &frame);
    if (!e)
        return CursorShape::Arrow;
    if (e->is("a"))
        return CursorShape::Hand;
    return isTextField(*e) ? CursorShape::IBeam : CursorShape::Arrow;
}

bool PageView::mouseDown(int x, int y)
{
    Frame* frame;
    Element* e = actionableAt(x, y, &frame);
    // This pointer is only compared in mouseUp(), never dereferenced, and does not keep the
    // element alive.
    pressed_ = e;
    // A press on anything that cannot take the focus clears it, which also reports a pending
    // change of the field left behind.
    focus(e && isFocusable(*e) ? e : nullptr);
    return true;
}

// A click counts only when press and release hit the same element. The stored press is cleared in
// either case, so a release elsewhere cannot complete a later click.
bool PageView::mouseUp(int x, int y)
{
    Frame* frame;
    Element* e = actionableAt(x, y, &frame);
    Element* pressed = std::exchange(pressed_, nullptr);
    if (!e || e != pressed)
        return false;
    activate(*e, *frame);
    return true;
}

void PageView::click(Element& element)
{
    Frame* frame = frameOf(element);
    if (frame)
        activate(element, *frame);
}

void PageView::fire(Element& element, ElementEvent event)
{
    // Keep the element alive while the host handles its event.
    auto hold = element.shared_from_this();
    browser_.events().elementEvent(element, event);
}

// Performs the default action around the Click event. A box or radio changes first, so the handler
// sees the new state; navigation, submit and reset follow the event and are dropped if the handler
// took the element out of its document.
void PageView::activate(Element& e, Frame& frame)
{
    // The hold inside fire() ends when it returns, but the element is still used after that.
    auto hold = e.shared_from_this();
    if (e.is("a")) {
        fire(e, ElementEvent::Click);
        if (!e.document())
            return;
        NavigationRequest request;
        request.url = e.attribute("href").value_or("");
        request.targetFrame = e.attribute("target").value_or("");
        browser_.navigate(request, &frame);
        return;
    }
    // For an input this is its type, for other elements the tag name. A button element therefore
    // has the type "button" here and needs the separate test below, where a missing type attribute
    // counts as submit.
    std::string type = e.is("input") ? inputType(e) : e.tagName();
    if (type == "checkbox") {
        setChecked(e, !isChecked(e));
    } else if (type == "radio") {
        setChecked(e, true);
    }
    fire(e, ElementEvent::Click);
    if (!e.document())
        return;
    bool submits = type == "submit" || type == "image" ||
                   (e.is("button") && toLower(e.attribute("type").value_or("submit")) == "submit");
    if (submits)
        if (Element* form = enclosingElement(e, "form"))
            submit(*form, &e, frame);
    if (type == "reset")
        if (Element* form = enclosingElement(e, "form"))
            form->forEachElement([](Element& field) {
                // Goes back to the values in the markup: a textarea's text content, an input's
                // value attribute or, without one, an empty string.
                if (field.is("input") || field.is("textarea"))
                    field.setCurrentValue(field.is("textarea") ? field.textContent()
                                                               : field.attribute("value").value_or(""));
                if (isCheckable(field))
                    field.setCurrentChecked(field.hasAttribute("checked"));
                return true;
            });
}

// Gathers the fields into name=value pairs and navigates. A field "q" holding "a b" and a ticked
// box "n" without a value give "q=a+b&n=on". Fields that are disabled or unnamed, unticked boxes
// and file inputs contribute nothing.
void PageView::submit(Element& form, Element* button, Frame& frame)
{
    std::string data;
    auto add = [&](const std::string& name, const std::string& value) {
        if (name.empty())
            return;
        data += (data.empty() ? "" : "&") + formEncode(name) + "=" + formEncode(value);
    };
    form.forEachElement([&](Element& field) {
        if (field.hasAttribute("disabled"))
            return true;
        std::string name = field.attribute("name").value_or("");
        if (field.is("input")) {
            std::string type = inputType(field);
            if (isCheckable(field)) {
                if (isChecked(field))
                    add(name, field.attribute("value").value_or("on"));
            } else if (type == "submit" || type == "image" || type == "button" || type == "reset") {
                // Only the button that sent the form adds its pair. With a null `button`, as when
                // Return is pressed in a text field, none does.
                if (&field == button)
                    add(name, field.attribute("value").value_or(""));
            } else if (type != "file") {
                add(name, fieldValue(field));
            }
        } else if (field.is("select") || field.is("textarea")) {
            add(name, fieldValue(field));
        }
        return true;
    });
    NavigationRequest request;
    std::string action = form.attribute("action").value_or("");
    // An empty action sends the form to the frame's own address.
    request.url = resolveUrl(frame.locationUrl(), action.empty() ? frame.locationUrl() : action);
    request.targetFrame = form.attribute("target").value_or("");
    if (equalsIgnoreCase(trim(form.attribute("method").value_or("get")), "post")) {
        request.postData = data;
        request.headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    } else {
        // The fragment goes first, or the data could end up behind the `#`. Any old query is
        // replaced: "page?x=1#top" with the data "q=2" becomes "page?q=2".
        request.url = withoutFragment(request.url);
        request.url = request.url.substr(0, request.url.find('?')) + "?" + data;
    }
    browser_.navigate(request, &frame);
}

// Searches the frame tree depth first for the frame showing the element's document. The null check
// on `doc` matters, since a detached element would otherwise match a frame that has no document.
Frame* PageView::frameOf(const Element& element)
{
    Document* doc = element.document();
    std::function<Frame*(Frame&)> find = [&](Frame& f) -> Frame* {
        if (f.document().get() == doc)
            return &f;
        for (auto& child : f.children())
            if (Frame* found = find(*child))
                return found;
        return nullptr;
    };
    return doc ? find(browser_.top()) : nullptr;
}

// The shared pointer can outlive the element's place in a document; a detached element no longer
// counts as focused.
Element* PageView::focusedElement() const
{
    return focused_ && focused_->document() ? focused_.get() : nullptr;
}

// Switches all the focus state first and fires events last, in the order Change, Blur, Focus, so
// that handlers see the new focus. Focusing the element that already has it does nothing and fires
// nothing.
void PageView::focus(Element* element)
{
    Element* old = focusedElement();
    if (old == element)
        return;
    Frame* frame = element ? frameOf(*element) : nullptr;
    // An element outside the shown frames cannot take the focus, and the old focus stays.
    if (element && !frame)
        return;
    // `old` is a raw pointer used until the end of the method, so this reference must live as
    // long.
    std::shared_ptr<Element> keepOld = std::move(focused_);
    // Must be worked out before valueAtFocus_ is overwritten with the new element's value below.
    bool changed = old && isTextField(*old) && fieldValue(*old) != valueAtFocus_;
    focused_ = element ? std::static_pointer_cast<Element>(element->shared_from_this()) : nullptr;
    // The document knows the new element before the old one hears of its blur.
    if (old) {
        if (Frame* oldFrame = frameOf(*old)) {
            oldFrame->layout().fieldState().focused = nullptr;
            if (oldFrame->document())
                oldFrame->document()->setFocusedElement(nullptr);
        }
    }
    if (element) {
        element->document()->setFocusedElement(element);
        FieldState& state = frame->layout().fieldState();
        state.focused = element;
        // A field that gains the selection starts with the caret at its end; one that still owns
        // its frame's selection keeps it, so returning to it restores the caret.
        if (state.selectionOwner != element) {
            state.selectionOwner = element;
            state.selectionStart = state.selectionEnd = fieldValue(*element).size();
        }
        valueAtFocus_ = fieldValue(*element);
    }
    if (old && old->document()) {
        if (changed)
            fire(*old, ElementEvent::Change);
        fire(*old, ElementEvent::Blur);
    }
    // A Change or Blur handler may have moved the focus again or removed the element, in which
    // case its Focus event is skipped.
    if (element && focusedElement() == element) {
        fire(*element, ElementEvent::Focus);
        // scrollIntoView() takes coordinates of the top frame's document, so boxes from inner
        // frames must not be passed to it.
        if (frame->isTop())
            if (auto box = frame->layout().borderBox(*element))
                scrollIntoView(*box);
    }
}

void PageView::selectAll(Element& field)
{
    Frame* frame = frameOf(field);
    if (!frame)
        return;
    FieldState& state = frame->layout().fieldState();
    state.selectionOwner = &field;
    state.selectionStart = 0;
    state.selectionEnd = fieldValue(field).size();
}

void PageView::scrollIntoView(const RECT& box)
{
    Frame& top = browser_.top();
    POINT s = top.scroll();
    int w = top.rect().right - top.rect().left;
    int h = top.rect().bottom - top.rect().top;
    int x = s.x, y = s.y;
    // The far edge is handled before the near one, so the near edge wins when the box is larger
    // than the view. With a height of 400 at scroll 0, a box from 300 to 900 first gives 500, then
    // 300, showing its top.
    if (box.bottom > y + h)
        y = box.bottom - h;
    if (box.top < y)
        y = box.top;
    if (box.right > x + w)
        x = box.right - w;
    if (box.left < x)
        x = box.left;
    top.scrollTo(x, y);
}

// Moves through the focusable elements of one frame in document order, wrapping at both ends.
// Elements without a box are left out, as they are not displayed.
void PageView::moveFocus(bool backwards)
{
    Frame* frame = focusedElement() ? frameOf(*focusedElement()) : &browser_.top();
    if (!frame || !frame->document())
        return;
    std::vector<Element*> order;
    frame->document()->forEachElement([&](Element& e) {
        if (isFocusable(e) && frame->layout().borderBox(e))
            order.push_back(&e);
        return true;
    });
    if (order.empty())
        return;
    // With nothing focused the search finds no match, and the move starts at the first element, or
    // at the last when going backwards.
    auto at = std::find(order.begin(), order.end(), focusedElement());
    Element* next;
    if (at == order.end())
        next = backwards ? order.back() : order.front();
    else if (backwards)
        next = at == order.begin() ? order.back() : *(at - 1);
    else
        next = at + 1 == order.end() ? order.front() : *(at + 1);
    focus(next);
    if (isTextField(*next))
        selectAll(*next);
}

// Replaces the selection with `insert`. `erase` matters only when the selection is empty: negative
// removes the character before the caret, positive the one after it. No event is fired here;
// focus() reports the change when the field is left.
void PageView::editField(Element& field, std::string_view insert, int erase)
{
    Frame* frame = frameOf(field);
    if (!frame || field.hasAttribute("readonly") || field.hasAttribute("disabled"))
        return;
    FieldState& state = frame->layout().fieldState();
    std::string value = fieldValue(field);
    // The value can change without the selection following, as in a form reset, so the offsets are
    // clamped before use and put in order.
    size_t start = std::min(state.selectionStart, value.size());
    size_t end = std::min(state.selectionEnd, value.size());
    if (start > end)
        std::swap(start, end);
    if (start == end) {
        if (erase < 0)
            start = stepBack(value, start);
        else if (erase > 0)
            end = stepForward(value, end);
    }
    std::string text(insert);
    size_t most = static_cast<size_t>(
        std::clamp(std::atoi(field.attribute("maxlength").value_or("524288").c_str()), 0, 524288));
    // The replaced part makes room: maxlength 5, the value "abcd" and one byte selected leave 5 -
    // 3 = 2. Comparing before subtracting keeps the unsigned result from wrapping when the value
    // is already longer than the limit.
    size_t room = most > value.size() - (end - start) ? most - (value.size() - (end - start)) : 0;
    if (text.size() > room)
        text.resize(room);
    // Replacing bytes 1 to 3 of "hello" with "XY" gives "hXYlo", and the caret goes to 3, just
    // after the insertion.
    value = value.substr(0, start) + text + value.substr(end);
    setFieldValue(field, value);
    state.selectionOwner = &field;
    state.selectionStart = state.selectionEnd = start + text.size();
}

// Offers the key to the focused element first and to page scrolling second. A focused text field
// answers for itself, so its keys do not scroll the page. A false result means the key was not
// used.
bool PageView::keyDown(unsigned key, bool shift, bool control)
{
    Element* e = focusedElement();
    // Cleared on each key so that a flag left by an earlier press cannot swallow an unrelated
    // blank.
    swallowSpace_ = false;
    if (key == VK_TAB) {
        moveFocus(shift);
        return true;
    }
    if (e) {
        Frame* frame = frameOf(*e);
        FieldState& state = frame->layout().fieldState();
        std::string type = e->is("input") ? inputType(*e) : e->tagName();
        if (isTextField(*e)) {
            std::string value = fieldValue(*e);
            size_t caret = std::min(state.selectionEnd, value.size());
            switch (key) {
            case VK_BACK: editField(*e, "", -1); return true;
            case VK_DELETE: editField(*e, "", 1); return true;
            case VK_LEFT: caret = stepBack(value, std::min(state.selectionStart, caret)); break;
            case VK_RIGHT: caret = stepForward(value, caret); break;
            case VK_HOME: caret = 0; break;
            case VK_END: caret = value.size(); break;
            case VK_RETURN:
                if (e->is("textarea")) {
                    editField(*e, "\n", 0);
                } else if (Element* form = enclosingElement(*e, "form")) {
                    // Sends the form without a button, so no button receives a click event.
                    submit(*form, nullptr, *frame);
                }
                return true;
            // Printable keys are left alone here; their text arrives through character().
            default: return false;
            }
            state.selectionOwner = e;
            state.selectionStart = state.selectionEnd = caret;
            return true;
        }
        if (e->is("select") && (key == VK_UP || key == VK_DOWN)) {
            int count = static_cast<int>(listOptions(*e).size());
            // The choice does not wrap: with 3 options and index 2, Down asks for 3 and is
            // refused. The key still counts as used, so the page does not scroll.
            int index = std::max(0, selectedIndex(*e)) + (key == VK_UP ? -1 : 1);
            if (count > 0 && index >= 0 && index < count) {
                setSelectedIndex(*e, index);
                // Reported at once, unlike a text field, whose change is reported when it loses
                // the focus.
                fire(*e, ElementEvent::Change);
            }
            return true;
        }
        if ((key == VK_RETURN && (e->is("a") || type == "submit" || type == "button" ||
                                  type == "reset" || e->is("button"))) ||
            (key == VK_SPACE && (isCheckable(*e) || type == "submit" || type == "button" ||
                                 type == "reset" || e->is("button")))) {
            // The blank the key types next is the press's, not for a field the press focused.
            swallowSpace_ = key == VK_SPACE;
            activate(*e, *frame);
            return true;
        }
    }
    Frame& top = browser_.top();
    // A page step keeps one line step of overlap: a view 600 high moves by 560. It is at least one
    // line step, so a very low view still scrolls forward.
    int page = std::max<LONG>(kLineStep, top.rect().bottom - top.rect().top - kLineStep);
    switch (key) {
    case VK_DOWN: scrollBy(0, kLineStep); return true;
    case VK_UP: scrollBy(0, -kLineStep); return true;
    case VK_RIGHT: scrollBy(kLineStep, 0); return true;
    case VK_LEFT: scrollBy(-kLineStep, 0); return true;
    case VK_NEXT: scrollBy(0, page); return true;
    case VK_PRIOR: scrollBy(0, -page); return true;
    case VK_SPACE: scrollBy(0, shift ? -page : page); return true;
    case VK_HOME:
        if (control)
            scrollTo(0, 0);
        return control;
    case VK_END:
        if (control)
            scrollTo(0, scrollSize().cy);
        return control;
    default: return false;
    }
}

bool PageView::keyUp(unsigned)
{
    Element* e = focusedElement();
    if (!e || !isTextField(*e))
        return false;
    fire(*e, ElementEvent::KeyUp);
    return true;
}

// Control characters are refused because keyDown() has already acted on those keys; accepting the
// one for Return would insert a textarea's line break twice.
bool PageView::character(std::string_view text)
{
    // The exchange clears the flag whatever the text is, so at most one blank is swallowed.
    if (std::exchange(swallowSpace_, false) && text == " ")
        return false;
    Element* e = focusedElement();
    if (!e || !isTextField(*e) || text.empty() || static_cast<unsigned char>(text[0]) < 0x20)
        return false;
    editField(*e, text, 0);
    return true;
}

}  // namespace platform::browser
