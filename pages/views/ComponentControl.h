#pragma once
// The sub-components of a component node as a list of links, each behind an arrow that shows
// whether it was visited (the last visited, visited before, not yet), in the second pane of a
// component page. The list is laid out as article markup and flows into one to three columns,
// never splitting a row; a click on a name hands its node id to the link owner.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "shell/features/MarkupWnd.h"
#include "shell/owncontrols/JumpStore.h"

namespace kez {

class CommandString;
class DbPage;
class LayoutContext;

class ComponentControl : public MarkupWnd {
public:
    // Gets the node id of the sub-component chosen.
    using LinkOwner = std::function<void(std::int32_t nodeId)>;

    // The owner page's node list receives the sub-components (none: they are not listed there).
    ComponentControl(DbPage* owner, const RECT& rect, LinkOwner links);
    ~ComponentControl() override;

    bool hasLinks() override { return true; }
    JumpStore* jumpStore() override { return &keyboardLinks_; }

    // Takes the node, writes the list of its type-0 children and lays it out.
    virtual void setNode(const DbNode& node);
    virtual void setCaption(const std::string& caption) { caption_ = caption; }
    // Fits the control to its parent view and lays the list out; false before the window exists
    // or without a list.
    virtual bool layout();

    const std::string& listText() const { return text_; }
    int columns() const { return columns_; }
    // Where each column starts (y in the layout), then the end of the content.
    const std::vector<int>& columnStarts() const { return starts_; }
    int tallestColumn() const { return tallest_; }

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override { OnLButtonDown(flags, point); }
    DECLARE_MESSAGE_MAP()

private:
    // Lays the list out at a column width; the layout's last line position.
    int layOut(int width);
    void chooseColumns();
    void findColumnStarts();
    void buildKeyboardLinks();
    // The top of the row at or above y (the line of its arrow).
    int rowStartAt(int y) const;
    struct Item;
    // Walks the items of column c from the row at or above y `from` up to y `to`, handing each
    // to `visit` with its place in the control.
    void walkColumn(int c, int from, int to, int columnWidth,
                    const std::function<void(const Item&)>& visit);

    DbPage* owner_;
    LinkOwner links_;
    DbNode node_;
    std::string text_;
    std::string caption_;
    std::unique_ptr<LayoutContext> context_;
    std::unique_ptr<CommandString> layout_;
    JumpStore mouseAreas_;
    JumpStore keyboardLinks_;
    int arrowReserve_ = 0;
    int lineHeight_ = 0;
    int columns_ = 1;
    std::vector<int> starts_{0, 0};
    int tallest_ = 0;
    std::vector<int> rowStarts_;
};

}  // namespace kez
