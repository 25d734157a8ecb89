/*
 * Keeps a dialog's controls anchored while its client area grows, recomputing positions from
 * rectangles measured at the first layout. ConstraintList holds the entries and the base client
 * size; FlexDialog and ResizeHandler each give it their window and base size at start-up and call
 * apply on WM_SIZE. FlexDialog works through its own WindowProc and also handles saving, the Apply
 * button, the minimum size and the size grip. ResizeHandler and MinMaxHandler sit in a window's
 * hook chain instead and cooperate through a private message, so MinMaxHandler has to be attached
 * first.
 */
#include "reusable/windows/Resizing.h"

#include <cstring>

#include "platform/framework/View.h"
#include "platform/gdi/SystemMetrics.h"
#include "reusable/SystemQueries.h"

namespace BRReusable::MFCHelpers {

bool ControlConstraint::measure(HWND dialog)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return false;
    RECT rect{};
    GetWindowRect(control, &rect);
    DWORD major = 0, minor = 0, platformId = 0;
    char className[32] = {};
    GetClassNameA(control, className, sizeof className);
    // GetWindowRect covers only the closed part of a drop-down combo box. When the system version
    // is below 4 or unknown, the height of the dropped rectangle is used instead, so a later move
    // keeps room for the list.
    if ((!getOsVersion(major, minor, platformId) || major < 4) &&
        std::strcmp(className, "ComboBox") == 0) {
        RECT dropped{};
        SendMessageA(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        rect.bottom = rect.top + (dropped.bottom - dropped.top);
    }
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    measured = rect;
    return true;
}

// Stores clones, so the caller's constraints may be temporaries and a derived constraint keeps its
// type. Add entries before the first successful layout: measuring is not repeated after that.
void ConstraintList::add(int id, const HorzConstraint& horz, const VertConstraint& vert)
{
    ControlConstraint entry;
    entry.id = id;
    entry.horz = horz.clone();
    entry.vert = vert.clone();
    entries_.push_back(std::move(entry));
}

void ConstraintList::setBaseSize(int width, int height)
{
    baseWidth_ = width;
    baseHeight_ = height;
}

bool ConstraintList::measure()
{
    // A missing control leaves the flag false, so the next apply measures again from the first
    // entry.
    measured_ = true;
    for (ControlConstraint& entry : entries_) {
        if (!entry.measure(dialog_)) {
            measured_ = false;
            break;
        }
    }
    return measured_;
}

void ConstraintList::apply(int width, int height, int scrollX, int scrollY)
{
    // Measuring waits until the first layout, so the controls must still be where they were at the
    // base size. If one is missing, nothing is moved.
    if (entries_.empty() || (!measured_ && !measure()))
        return;
    // With a base width of 300 and a new width of 400, dx is 100: Center shifts both edges by 50,
    // while HalfStretch moves only the right edge by 50. A width of 250 gives 0, so controls do
    // not move inwards past their measured places.
    const int dx = width - baseWidth_ < 1 ? 0 : width - baseWidth_;
    const int dy = height - baseHeight_ < 1 ? 0 : height - baseHeight_;
    HDWP batch = BeginDeferWindowPos(static_cast<int>(entries_.size()));
    for (const ControlConstraint& entry : entries_) {
        const RECT& r = entry.measured;
        // Each edge starts from the measured rectangle, not the current one, so the fractions cut
        // off by the cast do not add up over many resizes.
        const int x = r.left + static_cast<int>(entry.horz->nearShare() * dx) - scrollX;
        const int y = r.top + static_cast<int>(entry.vert->nearShare() * dy) - scrollY;
        const int right = r.right + static_cast<int>(dx * entry.horz->farShare()) - scrollX;
        const int bottom = r.bottom + static_cast<int>(dy * entry.vert->farShare()) - scrollY;
        if (HWND control = GetDlgItem(dialog_, entry.id))
            batch = DeferWindowPos(batch, control, nullptr, x, y, right - x, bottom - y,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    EndDeferWindowPos(batch);
}

// --- FlexDialog

FlexDialog::FlexDialog(UINT templateId, CWnd* parent, int validateArgument)
    : CDialog(templateId, parent), validateArgument_(validateArgument)
{
}

void FlexDialog::addConstraint(int id, const HorzConstraint& horz, const VertConstraint& vert)
{
    constraints_.add(id, horz, vert);
}

bool FlexDialog::validate(int)
{
    return true;
}

BOOL FlexDialog::OnInitDialog()
{
    BOOL result = CDialog::OnInitDialog();
    // A WM_SIZE that arrives before this point finds no window handle, so measuring fails and the
    // controls stay put.
    constraints_.setDialog(m_hWnd);
    RECT window{}, client{};
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    // The minimum is kept as the outer window size, which WM_GETMINMAXINFO expects, while the base
    // size is the client size, which WM_SIZE reports.
    minTrack_ = {window.right - window.left, window.bottom - window.top};
    constraints_.setBaseSize(client.right, client.bottom);
    setApplyEnabled(false);
    sizingFrame_ = (GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_THICKFRAME) != 0;
    return result;
}

// This class itself only ever disables the button; a derived class has to enable it. The flag is
// kept even when the dialog has no such button.
void FlexDialog::setApplyEnabled(bool enabled)
{
    applyEnabled_ = enabled;
    if (HWND apply = ::GetDlgItem(m_hWnd, kApplyCommand))
        ::EnableWindow(apply, enabled);
}

bool FlexDialog::saveAndValidate()
{
    // validate runs only after the exchange has succeeded, so it can rely on the members holding
    // the new values.
    return UpdateData(TRUE) && validate(validateArgument_);
}

void FlexDialog::OnOK()
{
    if (saveAndValidate())
        EndDialog(IDOK);
}

BOOL FlexDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kApplyCommand && HIWORD(wParam) == BN_CLICKED) {
        // On failure the button stays enabled for another try, and the command still counts as
        // handled.
        if (saveAndValidate())
            setApplyEnabled(false);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

RECT FlexDialog::gripRect() const
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // With a client area of 400 by 300 and scroll bars 17 pixels thick, the grip is (383, 283,
    // 400, 300).
    return {client.right - GetSystemMetrics(SM_CXVSCROLL),
            client.bottom - GetSystemMetrics(SM_CYHSCROLL), client.right, client.bottom};
}

LRESULT FlexDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_GETMINMAXINFO: {
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The base class answers first, so this minimum wins. Until OnInitDialog has recorded a
        // size, both values are 0 and the system's own limit stands.
        if (minTrack_.cx || minTrack_.cy)
            info->ptMinTrackSize = {minTrack_.cx, minTrack_.cy};
        return result;
    }
    case WM_SIZE: {
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (wParam != SIZE_MINIMIZED) {
            constraints_.apply(LOWORD(lParam), HIWORD(lParam));
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return result;
    }
    case WM_SIZING: {
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        RECT grip = gripRect();
        ::InvalidateRect(m_hWnd, &grip, FALSE);
        return result;
    }
    case WM_ERASEBKGND: {
        LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        // The grip is drawn after the base class has erased the background, which would otherwise
        // paint over it.
        if (result && sizingFrame_) {
            RECT grip = gripRect();
            DrawFrameControl(reinterpret_cast<HDC>(wParam), &grip, DFC_SCROLL,
                             DFCS_SCROLLSIZEGRIP);
        }
        return result;
    }
    case WM_NCHITTEST:
        if (sizingFrame_) {
            // Screen coordinates can be negative with several monitors; these macros keep the
            // sign, which LOWORD and HIWORD would lose.
            POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ::ScreenToClient(m_hWnd, &point);
            RECT grip = gripRect();
            // Reporting the corner of the frame lets Windows do the resizing when the grip is
            // dragged.
            if (PtInRect(&grip, point))
                return HTBOTTOMRIGHT;
        }
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// --- ResizeHandler

ResizeHandler::ResizeHandler(CWnd* dialog) : dialog_(dialog) {}

void ResizeHandler::addConstraint(int id, const HorzConstraint& horz, const VertConstraint& vert)
{
    constraints_.add(id, horz, vert);
}

void ResizeHandler::attach()
{
    HWND dialog = dialog_->m_hWnd;
    constraints_.setDialog(dialog);
    RECT client{};
    ::GetClientRect(dialog, &client);
    constraints_.setBaseSize(client.right, client.bottom);
    Subclasser::attach(dialog);
    // MinMaxHandler answers 1, so 0 means that no such handler is hooked to the dialog and the
    // parent is asked instead.
    if (SendMessageA(dialog, kRecordMinSizeMessage, 0, 0) == 0) {
        HWND parent = ::GetParent(dialog);
        if (parent && IsWindow(parent))
            SendMessageA(parent, kRecordMinSizeMessage, 0, 0);
    }
}

LRESULT ResizeHandler::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SIZE)
        return Subclasser::handle(message, wParam, lParam);
    Subclasser::handle(message, wParam, lParam);
    if (wParam != SIZE_MINIMIZED) {
        CPoint scroll(0, 0);
        // Children of a scrolled view are shifted by the scroll position, so a control measured at
        // 50 belongs at 30 after scrolling by 20. For other windows the cast gives null and the
        // offset stays 0.
        if (auto* view = dynamic_cast<CScrollView*>(dialog_))
            scroll = view->GetScrollPosition();
        constraints_.apply(LOWORD(lParam), HIWORD(lParam), scroll.x, scroll.y);
        ::InvalidateRect(window(), nullptr, TRUE);
    }
    return 1;
}

// --- MinMaxHandler

void MinMaxHandler::attach()
{
    // The window must already exist; otherwise the handler stays unhooked without any error.
    if (window_ && IsWindow(window_->m_hWnd))
        Subclasser::attach(window_->m_hWnd);
}

LRESULT MinMaxHandler::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // Unlike in FlexDialog, the limit is written before the message goes on, so an older hook
        // or the window's own procedure can still change it.
        if (minTrack_.cx || minTrack_.cy)
            info->ptMinTrackSize = {minTrack_.cx, minTrack_.cy};
    } else if (message == kRecordMinSizeMessage) {
        RECT rect{};
        ::GetWindowRect(window(), &rect);
        minTrack_ = {rect.right - rect.left, rect.bottom - rect.top};
        Subclasser::handle(message, wParam, lParam);
        // The fixed 1 tells ResizeHandler::attach that the size was recorded, whatever the rest of
        // the chain returned.
        return 1;
    }
    return Subclasser::handle(message, wParam, lParam);
}

}  // namespace BRReusable::MFCHelpers
