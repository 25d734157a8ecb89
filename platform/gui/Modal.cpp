/*
 * Runs a nested message loop until the caller's done() holds, WM_QUIT arrives, or the queue is
 * empty and no user is to be waited for. Filters live on a per-thread stack, while the handler and
 * the waiting switch are shared by the process.
 */
#include "platform/gui/Modal.h"

#include <mutex>
#include <vector>

#include "platform/gui/Display.h"
#include "platform/gui/Window.h"

namespace platform {

namespace {

ModalLoops::Handler& handler()
{
    static ModalLoops::Handler h;
    return h;
}

bool& waitsForUsers()
{
    static bool waits = true;
    return waits;
}

// Innermost filter last. The entries point into their scopes, so scopes on a thread must end in
// reverse order of creation.
thread_local std::vector<const std::function<bool(MSG&)>*> t_filters;

struct LoopFilter {
    explicit LoopFilter(const std::function<bool(MSG&)>& f) { t_filters.push_back(&f); }
    ~LoopFilter() { t_filters.pop_back(); }
};

}  // namespace

ModalLoops::FilterScope::FilterScope(std::function<bool(MSG&)> filter) : filter_(std::move(filter))
{
    t_filters.push_back(&filter_);
}

ModalLoops::FilterScope::~FilterScope() { t_filters.pop_back(); }

void ModalLoops::setHandler(Handler h) { handler() = std::move(h); }

void ModalLoops::stopWaitingForUsers() { waitsForUsers() = false; }

bool ModalLoops::filter(MSG& msg)
{
    return !t_filters.empty() && *t_filters.back() && (*t_filters.back())(msg);
}

bool ModalLoops::run(HWND window, const std::function<bool()>& done,
                     const std::function<bool(MSG&)>& filter)
{
    LoopFilter scope(filter);
    bool handed = false;
    while (!done()) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessageA has already removed WM_QUIT, so it is posted again with its exit
                // code for the enclosing loop.
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            if (filter && filter(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        // Idle: the window has been shown and painted.
        if (!handed) {
            // Set before the call, so the handler gets the window at most once per run.
            handed = true;
            if (auto h = handler()) {
                h(window);
                // The handler may have finished the job or queued messages, so check both before
                // sleeping.
                continue;
            }
        }
        if (!Display::interactive() || !waitsForUsers())
            return done();
        WaitMessage();
    }
    return true;
}

}  // namespace platform
