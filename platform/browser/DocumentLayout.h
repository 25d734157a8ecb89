#pragma once
// The layout of a document: litehtml's element tree built from our document tree (no second
// parse), with the page's style sheets, HTML's presentational attributes turned into style
// (colours, table spacing and padding, sizes, alignment), and form fields as boxes drawn by the
// control. After the document changes only the changed part is built again (an element's
// content, or the element, or for table structure the whole table) before the page is laid out
// anew, only the blocks around the changes when nothing outside them can move. Answers geometry
// in document coordinates (layout pixels from the top-left of the page) and what lies at a point.

#include <litehtml/litehtml.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/browser/Dom.h"
#include "platform/browser/PageContainer.h"

namespace platform::browser {

// Bounds of the layout for hostile pages.
struct LayoutLimits {
    int maxLength = 20000;                  // px of a width or height attribute
    int maxSpan = 1000;                     // colspan and rowspan
    long long maxTableCells = 250000;       // rows times columns: above it spans count as 1
    // Past this many tables inside each other a table's parts are left out and their content
    // stands in their place: the layout of a table measures its cells more than once, so its
    // time grows as a power of the nesting.
    int maxTableNesting = 8;
};

// What the layouts of one page's frames may take together (the browser's page; a layout made
// alone has a budget of its own): the memory of their boxes of text, and the work of matching
// their style rules (MatchingBudget). A word or blank of text is a box of a few hundred bytes, so
// a page of short words would take a hundred times its size; past the memory the rest of the
// text is left out. Memory comes back with the boxes a layout lets go; work comes back when
// another document replaces the layout's (styling the document again, when its style sheets
// arrive or it changes, stays spent). 128 MB hold some 400,000 words and blanks, a megabyte of
// prose and more; the matching steps take a few seconds, and a page of many frames takes no more.
struct LayoutBudget {
    static constexpr long long kMaxTextBytes = 128LL << 20;
    static constexpr long long kMaxMatchingSteps = 50'000'000;
    long long textBytesLeft = kMaxTextBytes;
    long long matchingStepsLeft = kMaxMatchingSteps;
};

// Where the keyboard focus is, and the text selection (a caret when empty) of the field that
// had it last, for drawing fields. Offsets are bytes of the field's UTF-8 value.
struct FieldState {
    const Element* focused = nullptr;
    const Element* selectionOwner = nullptr;
    size_t selectionStart = 0;
    size_t selectionEnd = 0;
    bool caretVisible = true;
};

class DocumentLayout {
public:
    // A layout follows the document's changes (the screen's), or is built once and leaves the
    // changes to the others (a printout's).
    enum class Watch { Changes, Once };

    // `budget` is shared with the layouts of the other frames of the page; null: one of its own.
    explicit DocumentLayout(PageResources* resources, LayoutLimits limits = {},
                            Watch watch = Watch::Changes, LayoutBudget* budget = nullptr);
    ~DocumentLayout();
    DocumentLayout(const DocumentLayout&) = delete;
    DocumentLayout& operator=(const DocumentLayout&) = delete;

    // Builds the layout of a document; `baseUrl` resolves its links, pictures and style sheets.
    void setDocument(std::shared_ptr<Document> document, const std::string& baseUrl);
    const std::shared_ptr<Document>& document() const { return document_; }
    const std::string& baseUrl() const { return container_->baseUrl(); }

    // Lays the page out for a viewport width (a page may be wider); does nothing when neither
    // the document, its pictures nor the width changed since the last time.
    void layout(int width, int viewportHeight);
    // Something the layout depends on changed (a style sheet arrived).
    void invalidate() { dirty_ = true; }
    // A picture arrived: the page is laid out again only when an element takes its size.
    void pictureArrived(const std::string& url)
    {
        if (container_->sizedByPicture(url))
            dirty_ = true;
    }
    // Builds everything again at the next layout (the page's style sheets changed).
    void rebuild() { rebuild_ = true; }
    bool needsLayout() const;
    int width() const;
    int height() const;
    // Whether the document was laid out since it was set.
    bool laidOut() const { return laidOut_; }
    // A low estimate of the page's height at a width, from the amount of its text, for what
    // depends on the height before the first layout (the window's scroll bar).
    int leastHeight(int width) const;
    // How many times the page was laid out, whole or in part; how many of them only the blocks
    // a change was in.
    int layoutCount() const { return layoutCount_; }
    int partLayoutCount() const { return partLayoutCount_; }

    // Draws the part of the page inside `clip` (layout coordinates).
    void paint(const PaintTarget& target, const RECT& clip);
    // The colour the page's background shows (the html or else the body background).
    COLORREF canvasColour() const;

    // An element's border box; nullopt when it has no box (not shown, or not laid out).
    std::optional<RECT> borderBox(const Element& element) const;
    // Its padding box: what clientWidth and clientHeight measure.
    std::optional<RECT> paddingBox(const Element& element) const;
    // The nearest positioned ancestor, table cell or table, else the body.
    Element* offsetParent(const Element& element) const;
    // The innermost element at a document point; null outside the page.
    Element* elementAt(int x, int y) const;
    // Vertical extents of the page's lines and pictures, for breaking it into printed pages.
    std::vector<std::pair<int, int>> lineExtents() const;

    // What the layout left out at its budget since the document was last built whole: rules
    // that used up their share of matching (MatchingBudget), whether a styling pass ran out of
    // the page's share (the elements styled after that lack the page's rules), and the words
    // and blanks of text past the page's memory.
    struct LeftOut {
        int rules = 0;
        bool cut = false;
        long long textBoxes = 0;
    };
    const LeftOut& leftOut() const { return leftOut_; }

    FieldState& fieldState() { return fields_; }
    const FieldState& fieldState() const { return fields_; }
    PageContainer& container() { return *container_; }
    // The font form fields are drawn in.
    litehtml::uint_ptr fieldFont();

private:
    class Builder;

    // Part of the document built again after a change: an element whole, or its content.
    struct Rebuild {
        const Element* element;
        bool whole;
    };

    void buildAll();
    // Lets go of the element tree; it is freed in the background.
    void dropTree();
    // The cost of a box of text against the budget's memory: the box, its place in its parent
    // and its line, and its text where it outgrows the string's own room.
    static long long textBoxBytes(std::string_view text);
    // A box of text as the budget allows; false when it is left out, as every later box of the
    // same build is once one is.
    bool takeTextBox(std::string_view text, bool& full);
    // Gives back the memory of the text boxes in a subtree about to be let go.
    void giveBackText(const litehtml::element& element);
    // Gives back the work of styling the document.
    void giveBackMatching();
    // What the document's changes build again; nullopt when the whole page is built again.
    std::optional<std::vector<Rebuild>> plannedChanges();
    void apply(const std::vector<Rebuild>& work);
    // Applies the changes and lays out again only the blocks they are in; false when that
    // could move anything outside them (the page is then laid out whole).
    bool applyInPlace(const std::vector<Rebuild>& work);
    void replaceElement(const Element& element);
    void replaceChildren(const Element& element);
    void collectStyleSheets();
    // Styles freshly built elements and the subtrees below them.
    void styleSubtrees(const std::vector<litehtml::element::ptr>& elements);
    // A node's element in this layout. The node holds the element of the layout that follows
    // its document's changes (the screen's); a layout built once (a printout's) keeps its own,
    // so that it leaves the screen's layout in place.
    litehtml::element::ptr layoutOf(const Node& node) const;
    void remember(const Node& node, const litehtml::element::ptr& element);
    Element* elementOf(const litehtml::element* element) const;

    PageResources* resources_;
    LayoutLimits limits_;
    Watch watch_;
    std::unique_ptr<PageContainer> container_;
    std::shared_ptr<Document> document_;
    litehtml::document::ptr html_;
    litehtml::css styles_;
    // Style attributes parsed once per distinct text, which our elements point to.
    std::unordered_map<std::string, litehtml::style> parsedStyles_;
    std::unordered_map<const litehtml::element*, std::weak_ptr<Element>> nodes_;
    std::unordered_map<const Node*, std::weak_ptr<litehtml::element>> ownElements_;  // built once
    FieldState fields_;
    LayoutBudget ownBudget_;
    LayoutBudget* budget_;
    // What the layout holds of its budget: the memory of its tree's text boxes, and the work of
    // styling its document since it was set.
    long long textBytes_ = 0;
    long long matchingSteps_ = 0;
    LeftOut leftOut_;
    litehtml::uint_ptr fieldFont_ = 0;
    int width_ = -1;
    int layoutCount_ = 0;
    int partLayoutCount_ = 0;
    int viewportHeight_ = 0;
    bool dirty_ = true;
    bool rebuild_ = false;
    bool laidOut_ = false;
    // Whether our elements know how far their content reaches since the last layout.
    bool reachMeasured_ = false;
};

}  // namespace platform::browser
