/*
 * Joins a Win32 window to a Browser and to the PageView that lays out and paints its page.
 * Messages pass from the class procedure through dispatch to handle, which feeds input to the view
 * and repaints when the view reports a change; the browser's events come back through the
 * BrowserEvents overrides on their way to the host. Work from other threads enters by post and is
 * run by runTasks when the posted message arrives. refresh merely marks the layout as pending, and
 * WM_PAINT settles the scroll bars and the notice strip before it draws.
 */
#include "platform/browser/BrowserWindow.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/gui/Controls.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Input.h"
#include "platform/gui/ScrollBar.h"
#include "platform/os/CodePage.h"

namespace platform::browser {

namespace {

// Runs the tasks the browser posted from other threads.
constexpr UINT kRunTasks = WM_APP + 0x2F0;
// Pixels for one wheel notch: three of the 40-pixel lines that scrollWith steps by.
constexpr int kWheelStep = 3 * 40;

// The static's initialiser runs once, so later calls do nothing. A failed registration is not
// reported here: CreateWindowExA then fails and create returns null.
void registerClass()
{
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            auto* self = reinterpret_cast<BrowserWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
            // The pointer is missing while CreateWindowExA runs and again once the destructor has
            // cleared it; messages sent then, WM_DESTROY among them, get the default handling.
            if (!self)
                return DefWindowProcA(hwnd, message, wParam, lParam);
            return self->dispatch(message, wParam, lParam);
        };
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kBrowserWindowClass;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
}

bool keyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

}  // namespace

BrowserWindow::BrowserWindow(BrowserEvents& host) : host_(host) {}

std::unique_ptr<BrowserWindow> BrowserWindow::create(HWND parent, const RECT& rect, int id,
                                                     DWORD style, BrowserEvents& host)
{
    registerClass();
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<BrowserWindow> window(new BrowserWindow(host));
    window->browser_ = std::make_unique<Browser>(static_cast<TaskQueue&>(*window),
                                                 static_cast<BrowserEvents&>(*window));
    window->view_ = std::make_unique<PageView>(*window->browser_);
    // For a child window this parameter carries the control's id; for any other style it would be
    // taken for a menu handle, hence null.
    HMENU menu = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)) : nullptr;
    window->hwnd_ = CreateWindowExA(0, kBrowserWindowClass, "", style | WS_VSCROLL | WS_HSCROLL,
                                    rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top, parent, menu, nullptr, nullptr);
    if (!window->hwnd_)
        return nullptr;
    SetWindowLongPtrA(window->hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
    // The WM_SIZE sent during creation went to the default procedure, so the view gets its first
    // size by hand.
    RECT client;
    GetClientRect(window->hwnd_, &client);
    window->view_->resize(client.right, client.bottom);
    window->updateScrollBars();
    return window;
}

BrowserWindow::~BrowserWindow()
{
    // A parent destroys its child windows with itself, so the handle may be dead already. The
    // pointer is cleared before DestroyWindow so that no message reaches an object half torn down;
    // the view refers to the browser and goes before it.
    if (IsWindow(hwnd_)) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    view_.reset();
    browser_.reset();
}

void BrowserWindow::post(std::function<void()> task)
{
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // One message serves all tasks queued until it is handled: three posts in a row send it once.
    if (!taskPosted_) {
        taskPosted_ = true;
        PostMessageA(hwnd_, kRunTasks, 0, 0);
    }
}

void BrowserWindow::runTasks()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            // Cleared under the same lock as the look at the queue, so a task posted after this
            // sends a new message and cannot be stranded. At worst that message finds the queue
            // empty.
            taskPosted_ = false;
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Run without the lock, since a task may call post, which takes the same mutex.
        task();
    }
}

LRESULT BrowserWindow::dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    return handle(message, wParam, lParam);
}

// Settles the scroll bars at once, where refresh leaves that to the next paint.
void BrowserWindow::repaint()
{
    updateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void BrowserWindow::refresh()
{
    layoutPending_ = true;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void BrowserWindow::updateScrollBars()
{
    // Showing or hiding a bar can send WM_SIZE straight away, which leads back here through
    // repaint; the flag ends that inner call.
    if (updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    bool guessed = guessVerticalBar();
    SIZE size = view_->scrollSize();
    // The guess asks for an estimate of three windows, but the bar stays if the real layout fills
    // two: at a client height of 600, a page 1100 high loses it and one 1200 high keeps it.
    if (guessed && size.cy < 2 * view_->clientSize().cy) {
        // Not clearly taller than the window: laid out as without the guess, from the full
        // width, so that a page that fits there keeps it.
        ShowScrollBar(hwnd_, SB_VERT, FALSE);
        resizeToClient();
        size = view_->scrollSize();
    }
    SIZE client = view_->clientSize();
    POINT pos = view_->scrollPosition();
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    // The range is inclusive. A page of 600 in a client area of 600 gives nMax 599 and nPage 600,
    // which covers the range, and Windows hides the bar.
    info.nMax = size.cy - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(client.cy, 0));
    info.nPos = pos.y;
    SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
    info.nMax = size.cx - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(client.cx, 0));
    info.nPos = pos.x;
    SetScrollInfo(hwnd_, SB_HORZ, &info, TRUE);
    // Showing or hiding a bar changes the client area.
    if (resizeToClient()) {
        updatingScrollBars_ = false;
        updateScrollBars();
        return;
    }
    updatingScrollBars_ = false;
}

bool BrowserWindow::guessVerticalBar()
{
    // A page is laid out at the width its scroll bar leaves, and laid out again when the bar
    // comes or goes: a new page with text for several windows gets the bar before its first
    // layout.
    Frame& top = browser_->top();
    SIZE client = view_->clientSize();
    // The estimate comes last because it walks the document's text. In a client area of 800 by 600
    // it takes 24,000 characters: 150 lines of 12 pixels make 1800.
    if (!top.document() || top.layout().laidOut() ||
        (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VSCROLL) ||
        top.layout().leastHeight(client.cx) < 3 * client.cy)
        return false;
    ShowScrollBar(hwnd_, SB_VERT, TRUE);
    resizeToClient();
    return true;
}

bool BrowserWindow::resizeToClient()
{
    RECT rect;
    GetClientRect(hwnd_, &rect);
    const LONG height = std::max<LONG>(rect.bottom - noticeHeight(), 0);
    SIZE client = view_->clientSize();
    // False leaves the view alone, and it is also what ends the repetition in updateScrollBars.
    if (rect.right == client.cx && height == client.cy)
        return false;
    view_->resize(rect.right, height);
    return true;
}

bool BrowserWindow::onPage(int y) const
{
    // Heights above the window, which a captured mouse can report as negative, count as on the
    // page.
    return y < view_->clientSize().cy;
}

int BrowserWindow::noticeHeight() const
{
    if (notice_.empty())
        return 0;
    HDC dc = GetDC(hwnd_);
    // The font paintNotice draws with, so that the strip fits its text. A stock font is not
    // deleted, and the old one goes back before the DC is released.
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return metrics.tmHeight + 6;
}

void BrowserWindow::updateNotice()
{
    view_->update();
    std::string notice = leftOutNotice(browser_->leftOut());
    // An unchanged notice costs no resize. A changed one is handled before BeginPaint, so the same
    // paint picks up the invalidated area.
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    resizeToClient();
    updateScrollBars();
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void BrowserWindow::paintNotice(HDC dc, const RECT& dirty)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    RECT strip{0, view_->clientSize().cy, client.right, client.bottom};
    if (notice_.empty() || strip.top >= strip.bottom || dirty.bottom <= strip.top)
        return;
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(dc, &strip, back);
    DeleteObject(back);
    RECT rule{strip.left, strip.top, strip.right, strip.top + 1};
    HBRUSH line = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
    FillRect(dc, &rule, line);
    DeleteObject(line);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    RECT text{strip.left + 4, strip.top + 1, strip.right - 4, strip.bottom};
    DrawTextA(dc, notice_.c_str(), static_cast<int>(notice_.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
}

void BrowserWindow::scrollWith(int bar, WORD code)
{
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd_, bar, &info);
    int line = 40;
    // A page step keeps one line in sight and is never less than a line: nPage 600 gives 560,
    // nPage 50 gives 40.
    int page = std::max<int>(line, static_cast<int>(info.nPage) - line);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    // The message itself carries 16 bits of the position; nTrackPos has all 32, which pages taller
    // than 65,535 pixels need.
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
    }
    POINT current = view_->scrollPosition();
    if (bar == SB_VERT)
        view_->scrollTo(current.x, pos);
    else
        view_->scrollTo(pos, current.y);
    repaint();
}

LRESULT BrowserWindow::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kRunTasks:
        runTasks();
        return 0;
    case WM_PAINT: {
        // Cleared before the work, so a refresh that comes in meanwhile stays pending for the next
        // paint.
        if (std::exchange(layoutPending_, false))
            updateScrollBars();
        updateNotice();
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        view_->paint(dc, ps.rcPaint);
        paintNotice(dc, ps.rcPaint);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    // Claims the background as erased, so that Windows does not fill it before each paint and make
    // the page flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        resizeToClient();
        repaint();
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        scrollWith(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL: {
        int delta = static_cast<SHORT>(HIWORD(wParam));
        // Multiplied before it is divided, so fine wheels count: a delta of 30 scrolls 30 pixels,
        // a full notch of 120 scrolls 120. A positive delta goes up.
        view_->scrollBy(0, -delta * kWheelStep / WHEEL_DELTA);
        repaint();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(hwnd_);
        // The notice strip below the page is no part of it.
        if (!onPage(GET_Y_LPARAM(lParam)))
            return 0;
        // Keeps the button's release coming here even when the mouse has left the window.
        SetCapture(hwnd_);
        if (view_->mouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
            repaint();
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        // Released over the strip: on nothing of the page.
        const int y = GET_Y_LPARAM(lParam);
        if (view_->mouseUp(GET_X_LPARAM(lParam), onPage(y) ? y : -1))
            repaint();
        return 0;
    }
    case WM_RBUTTONUP: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd_, &p);
        SendMessageA(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (contextMenu && contextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))
            return 0;
        return 0;  // the control shows no menu of its own
    case WM_SETCURSOR:
        // Outside the client area the default procedure picks the cursor, for the bars and
        // borders.
        if (LOWORD(lParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            CursorShape shape = onPage(p.y) ? view_->cursorAt(p.x, p.y) : CursorShape::Arrow;
            SetCursor(LoadCursorA(nullptr, shape == CursorShape::Hand    ? IDC_HAND
                                           : shape == CursorShape::IBeam ? IDC_IBEAM
                                                                         : IDC_ARROW));
            return TRUE;
        }
        break;
    // Inside a dialog this sends Tab, Enter and the arrows to the page instead of the dialog's own
    // navigation.
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
    case WM_KEYDOWN: {
        MSG msg{hwnd_, message, wParam, lParam, 0, {}, 0};
        if (translateAccelerator && translateAccelerator(msg))
            return 0;
        if (view_->keyDown(static_cast<unsigned>(wParam), keyDown(VK_SHIFT), keyDown(VK_CONTROL)))
            repaint();
        return 0;
    }
    case WM_KEYUP:
        if (view_->keyUp(static_cast<unsigned>(wParam)))
            repaint();
        return 0;
    case WM_CHAR: {
        char c = static_cast<char>(wParam);
        if (view_->character(cp1252ToUtf8(std::string_view(&c, 1))))
            repaint();
        return 0;
    }
    case WM_DESTROY:
        // Reached when something else destroys the window, such as its parent. The browser stops,
        // while this object lives on until its owner drops it.
        browser_->stop();
        break;
    default: break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

void BrowserWindow::beforeNavigate(Frame& frame, const NavigationRequest& request, bool& cancel)
{
    host_.beforeNavigate(frame, request, cancel);
}

void BrowserWindow::navigateComplete(Frame& frame, const std::string& url)
{
    host_.navigateComplete(frame, url);
}

void BrowserWindow::documentComplete(Frame& frame, const std::string& url)
{
    // Before the host is told, so that it finds the scroll bars already fitted to the page.
    repaint();
    host_.documentComplete(frame, url);
}

void BrowserWindow::navigateError(Frame& frame, const std::string& url,
                                  const std::string& targetFrame, std::int32_t status, bool& cancel)
{
    host_.navigateError(frame, url, targetFrame, status, cancel);
}

void BrowserWindow::downloadBegin()
{
    host_.downloadBegin();
}

void BrowserWindow::downloadComplete()
{
    host_.downloadComplete();
}

void BrowserWindow::progressChange(long progress, long maximum)
{
    host_.progressChange(progress, maximum);
}

void BrowserWindow::commandStateChange(long command, bool enabled)
{
    host_.commandStateChange(command, enabled);
}

void BrowserWindow::titleChange(const std::string& title)
{
    host_.titleChange(title);
}

void BrowserWindow::elementEvent(Element& element, ElementEvent event)
{
    host_.elementEvent(element, event);
}

void BrowserWindow::pageChanged()
{
    refresh();
    host_.pageChanged();
}

}  // namespace platform::browser
