#pragma once
// The panes of the main window as the pages and controls see them: the view of each pane, the
// splitters and their layout, a pane shown alone, closed or swapped, and the first pane's width.

namespace kez {

class GuiView;
class KezSplitter;

// How the splitters lay out the panes a page asks for when none are shown yet: two panes side by
// side, two one above the other, or a first pane split once more into two rows (panes 0 and 2).
enum class PaneLayout { SideBySide, Rows, ThreePanes };
// Whether asking for a pane of a maximised layout tiles the panes again.
enum class PaneRetile { Keep, Tile };
// The splitter of the two panes, or the one that splits the first of three panes in two rows.
enum class PaneSplitter { Main, Sub };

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
    // The main splitter, or the sub-splitter that splits the first pane of three (null while
    // it is not shown).
    virtual KezSplitter* splitter(PaneSplitter which = PaneSplitter::Main) const = 0;
    // The layout of the splitters shown (side by side when there are none).
    virtual PaneLayout paneLayout() const = 0;
    // The second pane's page goes and the first pane is shown alone.
    virtual void closeSecondPane() = 0;
    // Moves the image page of three panes to a pane of its own beside the first (`back`: into
    // the sub-splitter again). False when there is no image page to move.
    virtual bool swapImagePane(bool back) = 0;
    // The document's view, shown while there are no splitters.
    virtual void setCurrentView(GuiView* view) = 0;
    // The main window changed size: tiled side-by-side panes share it again.
    virtual void onFrameSize() = 0;
    // The first pane (of the sub-splitter when there is one) made `size` pixels wide.
    virtual void resizeFirstPane(int size) = 0;
    // Whether the user may drag the splitter bar.
    virtual void setSplitterMovable(bool movable) = 0;
};

}  // namespace kez
