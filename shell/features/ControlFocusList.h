#pragma once
// A page's keyboard focus list: the page's controls that take part in keyboard navigation, in
// the order the page added them (the view owns them, not the list), the index of the control
// that holds the focus and, inside a control with jump links, the number of the focused link.
//
// Controls fall into two groups: with jump links (GuiControl::hasLinks) and without. Up, Down,
// Home and End move among the links inside a control with links, and among the controls
// without links otherwise; Tab moves to the next pane of the main window and switches between
// the groups. The list draws and removes the focus marks through the controls and scrolls its
// view so that the focused control or link group is visible.

#include <vector>

#include "platform/os/WinTypes.h"

namespace kez {

class GuiControl;
class GuiView;

// The page types that change the navigation.
enum FocusPageType {
    kHomeFocusPage = 1,
    kComponentFocusPage = 2,
    kEstimateComponentFocusPage = 3,
    kMaintenanceComponentFocusPage = 4,
    kContentsFocusPage = 5,
    kBulletinListFocusPage = 6,
};

class ControlFocusList {
public:
    enum Direction { kDown = 0, kUp = 1, kHome = 2, kEnd = 3, kNextPane = 4, kRight = 5, kLeft = 6 };

    // Empty, over the application's current view.
    ControlFocusList();

    void setView(GuiView* view) { view_ = view; }
    GuiView* view() const { return view_; }
    // The first control added moves the list to the top-left pane of the layout.
    void add(GuiControl* control);
    // With `forget` the list empties without touching the controls; otherwise the current
    // control's mark goes and the controls stay. Either way nothing is current afterwards.
    void reset(bool forget);
    int count() const { return static_cast<int>(controls_.size()); }
    GuiControl* at(int index) const;
    int current() const { return current_; }
    int link() const { return link_; }

    bool hasCurrent() const { return current_ >= 0; }
    // Gives the mark to the current control, or to the first when none is current.
    void focusCurrent();
    void clearFocusMark();
    // Scrolls the view so that the control, or its focused link group, is visible.
    void scrollIntoView(GuiControl* control);
    // Change the current index or link without drawing.
    void moveControl(int direction);
    void moveLink(int direction);
    // One step with the marks redrawn.
    void move(int direction);
    // Tab, Enter, Page Up, Page Down, Home, End and the arrows; whether the key was taken.
    bool handleKey(UINT virtualKey);

private:
    GuiControl* currentControl() const { return at(current_); }
    int pageType() const;
    bool hasVerticalBar() const;
    bool hasHorizontalBar() const;
    // The pane step of Tab; false when there is no pane to go to.
    bool moveToNextPane();
    void activateFocus();
    static void removeMark(GuiControl& control);
    void scrollTo(int x, int y);

    std::vector<GuiControl*> controls_;
    GuiView* view_ = nullptr;
    int current_ = -1;
    int link_ = 0;
};

}  // namespace kez
