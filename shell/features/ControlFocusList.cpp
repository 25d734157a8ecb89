/*
 * Moves the keyboard focus over a page's controls and links and scrolls the view after it. A key
 * enters through handleKey, which makes sure something is current and passes steps to move,
 * presses to activateFocus and page scrolling to the view. The move method first changes current_
 * and link_ through moveControl or moveLink, without drawing, then compares them with the old
 * values and redraws the marks. A control's own current link must be set before scrollIntoView
 * runs, because the scroll target is worked out from it. Tab leaves for the list of another pane
 * when the main splitter has a pane to offer.
 */
#include "shell/features/ControlFocusList.h"

#include "platform/framework/Frame.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/owncontrols/GuiControl.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"

namespace kez {

namespace {

// Scrolling down to a target leaves this much room below it.
constexpr int kScrollMargin = 5;
// Once this many panes are collected, candidatePanes ignores the rest, so Tab does not reach them.
constexpr int kMaxPanes = 4;

GuiView* currentAppView()
{
    PaneViews* panes = paneViews();
    return panes ? panes->activeView() : nullptr;
}

CFrameWnd* mainFrameWindow() { return dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); }

// Null when the control has no jump store, or when link n is missing or of another class. Links
// are numbered from 1, as 0 stands for no link in the list.
const KbJumpLink* keyboardLink(GuiControl& control, int n)
{
    JumpStore* store = control.jumpStore();
    return store ? dynamic_cast<const KbJumpLink*>(store->linkAt(n)) : nullptr;
}

int linkCount(GuiControl& control)
{
    JumpStore* store = control.jumpStore();
    return store ? store->count() : 0;
}

// Only the button-down message is sent, and SendMessage returns after the control has handled it.
// The point is in the control's client coordinates.
void pressAt(GuiControl& control, POINT p)
{
    control.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

// The panes that Tab visits, in row-then-column order of the main splitter; a pane that is the
// sub-splitter gives its own panes in their place.
std::vector<GuiView*> candidatePanes(KezSplitter& main)
{
    std::vector<GuiView*> panes;
    // A pane counts only when it is a GuiView with a window, a page and a client area of at least
    // one pixel each way, so a pane squeezed to nothing is not a Tab stop.
    auto consider = [&](CWnd* pane) {
        auto* view = dynamic_cast<GuiView*>(pane);
        if (!view || !view->m_hWnd || !view->page() || panes.size() >= kMaxPanes)
            return;
        CRect client;
        view->GetClientRect(&client);
        if (client.Width() >= 1 && client.Height() >= 1)
            panes.push_back(view);
    };
    for (int row = 0; row < main.GetRowCount(); ++row) {
        for (int col = 0; col < main.GetColumnCount(); ++col) {
            CWnd* pane = main.GetPane(row, col);
            if (auto* sub = dynamic_cast<KezSplitter*>(pane)) {
                for (int r = 0; r < sub->GetRowCount(); ++r)
                    for (int c = 0; c < sub->GetColumnCount(); ++c)
                        consider(sub->GetPane(r, c));
            } else {
                consider(pane);
            }
        }
    }
    return panes;
}

}  // namespace

ControlFocusList::ControlFocusList() : view_(currentAppView()) {}

// For a control with links the mark goes while its link is still current, and the number is
// cleared after that. A control without links uses the number as a switch: showFocus after link 1
// is how the mark is given, and after link 0 how it is removed.
void ControlFocusList::removeMark(GuiControl& control)
{
    if (control.hasLinks()) {
        control.showLinkFocus(false);
        control.setCurrentLink(0);
    } else {
        control.setCurrentLink(0);
        control.showFocus();
    }
}

// Any index outside the list gives null, so currentControl() may be called while current_ is -1.
GuiControl* ControlFocusList::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return controls_[static_cast<size_t>(index)];
}

// The view is chosen only while the list is empty: pane (0, 0) of the sub-splitter if there is
// one, else of the main splitter. If that pane is no GuiView, or there is no splitter, the view
// stays as it was.
void ControlFocusList::add(GuiControl* control)
{
    if (controls_.empty()) {
        PaneViews* panes = paneViews();
        KezSplitter* splitter = panes ? panes->splitter(PaneSplitter::Sub) : nullptr;
        if (!splitter && panes)
            splitter = panes->splitter(PaneSplitter::Main);
        if (splitter)
            if (auto* pane = dynamic_cast<GuiView*>(splitter->GetPane(0, 0)))
                view_ = pane;
    }
    controls_.push_back(control);
}

// The forgetting path never touches the control pointers, so it also serves when the controls are
// already destroyed. The other path must clear the mark before current_ is set to -1, since the
// mark is found through current_.
void ControlFocusList::reset(bool forget)
{
    if (forget)
        controls_.clear();
    else
        clearFocusMark();
    current_ = -1;
    link_ = 0;
    view_ = currentAppView();
}

// 0 without a view or page; it matches no FocusPageType, so the page gets the default navigation.
int ControlFocusList::pageType() const
{
    Page* page = view_ ? view_->page() : nullptr;
    return page ? page->type() : 0;
}

// False without a view, which is what lets handleKey send scroll messages through view_ with no
// check of its own.
bool ControlFocusList::hasVerticalBar() const { return view_ && hasScrollBar(*view_, SB_VERT); }
bool ControlFocusList::hasHorizontalBar() const { return view_ && hasScrollBar(*view_, SB_HORZ); }

// A link number above 0 is kept, so a control that lost its mark through clearFocusMark gets it
// back on the same link; otherwise the first link is taken.
void ControlFocusList::focusCurrent()
{
    if (controls_.empty())
        return;
    if (current_ < 0)
        current_ = 0;
    GuiControl* control = currentControl();
    if (!control || !control->m_hWnd)
        return;
    if (control->hasLinks()) {
        if (link_ <= 0)
            link_ = 1;
        control->setCurrentLink(link_);
        control->showLinkFocus(true);
    } else {
        control->setCurrentLink(1);
        control->showFocus();
    }
    scrollIntoView(control);
}

// Leaves current_ and link_ alone, so focusCurrent can put the mark back in the same place.
void ControlFocusList::clearFocusMark()
{
    GuiControl* control = currentControl();
    if (control && control->m_hWnd)
        removeMark(*control);
}

void ControlFocusList::scrollTo(int x, int y)
{
    if (view_ && view_->m_hWnd)
        view_->ScrollToPosition(CPoint(x, y));
}

// Needs the control's current link to be set already. For a control with links the target is the
// whole link group around that link, not the control's rectangle.
void ControlFocusList::scrollIntoView(GuiControl* control)
{
    if (!control || !view_ || !view_->m_hWnd)
        return;
    CRect visible;
    view_->GetClientRect(&visible);
    CPoint position = view_->GetScrollPosition();
    // The client rectangle is moved by the scroll position, so that it can be compared with
    // rectangles in the coordinates of the scrolled content.
    visible.OffsetRect(position.x, position.y);

    RECT target = *control->rect();
    bool linkGroupAtStart = false;
    if (control->hasLinks()) {
        auto [first, last] = control->linkRange(control->currentLink());
        const KbJumpLink* lastLink = keyboardLink(*control, last);
        if (!lastLink)
            return;
        const KbJumpLink* firstLink = keyboardLink(*control, first);
        // Link areas are in the control's client coordinates; the view scrolls its content.
        const RECT& origin = *control->rect();
        target.right = origin.left + lastLink->rect.right;
        target.bottom = origin.top + lastLink->rect.bottom;
        // Without a usable first link the target shrinks to the bottom right corner of the last
        // one.
        target.left = firstLink ? origin.left + firstLink->rect.left : target.right;
        target.top = firstLink ? origin.top + firstLink->rect.top : target.bottom;
        linkGroupAtStart = first == 1;
    }

    // Overflow at the bottom or right is handled first, and the top and left only when there is
    // none. With the view showing 100 to 500 and a target ending at 560, y becomes 100 + 60 + 5 =
    // 165, so the view then ends at 565. A target taller than the view is therefore brought in by
    // its bottom edge.
    if (target.bottom > visible.bottom || target.right > visible.right) {
        int x = position.x, y = position.y;
        if (target.bottom > visible.bottom)
            y = visible.top + (target.bottom - visible.bottom) % 65536 + kScrollMargin;
        if (target.right > visible.right)
            x = visible.left + (target.right - visible.right);
        scrollTo(x, y);
    } else if (target.top < visible.top || target.left < visible.left) {
        scrollTo(target.left < visible.left ? target.left : position.x,
                 target.top < visible.top ? target.top : position.y);
    }

    // On these page types the first control or link group takes the view back to its origin,
    // whatever was scrolled above, so that content lying before it is shown as well.
    switch (pageType()) {
    case kHomeFocusPage:
    case kContentsFocusPage:
        if (current_ == 0)
            scrollTo(0, 0);
        break;
    case kComponentFocusPage:
    case kEstimateComponentFocusPage:
    case kMaintenanceComponentFocusPage:
    case kBulletinListFocusPage:
        if (control->hasLinks() ? linkGroupAtStart : current_ == 0)
            scrollTo(0, 0);
        break;
    default:
        break;
    }
}

// Up and Down stop in front of a control with links instead of jumping over it. With two plain
// controls followed by one with links, Down at index 1 stays there, kNextPane goes to 2, and
// another kNextPane returns to 0.
void ControlFocusList::moveControl(int direction)
{
    auto hasLinksAt = [this](int i) { return at(i) && at(i)->hasLinks(); };
    int last = count() - 1;
    switch (direction) {
    case kDown:
        if (current_ < last && !hasLinksAt(current_ + 1))
            ++current_;
        break;
    case kUp:
        if (current_ > 0 && !hasLinksAt(current_ - 1))
            --current_;
        break;
    // Home and End look for the outermost control without links; when all have links, they settle
    // for the first or last control of the list.
    case kHome: {
        int i = 0;
        while (i <= last && hasLinksAt(i))
            ++i;
        current_ = i <= last ? i : 0;
        break;
    }
    case kEnd: {
        int i = last;
        while (i >= 0 && hasLinksAt(i))
            --i;
        current_ = i >= 0 ? i : last;
        break;
    }
    case kNextPane:
        if (!hasLinksAt(current_)) {
            for (int i = std::max(current_, 0); i <= last; ++i)
                if (hasLinksAt(i)) {
                    current_ = i;
                    break;
                }
        } else {
            for (int i = 0; i <= last; ++i)
                if (!hasLinksAt(i)) {
                    current_ = i;
                    break;
                }
        }
        break;
    default:
        break;
    }
}

// Up and Down step over the whole group that linkRange gives for the focused link. With link 4 in
// the group 3 to 5 of 9 links, Down goes to 6 and Up to 2, the last link of the group before.
void ControlFocusList::moveLink(int direction)
{
    GuiControl* control = currentControl();
    if (!control)
        return;
    int n = linkCount(*control);
    auto [first, last] = control->linkRange(link_);
    switch (direction) {
    case kDown:
        if (last < n)
            link_ = last + 1;
        break;
    case kUp:
        if (first > 1)
            link_ = first - 1;
        break;
    case kHome:
        link_ = 1;
        break;
    case kEnd:
        link_ = n;
        break;
    case kRight:
    case kLeft: {
        const KbJumpLink* focused = keyboardLink(*control, link_);
        if (!focused)
            break;
        int step = direction == kRight ? 1 : -1;
        // Starting at the focused link is harmless, as its column never differs from itself. The
        // nearest link in that direction with the same row and another column wins; if none is
        // found, link_ stays.
        for (int i = link_; i >= 1 && i <= n; i += step) {
            const KbJumpLink* candidate = keyboardLink(*control, i);
            if (candidate && candidate->column != focused->column && candidate->row == focused->row) {
                link_ = i;
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

// True as soon as one usable pane exists, even if it is the present one; the switch between the
// two control groups in moveControl is thus reached only without such a pane.
bool ControlFocusList::moveToNextPane()
{
    PaneViews* views = paneViews();
    KezSplitter* main = views ? views->splitter(PaneSplitter::Main) : nullptr;
    if (!main)
        return false;
    std::vector<GuiView*> panes = candidatePanes(*main);
    if (panes.empty())
        return false;
    auto it = std::find(panes.begin(), panes.end(), view_);
    // Wraps from the last pane to the first; a view that is not among the panes also leads to the
    // first.
    GuiView* target = it == panes.end() || it + 1 == panes.end() ? panes.front() : *(it + 1);
    if (CFrameWnd* frame = mainFrameWindow())
        frame->SetActiveView(target, TRUE);
    // The other pane may belong to another page with its own list, so the mark is removed here and
    // given there. That list needs its view set before focusCurrent, which scrolls it.
    ControlFocusList* targetList =
        target->page() ? target->page()->focusListOfView(target) : nullptr;
    if (targetList)
        targetList->setView(target);
    if (view_) {
        clearFocusMark();
        if (targetList)
            targetList->focusCurrent();
    }
    return true;
}

void ControlFocusList::move(int direction)
{
    if (direction == kNextPane && moveToNextPane())
        return;
    if (controls_.empty())
        return;
    int oldIndex = current_, oldLink = link_;
    if (GuiControl* control = currentControl()) {
        if (control->hasLinks() && direction != kNextPane) {
            if (linkCount(*control) > 0)
                moveLink(direction);
        } else {
            moveControl(direction);
        }
    }
    // Nothing moved, for instance at the end of the list: the focused item is just scrolled back
    // into view, in case the view had been scrolled away from it.
    if (current_ == oldIndex && link_ == oldLink) {
        if (direction != kNextPane)
            scrollIntoView(currentControl());
        return;
    }
    // The old mark must go before the new link is set: when the step stays inside one control,
    // removeMark would otherwise reset the new link number to 0.
    if (GuiControl* old = at(oldIndex))
        removeMark(*old);
    GuiControl* now = currentControl();
    if (!now)
        return;
    if (now->hasLinks()) {
        if (link_ == 0) {
            if (linkCount(*now) == 0)
                return;
            link_ = 1;
        }
        now->setCurrentLink(link_);
    } else {
        // Clearing the number here makes a later step into a control with links start at its first
        // link.
        link_ = 0;
        now->setCurrentLink(1);
    }
    scrollIntoView(now);
    if (now->hasLinks())
        now->showLinkFocus(true);
    else
        now->showFocus();
}

void ControlFocusList::activateFocus()
{
    GuiControl* control = currentControl();
    if (!control)
        return;
    // The view is scrolled and painted at once, before the press, because the press may replace
    // the page.
    scrollIntoView(control);
    if (view_ && view_->m_hWnd)
        view_->UpdateWindow();
    if (!control->hasLinks()) {
        const RECT* r = control->focusRect();
        pressAt(*control, POINT{r->left, r->top});
        return;
    }
    const KbJumpLink* link = keyboardLink(*control, link_);
    if (!link)
        return;
    if (link->kind == kChildButtonLink || link->kind == kCheckBoxLink) {
        // The command may make the control's links anew, or take the page, this list and the
        // control away (a data failure sends the application Home): nothing of them is touched
        // after it but the control's handle.
        const HWND window = control->m_hWnd;
        // Read before the command is sent, since the link may no longer exist afterwards.
        const bool button = link->kind == kChildButtonLink;
        HWND child = ::GetDlgItem(window, link->key);
        // WM_COMMAND goes to the parent and does not change the check box itself, so its state is
        // toggled by hand first. BM_SETCHECK sends no click notification, so the command arrives
        // once.
        if (!button && child) {
            LRESULT checked = ::SendMessageA(child, BM_GETCHECK, 0, 0);
            ::SendMessageA(child, BM_SETCHECK, checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        }
        control->SendMessage(WM_COMMAND, MAKEWPARAM(link->key, 0), reinterpret_cast<LPARAM>(child));
        if (!::IsWindow(window))
            return;
        if (CFrameWnd* frame = mainFrameWindow(); frame && view_)
            frame->SetActiveView(view_, button);
        return;
    }
    pressAt(*control, POINT{link->rect.left, link->rect.top});
}

// With no controls, only the Page keys and Tab go on, since they act on the view and the panes
// rather than on a control.
bool ControlFocusList::handleKey(UINT key)
{
    if (controls_.empty() && key != VK_PRIOR && key != VK_NEXT && key != VK_TAB)
        return false;
    // With nothing current, Up and Down just mark the first control. The other listed keys mark it
    // and are then carried out as well, while Enter is refused because there is nothing to press.
    if (!hasCurrent()) {
        switch (key) {
        case VK_UP:
        case VK_DOWN:
            focusCurrent();
            return true;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
        case VK_TAB:
            focusCurrent();
            break;
        default:
            return false;
        }
    }
    // The control's current link can change without the list, so its number replaces link_ before
    // the step is worked out.
    if (GuiControl* control = currentControl(); control && control->hasLinks() && control->currentLink() > 0)
        link_ = control->currentLink();

    int type = pageType();
    bool componentPage = type == kComponentFocusPage || type == kEstimateComponentFocusPage ||
                         type == kMaintenanceComponentFocusPage;
    switch (key) {
    case VK_TAB: move(kNextPane); return true;
    case VK_RETURN: activateFocus(); return true;
    // Taken even without a scroll bar, so the key does not travel on to another handler.
    case VK_PRIOR:
    case VK_NEXT:
        if (hasVerticalBar())
            view_->SendMessage(WM_VSCROLL, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
        return true;
    case VK_HOME: move(kHome); return true;
    case VK_END: move(kEnd); return true;
    case VK_UP: move(kUp); return true;
    case VK_DOWN: move(kDown); return true;
    // Left and Right walk between link columns on the component pages and scroll sideways by one
    // line on the others.
    case VK_LEFT:
    case VK_RIGHT:
        if (componentPage)
            move(key == VK_LEFT ? kLeft : kRight);
        else if (hasHorizontalBar())
            view_->SendMessage(WM_HSCROLL, key == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT);
        return true;
    default:
        return false;
    }
}

}  // namespace kez
