/*
 * Lays out a command string as linked rows, paints it and turns a click into a showNodeById call
 * on the owner. New text or a new width leads to resizeDisplay, which parses the string into a
 * layout and derives the keyboard links and the window's height from it. Mouse links are collected
 * during painting and so cover just the band painted, while keyboard links come from the whole
 * layout and stand in for rows not painted yet. The progress dialog here is stepped by the page as
 * it reads and by the link factory during the parse.
 */
#include "pages/views/TsbWnd.h"

#include <algorithm>

#include "data/KezException.h"
#include "pages/CommandStringCursor.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/PageShowNode.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/ClassicLook.h"
#include "platform/gdi/SystemMetrics.h"
#include "resources/kez/BulletinResources.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/GuiView.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr int kLineSpacing = 3;
constexpr int kProgressRange = 20;
constexpr int kProgressSteps = 18;

}  // namespace

// ---- Progress ----

ProgressDialog::ProgressDialog() : CDialog(IDD_TSB_PROGRESS) {}

BOOL ProgressDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The bar exists as a window only once the dialog has been created, so it is attached here and
    // not in the constructor.
    bar_.SubclassDlgItem(IDC_TSB_PROGRESS, this);
    CenterWindow();
    return TRUE;
}

// The step size is a whole-number division, so the bar can move more than 18 times: 100 units give
// a step of 5 and 20 moves. total_ must be declared before stepSize_, which is computed from it.
TSBProgress::TSBProgress(int count, Units units)
    : total_(units == Units::Twice ? 2 * count : count), stepSize_(total_ / kProgressSteps)
{
    if (total_ < kFewestUnitsShown)
        return;
    auto dialog = std::make_unique<ProgressDialog>();
    // Without a dialog the counting goes on unseen, so a failure here does not stop the gathering.
    if (!dialog->Create(IDD_TSB_PROGRESS, nullptr))
        return;
    dialog->SetWindowText("Gathering Bulletins");
    dialog->bar().SetRange(0, kProgressRange);
    dialog->ShowWindow(SW_SHOW);
    // Paints the dialog at once, because the reading that follows does not return to the message
    // loop.
    dialog->UpdateWindow();
    dialog_ = std::move(dialog);
}

TSBProgress::~TSBProgress()
{
    // The window has to go before the dialog object that serves it is freed.
    if (dialog_ && dialog_->m_hWnd)
        dialog_->DestroyWindow();
}

void TSBProgress::step()
{
    if (total_ < kFewestUnitsShown)
        return;
    int before = steps_++;
    // The count before the step is tested, so the first step already moves the bar. A total below
    // 18 gives a step size of 0, which must not reach the remainder.
    if (stepSize_ > 0 && before % stepSize_ == 0 && dialog_ && dialog_->bar().m_hWnd)
        dialog_->bar().OffsetPos(1);
}

// ---- The window ----

BEGIN_MESSAGE_MAP(TsbWnd, MarkupWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

TsbWnd::TsbWnd(const RECT& rect, PageShowNode* owner, std::string text)
    : MarkupWnd(rect, kNoControlId), owner_(owner), text_(std::move(text))
{
}

TsbWnd::~TsbWnd()
{
    // The links point into the layout and the layout was built on the device, so they are released
    // in that order.
    keyboardLinks_.clear();
    mouseLinks_.clear();
    layout_.reset();
    device_.reset();
}

int TsbWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (GuiControl::OnCreate(cs) == -1)
        return -1;
    // Widths are at least 1, so 0 makes the first resizeDisplay lay out the text.
    laidOutWidth_ = 0;
    fonts_ = makeFonts();
    CRect client;
    if (CWnd* parent = GetParent())
        parent->GetClientRect(&client);
    try {
        resizeDisplay(client);
    } catch (const KezException& e) {
        e.report();
        return -1;
    }
    return 0;
}

// Before the window exists the text is merely stored, and OnCreate lays it out later.
void TsbWnd::text(const std::string& text, TSBProgress* progress)
{
    progress_ = progress;
    text_ = text;
    // Forces a new parse even though the width is unchanged.
    stale_ = true;
    if (m_hWnd) {
        CRect client;
        if (CWnd* parent = GetParent())
            parent->GetClientRect(&client);
        try {
            resizeDisplay(client);
        } catch (const KezException& e) {
            e.report();
        }
        Invalidate();
    }
    // The caller owns the progress and may destroy it after this call, while a later resize can
    // run the link factory again.
    progress_ = nullptr;
}

void TsbWnd::parentResized(int width, int height)
{
    if (!m_hWnd || width < 1)
        return;
    try {
        resizeDisplay(RECT{0, 0, width, height});
    } catch (const KezException& e) {
        e.report();
    }
}

void TsbWnd::checkLength(int lastLine)
{
    // Ends in an exception that each caller of resizeDisplay catches: OnCreate then refuses the
    // window, the others report it and go on.
    if (lastLine >= kTooLong)
        throw CommandStringException(MessageCode::ArticleTooLong);
}

void TsbWnd::resizeDisplay(const RECT& client)
{
    rect_.right = client.right;
    // Keeps the top, which scrolling may have moved, and gives the window the client's height: a
    // top of -40 and a client from 0 to 500 give a bottom of 460.
    rect_.bottom = client.bottom + rect_.top - client.top;
    auto* view = dynamic_cast<GuiView*>(GetParent());
    if (view)
        rect_.right -= GetSystemMetrics(SM_CXVSCROLL) + 1;
    int width = std::max<int>(1, rect_.right - rect_.left);
    int height = std::max<int>(1, rect_.bottom - rect_.top);
    // A change of height alone needs no new layout, since lines break by width.
    if (width != laidOutWidth_ || stale_ || !layout_) {
        laidOutWidth_ = width;
        // Cleared before the attempt: if the parse fails while an older layout exists, that layout
        // stays in use until the text or width changes again.
        stale_ = false;
        try {
            // The new layout replaces the old one only when it was made in full.
            auto device = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, width,
                                                          height);
            auto made = std::make_unique<CommandString>(*device);
            made->setFigureFactory([](int n) {
                auto figure = std::make_unique<TsbCommandStringFigure>();
                figure->number = n & 0xFF;
                return std::unique_ptr<CommandStringFigure>(std::move(figure));
            });
            made->setMetalinkFactory([this](int n) {
                // Set only while text() runs, so layouts made for a resize count nothing.
                if (progress_)
                    progress_->step();
                auto link = std::make_unique<CommandStringMetalink>();
                link->number = n;
                link->flag = 1;
                return link;
            });
            made->setLineSpacing(kLineSpacing);
            made->parse(text_);
            // These links point into the old layout and must go before it is replaced. The layout
            // is then replaced before the device, so the old one is destroyed while its device
            // still exists.
            mouseLinks_.clear();
            layout_ = std::move(made);
            device_ = std::move(device);
            buildKeyboardLinks();
        } catch (const KezException& e) {
            e.report();
        }
    }
    if (!layout_)
        return;
    CommandStringCursor cursor(*layout_);
    checkLength(cursor.lastLine());
    // The window grows to the full length of the text, so that the view can scroll it. An empty
    // layout keeps the client's height.
    if (cursor.lastLine() > 0)
        rect_.bottom = rect_.top + cursor.lastLine();
    fitToLayout(rect_, {RECT{0, 0, 0, rect_.bottom}, SIZE{cursor.width(), rect_.bottom}, true});
}

std::int32_t TsbWnd::focusedId()
{
    const AJumplink* focused = keyboardLinks_.linkAt(keyboardFocus_);
    return focused ? focused->key : 0;
}

void TsbWnd::buildKeyboardLinks()
{
    // Read before the links are cleared, since the focused link is destroyed with them. The id
    // lets the same row be focused again in the new layout.
    std::int32_t remembered = focusedId();
    keyboardLinks_.clear();
    if (!layout_)
        return;
    CommandStringCursor cursor(*layout_);
    LayoutWalk walk;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        walk.take(cursor);
        if (cursor.kind() != TextItem || !walk.link)
            continue;
        fonts_->setCurrentFont(walk.font);
        // The same font choice as linkFont makes in OnPaint, so the measured rectangles match the
        // text as painted.
        int font = fonts_->selectFont(10, kKeepFamily, kBold | kUnderline);
        const std::string& text = cursor.item()->text();
        auto link = std::make_unique<KbJumpLink>();
        link->kind = kMetaTextLink;
        link->rect = RECT{walk.x, walk.y, walk.x + fonts_->textWidth(text),
                          walk.y + fonts_->lineHeight()};
        link->key = walk.link->number;
        link->text = text;
        link->fontEntry = font;
        keyboardLinks_.add(std::move(link));
    }
    if (remembered != 0)
        selectLink(remembered, kMetaTextLink);
}

const char* TsbWnd::iconName(int number)
{
    static const char* const kIcons[] = {"ARTICLE",    "ARTICLEREAD",    "ARTICLELAST",
                                         "CLOSEDBOOK", "CLOSEDBOOKREAD", "CLOSEDBOOKLAST"};
    // Numbers 1 to 6 follow the page's counting: 1 to 3 for an article unread, read and last read,
    // 4 to 6 for a book. An unknown number gives an empty name.
    if (number >= 1 && number <= 6)
        return kIcons[number - 1];
    return number == kPhoneIcon ? "PHONE" : "";
}

RECT TsbWnd::drawFigure(HDC dc, int lineHeight, int x, int y, int number)
{
    HBITMAP bitmap = findBitmap(iconName(number));
    if (!bitmap)
        return RECT{};
    SIZE size = bitmapSize(bitmap);
    int widths = number == kPhoneIcon ? 2 : 1;
    // Icons end left of x. With a width of 16 and x at 300, the phone starts at 266 and the other
    // icon at 283, so both fit side by side with a pixel between them.
    int left = x - widths * (size.cx + 1);
    // A smaller icon is centred in the line: 16 high in a line of 20 starts 2 lower. A taller one
    // starts at the top of the line.
    int top = size.cy < lineHeight ? y + (lineHeight - size.cy) / 2 : y;
    platform::gui::drawBitmap(dc, bitmap, left, top);
    return RECT{left, top, left + size.cx, top + size.cy};
}

void TsbWnd::OnPaint()
{
    CPaintDC dc(this);
    if (!layout_)
        return;
    RECT band = visibleBand(rect_.top);
    // Emptied for each paint, as linkArea and figure below add the areas of the band being drawn.
    mouseLinks_.clear();
    BandPainter painter;
    painter.linkFont = [this](const LayoutWalk& walk) {
        fonts_->setCurrentFont(walk.font);
        return fonts_->selectFont(10, kKeepFamily, kBold | kUnderline);
    };
    const ColorTable& c = colors();
    FeatureStack* features = featureStack();
    painter.linkColour = [&](const LayoutWalk& walk) {
        return features && features->isVisited(walk.link->number) ? c.visitedLink : c.jump;
    };
    painter.linkArea = [this](const RECT& area, const LayoutWalk& walk) {
        mouseLinks_.add(
            std::make_unique<AMetalink>(area, static_cast<CommandStringMetalink*>(walk.link)));
    };
    // Measured before painting starts, because linkFont changes the selected font as it goes.
    fonts_->selectFont(10, kProportionalFamily, kBold);
    int iconLine = fonts_->lineHeight();
    painter.figure = [&](CDC& dc, CommandStringFigure& figure, const LayoutWalk& walk) {
        RECT icon = drawFigure(dc, iconLine, walk.x, walk.y, figure.number);
        // An icon inside a link gets an area of its own, so a click on it opens the row too. An
        // empty rectangle means no bitmap was drawn.
        if (walk.link && !IsRectEmpty(&icon))
            mouseLinks_.add(std::make_unique<AMetalink>(
                icon, static_cast<CommandStringMetalink*>(walk.link)));
    };
    paintBand(dc, *layout_, band, painter);
    // Comes after the band, which would otherwise paint over the focus mark.
    showLinkFocus(true);
}

BOOL TsbWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(&p);
    // Where a click opens a row (the rows not painted yet included), the link cursor.
    bool link = mouseLinks_.hitTest(p) || keyboardLinks_.hitTest(p);
    SetCursor(link ? linkCursor() : LoadCursorA(nullptr, IDC_ARROW));
    // TRUE tells Windows the cursor is set, so default handling does not replace it.
    return TRUE;
}

void TsbWnd::OnLButtonDown(UINT, CPoint point)
{
    std::int32_t id = 0;
    // Painted areas are asked first, then the keyboard links. An id of 0 means that no row was
    // hit.
    if (auto* area = dynamic_cast<AMetalink*>(mouseLinks_.hitTest(point)); area && area->link)
        id = area->link->number;
    else if (const AJumplink* stop = keyboardLinks_.hitTest(point))
        id = stop->key;  // a row not painted yet (Enter before the first paint)
    if (id != 0 && owner_)
        owner_->showNodeById(id);  // may delete this window: nothing follows
}

}  // namespace kez
