/*
 * Runs a pane that shows a page's controls and scrolls over them. Between beginUpdate and
 * endUpdate redrawing is off and sizes are held back; addControl grows the content rectangle,
 * which endUpdate turns into the scroll range before it replays the last size. The page may be
 * owned or borrowed, and that flag decides whether the destructor deletes it or just tells it that
 * the view is going.
 */
#include "shell/features/GuiView.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "shell/controls/Colors.h"
#include "shell/features/ControlFocusList.h"
#include "shell/features/Feature.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr char kViewClass[] = "BR:GuiView";
constexpr SIZE kInitialTotal{100, 100};

// Keeps the replay of a size held back during an update from nesting.
bool g_replayingSize = false;

void registerViewClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(AfxGetInstanceHandle(), kViewClass, &existing))
        return;
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(2));
    wc.lpszClassName = kViewClass;
    RegisterClassA(&wc);
}

// Null at any step (no view, a view of another class, no page) gives null, so callers may pass the
// view pointers of an activation unchecked.
ControlFocusList* focusListOf(CView* view)
{
    auto* guiView = dynamic_cast<GuiView*>(view);
    Page* page = guiView ? guiView->page() : nullptr;
    return page ? page->focusListOfView(guiView) : nullptr;
}

}  // namespace

IMPLEMENT_DYNCREATE(GuiView, CScrollView)

BEGIN_MESSAGE_MAP(GuiView, CScrollView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

GuiView::GuiView() = default;

GuiView::~GuiView()
{
    controls_.clear();
    dropPage();
}

void GuiView::dropPage()
{
    Page* page = page_;
    // Cleared before the page is told or deleted, so page() already answers null if the page's
    // code asks this view during its own teardown.
    page_ = nullptr;
    if (page && ownsPage_) {
        page->forgetView();
        delete page;
    } else if (page) {
        page->otherViewGoing(this);
    }
}

void GuiView::addControl(GuiControl* control)
{
    if (!control)
        return;
    controls_.emplace_back(control);
    if (!control->create(this, GetScrollPosition()))
        return;
    // The union is the smallest rectangle around both: (0, 0, 100, 50) with (20, 40, 200, 90)
    // makes (0, 0, 200, 90).
    if (IsRectEmpty(&contentRect_))
        contentRect_ = *control->rect();
    else
        UnionRect(&contentRect_, &contentRect_, control->rect());
}

void GuiView::deleteControl(GuiControl* control)
{
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [control](const auto& c) { return c.get() == control; });
    if (it != controls_.end())
        controls_.erase(it);
}

void GuiView::deleteAllControls()
{
    // From the head, each gone before the next is touched.
    while (!controls_.empty())
        controls_.erase(controls_.begin());
}

void GuiView::beginUpdate()
{
    if (m_hWnd)
        SendMessage(WM_SETREDRAW, FALSE);
    updating_ = true;
    pendingWidth_ = 0;
    pendingHeight_ = 0;
}

void GuiView::endUpdate()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetActiveView(this);
    // The right and bottom edges serve as the scroll extent, measured from the origin, so space
    // left of and above the controls counts too. An empty rectangle keeps the earlier scroll
    // range. The reset lets the next fill start from nothing.
    if (!IsRectEmpty(&contentRect_)) {
        SetScrollSizes(MM_TEXT, CSize(contentRect_.right, contentRect_.bottom), kPageSize,
                       kLineSize);
        contentRect_ = RECT{};
    }
    if (m_hWnd) {
        SendMessage(WM_SETREDRAW, TRUE);
        Invalidate();
    }
    // Cleared after SetScrollSizes, so that sizes caused by scroll bars coming or going are held
    // back as well, and before OnSize, which would otherwise just store the size again.
    updating_ = false;
    // A control that refills a view from parentResized ends up here again; the flag stops that
    // inner update from starting another replay.
    if ((pendingWidth_ != 0 || pendingHeight_ != 0) && !g_replayingSize) {
        g_replayingSize = true;
        OnSize(SIZE_RESTORED, pendingWidth_, pendingHeight_);
        g_replayingSize = false;
    }
}

void GuiView::setPage(Page* page, bool owns)
{
    if (page_ && page_ != page && !ownsPage_)
        page_->otherViewGoing(this);
    page_ = page;
    ownsPage_ = owns;
}

void GuiView::setShown(bool shown)
{
    // The main window gets the command before the view changes, so during its handling isShown
    // still gives the old state.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, shown ? kPaneShownCommand : kPaneHiddenCommand);
    ShowWindow(shown ? SW_SHOW : SW_HIDE);
    EnableWindow(shown);
    shown_ = shown;
}

BOOL GuiView::PreCreateWindow(CREATESTRUCTA& cs)
{
    CScrollView::PreCreateWindow(cs);
    registerViewClass();
    cs.lpszClass = kViewClass;
    // Keeps the background fill from painting over the child controls.
    cs.style |= WS_CLIPCHILDREN;
    return TRUE;
}

int GuiView::OnCreate(CREATESTRUCTA* cs)
{
    if (CScrollView::OnCreate(cs) == -1)
        return -1;
    SetScrollSizes(MM_TEXT, kInitialTotal, kPageSize, kLineSize);
    return 0;
}

void GuiView::OnSize(UINT type, int cx, int cy)
{
    if (type != SIZE_MINIMIZED && type != SIZE_MAXIMIZED) {
        if (updating_) {
            pendingWidth_ = cx;
            pendingHeight_ = cy;
            return;
        }
        // A control may leave the view while it hears of the size.
        for (size_t i = 0; i < controls_.size(); ++i)
            controls_[i]->parentResized(cx, cy);
    }
    CScrollView::OnSize(type, cx, cy);
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, kViewResizedCommand);
    Invalidate();
}

void GuiView::startNotePlacing()
{
    if (!m_hWnd)
        return;
    SetFocus();
    CRect r;
    GetClientRect(&r);
    // A client area of 400 by 200 gives the point (100, 50).
    POINT point{r.Width() / 4, r.Height() / 4};
    ClientToScreen(&point);
    SetCursorPos(point.x, point.y);
}

void GuiView::OnActivateView(BOOL activate, CView* activated, CView* deactivated)
{
    SetFocus();
    // MFC also calls this for the view that loses activation, and with the same view twice when
    // just the frame is activated; the marks move on a real change between panes.
    if (!activate || activated == deactivated)
        return;
    if (activated) {
        activated->SetFocus();
        ControlFocusList* list = focusListOf(activated);
        if (list && deactivated && list->hasCurrent())
            list->focusCurrent();
    }
    if (ControlFocusList* list = focusListOf(deactivated); list && activated)
        list->clearFocusMark();
}

BOOL GuiView::PreTranslateMessage(MSG* msg)
{
    // Keys pressed with Alt arrive as WM_SYSKEYDOWN and do not reach OnKeyDown. The handler's
    // result is not used, so the message still gets its normal treatment.
    if (msg->message == WM_SYSKEYDOWN && page_)
        page_->handleKeyFrom(static_cast<UINT>(msg->wParam), this);
    return CScrollView::PreTranslateMessage(msg);
}

void GuiView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (page_)
        page_->handleKeyFrom(key, this);
    else
        CScrollView::OnKeyDown(key, repeat, flags);
}

BOOL GuiView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (page_ && page_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // CWnd's version is called in place of the view class's, which in MFC would also offer the
    // command to a document.
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void GuiView::OnRButtonDown(UINT flags, CPoint point)
{
    CWnd* main = AfxGetMainWnd();
    if (page_ && main)
        main->SendMessage(WM_COMMAND, kFeatureMenuCommand);
    else
        CScrollView::OnRButtonDown(flags, point);
}

void GuiView::placeHomePicture()
{
    FeatureStack* features = featureStack();
    Feature* feature = features ? features->currentFeature() : nullptr;
    if (!feature || feature->type() != kHomeFeature)
        return;
    if (auto* picture = dynamic_cast<GuiControl*>(programSession()->homePicture()))
        picture->parentResized(0, 0);
}

void GuiView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The base class scrolls first, so the picture is placed for the new position.
    CScrollView::OnVScroll(code, pos, bar);
    placeHomePicture();
}

BOOL GuiView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    placeHomePicture();
    return CScrollView::OnMouseWheel(flags, delta, point);
}

BOOL GuiView::OnEraseBkgnd(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colors().window);
    return TRUE;
}

}  // namespace kez
