#pragma once
// The browser control's window: a window of the class "KezBrowser" that shows the page, takes
// the mouse and the keys, scrolls with its scroll bars and the wheel, shows the hand over links,
// and runs the browser's tasks (fetched pages, pictures) through its own message queue, so
// that every event reaches the host on the window's thread from the message loop.
//
// The host hears the browser's events through its BrowserEvents, and can take keys before
// the page does (the document host's TranslateAccelerator) and the context menu.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/browser/Browser.h"
#include "platform/browser/PageView.h"
#include "platform/gui/Window.h"

namespace platform::browser {

inline constexpr const char* kBrowserWindowClass = "KezBrowser";

class BrowserWindow final : public TaskQueue, private BrowserEvents {
public:
    // A window with the given styles (WS_CHILD | WS_VISIBLE for a control; scroll bars are
    // added) in `parent`; null when it cannot be created.
    static std::unique_ptr<BrowserWindow> create(HWND parent, const RECT& rect, int id,
                                                 DWORD style, BrowserEvents& host);
    ~BrowserWindow() override;

    HWND hwnd() const { return hwnd_; }
    Browser& browser() { return *browser_; }
    PageView& view() { return *view_; }

    // Keys go here first (a key-down, before the page); true when the host took it.
    std::function<bool(const MSG&)> translateAccelerator;
    // A right click at a screen point; true when the host showed its own menu.
    std::function<bool(POINT)> contextMenu;

    // TaskQueue: safe from any thread.
    void post(std::function<void()> task) override;
    // Draws the page again after its document changed or a part of it arrived. The layout and
    // the scroll bars follow at the next paint (or sooner, when the page's geometry is asked
    // for), so that a batch of changes is laid out once.
    void refresh();
    // Runs the queued tasks now (the window's message does the same).
    void runTasks();
    // The window procedure's work.
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window says, in a strip along its foot below the page, of what the page left
    // out at its bounds (leftOutNotice); empty when the page is whole.
    const std::string& notice() const { return notice_; }

private:
    BrowserWindow(BrowserEvents& host);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void updateScrollBars();
    // Shows the vertical bar before a new page's first layout when the page surely needs it.
    bool guessVerticalBar();
    // Gives the view the window's client size; true when it changed.
    bool resizeToClient();
    void scrollWith(int bar, WORD code);
    void repaint();
    // Takes the notice of the page as laid out now, and gives the page the room the strip
    // leaves when the notice comes or goes.
    void updateNotice();
    int noticeHeight() const;
    // Whether a point of the client area at this height is on the page (not on the strip).
    bool onPage(int y) const;
    void paintNotice(HDC dc, const RECT& dirty);

    // BrowserEvents: forwarded to the host; the window redraws what changed.
    void beforeNavigate(Frame& frame, const NavigationRequest& request, bool& cancel) override;
    void navigateComplete(Frame& frame, const std::string& url) override;
    void documentComplete(Frame& frame, const std::string& url) override;
    void navigateError(Frame& frame, const std::string& url, const std::string& targetFrame,
                       std::int32_t status, bool& cancel) override;
    void downloadBegin() override;
    void downloadComplete() override;
    void progressChange(long progress, long maximum) override;
    void commandStateChange(long command, bool enabled) override;
    void titleChange(const std::string& title) override;
    void elementEvent(Element& element, ElementEvent event) override;
    void pageChanged() override;

    BrowserEvents& host_;
    HWND hwnd_ = nullptr;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<PageView> view_;
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool taskPosted_ = false;
    bool updatingScrollBars_ = false;
    bool layoutPending_ = false;
    std::string notice_;
};

}  // namespace platform::browser
