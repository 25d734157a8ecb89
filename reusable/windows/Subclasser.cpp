/*
 * Lets several hooks share one window by replacing its window procedure once and keeping them in a
 * chain. A map leads from the window to its newest hook, and next_ leads on to older ones.
 * subclassWindowProc hands a message to the newest hook; passOn takes it down the chain and
 * finally to the original procedure. Handlers that do not pass a message on end its journey there.
 */
#include "reusable/windows/Subclasser.h"

#include <unordered_map>

namespace BRReusable::MFCHelpers {

namespace {
std::unordered_map<HWND, Subclasser*>& hooks()
{
    static std::unordered_map<HWND, Subclasser*> map;
    return map;
}
}  // namespace

Subclasser::~Subclasser()
{
    SubclassRegistry::remove(this);
}

bool Subclasser::attach(HWND window)
{
    // A hook belongs to one window at a time, so it leaves the old one first; a null window just
    // detaches it.
    SubclassRegistry::remove(this);
    if (window)
        SubclassRegistry::add(this, window);
    return true;
}

LRESULT Subclasser::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    return passOn(message, wParam, lParam);
}

LRESULT Subclasser::passOn(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (next_)
        return next_->handle(message, wParam, lParam);
    if (prior_)
        return CallWindowProcA(prior_, window_, message, wParam, lParam);
    return 0;
}

LRESULT Subclasser::Default()
{
    // Passes on the message as it arrived, not as a handler may have altered it, so this is meant
    // to be called while that message is being handled.
    const MSG& current = AfxGetThreadState()->m_lastSentMsg;
    return passOn(current.message, current.wParam, current.lParam);
}

void SubclassRegistry::add(Subclasser* hook, HWND window)
{
    auto& map = hooks();
    auto found = map.find(window);
    hook->window_ = window;
    hook->next_ = found == map.end() ? nullptr : found->second;
    if (hook->next_) {
        // Hooks on the same window share the original procedure, so whichever is removed last can
        // restore it.
        hook->prior_ = hook->next_->prior_;
    } else {
        hook->prior_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassWindowProc));
    }
    map[window] = hook;
}

void SubclassRegistry::remove(Subclasser* hook)
{
    if (!hook->window_)
        return;
    auto& map = hooks();
    auto found = map.find(hook->window_);
    if (found != map.end()) {
        if (found->second != hook) {
            for (Subclasser* at = found->second; at; at = at->next_) {
                if (at->next_ == hook) {
                    at->next_ = hook->next_;
                    break;
                }
            }
        } else if (hook->next_) {
            found->second = hook->next_;
        } else {
            // The original procedure returns only with the last hook, and only if the window still
            // exists.
            map.erase(found);
            if (IsWindow(hook->window_))
                SetWindowLongPtrA(hook->window_, GWLP_WNDPROC,
                                  reinterpret_cast<LONG_PTR>(hook->prior_));
        }
    }
    hook->next_ = nullptr;
    // Clearing the window makes a second removal, such as the destructor's, do nothing.
    hook->window_ = nullptr;
    hook->prior_ = nullptr;
}

Subclasser* SubclassRegistry::newest(HWND window)
{
    auto found = hooks().find(window);
    return found == hooks().end() ? nullptr : found->second;
}

LRESULT subclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    AFX_THREAD_STATE* state = AfxGetThreadState();
    // Handling a message can send others, so the outer message is saved here and put back at the
    // end.
    const MSG saved = state->m_lastSentMsg;
    state->m_lastSentMsg.hwnd = window;
    state->m_lastSentMsg.message = message;
    state->m_lastSentMsg.wParam = wParam;
    state->m_lastSentMsg.lParam = lParam;
    LRESULT result = 0;
    if (Subclasser* hook = SubclassRegistry::newest(window)) {
        if (message == WM_NCDESTROY) {
            // Read before the loop, because remove clears it. The hooks are detached without
            // seeing WM_NCDESTROY, which goes straight to the original procedure.
            WNDPROC prior = hook->prior_;
            while (Subclasser* newest = SubclassRegistry::newest(window))
                SubclassRegistry::remove(newest);
            result = CallWindowProcA(prior, window, message, wParam, lParam);
        } else {
            result = hook->handle(message, wParam, lParam);
        }
    } else {
        result = DefWindowProcA(window, message, wParam, lParam);
    }
    state->m_lastSentMsg = saved;
    return result;
}

}  // namespace BRReusable::MFCHelpers
