/*
 * Draws text already laid out as a command string, a sequence of items that set position, font and
 * link state or carry text and figures. drawLayout paints it plainly from the start, while
 * paintBand draws a band and lets a BandPainter choose link fonts and colours and collect link
 * areas. The window also fits itself and its GuiView to the layout. For notes, a placing mode
 * lasts from startPlacingNote to endPlacingNote, placeNote turns the chosen height into a text
 * offset, and noteMarks works out where the marks of existing notes stand.
 */
#include "shell/features/MarkupWnd.h"

#include <algorithm>

#include "data/DbNode.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/GuiView.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

// Page fonts that own the memory device context they measure on, made before them and deleted
// after them.
struct MeasuringContext {
    HDC dc = CreateCompatibleDC(nullptr);
    ~MeasuringContext()
    {
        if (dc)
            DeleteDC(dc);
    }
};

// Bases are built in the order listed and destroyed in reverse, so the device context exists when
// GdiFont receives it. A member could not do this, because members are built after the bases.
class PageFonts : private MeasuringContext, public GdiFont {
public:
    explicit PageFonts(int pointOffset) : GdiFont(MeasuringContext::dc, pointOffset) {}
};

}  // namespace

std::unique_ptr<GdiFont> makeFonts() { return makeFonts(userFontOffset()); }

std::unique_ptr<GdiFont> makeFonts(int pointOffset) { return std::make_unique<PageFonts>(pointOffset); }

void drawLayout(CDC& dc, CommandString& layout, GdiFont& fonts, int bottom,
                const PlaceFigure& placeFigure)
{
    CommandStringCursor cursor(layout);
    HGDIOBJ oldFont = nullptr;
    int x = 0, y = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        switch (cursor.kind()) {
        case XItem: x = cursor.value(); break;
        case LineItem: y = cursor.value(); break;
        case FontItem:
            if (HFONT handle = fonts.handle(cursor.value())) {
                HGDIOBJ was = dc.SelectObject(handle);
                // The first call returns the font the device context came with, later ones return
                // fonts of this layout; so the first is kept and put back at the end.
                if (!oldFont)
                    oldFont = was;
            }
            break;
        case TextItem:
            if (y <= bottom) {
                const std::string& text = cursor.item()->text();
                dc.TextOut(x, y, text.c_str(), static_cast<int>(text.size()));
            }
            break;
        case FigureItem:
            if (placeFigure)
                placeFigure(cursor.item()->figure(), x, y);
            break;
        default: break;
        }
        // The walk can stop below the visible part when there is nothing but text to draw. With a
        // placeFigure callback it goes on, so figures further down are placed too.
        if (y > bottom && !placeFigure)
            break;
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

// Position, font and link persist from one item to the next, so items must be taken in order. The
// margin is added to layout x values: 40 with a margin of 10 becomes 50. A link item with a null
// element ends the link.
void LayoutWalk::take(const CommandStringCursor& cursor)
{
    const CommandStringItem* item = cursor.item();
    switch (cursor.kind()) {
    case XItem: x = cursor.value() + margin; break;
    case LineItem: y = cursor.value(); break;
    case FontItem: font = cursor.value(); break;
    case HyperlinkItem:
        link = item->element();
        inHyperlink = link != nullptr;
        break;
    case MetalinkItem:
        link = item->element();
        inHyperlink = false;
        break;
    default: break;
    }
}

MarkupWnd::~MarkupWnd()
{
    // endPlacingNote is not run here, so the dialog and the tool bar are dealt with directly when
    // the window goes while a note is being placed.
    if (placingNote_) {
        if (AnnotationDialogs* annotations = annotationDialogs())
            annotations->closeAnnotationPlaceDialog();
        enableToolBarForPlacing(false);
    }
}

bool MarkupWnd::create(CWnd* parent, POINT origin)
{
    static const char* const windowClass = AfxRegisterWndClass(CS_PARENTDC | CS_DBLCLKS);
    const UINT id = windowId_ == WindowId::Control ? controlId_ : 0;
    return CreateEx(0, windowClass, "", style_, windowRectAt(rect_, origin), parent, id) != FALSE;
}

void MarkupWnd::fitToLayout(const RECT& window, const ViewFit& fit, Redraw redraw)
{
    rect_ = window;
    if (auto* view = dynamic_cast<GuiView*>(GetParent())) {
        // During an update the content rectangle is enough, because the view's endUpdate makes the
        // scroll range from it; outside one the range is set at once.
        view->setContentRect(fit.content);
        if (!view->isUpdating())
            view->SetScrollSizes(MM_TEXT, CSize(fit.scroll.cx, fit.scroll.cy), GuiView::kPageSize,
                                 GuiView::kLineSize);
        if (fit.toTop)
            view->ScrollToPosition(POINT{0, 0});
    }
    UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (redraw == Redraw::No)
        flags |= SWP_NOREDRAW;
    SetWindowPos(nullptr, 0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top, flags);
}

void MarkupWnd::fitAroundText(int width, int bottom)
{
    // With scroll bar metrics of 17, a text 300 wide and 500 high gets a window of 317 by 517,
    // while the content and scroll sizes stay 300 by 500.
    fitToLayout(RECT{rect_.left, rect_.top, rect_.left + width + GetSystemMetrics(SM_CXVSCROLL),
                     rect_.top + bottom + GetSystemMetrics(SM_CYHSCROLL)},
                {RECT{0, 0, width, bottom}, SIZE{width, bottom}});
}

RECT MarkupWnd::visibleBand(int windowTop)
{
    RECT band{};
    GetClientRect(&band);
    if (auto* view = dynamic_cast<GuiView*>(GetParent())) {
        CRect client;
        view->GetClientRect(&client);
        POINT scrolled = view->GetScrollPosition();
        // The band is in this window's coordinates: for a window at 50 in a view scrolled to 200
        // and 400 high, it runs from 150 to 550. Scrolled to 20, it begins at 0, not at -30.
        int top = std::max(0, static_cast<int>(scrolled.y) - windowTop);
        band = RECT{0, top, client.Width() + scrolled.x, top + client.Height()};
    }
    return band;
}

void MarkupWnd::paintLayout(CDC& dc, CommandString* layout, const PlaceFigure& placeFigure)
{
    CRect band;
    GetClientRect(&band);
    const ColorTable& c = colors();
    dc.FillSolidRect(&band, c.window);
    if (!layout)
        return;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(c.windowText);
    drawLayout(dc, *layout, *fonts_, band.bottom, placeFigure);
}

void MarkupWnd::paintBand(CDC& dc, CommandString& layout, const RECT& band,
                          const BandPainter& painter)
{
    const ColorTable& c = colors();
    dc.FillSolidRect(&band, c.window);
    dc.SetBkMode(TRANSPARENT);

    CommandStringCursor cursor(layout);
    int bottom = std::min<int>(band.bottom, cursor.end());
    if (band.top > 0)
        cursor.seek(band.top);
    int linesLeft = painter.linesBelow;
    HGDIOBJ oldFont = nullptr;
    int selected = -1;
    auto selectFont = [&](int number) {
        HFONT handle = fonts_->handle(number);
        if (!handle || number == selected)
            return;
        HGDIOBJ was = dc.SelectObject(handle);
        if (!oldFont)
            oldFont = was;
        selected = number;
    };
    LayoutWalk walk;
    walk.margin = painter.margin;
    walk.x = painter.margin;
    walk.y = cursor.currentY();
    walk.font = fonts_->defaultFont();
    selectFont(walk.font);
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        walk.take(cursor);
        int kind = cursor.kind();
        // The counter goes down just for lines below the bottom. With linesBelow at 2, two such
        // lines are drawn and the third ends the loop; with 0 the first one does.
        if (kind == LineItem && walk.y > bottom && linesLeft-- == 0)
            break;
        switch (kind) {
        case XItem:
        case LineItem:
        case HyperlinkItem:
        case MetalinkItem: break;
        case FontItem: selectFont(walk.font); break;
        case TextItem: {
            const std::string& text = cursor.item()->text();
            int font = walk.link && painter.linkFont ? painter.linkFont(walk) : walk.font;
            selectFont(font);
            COLORREF colour = c.windowText;
            if (walk.link)
                colour = painter.linkColour ? painter.linkColour(walk) : c.jump;
            dc.SetTextColor(colour);
            dc.TextOut(walk.x, walk.y, text.c_str(), static_cast<int>(text.size()));
            if (walk.link && painter.linkArea) {
                // The width and line height come from the current font of fonts_, not from the one
                // selected into dc, so a link font must be set here too.
                fonts_->setCurrentFont(font);
                painter.linkArea(RECT{walk.x, walk.y, walk.x + fonts_->textWidth(text),
                                      walk.y + fonts_->lineHeight()},
                                 walk);
            }
            selectFont(walk.font);
            break;
        }
        case FigureItem:
            if (CommandStringFigure* figure = cursor.item()->figure(); figure && painter.figure) {
                painter.figure(dc, *figure, walk);
                // The figure callback draws on the same device context and may leave another font
                // selected, so the remembered number is dropped to force a new selection.
                selected = -1;
                selectFont(walk.font);
            }
            break;
        default:
            if (painter.otherItem)
                painter.otherItem(dc, cursor, walk);
            break;
        }
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}

void MarkupWnd::startPlacingNote()
{
    placingNote_ = true;
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    enableToolBarForPlacing(true);
}

void MarkupWnd::endPlacingNote()
{
    if (!placingNote_)
        return;
    placingNote_ = false;
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    enableToolBarForPlacing(false);
}

// True means that the key is used up, whatever handleKey made of it.
bool MarkupWnd::keyWhilePlacingNote(UINT key)
{
    if (!placingNote_)
        return false;
    handleKey(key);
    return true;
}

std::vector<NoteMark> MarkupWnd::noteMarks(const DbNode& node, CommandString* layout,
                                           int left) const
{
    std::vector<NoteMark> marks;
    const AppCommandSeams& seams = appCommandSeams();
    if (!layout || node.empty() || node.id() == -1 || !seams.nodeAnnotationCount ||
        !seams.nodeAnnotationTextOffset)
        return marks;
    int count = seams.nodeAnnotationCount(node);
    SIZE size = bitmapSize(findBitmap("ANNOTATE"));
    if (count <= 0 || size.cy <= 0)
        return marks;
    CommandStringCursor cursor(*layout);
    int lowest = cursor.end() + size.cy;
    for (int i = 0; i < count; ++i) {
        int y = cursor.lineOfOffset(seams.nodeAnnotationTextOffset(node, i));
        // Notes on one line step down by half the bitmap's height: with height 16, three notes at
        // 100 get tops of 100, 108 and 116. The scan starts again after a move, because the new
        // top may meet a mark looked at before. The minimum step of 1 keeps the loop moving when
        // half the height is 0.
        for (bool moved = true; moved;) {
            moved = false;
            for (const NoteMark& mark : marks)
                if (mark.rect.top == y) {
                    y += std::max(1, static_cast<int>(size.cy) / 2);
                    moved = true;
                }
        }
        // Applied after the search for a free top, so marks that reach the limit can share it.
        y = std::min(y, lowest);
        marks.push_back({i, RECT{left, y, left + size.cx, y + size.cy}});
    }
    return marks;
}

void MarkupWnd::addNoteLinks(const std::vector<NoteMark>& marks,
                             const std::function<int(const NoteMark&)>& keyOf, int width,
                             int lowest)
{
    for (const NoteMark& mark : marks) {
        if (mark.rect.top > lowest)
            continue;
        auto link = std::make_unique<KbJumpLink>();
        link->kind = kAnnotationMark;
        link->rect = mark.rect;
        // A positive width replaces the bitmap's width; otherwise the link covers just the mark.
        if (width > 0)
            link->rect.right = link->rect.left + width;
        link->key = keyOf(mark);
        link->row = mark.index;
        addJumpLink(std::move(link));
    }
}

void MarkupWnd::drawNoteMarks(CDC& dc, const std::vector<NoteMark>& marks, const RECT& band,
                              JumpStore* areas)
{
    HBITMAP bitmap = findBitmap("ANNOTATE");
    if (!bitmap)
        return;
    for (const NoteMark& mark : marks) {
        // A mark wholly outside the band is neither drawn nor added to areas.
        if (mark.rect.bottom < band.top || mark.rect.top > band.bottom)
            continue;
        platform::gui::drawBitmap(dc, bitmap, mark.rect.left, mark.rect.top);
        if (areas)
            areas->add(std::make_unique<AAnnotationlink>(mark.rect, mark.index));
    }
}

void MarkupWnd::placeNote(const DbNode& node, CommandString* layout, int y, std::int32_t imageId)
{
    // Placing ends before anything else, so the mode is over even when there is no layout to
    // attach the note to.
    endPlacingNote();
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kCloseAnnotationPlaceCommand);
    if (!layout)
        return;
    // The note is created at a text offset, not at a height; noteMarks goes the other way, from
    // offsets to heights, with lineOfOffset.
    int offset = CommandStringCursor(*layout).offsetAtLine(y);
    if (appCommandSeams().createArticleAnnotation)
        appCommandSeams().createArticleAnnotation(node, offset, imageId);
}

}  // namespace kez
