#pragma once
// The panes of the main window as the pages and controls see them.

namespace kez {

class GuiView;

// How the splitters lay out the panes a page asks for when none are shown yet: two panes side by
// side, two one above the other, or a first pane split once more into two rows (panes 0 and 2).
enum class PaneLayout { SideBySide, Rows, ThreePanes };
// Whether asking for a pane of a maximised layout tiles the panes again.
enum class PaneRetile { Keep, Tile };

class PaneViews {
public:
    virtual ~PaneViews() = default;
    // The view of a pane, the splitters made in `layout` first when there are none; without
    // splitters, the single page's view.
    virtual GuiView* paneView(int pane, PaneLayout layout = PaneLayout::SideBySide,
                              PaneRetile retile = PaneRetile::Keep) = 0;
    // The pane shown alone (1 or 2), or 0 while the panes are tiled.
    virtual int maximizedPane() const = 0;
    // The main window's active view, or the single page's view (null when neither exists).
    virtual GuiView* activeView() = 0;
    // The splitters taken down: the single page's view fills the main window again.
    virtual void removeSplitters() = 0;
    // The first pane shown alone.
    virtual void OnMaximizeFirstPane() = 0;
    // The second pane shown alone (the splitters made first when there are none).
    virtual void OnMaximizeSecondPane() = 0;
    // The first pane (of the sub-splitter when there is one) made `size` pixels wide.
    virtual void resizeFirstPane(int size) = 0;
    // Whether the user may drag the splitter bar.
    virtual void setSplitterMovable(bool movable) = 0;
};

}  // namespace kez
