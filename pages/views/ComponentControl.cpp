/*
 * Builds a list of sub-component links as a string of control sequences and names, lays that
 * string out in columns, then paints it and answers clicks from the result. setNode writes the
 * string; layout fits the control to its parent, tries column counts, places the column breaks and
 * rebuilds the keyboard links. Painting and the keyboard links both read the layout through
 * walkColumn, which turns layout positions into control positions. Painting also refills the mouse
 * areas that the cursor and clicks are tested against. A node may be set before the window exists,
 * because OnCreate makes the fonts and then lays out the waiting text.
 */
#include "pages/views/ComponentControl.h"

#include <algorithm>

#include "pages/CommandString.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr char kCsi = '\x9b';
// Rows of the list: the text size of the row, bold, indented four widths of "0" for the arrow.
constexpr int kRowSize = 10;
constexpr int kCaptionSize = 12;
// Columns are at least this many widths of "0" wide; at most three.
constexpr int kColumnZeros = 33;
constexpr int kMostColumns = 3;
// Nodes with more children start with two columns.
constexpr int kManyChildren = 50;

// Puts the parameter between spaces after the introducer, so sequence(10, 'C') gives the byte 0x9b
// followed by " 10 C".
std::string sequence(int parameter, char final)
{
    return std::string(1, kCsi) + " " + std::to_string(parameter) + " " + final;
}

// 0 not visited, 1 the node visited last, 2 visited before.
int visitState(std::int32_t id)
{
    FeatureStack* features = featureStack();
    if (!features)
        return 0;
    // Asked before isVisited, so a node that answers to both gets 1 and not 2.
    if (features->isLastVisited(id))
        return 1;
    return features->isVisited(id) ? 2 : 0;
}

const char* arrowName(int state)
{
    switch (state) {
    case 0: return "arrow";
    case 1: return "arrowlast";
    case 2: return "arrowRead";
    default: return nullptr;
    }
}

}  // namespace

// One item of a column as painting and the keyboard links see it.
struct ComponentControl::Item {
    int kind = -1;
    int x = 0;  // in the control
    int y = 0;  // the line's top in the control
    int font = -1;
    const std::string* text = nullptr;
    CommandStringMetalink* link = nullptr;  // the open link (texts)
    int state = 0;                          // the row's visit state
    int column = 0;
};

BEGIN_MESSAGE_MAP(ComponentControl, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

ComponentControl::ComponentControl(DbPage* owner, const RECT& rect, LinkOwner links)
    : MarkupWnd(rect, kNoControlId), owner_(owner), links_(std::move(links))
{
}

ComponentControl::~ComponentControl()
{
    // Users go before what they use: the mouse areas hold link pointers taken from the layout, and
    // the layout was constructed on the context.
    mouseAreas_.clear();
    keyboardLinks_.clear();
    layout_.reset();
    context_.reset();
}

int ComponentControl::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // The fonts are made only here, and layout() refuses to run without them. lineHeight_ comes
    // from the caption's font and must be set before layout(), which uses it to place the rows
    // below the caption.
    fonts_ = makeFonts();
    fonts_->setCurrentFont(fonts_->selectFont(kCaptionSize, kProportionalFamily, kBold));
    lineHeight_ = fonts_->lineHeight();
    if (!text_.empty())
        layout();
    return 0;
}

// Children of a type other than 0 are skipped; the rest are appended to the owner's node list,
// which is not emptied here, so a repeated call appends them again unless the owner clears it. The
// visit state is written into the text at this point: a later layout() shows the same arrows, and
// only another setNode asks for the states afresh. The child's id becomes the link number that a
// click hands on.
void ComponentControl::setNode(const DbNode& node)
{
    node_ = node;
    text_.clear();
    text_.reserve(20000);
    text_ += sequence(1, 'C') + "\n";
    for (DbNode child = node_.firstChild(); !child.empty(); child = child.sibling(0)) {
        if (child.type() != 0)
            continue;
        if (owner_)
            owner_->nodes().push_back(child);
        text_ += sequence(kRowSize, 'C') + sequence(1, 'm') + sequence(4, 'G');
        text_ += sequence(visitState(child.id()), '@') + sequence(child.id(), '<');
        text_ += child.qualifiedName();
        text_ += sequence(0, '<') + sequence(1, 'C') + "\n\n";
    }
    layout();
}

// Parses the whole text anew at the given column width as one long column; the split into columns
// is worked out afterwards from line positions. The factories store each sequence's number, which
// is the visit state for a figure and the node id for a link.
int ComponentControl::layOut(int width)
{
    const int height = std::max(1, static_cast<int>(rect_.bottom - rect_.top));
    context_ = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, std::max(1, width),
                                               height);
    layout_ = std::make_unique<CommandString>(*context_);
    layout_->setFigureFactory([](int number) {
        auto figure = std::make_unique<CommandStringFigure>();
        figure->number = number;
        return figure;
    });
    layout_->setMetalinkFactory([](int number) {
        auto link = std::make_unique<CommandStringMetalink>();
        link->flag = 1;  // kept without a target
        link->number = number;
        return link;
    });
    layout_->parse(text_);
    return CommandStringCursor(*layout_).lastLine();
}

void ComponentControl::chooseColumns()
{
    fonts_->setCurrentFont(fonts_->defaultFont());
    const int zero = std::max(1, fonts_->textWidth("0"));
    arrowReserve_ = 3 * zero;
    const int width = rect_.right - rect_.left;
    const int height = rect_.bottom - rect_.top;
    // With a "0" 7 pixels wide a column needs 231, so a width of 800 allows 3 columns and one of
    // 400 allows 1. A node with 60 children then starts at 2 of the 3. Where the start would reach
    // the greatest count it drops to one less, but never below 1, so a smaller count is tried
    // first whenever more than one column is allowed.
    const int greatest = std::clamp(width / (kColumnZeros * zero), 1, kMostColumns);
    int first = node_.nChildren() > kManyChildren ? 2 : 1;
    if (first >= greatest)
        first = greatest - 1;
    first = std::max(1, first);
    for (int count = first; count <= greatest; ++count) {
        columns_ = count;
        // Compares the average column height with the pane, before the breaks are moved to row
        // tops, so a real column can still come out taller. If no count fits, the layout for the
        // greatest count stays in force.
        if (layOut(width / count - arrowReserve_) / count < height)
            return;
    }
}

// Each row's top: the line its arrow stands on. A column starts at a row's top, so a row is
// never split.
void ComponentControl::findColumnStarts()
{
    rowStarts_.clear();
    CommandStringCursor cursor(*layout_);
    int line = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        // The line position is remembered until a figure follows, because only a line that carries
        // an arrow begins a row; the further lines of a wrapped name give no entry.
        if (cursor.kind() == LineItem)
            line = cursor.value();
        else if (cursor.kind() == FigureItem)
            rowStarts_.push_back(line);
    }
    const int last = cursor.lastLine();
    starts_.assign(static_cast<size_t>(columns_) + 1, 0);
    starts_.back() = last;
    tallest_ = last;
    if (columns_ == 1)
        return;
    tallest_ = 0;
    for (int i = 1; i < columns_; ++i) {
        // Each break is measured from the previous real start, not from an even grid. With a
        // content end of 900, three columns and rows every 140, the first break wants 300 and gets
        // 280, the second wants 580 and gets 560. The starts become 0, 280, 560, 900, and the last
        // column is the tallest at 340.
        int wanted = last / columns_ + starts_[static_cast<size_t>(i) - 1];
        int start = rowStartAt(wanted);
        if (start <= starts_[static_cast<size_t>(i) - 1]) {
            // The row before the break is taller than a column: the column starts after it.
            auto next = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), wanted);
            // With no row left the column starts at the end of the content, which leaves it and
            // the columns after it empty.
            start = next == rowStarts_.end() ? last : *next;
        }
        starts_[static_cast<size_t>(i)] = start;
    }
    for (int i = 0; i < columns_; ++i)
        tallest_ = std::max(tallest_, starts_[static_cast<size_t>(i) + 1] -
                                          starts_[static_cast<size_t>(i)]);
}

int ComponentControl::rowStartAt(int y) const
{
    // A y exactly on a row's top yields that row; a y above the first row, or an empty list,
    // yields 0.
    auto after = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), y);
    return after == rowStarts_.begin() ? 0 : *(after - 1);
}

bool ComponentControl::layout()
{
    if (!m_hWnd || !fonts_)
        return false;
    CWaitCursor wait;
    CWnd* parent = GetParent();
    auto* view = dynamic_cast<GuiView*>(parent);
    if (parent) {
        CRect client;
        parent->GetClientRect(&client);
        int right = client.right;
        if (view)
            right -= GetSystemMetrics(SM_CXVSCROLL) + 1;
        // rect_ takes on the pane's size first because chooseColumns measures against it. The
        // control's own bottom is worked out afterwards from the tallest column.
        rect_.right = std::max(0, right);
        rect_.bottom = client.bottom;
    }
    chooseColumns();
    if (!layout_)
        return false;
    findColumnStarts();
    // One of the two extra lines is taken by the caption above the list, the other is left below
    // the tallest column.
    int bottom = rect_.top + tallest_ + 2 * lineHeight_;
    fitToLayout(RECT{rect_.left, rect_.top, rect_.right, bottom},
                {RECT{0, 0, rect_.right, bottom}, SIZE{rect_.right, bottom + 10}, true},
                Redraw::Yes);
    Invalidate();
    buildKeyboardLinks();
    return true;
}

// The item is carried from step to step, so a text arrives with the position, link and visit state
// set by the items before it. Only fonts, figures and texts reach visit; the others just update
// the item. Its text pointer refers into the layout and must not be kept beyond the next one.
void ComponentControl::walkColumn(int c, int from, int to, int columnWidth,
                                  const std::function<void(const Item&)>& visit)
{
    CommandStringCursor cursor(*layout_);
    const int start = starts_[static_cast<size_t>(c)];
    const int end = starts_[static_cast<size_t>(c) + 1];
    const int first = std::max(start, rowStartAt(std::max(start, from)));
    Item item;
    item.column = c;
    const int dx = c * columnWidth;
    // Moves the column's first row directly under the caption: with a start of 400 and a line
    // height of 20, layout y 400 becomes control y 20.
    const int dy = lineHeight_ - start;
    if (first > 0) {
        // The loop begins by stepping on, so the line item sought would be passed over; its y is
        // taken here instead.
        cursor.seek(first);
        if (cursor.kind() == LineItem)
            item.y = cursor.value() + dy;
    }
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        int kind = cursor.kind();
        const CommandStringItem* current = cursor.item();
        if (kind == LineItem) {
            if (cursor.value() >= end || cursor.value() > to)
                break;
            item.y = cursor.value() + dy;
        }
        item.kind = kind;
        switch (kind) {
        case XItem: item.x = cursor.value() + dx; break;
        case FontItem: item.font = cursor.value(); break;
        case MetalinkItem:
            item.link = static_cast<CommandStringMetalink*>(current->element());
            break;
        case FigureItem:
            item.state = current->figure() ? current->figure()->number : 0;
            break;
        case TextItem: item.text = &current->text(); break;
        default: break;
        }
        if (kind == TextItem || kind == FigureItem || kind == FontItem)
            visit(item);
    }
}

void ComponentControl::buildKeyboardLinks()
{
    int focusedKey = 0;
    bool hadFocus = false;
    // The focus is remembered by node id, since the links are about to be discarded and made
    // again, perhaps in other columns.
    if (const AJumplink* focused = keyboardLinks_.linkAt(keyboardFocus_)) {
        focusedKey = focused->key;
        hadFocus = true;
    }
    keyboardLinks_.clear();
    if (!layout_ || !fonts_)
        return;
    const int columnWidth = (rect_.right - rect_.left) / std::max(1, columns_);
    // The rows' font, also for a walk that starts after a row's font change.
    int linkFont = fonts_->selectFont(kRowSize, kProportionalFamily, kBold | kUnderline);
    for (int c = 0; c < columns_; ++c) {
        int running = 0;
        // Covers the full height of the column, unlike painting, so that links scrolled out of
        // sight can be reached from the keyboard too.
        walkColumn(c, 0, starts_.back(), columnWidth, [&](const Item& item) {
            if (item.kind == FontItem) {
                fonts_->setCurrentFont(item.font);
                linkFont = fonts_->selectFont(kRowSize, kKeepFamily, kBold | kUnderline);
                return;
            }
            if (item.kind != TextItem || !item.link)
                return;
            fonts_->setCurrentFont(linkFont);
            auto link = std::make_unique<KbJumpLink>();
            link->kind = kMetaTextLink;
            link->rect = RECT{item.x, item.y, item.x + fonts_->textWidth(*item.text),
                              item.y + fonts_->lineHeight()};
            link->key = item.link->number;
            link->column = c;
            link->row = running++;
            link->text = *item.text;
            link->fontEntry = linkFont;
            keyboardLinks_.add(std::move(link));
        });
    }
    if (hadFocus)
        selectLink(focusedKey, kMetaTextLink);
}

void ComponentControl::OnPaint()
{
    CPaintDC dc(this);
    if (!layout_ || !fonts_)
        return;
    RECT band{};
    GetClientRect(&band);
    int visibleWidth = band.right - band.left;
    if (auto* view = dynamic_cast<GuiView*>(GetParent())) {
        CRect client;
        view->GetClientRect(&client);
        POINT scrolled = view->GetScrollPosition();
        // Turns the view's scroll position into control coordinates: scrolled to 300 with the
        // control's top at 50, the visible band starts at 250.
        int top = std::max(0, static_cast<int>(scrolled.y - rect_.top));
        band = RECT{0, top, client.Width() + scrolled.x, top + client.Height()};
        visibleWidth = client.Width();
    }
    const ColorTable& colours = colors();
    dc.FillSolidRect(&band, colours.window);
    dc.SetBkMode(TRANSPARENT);
    // The areas are collected again from the rows drawn below, so they cover just what this paint
    // walks.
    mouseAreas_.clear();

    HGDIOBJ oldFont = dc.SelectObject(fonts_->handle(
        fonts_->selectFont(kCaptionSize, kProportionalFamily, kBold)));
    dc.SetTextColor(colours.windowText);
    dc.TextOut(arrowReserve_, 0, caption_.c_str(), static_cast<int>(caption_.size()));

    const int columnWidth = visibleWidth / std::max(1, columns_);
    const int rowHeight = [&] {
        fonts_->setCurrentFont(fonts_->selectFont(kRowSize, kProportionalFamily, kBold));
        return fonts_->lineHeight();
    }();
    int linkFont = fonts_->selectFont(kRowSize, kProportionalFamily, kBold | kUnderline);
    for (int c = 0; c < columns_; ++c) {
        dc.SelectObject(fonts_->handle(linkFont));
        const int start = starts_[static_cast<size_t>(c)];
        // The band is shifted into the column's part of the layout and widened by four lines. With
        // a start of 400, a band from 250 to 650 and a line height of 20, the walk covers layout y
        // 570 to 1050, which is 190 to 670 in the control.
        const int from = std::max(0, start + static_cast<int>(band.top) - 4 * lineHeight_);
        const int to = from + static_cast<int>(band.bottom - band.top) + 4 * lineHeight_;
        walkColumn(c, from, to, columnWidth, [&](const Item& item) {
            switch (item.kind) {
            case FontItem:
                fonts_->setCurrentFont(item.font);
                linkFont = fonts_->selectFont(kRowSize, kKeepFamily, kBold | kUnderline);
                dc.SelectObject(fonts_->handle(linkFont));
                break;
            case TextItem: {
                COLORREF colour = colours.windowText;
                // Last visited and visited before share one colour; only the arrow tells them
                // apart.
                if (item.link)
                    colour = item.state != 0 ? colours.visitedLink : colours.jump;
                dc.SetTextColor(colour);
                dc.TextOut(item.x, item.y, item.text->c_str(),
                           static_cast<int>(item.text->size()));
                if (item.link) {
                    // Drawing uses the font selected into the DC, while textWidth measures with
                    // the current font of fonts_, so both have to be the link font for the area to
                    // match the text.
                    fonts_->setCurrentFont(linkFont);
                    mouseAreas_.add(std::make_unique<AMetalink>(
                        RECT{item.x, item.y, item.x + fonts_->textWidth(*item.text),
                             item.y + fonts_->lineHeight()},
                        item.link));
                }
                break;
            }
            case FigureItem: {
                const char* name = arrowName(item.state);
                HBITMAP arrow = name ? findBitmap(name) : nullptr;
                if (!arrow)
                    break;
                SIZE size = bitmapSize(arrow);
                // An arrow lower than the row is centred, for example 4 pixels down for 12 in a
                // row of 20; a taller one starts at the line's top.
                int y = item.y + (size.cy < rowHeight ? (rowHeight - size.cy) / 2 : 0);
                platform::gui::drawBitmap(dc, arrow, item.x - 1 - size.cx, y);
                break;
            }
            default: break;
            }
        });
    }
    dc.SelectObject(oldFont);
    showLinkFocus(true);
}

BOOL ComponentControl::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    SetCursor(mouseAreas_.hitTest(p) ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

void ComponentControl::OnLButtonDown(UINT, CPoint point)
{
    const AJumplink* area = mouseAreas_.hitTest(point);
    // The kind is checked before the cast below, which is valid only for areas that OnPaint added
    // as AMetalink.
    if (!area || area->kind != kMetalinkArea || !links_)
        return;
    const auto& link = static_cast<const AMetalink&>(*area);
    if (link.link)
        links_(link.link->number);
}

}  // namespace kez
