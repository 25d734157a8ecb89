#pragma once
// The base of the windows that lay out and draw marked-up text in a view (articles, bulletins,
// PROM buttons, service intervals, parts and labor, aftermarket parts, the component lists): a
// window class of their own, the page fonts at the user's font offset, the fitting of the
// window and of the view's scroll range to a layout, the walks over a layout's figures, the
// painting of the band of the view in sight, and the user's notes on the text (their marks,
// and the placing of a new one).

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pages/CommandStringCursor.h"
#include "pages/gdi/GdiFont.h"
#include "shell/owncontrols/GuiControl.h"

class CDC;

namespace kez {

class CommandString;
class CommandStringElement;
class CommandStringFigure;
class DbNode;

// The page fonts over a memory device context of their own, which text is measured on: at the
// user's font offset, or at the offset given.
std::unique_ptr<GdiFont> makeFonts();
std::unique_ptr<GdiFont> makeFonts(int pointOffset);

// Puts a figure of a layout (a row's button or check box) where drawing meets it.
using PlaceFigure = std::function<void(CommandStringFigure* figure, int x, int y)>;

// Draws the text of a laid-out command string in its fonts from `fonts`, in the colours and
// background mode `dc` holds: the text on the lines down to `bottom`. With `placeFigure` the
// walk goes on to the end and hands it every figure; without, it stops at the first line below
// `bottom`. `dc` has its own font again after.
void drawLayout(CDC& dc, CommandString& layout, GdiFont& fonts, int bottom,
                const PlaceFigure& placeFigure = {});

// The figures of a layout that are of type Figure, in text order, each with the position the
// text puts it at.
template <class Figure, class Visit>
void forEachFigure(CommandString* layout, Visit visit)
{
    if (!layout)
        return;
    CommandStringCursor cursor(*layout);
    int x = 0, y = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        if (cursor.kind() == XItem)
            x = cursor.value();
        else if (cursor.kind() == LineItem)
            y = cursor.value();
        else if (cursor.kind() == FigureItem)
            if (auto* figure = dynamic_cast<Figure*>(cursor.item()->figure()))
                visit(*figure, x, y);
    }
}
template <class Figure>
std::vector<Figure*> figuresOf(CommandString* layout)
{
    std::vector<Figure*> figures;
    forEachFigure<Figure>(layout, [&](Figure& figure, int, int) { figures.push_back(&figure); });
    return figures;
}

// The items of a layout as painting meets them: the pen (x with the margin), the font of the
// last font item and the link the text stands in.
struct LayoutWalk {
    int margin = 0;
    int x = 0;
    int y = 0;
    int font = -1;
    CommandStringElement* link = nullptr;
    bool inHyperlink = false;

    // Takes the position, font or link of the current item.
    void take(const CommandStringCursor& cursor);
};

// How a band of a layout is painted: the text in its fonts and colours, and what the window
// draws beside it.
struct BandPainter {
    // Left of the layout's 0 (where note marks stand).
    int margin = 0;
    // Lines walked below the band, for figures that reach into it.
    int linesBelow = 0;
    // The font of a link's text; without, the text's own.
    std::function<int(const LayoutWalk&)> linkFont;
    // The colour of a link's text; without, the "Jump" colour.
    std::function<COLORREF(const LayoutWalk&)> linkColour;
    // Hears of the area each drawn text of a link covers.
    std::function<void(const RECT& area, const LayoutWalk&)> linkArea;
    // Draws a figure; the text's font is selected again after.
    std::function<void(CDC& dc, CommandStringFigure& figure, const LayoutWalk&)> figure;
    // Hears of the items of the other kinds (rules, pages).
    std::function<void(CDC& dc, const CommandStringCursor&, const LayoutWalk&)> otherItem;
};

// A mark of a note on the text: the note's index among the node's and the mark's rectangle.
struct NoteMark {
    int index = 0;
    RECT rect{};
};

class MarkupWnd : public GuiControl {
public:
    // The id the window is made with: the control's id, or none (0).
    enum class WindowId { Control, None };

    MarkupWnd(const RECT& rect, int controlId, WindowId windowId = WindowId::Control)
        : GuiControl(rect, controlId), windowId_(windowId)
    {
    }
    // Ends placing a note (closing the placing dialog), then deletes the fonts.
    ~MarkupWnd() override;

    // Creates the window at the control's rectangle less the scroll origin.
    bool create(CWnd* parent, POINT origin) override;

    // Placing a note: the pointer is a cross and the main window's tool bar is off until it
    // ends; keys move the pointer (Enter clicks) meanwhile.
    void startPlacingNote();
    void endPlacingNote();
    bool isPlacingNote() const { return placingNote_; }
    // While placing, the key moves the pointer; false when no note is being placed.
    bool keyWhilePlacingNote(UINT key);

protected:
    // How the window's resize leaves its picture.
    enum class Redraw { No, Yes };
    // The view the window stands in after a layout: its content rectangle, and its scroll range
    // (which a view being filled takes from the content when the filling ends).
    struct ViewFit {
        RECT content{};
        SIZE scroll{};
        bool toTop = false;  // the view scrolls to its top
    };
    // The window takes `window` as its rectangle and that size (kept in place); a GuiView
    // parent takes the fit.
    void fitToLayout(const RECT& window, const ViewFit& view, Redraw redraw = Redraw::No);
    // The fit of a text `width` wide whose last line is at `bottom`: the window that large and
    // room for the view's scroll bars (in place), the text the view's content and scroll range.
    void fitAroundText(int width, int bottom);

    // The part of the window that the view shows: from the view's scroll position, less the
    // window's top in the view's content, to a view's client size further (the whole client
    // area when the parent is no view).
    RECT visibleBand(int windowTop);
    // Fills the window with the window colour and draws the layout, when there is one, in the
    // window text colour (see drawLayout; `bottom` is the window's).
    void paintLayout(CDC& dc, CommandString* layout, const PlaceFigure& placeFigure = {});
    // Fills the band with the window colour and draws the items from the line above it down to
    // the painter's lines below it (or the content's end): texts in their fonts, links in the
    // painter's font and colour, figures and other items by the painter.
    void paintBand(CDC& dc, CommandString& layout, const RECT& band, const BandPainter& painter);

    // The marks of the node's notes beside a layout, `left` from the window's left: each at the
    // line of its text offset, a mark that would cover an earlier one half a mark lower, none
    // lower than a mark below the text.
    std::vector<NoteMark> noteMarks(const DbNode& node, CommandString* layout, int left = 0) const;
    // The marks as keyboard stops of the window's links (the note's index their row), each with
    // the key `keyOf` gives it, `width` wide from the left (its own width when 0); the marks
    // below `lowest` are left out.
    void addNoteLinks(const std::vector<NoteMark>& marks, const std::function<int(const NoteMark&)>& keyOf,
                      int width = 0, int lowest = INT_MAX);
    // Draws the marks that reach into the band; each drawn one's area goes into `areas`.
    void drawNoteMarks(CDC& dc, const std::vector<NoteMark>& marks, const RECT& band,
                       JumpStore* areas);
    // The click that places the note: placing ends, the main window hears of it, and a note on
    // the node is made at the text offset of the line clicked (with the picture of the other
    // pane when it shows one of the node's).
    void placeNote(const DbNode& node, CommandString* layout, int y, std::int32_t imageId = 0);

    std::unique_ptr<GdiFont> fonts_;

private:
    WindowId windowId_;
    bool placingNote_ = false;
};

}  // namespace kez
