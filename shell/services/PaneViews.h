#pragma once
// The panes of the main window as the pages and controls see them.

namespace kez {

class GuiView;

class PaneViews {
public:
    virtual ~PaneViews() = default;
    // The main window's active view, or the single page's view (null when neither exists).
    virtual GuiView* activeView() = 0;
};

}  // namespace kez
