#include "platform/gui/Modal.h"

#include <mutex>

#include "platform/gui/Display.h"
#include "platform/gui/Window.h"

namespace platform {

namespace {

ModalLoops::Handler& handler()
{
    static ModalLoops::Handler h;
    return h;
}

}  // namespace

void ModalLoops::setHandler(Handler h) { handler() = std::move(h); }

bool ModalLoops::run(HWND window, const std::function<bool()>& done,
                     const std::function<bool(MSG&)>& filter)
{
    bool handed = false;
    while (!done()) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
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
            handed = true;
            if (auto h = handler()) {
                h(window);
                continue;
            }
        }
        if (!Display::interactive())
            return done();
        WaitMessage();
    }
    return true;
}

}  // namespace platform
