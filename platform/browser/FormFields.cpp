/*
 * Sizes form fields for the page layout and paints them with GDI. fieldSizeStyle turns a field's
 * type, attributes and label into a CSS width and height; FieldBox::draw later paints the frame
 * and the contents into the box the layout made of them. Both measure with the layout's field font
 * and take button labels from buttonLabel, so the room reserved and the text drawn agree. Drawing
 * reads the value, the checked state and the options through the Forms functions, and the focus,
 * caret and selection from the layout's FieldState, without changing them.
 */
#include "platform/browser/FormFields.h"

#include <algorithm>
#include <utility>

#include "platform/browser/DocumentLayout.h"
#include "platform/browser/Forms.h"

namespace platform::browser {

namespace {

constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kHighlight = RGB(10, 36, 106);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(0, 0, 0);

void fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// An input's value attribute wins even when it is empty. The defaults stand in only when the
// attribute is absent, and a plain "button" input then has an empty label.
std::string buttonLabel(const Element& e)
{
    if (e.is("button"))
        return e.textContent();
    if (auto value = e.attribute("value"))
        return *value;
    std::string type = inputType(e);
    return type == "reset" ? "Reset" : type == "submit" ? "Submit Query" : "";
}

// A password gives one star per byte, so the shown text is as long as the value and the selection
// offsets, which draw uses as byte positions, fit it.
std::string shownText(const Element& e)
{
    std::string value = fieldValue(e);
    if (e.is("input") && inputType(e) == "password")
        return std::string(value.size(), '*');
    return value;
}

// The mean over the 52 letters, at least 1, so that a width counted in characters cannot come out
// as zero.
int averageCharWidth(DocumentLayout& layout)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return std::max(1, layout.container().textWidth(kLetters, layout.fieldFont()) / 52);
}

// A missing, zero, negative or non-numeric attribute gives the fallback; larger numbers are cut to
// `most`. With a fallback of 20 and a most of 500, "abc" gives 20, "30px" gives 30 and "9999"
// gives 500.
int attributeNumber(const Element& e, std::string_view name, int fallback, int most)
{
    auto text = e.attribute(name);
    if (!text)
        return fallback;
    int value = std::atoi(text->c_str());
    return value > 0 ? std::min(value, most) : fallback;
}

}  // namespace

bool isFormField(const Element& element)
{
    return element.is("input") || element.is("select") || element.is("textarea") ||
           element.is("button");
}

// With a line height of 16 and an average character width of 7, a text input without a size
// attribute becomes 20 * 7 + 8 = 148 pixels wide and 16 + 8 = 24 high.
std::string fieldSizeStyle(const Element& e, DocumentLayout& layout)
{
    PageContainer& c = layout.container();
    litehtml::uint_ptr font = layout.fieldFont();
    int lineHeight = c.metrics(font).height;
    int charWidth = averageCharWidth(layout);
    int width = 0;
    int height = lineHeight + 8;
    std::string extra;
    if (e.is("input")) {
        std::string type = inputType(e);
        if (type == "hidden")
            return "display: none;";
        if (type == "image")
            return {};  // laid out as the picture it shows
        if (type == "checkbox" || type == "radio") {
            width = height = 13;
            extra = "margin: 3px 3px 3px 4px;";
        } else if (type == "submit" || type == "reset" || type == "button") {
            // The 16 pixels leave 8 on either side of the label, which draw centres.
            width = c.textWidth(buttonLabel(e), font) + 16;
            height = lineHeight + 10;
        } else {
            // Draw starts the text 4 pixels from the left; the 8 leave the same room on the right.
            width = attributeNumber(e, "size", 20, 500) * charWidth + 8;
        }
    } else if (e.is("button")) {
        width = c.textWidth(buttonLabel(e), font) + 16;
        height = lineHeight + 10;
    } else if (e.is("select")) {
        int widest = 0;
        for (Element* option : listOptions(e))
            widest = std::max(widest, c.textWidth(option->textContent(), font));
        // Room for what draw places beside the text: 4 pixels before it, an arrow button of up to
        // 17 and 2 for the frame at the right, 23 together.
        width = widest + 24;
        int rows = attributeNumber(e, "size", 1, 100);
        height = rows > 1 ? rows * (lineHeight + 1) + 4 : lineHeight + 6;
    } else if (e.is("textarea")) {
        width = attributeNumber(e, "cols", 20, 500) * charWidth + 24;
        height = attributeNumber(e, "rows", 2, 200) * lineHeight + 6;
    }
    return "width: " + std::to_string(width) + "px; height: " + std::to_string(height) + "px;" +
           extra;
}

// The weak pointer lets the element go while its box still stands. The layout is held by reference
// and must outlive the box.
FieldBox::FieldBox(const std::shared_ptr<litehtml::document>& doc, std::weak_ptr<Element> element,
                   DocumentLayout& layout)
    : html_tag(doc), element_(std::move(element)), layout_(layout)
{
}

// The base class paints first, so the control lies on top of what the page's style gives the box.
// When the element is gone, that is all that is drawn.
void FieldBox::draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip)
{
    html_tag::draw(hdc, x, y, clip);
    auto element = element_.lock();
    if (!element || !is_visible())
        return;
    // The handle litehtml passes through is really a pointer to a PaintTarget; calling draw with a
    // plain HDC would read the wrong memory.
    const auto& target = *reinterpret_cast<const PaintTarget*>(hdc);
    // The box as the page placed it, held where the sums of its edges drawn below stay within
    // int: a page may place and size a field near int's ends.
    constexpr long long kFar = 1 << 26;
    auto place = [&](int at, int origin) {
        // The sum is made in 64 bits before it is clamped, since two large ints could overflow in
        // the addition itself: 2000000000 + 500000000 becomes 67108864.
        return static_cast<int>(std::clamp(static_cast<long long>(at) + origin, -kFar, kFar));
    };
    auto extent = [&](int size) { return static_cast<int>(std::clamp<long long>(size, 0, kFar)); };
    litehtml::position box(place(m_pos.x, x), place(m_pos.y, y), extent(m_pos.width),
                           extent(m_pos.height));
    if (!meets(box, clip))
        return;
    PageContainer& c = layout_.container();
    litehtml::uint_ptr font = layout_.fieldFont();
    const FieldState& state = layout_.fieldState();
    bool focused = state.focused == element.get();
    HDC dc = target.dc;
    // Text is placed with `box`, in the page's units; the GDI shapes use `r`, which the target
    // derives from it.
    RECT r = target.rect(box);
    int lineHeight = c.metrics(font).height;
    // Paired with the RestoreDC below, which undoes both clips. Nothing in between may return
    // early.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);

    auto textAt = [&](const std::string& text, int left, int top, COLORREF colour) {
        c.drawTextAt(target, text, font, colour, left, top);
    };
    auto sunken = [&](RECT edge, COLORREF inside) {
        fill(dc, edge, inside);
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    };
    std::string type = element->is("input") ? inputType(*element) : element->tagName();
    if (type == "checkbox" || type == "radio") {
        // GDI draws a shape through a mask as large as the shape's rectangle: the mark of a box
        // or button is drawn at most kLargestMark across, in the middle of a larger field.
        constexpr LONG kLargestMark = 1 << 12;
        // Cuts the same amount off both ends. A span of 0 to 13 stays as it is; 0 to 10000 has
        // 2952 cut from each end and becomes 2952 to 7048, which is 4096 across.
        auto middle = [&](LONG from, LONG to) {
            LONG cut = std::max<LONG>(0, (to - from - kLargestMark) / 2);
            return std::pair{from + cut, to - cut};
        };
        auto [markLeft, markRight] = middle(r.left, r.right);
        auto [markTop, markBottom] = middle(r.top, r.bottom);
        const RECT m{markLeft, markTop, markRight, markBottom};
        bool checked = isChecked(*element);
        if (type == "checkbox") {
            sunken(m, kWhite);
            if (checked) {
                HPEN pen = CreatePen(PS_SOLID, std::max(1, static_cast<int>(2 * target.scale)), kText);
                HGDIOBJ old = SelectObject(dc, pen);
                int w = m.right - m.left;
                int h = m.bottom - m.top;
                // The points are thirteenths of the mark, matching the 13 pixels fieldSizeStyle
                // asks for: at that size they are (3,6), (5,9) and (10,3), and a scaled mark keeps
                // the shape.
                POINT tick[3] = {{m.left + w * 3 / 13, m.top + h * 6 / 13},
                                 {m.left + w * 5 / 13, m.top + h * 9 / 13},
                                 {m.left + w * 10 / 13, m.top + h * 3 / 13}};
                Polyline(dc, tick, 3);
                // GDI does not delete a pen that is still selected, so the old one goes back
                // first.
                SelectObject(dc, old);
                DeleteObject(pen);
            }
        } else {
            HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
            HBRUSH white = CreateSolidBrush(kWhite);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            HGDIOBJ oldBrush = SelectObject(dc, white);
            Ellipse(dc, m.left, m.top, m.right, m.bottom);
            if (checked) {
                HBRUSH dot = CreateSolidBrush(kText);
                SelectObject(dc, dot);
                // The dot leaves a third free on each side: in a mark 13 wide it runs from 4 to 9.
                int dx = (m.right - m.left) / 3;
                int dy = (m.bottom - m.top) / 3;
                Ellipse(dc, m.left + dx, m.top + dy, m.right - dx, m.bottom - dy);
                // Selecting the white brush again frees the dot's brush for deletion.
                SelectObject(dc, white);
                DeleteObject(dot);
            }
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(white);
            DeleteObject(pen);
        }
    } else if (type == "submit" || type == "reset" || type == "button") {
        fill(dc, r, kFace);
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        std::string label = buttonLabel(*element);
        int w = c.textWidth(label, font);
        // A label wider than the box gets a negative offset, so it stays centred and the clip cuts
        // both ends.
        textAt(label, box.x + (box.width - w) / 2, box.y + (box.height - lineHeight) / 2, kText);
    } else if (element->is("select")) {
        sunken(r, kWhite);
        int button = std::min(box.height - 4, 17);
        litehtml::position arrowBox(box.right() - 2 - button, box.y + 2, button, box.height - 4);
        RECT a = target.rect(arrowBox);
        fill(dc, a, kFace);
        RECT edge = a;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        int cx = (a.left + a.right) / 2;
        int cy = (a.top + a.bottom) / 2;
        int s = std::max(2, (a.right - a.left) / 5);
        POINT arrow[3] = {{cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}};
        HBRUSH black = CreateSolidBrush(kText);
        HGDIOBJ oldBrush = SelectObject(dc, black);
        // Without the null pen the polygon would get an outline. It is a stock object and needs no
        // deleting.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        Polygon(dc, arrow, 3);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(black);
        std::string text = fieldValue(*element);
        auto options = listOptions(*element);
        // With no option selected the list shows its first one. What is shown is the option's
        // text, which may differ from the value fieldValue returned.
        int index = std::max(0, selectedIndex(*element));
        if (index < static_cast<int>(options.size()))
            text = options[static_cast<size_t>(index)]->textContent();
        // Ends where the arrow button begins, so that the highlight does not cover it.
        RECT textBox = {r.left + 2, r.top + 2, a.left, r.bottom - 2};
        if (focused) {
            fill(dc, textBox, kHighlight);
            textAt(text, box.x + 4, box.y + (box.height - lineHeight) / 2, kWhite);
        } else {
            textAt(text, box.x + 4, box.y + (box.height - lineHeight) / 2, kText);
        }
    } else {
        // Text fields: one line for inputs, lines for text areas.
        sunken(r, kWhite);
        std::string text = shownText(*element);
        int left = box.x + 4;
        int top = element->is("textarea") ? box.y + 3 : box.y + (box.height - lineHeight) / 2;
        RECT inner = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        // Keeps long text off the frame just drawn.
        IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
        bool owner = state.selectionOwner == element.get();
        // The offsets are cut to the present text, which may have become shorter since they were
        // set. For a field that does not own the selection both are the text's end, so the caret
        // stands there.
        size_t start = owner ? std::min(state.selectionStart, text.size()) : text.size();
        size_t end = owner ? std::min(state.selectionEnd, text.size()) : text.size();
        if (focused && start < end && !element->is("textarea")) {
            // Both edges are measured from the start of the text. In "abcdef" with a selection
            // from 2 to 4, "ab" is drawn at left, "cd" at x0 in white and "ef" at x1.
            int x0 = left + c.textWidth(text.substr(0, start), font);
            int x1 = left + c.textWidth(text.substr(0, end), font);
            fill(dc, target.rect(litehtml::position(x0, top, x1 - x0, lineHeight)), kHighlight);
            textAt(text.substr(0, start), left, top, kText);
            textAt(text.substr(start, end - start), x0, top, kWhite);
            textAt(text.substr(end), x1, top, kText);
        } else if (element->is("textarea")) {
            size_t from = 0;
            int line = 0;
            // The test allows from == size, so empty text and the empty line after a final newline
            // go through the loop once more. `from` cannot pass the size, as it is at most one
            // past a newline that was found.
            while (from <= text.size()) {
                size_t nl = text.find('\n', from);
                std::string part = text.substr(from, nl == std::string::npos ? nl : nl - from);
                textAt(part, left, top + line * lineHeight, kText);
                if (nl == std::string::npos)
                    break;
                from = nl + 1;
                ++line;
            }
        } else {
            textAt(text, left, top, kText);
        }
        if (focused && state.caretVisible && start == end && !element->is("textarea")) {
            int cx = left + c.textWidth(text.substr(0, end), font);
            fill(dc, target.rect(litehtml::position(cx, top, 1, lineHeight)), kText);
        }
    }
    // The clip has to go before the focus rectangle is drawn: around a check box or radio button
    // it lies one pixel outside `r` and would be cut away.
    RestoreDC(dc, saved);
    if (focused && (type == "checkbox" || type == "radio" || type == "submit" ||
                    type == "reset" || type == "button")) {
        RECT focus = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
        if (type == "submit" || type == "reset" || type == "button")
            focus = {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace platform::browser
