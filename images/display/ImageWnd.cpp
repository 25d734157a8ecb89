/*
 * Shows one piece of an image in a scroll view, with hot spots to follow, notes to place and edit,
 * and a mouse that zooms or pans. Most of it hangs on zoom_ and modeFlags_: layout() sizes the
 * window from them, setScrollSizes() passes that size to the view, and painting and clicks convert
 * points with zoom_. Hot spots are loaded once at construction, but note marks are rebuilt by each
 * OnPaint(), so hitTest() finds only marks already painted. A pan starts in OnLButtonDown(), runs
 * on timer ticks and ends in stopPan().
 */
#include "images/display/ImageWnd.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>

#include "data/BlockType.h"
#include "data/ImageNode.h"
#include "data/KezException.h"
#include "data/NodePath.h"
#include "html/print/PrinterManager.h"
#include "images/annotations/Annotations.h"
#include "pages/CommandStringElements.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/PagePrintingResources.h"
#include "resources/kez/PageViewResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr int kMarkSize = 16;  // a note mark without the "ANNOTATE" bitmap
constexpr int kIndicatorSize = 32;
constexpr SIZE kToolImage{25, 26};
constexpr int kCaptionLeft = 350;
constexpr COLORREF kIndicatorKey = RGB(255, 0, 255);

// Cursors of the resource library.
enum : int {
    kPlacingCursor = IDC_PLACING_CURSOR,
    kPanIdleCursor = IDC_PAN_IDLE_CURSOR,
    kPanBothCursor = IDC_PAN_BOTH_CURSOR,
    kPanVerticalCursor = IDC_PAN_VERTICAL_CURSOR,
    kPanHorizontalCursor = IDC_PAN_HORIZONTAL_CURSOR,
    kLinkCursor = IDC_LINK_CURSOR,
    kZoomInCursor = IDC_ZOOM_IN_CURSOR,
    kNoZoomCursor = IDC_NO_ZOOM_CURSOR,
};

// The direction cursor of a pan's direction flags (1 up, 2 down, 4 right, 8 left).
int directionCursor(int flags)
{
    // The flags add up: up and right is 1 + 4 = 5. panStep() never sets two opposite flags, so the
    // eight cases cover every movement, and 0 tells cursorFor() to choose a cursor without a
    // direction.
    switch (flags) {
    case 1: return IDC_PAN_UP_CURSOR;
    case 5: return IDC_PAN_UP_RIGHT_CURSOR;
    case 4: return IDC_PAN_RIGHT_CURSOR;
    case 6: return IDC_PAN_DOWN_RIGHT_CURSOR;
    case 2: return IDC_PAN_DOWN_CURSOR;
    case 10: return IDC_PAN_DOWN_LEFT_CURSOR;
    case 8: return IDC_PAN_LEFT_CURSOR;
    case 9: return IDC_PAN_UP_LEFT_CURSOR;
    default: return 0;
    }
}

// The resource library's cursor of a number; the nearest standard cursor when the library has
// none.
HCURSOR cursorOf(int id)
{
    if (HINSTANCE library = AfxGetResourceHandle(); library && id)
        if (HCURSOR own = LoadCursorA(library, MAKEINTRESOURCEA(id)))
            return own;
    // The idle, zoom-in and no-zoom cursors have no standard counterpart here and become the
    // arrow, as does number 0. The range test below needs the direction cursors to be numbered
    // without gaps from up to up-left.
    const char* standard = IDC_ARROW;
    if (id == kPlacingCursor)
        standard = IDC_CROSS;
    else if (id == kLinkCursor)
        standard = IDC_HAND;
    else if (id == kPanBothCursor || (id >= IDC_PAN_UP_CURSOR && id <= IDC_PAN_UP_LEFT_CURSOR))
        standard = IDC_SIZEALL;
    else if (id == kPanVerticalCursor)
        standard = IDC_SIZENS;
    else if (id == kPanHorizontalCursor)
        standard = IDC_SIZEWE;
    return LoadCursorA(nullptr, standard);
}

// The pan indicator bitmap of the scroll directions (1 both, 2 vertical, 3 horizontal).
HBITMAP indicatorBitmap(int directions)
{
    // Each bitmap is loaded once for a library and direction and then kept, so callers must not
    // delete it. A failed load is remembered as null and not tried again.
    static std::map<std::pair<HINSTANCE, int>, HBITMAP> loaded;
    if (directions < 1 || directions > 3)
        return nullptr;
    HINSTANCE library = AfxGetResourceHandle();
    auto [at, added] = loaded.try_emplace({library, directions}, nullptr);
    // The three bitmaps must have consecutive numbers: direction 1 gives IDB_PAN_BOTH, direction 3
    // the number two above it.
    if (added && library)
        at->second = LoadBitmapA(library, MAKEINTRESOURCEA(IDB_PAN_BOTH - 1 + directions));
    return at->second;
}

double zoomStep()
{
    const int percent = getProfileInt("options", "Zoom Step", 60);
    // Zooming in divides by this and zooming out multiplies. 60 gives 0.6; values outside 1 to 99
    // fall back to that, as 0 would divide by zero and 100 would never change the zoom.
    return percent > 0 && percent < 100 ? percent / 100.0 : 0.6;
}

// A hot spot's corners turned into the shown orientation (W, H: the shown size).
RECT turnedHotSpot(const ImageHotSpot& spot, int rotation, int W, int H)
{
    // A spot {10, 20, 40, 30} is 30 wide and 10 high. Turned by 90 degrees in an image shown 200
    // wide it becomes {170, 10, 180, 40}: the left edge is 200 - 20 - 10, and width and height
    // change places.
    const int x = spot.left, y = spot.top, w = spot.right - spot.left, h = spot.bottom - spot.top;
    int l = x, t = y, rw = w, rh = h;
    switch (rotation) {
    case 90: l = W - y - h; t = x; rw = h; rh = w; break;
    case 180: l = W - x - w; t = H - y - h; break;
    case 270: l = y; t = H - x - w; rw = h; rh = w; break;
    default: break;
    }
    return RECT{l, t, l + rw, t + rh};
}

RECT scaled(const RECT& r, double zoom)
{
    // Fractions are cut off: an edge at 15 lands on 7 at a zoom of 0.5. Painting and hit tests
    // both go through here, so a click meets what is drawn.
    return RECT{static_cast<LONG>(r.left * zoom), static_cast<LONG>(r.top * zoom),
                static_cast<LONG>(r.right * zoom), static_cast<LONG>(r.bottom * zoom)};
}

bool holds(const RECT& r, POINT p)
{
    // The right and bottom edges do not belong to the area, so a point on the border of two
    // touching areas hits only one.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The area a link list lays out last wins: walk back to front.
AJumplink* lastHit(const JumpStore& store, POINT p, double zoom)
{
    JumpStoreIterator walk(store);
    // A zoom of 1.0 uses the rectangle as it stands, which note marks need because they are
    // already kept in window pixels.
    for (AJumplink* link = walk.last(); link; link = walk.previous())
        if (holds(zoom == 1.0 ? link->rect : scaled(link->rect, zoom), p))
            return link;
    return nullptr;
}

}  // namespace

PanStep panStep(POINT start, POINT cursor, bool scrollsHorizontally, bool scrollsVertically)
{
    // The first 8 pixels do nothing and each further 10 add one to the speed, cut to a whole
    // number: 17 pixels give 0, 18 give 1 and -38 give -3.
    auto speed = [](int d) { return (d < 0 ? -1 : 1) * std::max(std::abs(d) - 8, 0) / 10; };
    PanStep step;
    if (scrollsHorizontally)
        step.dx = speed(cursor.x - start.x);
    if (scrollsVertically)
        step.dy = speed(cursor.y - start.y);
    step.flags = (step.dy < 0 ? 1 : 0) | (step.dy > 0 ? 2 : 0) | (step.dx > 0 ? 4 : 0) |
                 (step.dx < 0 ? 8 : 0);
    return step;
}

BEGIN_MESSAGE_MAP(ImageWnd, AnImage)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

ImageWnd::ImageWnd(const RECT& rect, std::shared_ptr<ImageNode> image, const DbNode& owner,
                   FeatureCommands* links, const std::uint8_t* bytes, std::size_t length,
                   int kind, int piece, int rotation, std::uint32_t viewMode)
    : AnImage(rect, bytes, length, kind, rotation),
      image_(std::move(image)),
      owner_(owner),
      links_(links)
{
    modeFlags_ = viewMode;
    // Before loadHyperlinks(), which keeps only the hot spots lying on this piece.
    setPiece(piece);
    loadHyperlinks();
}

ImageWnd::~ImageWnd()
{
    // Ends the timer and the capture directly; stopPan() would also repaint and change the cursor
    // of a window that is going away.
    if (panning_ && m_hWnd) {
        KillTimer(1);
        ReleaseCapture();
    }
    // The place dialog serves this window's placing state, so it is closed along with it.
    if (placing_)
        if (AnnotationDialogs* annotations = annotationDialogs())
            annotations->closeAnnotationPlaceDialog();
}

void ImageWnd::loadHyperlinks()
{
    if (!image_ || owner_.empty())
        return;
    const int count = image_->nHyperlinks();
    for (int i = 0; i < count; ++i) {
        // Inside the loop, so that one unreadable hot spot costs only itself.
        try {
            const ImageHotSpot& spot = image_->hyperlink(static_cast<std::int16_t>(i));
            // The hot spot's kind byte is the piece it lies on, counted from 0.
            if (spot.kind != piece())
                continue;
            auto target = owner_.findNodePath(spot.target, DbNode::PathMatch::BestOrAny);
            if (!target)
                continue;
            // targets_ owns the link and the area in hyperlinks_ only points to it, so both lists
            // have to live equally long.
            auto link = std::make_unique<CommandStringHyperlink>();
            link->target = std::move(target);
            // The area is stored turned but not zoomed, so a zoom change needs no reload.
            hyperlinks_.add(std::make_unique<AHyperlink>(
                turnedHotSpot(spot, rotation(), imageWidth(), imageHeight()), link.get()));
            targets_.push_back(std::move(link));
        } catch (const KezException&) {
            // A hot spot whose target cannot be read is left out.
        }
    }
}

bool ImageWnd::create(CWnd* parent, POINT scrollOrigin)
{
    if (!AnImage::create(parent, scrollOrigin))
        return false;
    // The preferred size and mouse mode of new windows.
    const std::string size = getProfileString("options", "PreferredImageSize", "");
    // The setting holds the text of a string resource, so it is compared with the loaded strings.
    // A text that matches none leaves the mode given to the constructor.
    CString text;
    if (text.LoadString(IDS_IMAGE_SIZE_ACTUAL) && size == text.GetString()) {
        // Set before setViewMode(), whose layout() reads zoom_ in this mode.
        zoom_ = 1.0;
        setViewMode(kZoomFactor);
    } else if (text.LoadString(IDS_IMAGE_SIZE_FIT_WIDTH) && size == text.GetString()) {
        setViewMode(kFitWidth);
    } else if (text.LoadString(IDS_IMAGE_SIZE_FIT_WINDOW) && size == text.GetString()) {
        setViewMode(kFitToWindow);
    }
    const std::string mode = getProfileString("options", "PreferredImageMode", "");
    if (text.LoadString(IDS_IMAGE_MODE_ZOOM) && mode == text.GetString())
        mouseMode_ = 0;
    else if (text.LoadString(IDS_IMAGE_MODE_PAN) && mode == text.GetString())
        mouseMode_ = 1;
    return true;
}

SIZE ImageWnd::viewSize() const
{
    // The client area leaves out the scroll bars, so the size returned changes when they come or
    // go.
    CRect r;
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&r);
    return SIZE{r.Width(), r.Height()};
}

void ImageWnd::setViewMode(std::uint32_t mode)
{
    // Does not touch zoom_: the fitted modes work it out in layout(), but for kZoomFactor the
    // caller must have set it.
    modeFlags_ = mode;
    layout();
}

void ImageWnd::layout()
{
    if (!m_hWnd)
        return;
    const SIZE V = viewSize();
    CRect client;
    GetClientRect(&client);
    const int W = imageWidth(), H = imageHeight();
    if (W <= 0 || H <= 0)
        return;
    int w = W, h = H;
    // Shrinks to the view but never enlarges. An 800 x 1200 image in a 400 x 300 view first
    // becomes 400 x 600 by width, then 200 x 300 by height, for a zoom of 200 / 800 = 0.25.
    if (modeFlags_ & kFitToWindow) {
        zoom_ = 1.0;
        if (W > V.cx || H > V.cy) {
            if (W > V.cx) {
                h = static_cast<int>(static_cast<double>(V.cx) / W * H);
                w = V.cx;
            }
            if (h > V.cy) {
                w = static_cast<int>(static_cast<double>(V.cy) / h * w);
                h = V.cy;
            }
            zoom_ = std::min(1.0, static_cast<double>(w) / W);
        }
        // zoomOut() compares with this to tell that it is back at the fitted size.
        fitZoom_ = zoom_;
    } else if (modeFlags_ & kFitWidth) {
        if (W > V.cx) {
            h = static_cast<int>(std::min(1.0, static_cast<double>(V.cx) / W) * H);
            w = V.cx;
        }
        // An image still too high will bring up the vertical scroll bar, which narrows the view.
        // With a view 400 wide and a bar of 17, an 800 x 1200 image gets 382 pixels of width and
        // 573 of height.
        if (h > V.cy) {
            // Room for the vertical scroll bar and one pixel.
            const int f = V.cx - GetSystemMetrics(SM_CXVSCROLL) - 1;
            w = std::min(f, w);
            h = static_cast<int>(std::min(1.0, static_cast<double>(f) / W) * H);
        }
        zoom_ = std::min(1.0, static_cast<double>(w) / W);
        fitZoom_ = zoom_;
    } else {
        w = static_cast<int>(W * zoom_);
        h = static_cast<int>(H * zoom_);
        // An unchanged size needs no resizing or repaint.
        if (w == client.Width() && h == client.Height())
            return;
    }
    // A tiny image at a small zoom can round to 0 pixels; the window keeps at least one each way.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // The position is left alone, because the view scrolls by moving this window. The scroll sizes
    // come after, since they are read from the new client area.
    SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    setScrollSizes();
    Invalidate();
}

const std::vector<UINT>& ImageWnd::toolBarButtons()
{
    // A 0 stands for a separator, which setToolBar() swaps for ID_SEPARATOR. The commands must
    // follow the order of the pictures in the bar's bitmap.
    static const std::vector<UINT> buttons = {
        0, kZoomModeCommand, kPanModeCommand, 0, kActualSizeCommand, kFitToWindowCommand,
        kFitWidthCommand, 0, kZoomOutCommand, 0, kPrintVisibleCommand, 0, kPreviousImageCommand,
        kNextImageCommand};
    return buttons;
}

void ImageWnd::setToolBar(CToolBar* toolBar, CWnd* caption)
{
    toolBar_ = toolBar;
    caption_ = caption;
    CWnd* main = AfxGetMainWnd();
    if (!toolBar_ || !main)
        return;
    // The page hands the same bar to each of its windows, so only the first one creates it; later
    // ones just renew the caption and the place.
    if (!toolBar_->m_hWnd) {
        // Each button shows its tip and, in the status bar, its prompt.
        if (!toolBar_->Create(main,
                              WS_CHILD | WS_VISIBLE | WS_BORDER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                  CBRS_NOALIGN,
                              kToolBarId)) {
            AfxMessageBox(IDS_IMAGE_TOOLBAR_FAILED, MB_ICONERROR, IDH_IMAGE_TOOLBAR_FAILED);
            // With the pointer cleared, later placeToolBar() calls do nothing.
            toolBar_ = nullptr;
            return;
        }
        // The bar takes no side of the frame; placeToolBar() positions it by hand.
        toolBar_->SetBarStyle(toolBar_->GetBarStyle() & ~CBRS_ALIGN_ANY);
        // Buttons are 7 wider and 6 higher than their picture: 25 x 26 gives 32 x 32.
        toolBar_->SetSizes(SIZE{kToolImage.cx + 7, kToolImage.cy + 6}, kToolImage);
        std::vector<UINT> ids;
        for (UINT id : toolBarButtons())
            ids.push_back(id ? id : ID_SEPARATOR);
        toolBar_->SetButtons(ids.data(), static_cast<int>(ids.size()));
        // After the buttons: the strip is cut into as many images as there are buttons.
        toolBar_->LoadBitmap(kToolBarId);
        // A specification's caption stands in the bar.
        if (caption_ && owner_.type() == SpecificationsBlock) {
            CRect bar;
            toolBar_->GetClientRect(&bar);
            const CSize band = toolBar_->CalcFixedLayout(FALSE, TRUE);
            caption_->Create("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT,
                             CRect(kCaptionLeft, 8, GetSystemMetrics(SM_CXSCREEN) - 10, band.cy),
                             toolBar_, kCaptionId);
        }
    }
    if (caption_ && caption_->m_hWnd && image_)
        caption_->SetWindowText(image_->caption().c_str());
    placeToolBar();
}

void ImageWnd::placeToolBar()
{
    CWnd* view = GetParent();
    CWnd* main = AfxGetMainWnd();
    if (!toolBar_ || !toolBar_->m_hWnd || !view || !main)
        return;
    CRect pane;
    view->GetWindowRect(&pane);
    // The pane and the bar are compared in the main window's coordinates, as the bar is its child.
    main->ScreenToClient(&pane);
    CRect bar;
    toolBar_->GetWindowRect(&bar);
    main->ScreenToClient(&bar);
    const int band = toolBar_->CalcFixedLayout(FALSE, TRUE).cy +
                     2 * GetSystemMetrics(SM_CYBORDER) + 1;
    // Room is left when the bar already stands on the view's top edge.
    const bool roomLeft = toolBar_->IsWindowVisible() && bar.left == pane.left &&
                          bar.top == pane.top - band - 1;
    // A pane no higher than the band has no room to give, so the bar is hidden. Once the room is
    // taken, any height left for the pane will do.
    if (pane.Height() <= (roomLeft ? 0 : band)) {
        toolBar_->ShowWindow(SW_HIDE);
        return;
    }
    if (roomLeft)
        return;
    toolBar_->SetWindowPos(&CWnd::wndTop, pane.left, pane.top - 1,
                           GetSystemMetrics(SM_CXSCREEN), band, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CRect moved;
    view->GetWindowRect(&moved);
    // Moving the view takes coordinates of its own parent, which need not be the main window, so
    // the rectangle is read and converted afresh.
    view->GetParent()->ScreenToClient(&moved);
    view->SetWindowPos(nullptr, moved.left, moved.top + band, moved.Width(), moved.Height() - band,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

void ImageWnd::parentResized(int, int)
{
    // Moving the view below the bar resizes it again: that resize only lays out.
    static bool placing = false;
    if (toolBar_ && !placing) {
        placing = true;
        placeToolBar();
        placing = false;
    }
    // Only the fitted modes depend on the view's size; a chosen zoom keeps the window as it is.
    if (modeFlags_ & (kFitToWindow | kFitWidth))
        layout();
}

void ImageWnd::setScrollSizes()
{
    auto* view = dynamic_cast<CScrollView*>(GetParent());
    if (!view || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const SIZE V = viewSize();
    // A page is one view and a line a tenth of it, each at least 1: a 640 x 480 view moves by 64
    // and 48 a line.
    const SIZE page{std::max<LONG>(V.cx, 1), std::max<LONG>(V.cy, 1)};
    view->SetScrollSizes(0, SIZE{client.Width(), client.Height()}, page,
                         SIZE{std::max<LONG>(page.cx / 10, 1), std::max<LONG>(page.cy / 10, 1)});
}

// What the parent shows of the window: a scroll view scrolls by moving the window, so this is
// also the scrolled-to part.
RECT ImageWnd::visibleClientRect()
{
    CRect client;
    GetClientRect(&client);
    CWnd* parent = GetParent();
    if (!parent)
        return client;
    CRect seen;
    parent->GetClientRect(&seen);
    ::MapWindowPoints(parent->m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&seen), 2);
    RECT shown{};
    // When the window lies wholly outside the view the result is empty.
    IntersectRect(&shown, &client, &seen);
    return shown;
}

RECT ImageWnd::visibleImageRect()
{
    const RECT v = visibleClientRect();
    // Gives pixels of the image as shown, still turned: at a zoom of 0.5 a window edge at 100
    // becomes 200. zoom_ must not be 0 here.
    return RECT{static_cast<LONG>(v.left / zoom_), static_cast<LONG>(v.top / zoom_),
                static_cast<LONG>(v.right / zoom_), static_cast<LONG>(v.bottom / zoom_)};
}

// The command zooms in at every zoom: at 100 % it stays there, leaving a fitted mode.
void ImageWnd::zoomIn()
{
    // With a step of 0.6, a zoom of 0.5 becomes 0.83, while 0.56 would become 0.93 and goes
    // straight to 1.0. Anything above 0.9 does so, which saves a last tiny step and stops at full
    // size.
    double z = zoom_ / zoomStep();
    if (z > 0.9)
        z = 1.0;
    previousZoom_ = zoom_;
    CRect client;
    GetClientRect(&client);
    const SIZE V = viewSize();
    // The middle of the part in view, made a window point by adding the scroll position. A window
    // smaller than the view uses its own middle.
    POINT centre{std::min<LONG>(client.Width(), V.cx) / 2, std::min<LONG>(client.Height(), V.cy) / 2};
    if (auto* view = dynamic_cast<CScrollView*>(GetParent())) {
        const CPoint scroll = view->GetScrollPosition();
        centre.x += scroll.x;
        centre.y += scroll.y;
    }
    applyZoom(z, centre, false);
}

void ImageWnd::zoomOut()
{
    // The first zoom out goes back to the zoom before the last zoom in. That memory is then used
    // up, and further ones multiply by the step.
    double z = previousZoom_ > 0 ? previousZoom_ : zoom_ * zoomStep();
    previousZoom_ = 0;
    const SIZE V = viewSize();
    // Once the whole image fits, the mode becomes fit to window, so later resizes keep it fitted.
    // The exact comparison works because a remembered fitted zoom is a plain copy of the value in
    // fitZoom_.
    if ((V.cx >= imageWidth() * z && V.cy >= imageHeight() * z) || z == fitZoom_) {
        setViewMode(kFitToWindow);
        return;
    }
    RECT visible = visibleImageRect();
    // Halfway across the visible image part, turned back into window pixels at the zoom still in
    // force.
    POINT centre{static_cast<LONG>((visible.left + visible.right) / 2 * zoom_),
                 static_cast<LONG>((visible.top + visible.bottom) / 2 * zoom_)};
    applyZoom(z, centre, false);
}

void ImageWnd::applyZoom(double z, POINT about, bool keepUnderPointer)
{
    const int W = imageWidth();
    CRect before;
    GetClientRect(&before);
    auto* view = dynamic_cast<CScrollView*>(GetParent());
    const CPoint oldScroll = view ? view->GetScrollPosition() : CPoint();
    const int width = static_cast<int>(W * z);
    // Taken again from the whole pixel width so that zoom and window agree: 1000 pixels at 0.4567
    // give 456 and thus 0.456. It never passes 1.0.
    zoom_ = W > 0 ? std::min(1.0, static_cast<double>(width) / W) : 1.0;
    modeFlags_ = kZoomFactor;
    layout();
    CRect after;
    GetClientRect(&after);
    // Without a change of size, or without a size to compare with, there is nothing to scroll to.
    if (after.Size() == before.Size() || !view || before.Width() == 0 || before.Height() == 0)
        return;
    const double ex = static_cast<double>(after.Width()) / before.Width();
    const double ey = static_cast<double>(after.Height()) / before.Height();
    const SIZE V = viewSize();
    // The point is in window pixels from before the change. Going from 400 to 800 wide with the
    // point at 150 and the scroll at 50, it stood at 100 in the view; 2 * 150 + 50 - 150 = 200
    // leaves it at 100. Without the pointer, 300 less half the view puts it in the middle.
    double x = keepUnderPointer ? ex * about.x + oldScroll.x - about.x : ex * about.x - V.cx / 2.0;
    double y = keepUnderPointer ? ey * about.y + oldScroll.y - about.y : ey * about.y - V.cy / 2.0;
    if (x < 0 || after.Width() < V.cx)
        x = 0;
    if (y < 0 || after.Height() < V.cy)
        y = 0;
    view->ScrollToPosition(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
}

AJumplink* ImageWnd::hitTest(POINT point)
{
    // Marks come first because they are painted over the hot spots. They are in window pixels and
    // hot spots in image pixels, hence the two zooms.
    if (AJumplink* mark = lastHit(marks_, point, 1.0))
        return mark;
    return lastHit(hyperlinks_, point, zoom_);
}

void ImageWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    paintBitmap(dc.m_hDC, client);

    // Hot spots: white pixels take the tint, black ones stay black.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(64, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc.m_hDC, pen);
    HGDIOBJ oldBrush = SelectObject(dc.m_hDC, brush);
    const int oldRop = SetROP2(dc.m_hDC, R2_MASKPEN);
    JumpStoreIterator walk(hyperlinks_);
    for (AJumplink* link = walk.first(); link; link = walk.next()) {
        const RECT r = scaled(link->rect, zoom_);
        Rectangle(dc.m_hDC, r.left, r.top, r.right, r.bottom);
    }
    SetROP2(dc.m_hDC, oldRop);
    // A pen or brush must be out of the device context before it can be deleted.
    SelectObject(dc.m_hDC, oldPen);
    SelectObject(dc.m_hDC, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);

    // Note marks and their keyboard stops, rebuilt at every paint: a mark where it shows, a stop
    // for every note of the piece; the focus stays on the stop of the note it was on.
    const RECT visible = visibleClientRect();
    int focusedKey = 0;
    bool focused = false;
    // Read before the lists are cleared, since the current link is a place in the list about to be
    // rebuilt.
    if (const AJumplink* link = keyboardLinks_.linkAt(currentLink())) {
        focusedKey = link->key;
        focused = true;
    }
    marks_.clear();
    keyboardLinks_.clear();
    if (panning_)
        paintIndicator(dc.m_hDC);
    if (!image_)
        return;
    HBITMAP markBitmap = findBitmap("ANNOTATE");
    BITMAP info{};
    if (markBitmap)
        GetObjectA(markBitmap, sizeof info, &info);
    // Marks keep their size at every zoom; only their place is scaled.
    const int mw = markBitmap ? info.bmWidth : kMarkSize, mh = markBitmap ? info.bmHeight : kMarkSize;
    const int count = countNodeAnnotations(*image_);
    for (int n = 0; n < count; ++n) {
        auto* note = dynamic_cast<ImageAnnotation*>(findNodeAnnotation(*image_, n));
        if (!note || note->piece() != piece())
            continue;
        // Centres the mark on the note: at 100 with a zoom of 0.5 and a 16 pixel mark, the left
        // edge is 50 - 8 = 42.
        const int x = static_cast<int>(note->x() * zoom_) - mw / 2;
        const int y = static_cast<int>(note->y() * zoom_) - mh / 2;
        const RECT mark{x, y, x + mw, y + mh};
        RECT shown{};
        if (IntersectRect(&shown, &mark, &visible)) {
            if (markBitmap) {
                HDC memory = CreateCompatibleDC(dc.m_hDC);
                HGDIOBJ old = SelectObject(memory, markBitmap);
                BitBlt(dc.m_hDC, x, y, mw, mh, memory, 0, 0, SRCCOPY);
                SelectObject(memory, old);
                DeleteDC(memory);
            } else {
                HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
                FillRect(dc.m_hDC, &mark, yellow);
                DeleteObject(yellow);
                FrameRect(dc.m_hDC, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            // Only marks in view are added for clicking. Their key is the note's number in the
            // node, which OnLButtonDown() uses to find the note again.
            marks_.add(std::make_unique<AAnnotationlink>(mark, n));
        }
        // Added for notes out of view as well, so the keyboard can reach them.
        auto stop = std::make_unique<KbJumpLink>();
        stop->kind = kAnnotationMark;
        stop->rect = mark;
        // The key must be formed alike at every paint, because the focus is put back by looking
        // for it.
        stop->key = note->y() + n;
        addJumpLink(std::move(stop));
    }
    if (focused)
        selectLink(focusedKey, kAnnotationMark);
    showLinkFocus(true);
}

void ImageWnd::OnLButtonDown(UINT, CPoint point)
{
    // The order of the tests decides what a click means: placing a note comes first, then a link,
    // then zooming, then panning.
    if (placing_) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, kEndPlacingCommand);
        // Placing lasts for one click and is over before the note is made. The click is turned
        // into image pixels: 120 at a zoom of 0.5 becomes 240.
        placing_ = false;
        placeAnnotation(POINT{static_cast<LONG>(point.x / zoom_), static_cast<LONG>(point.y / zoom_)});
        return;
    }
    if (AJumplink* link = hitTest(point)) {
        if (link->kind == kAnnotationArea) {
            // The key dates from the last paint, so the note is looked up anew and may no longer
            // be there.
            if (Annotation* note = image_ ? findNodeAnnotation(*image_, link->key) : nullptr)
                note->edit();
            Invalidate();
            return;
        }
        auto* hyperlink = static_cast<AHyperlink*>(link);
        try {
            // Finding or showing the target may fail in the data base; the error is reported there
            // and does not leave the message handler.
            if (links_ && hyperlink->link && hyperlink->link->target)
                links_->jumpTo(hyperlink->link->target->toDbNode());
        } catch (const KezException& e) {
            if (OpenData* data = openData())
                data->handleDbError(&e);
        }
        return;
    }
    // Zoom mode, or a fitted image: the click zooms in when the button comes up.
    if (mouseMode_ == 0 || isFitToWindow()) {
        clicked_ = true;
        return;
    }
    // A second click ends a pan that was kept going after a click without movement.
    if (panning_) {
        stopPan();
        return;
    }
    // The capture keeps the mouse messages coming when the pointer leaves the window, so the
    // button release is seen.
    SetCapture();
    // Kept in view coordinates, which stand still while the window is scrolled beneath them.
    panStart_ = viewPoint(point);
    panning_ = true;
    const RECT area = indicatorArea();
    InvalidateRect(&area, FALSE);
    SetTimer(1, 100);
}

void ImageWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    // A quick second click is a click of its own: it zooms again or ends the pan.
    OnLButtonDown(flags, point);
}

void ImageWnd::zoomInAt(POINT point)
{
    // At full size a click does nothing; the zoom-in command, by contrast, still leaves a fitted
    // mode.
    if (zoom_ >= 1.0)
        return;
    double z = zoom_ / zoomStep();
    if (z > 0.9)
        z = 1.0;
    previousZoom_ = zoom_;
    applyZoom(z, point, true);
}

RECT ImageWnd::indicatorArea() const
{
    POINT centre = panStart_;
    // Adds the scroll position that viewPoint() took off. The result is only good until the next
    // scroll and has to be asked for again after it.
    if (auto* view = dynamic_cast<CScrollView*>(GetParent())) {
        const CPoint scroll = view->GetScrollPosition();
        centre.x += scroll.x;
        centre.y += scroll.y;
    }
    return RECT{centre.x - kIndicatorSize / 2, centre.y - kIndicatorSize / 2,
                centre.x + kIndicatorSize / 2, centre.y + kIndicatorSize / 2};
}

void ImageWnd::paintIndicator(HDC dc)
{
    HBITMAP bitmap = indicatorBitmap(scrollDirections());
    // No bitmap when nothing scrolls or the library lacks it; the pan then works without an
    // indicator.
    if (!bitmap)
        return;
    const SIZE size = bitmapSize(bitmap);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT area = indicatorArea();
    blendTransparent(dc, area.left, area.top, kIndicatorSize, kIndicatorSize, memory, 0, 0,
                     size.cx, size.cy, indicatorAlpha_, kIndicatorKey);
    SelectObject(memory, old);
    DeleteDC(memory);
}

int ImageWnd::scrollDirections() const
{
    CRect client;
    GetClientRect(&client);
    const SIZE V = viewSize();
    const bool across = client.Width() > V.cx, down = client.Height() > V.cy;
    // These numbers choose both the pan cursor and the indicator bitmap. An 800 x 200 window in a
    // 400 x 300 view scrolls only across, which is 3.
    return across && down ? 1 : down ? 2 : across ? 3 : 0;
}

POINT ImageWnd::viewPoint(POINT windowPoint) const
{
    POINT p = windowPoint;
    if (auto* view = dynamic_cast<CScrollView*>(GetParent())) {
        const CPoint scroll = view->GetScrollPosition();
        p.x -= scroll.x;
        p.y -= scroll.y;
    }
    return p;
}

PanStep ImageWnd::currentPanStep() const
{
    CPoint cursor;
    // Asks for the pointer's present place, because a timer tick brings none with it.
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    const SIZE V = viewSize();
    return panStep(panStart_, viewPoint(cursor), client.Width() > V.cx, client.Height() > V.cy);
}

void ImageWnd::OnLButtonUp(UINT, CPoint point)
{
    if (mouseMode_ == 0) {
        // clicked_ is set by the press, so releasing the button after following a link or placing
        // a note does not zoom.
        if (clicked_)
            zoomInAt(point);
    } else if (panning_ && currentPanStep().flags != 0) {
        // A drag ends the pan where it was let go; a click without moving keeps it going.
        stopPan();
    }
    clicked_ = false;
}

void ImageWnd::OnMouseMove(UINT flags, CPoint point)
{
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor has to follow the
    // pan from here.
    if (GetCapture() == this)
        showCursor(cursorFor(point));
    AnImage::OnMouseMove(flags, point);
}

void ImageWnd::OnTimer(UINT_PTR id)
{
    if (id == 1)
        panTick();
}

void ImageWnd::panTick()
{
    // A tick that comes while the last one is still at work is dropped: a box here would let
    // more ticks open more boxes while the mouse is captured.
    static bool inTick = false;
    if (inTick || !panning_)
        return;
    inTick = true;
    ProgramSession* session = programSession();
    // When the program is no longer active the pan ends, which also gives the mouse back.
    if (session && !session->isActive()) {
        stopPan();
        inTick = false;
        return;
    }
    const PanStep step = currentPanStep();
    auto* view = dynamic_cast<CScrollView*>(GetParent());
    if (step.flags && view) {
        CRect client;
        GetClientRect(&client);
        const SIZE V = viewSize();
        const CPoint old = view->GetScrollPosition();
        // Each tick moves twice the step: 3 scrolls 6 pixels. The limits for an 800 pixel window
        // in a 400 pixel view are 0 and 400; the inner maximum keeps the upper limit from falling
        // below the lower, which clamp requires.
        const LONG x = std::clamp<LONG>(old.x + 2 * step.dx, 0, std::max<LONG>(client.Width() - V.cx, 0));
        const LONG y = std::clamp<LONG>(old.y + 2 * step.dy, 0, std::max<LONG>(client.Height() - V.cy, 0));
        // At the edge nothing is redrawn, so the indicator does not flicker.
        if (x != old.x || y != old.y) {
            // The indicator stays where the pan began: take it off, scroll, draw it again.
            RECT area = indicatorArea();
            // Alpha 0 with an immediate UpdateWindow() wipes the indicator before the scroll can
            // carry its pixels along.
            indicatorAlpha_ = 0;
            InvalidateRect(&area, FALSE);
            UpdateWindow();
            view->ScrollToPosition(POINT{x, y});
            // The scroll has shifted the window, so the same spot in the view is now another
            // window rectangle.
            area = indicatorArea();
            InvalidateRect(&area, FALSE);
            indicatorAlpha_ = 128;
        }
    }
    inTick = false;
}

void ImageWnd::stopPan()
{
    if (!panning_)
        return;
    KillTimer(1);
    // Worked out while panStart_ still holds the start. The repaint comes after panning_ is
    // cleared, so OnPaint() leaves the indicator out.
    const RECT area = indicatorArea();
    InvalidateRect(&area, FALSE);
    panning_ = false;
    panStart_ = POINT{-1, -1};
    ReleaseCapture();
    showCursor(kPanBothCursor);
}

ImageOwner* ImageWnd::firstPaneImageOwner()
{
    PaneViews* panes = paneViews();
    GuiView* first = panes ? panes->paneView(0) : nullptr;
    // Null when there are no panes, the first one is empty, or its page has no images to step
    // through.
    return first ? dynamic_cast<ImageOwner*>(first->page()) : nullptr;
}

void ImageWnd::placeAnnotation(POINT point)
{
    if (!image_)
        return;
    // Stays empty unless the first pane holds a data-base page that owns images; the note is made
    // either way.
    DbNode pageNode;
    if (PaneViews* panes = paneViews())
        if (GuiView* first = panes->paneView(0))
            if (auto* page = dynamic_cast<DbPage*>(first->page()); page && dynamic_cast<ImageOwner*>(page))
                pageNode = page->node();
    ImageAnnotation note(*image_, static_cast<std::int16_t>(piece()),
                         static_cast<std::int16_t>(point.x), static_cast<std::int16_t>(point.y),
                         pageNode);
    // The repaint also rebuilds marks_, which is what makes the new note clickable.
    if (note.create())
        Invalidate();
}

int ImageWnd::cursorFor(POINT point)
{
    // Follows the order of OnLButtonDown(), so the cursor announces what a click would do.
    if (placing_)
        return kPlacingCursor;
    if (hitTest(point))
        return kLinkCursor;
    if (mouseMode_ == 1) {
        if (isFitToWindow())
            return kPanIdleCursor;
        // Inside the dead zone there is no direction, and the choice falls through to the cursors
        // for the scroll directions.
        if (panning_)
            if (const int direction = directionCursor(currentPanStep().flags))
                return direction;
        switch (scrollDirections()) {
        case 1: return kPanBothCursor;
        case 2: return kPanVerticalCursor;
        case 3: return kPanHorizontalCursor;
        default: return kPanIdleCursor;
        }
    }
    return isZoomed() ? kZoomInCursor : kNoZoomCursor;
}

void ImageWnd::showCursor(int id)
{
    SetCursor(cursorOf(id));
}

BOOL ImageWnd::OnSetCursor(CWnd* window, UINT hit, UINT message)
{
    if (hit != HTCLIENT)
        return AnImage::OnSetCursor(window, hit, message);
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    showCursor(cursorFor(point));
    // TRUE keeps Windows from putting the class cursor back.
    return TRUE;
}

BOOL ImageWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    const bool update = code == CN_UPDATE_COMMAND_UI;
    if (code != CN_COMMAND && !update)
        return AnImage::OnCmdMsg(id, code, extra, info);
    // One switch serves both messages: ui is set when the state of a button is asked for and null
    // when the command is to be carried out.
    auto* ui = update ? static_cast<CCmdUI*>(extra) : nullptr;
    switch (id) {
    case kFitWidthCommand:
        if (ui)
            ui->SetRadio((modeFlags_ & kFitWidth) != 0);
        else
            setViewMode(kFitWidth);
        return TRUE;
    case kFitToWindowCommand:
        if (ui)
            ui->SetRadio((modeFlags_ & kFitToWindow) != 0);
        else
            setViewMode(kFitToWindow);
        return TRUE;
    case kActualSizeCommand:
        if (ui) {
            // Needs the zoom mode as well as the zoom, so a small image fitted at 1.0 does not
            // count as actual size. The narrow range allows for rounding.
            ui->SetRadio(modeFlags_ == kZoomFactor && zoom_ > 0.9999999 && zoom_ < 1.0000001);
        } else {
            zoom_ = 1.0;
            setViewMode(kZoomFactor);
        }
        return TRUE;
    case kZoomOutCommand:
        if (ui)
            ui->Enable(!isFitToWindow());
        else
            zoomOut();
        return TRUE;
    case kZoomInCommand:
        if (!ui)
            zoomIn();
        return TRUE;
    case kPanModeCommand:
    case kZoomModeCommand:
        if (ui) {
            // Comparing the two truths serves both buttons: in mode 1 the pan button is checked,
            // and in mode 0 the zoom button, where both sides are false.
            ui->SetCheck((id == kPanModeCommand) == (mouseMode_ == 1));
        } else {
            // Before the mode changes, because in zoom mode OnLButtonUp() would not end a running
            // pan.
            stopPan();
            mouseMode_ = id == kPanModeCommand ? 1 : 0;
        }
        return TRUE;
    case kPreviousImageCommand:
    case kNextImageCommand: {
        ImageOwner* owner = firstPaneImageOwner();
        const int count = owner ? owner->imageCount() : 0;
        // The figure id at which the command has nowhere to go. With 3 images, Previous stops at
        // the first id and Next at the first id plus 2.
        const int end =
            id == kPreviousImageCommand ? ID_FIGURE_BUTTON_FIRST : ID_FIGURE_BUTTON_FIRST - 1 + count;
        if (ui)
            ui->Enable(count >= 2 && owner->currentImageId() != end);
        else if (owner && id == kPreviousImageCommand)
            owner->previousImage();
        else if (owner)
            owner->nextImage();
        return TRUE;
    }
    case kSpecificationMenuCommand:
        if (!ui)
            if (PaneViews* panes = paneViews())
                if (GuiView* first = panes->paneView(0))
                    if (auto* page = dynamic_cast<DbPage*>(first->page());
                        page && page->type() == kSpecificationPageType && dynamic_cast<ImageOwner*>(page))
                        page->showMenu();
        return TRUE;
    case kPrintVisibleCommand:
        if (ui) {
            ProgramSession* session = programSession();
            ui->Enable(session && session->printer() &&
                       session->printer()->canPrint(PrinterManager::kPrintCommand) != 0);
        } else if (CWnd* main = AfxGetMainWnd()) {
            // The print dialog starts on its third choice when printing began here.
            PrintAllDlg::visibleAreaAsked() = true;
            main->SendMessage(WM_COMMAND, IDS_PRINT_PAGE);
            PrintAllDlg::visibleAreaAsked() = false;
        }
        return TRUE;
    case kPlaceOnCommand:
    case kPlaceOffCommand:
        if (!ui) {
            placing_ = id == kPlaceOnCommand;
            // Shows the change at once, without waiting for the mouse to move; 0 gives the arrow
            // until the next cursor message.
            showCursor(placing_ ? kPlacingCursor : 0);
        }
        return TRUE;
    default:
        return AnImage::OnCmdMsg(id, code, extra, info);
    }
}

}  // namespace kez
