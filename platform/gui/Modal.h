#pragma once
// Modal loops (message boxes, popup menus, and the dialogs built on this window system): the
// loop that runs until its window is done, and the hook through which a test robot acts inside
// such a loop. Without an interactive display a modal loop cannot wait for a user: once no
// message is left, it ends unanswered and its caller takes the default answer.

#include <functional>

#include "platform/gui/Messages.h"

namespace platform {

class ModalLoops {
public:
    // Called once a modal window has been shown and painted; the robot answers it there (by
    // input, or by closing it). An empty handler removes the hook.
    using Handler = std::function<void(HWND window)>;
    static void setHandler(Handler handler);

    // Runs messages until `done` answers true. A message for which `filter` answers true is
    // taken by the caller instead of being dispatched. False when the loop ended without
    // `done` (no user to wait for, or WM_QUIT, which is posted again).
    static bool run(HWND window, const std::function<bool()>& done,
                    const std::function<bool(MSG&)>& filter = {});

    // Offers a message to the filter of the innermost running modal loop; true when it took
    // it. Message pumps inside a loop (the robot's) call it before dispatching.
    static bool filter(MSG& msg);

    // From now on no modal loop waits for a user, on any display: once no message is left it
    // ends unanswered, as without a display. A program that ends by itself when its time is up
    // calls it, so that what it asks on the way out takes its default answer.
    static void stopWaitingForUsers();

    // A filter in force while it lives, as a modal loop's is: what a program's own loop does
    // before dispatching (IsDialogMessage for a modeless dialog), for the robot's pumps.
    class FilterScope {
    public:
        explicit FilterScope(std::function<bool(MSG&)> filter);
        ~FilterScope();
        FilterScope(const FilterScope&) = delete;
        FilterScope& operator=(const FilterScope&) = delete;

    private:
        std::function<bool(MSG&)> filter_;
    };
};

}  // namespace platform
