#pragma once
// The table-of-contents page (page type 5): a node's children as rows, books and folders opened
// in place level by level while their rows fit the view, closed books that open when clicked,
// article rows that lead to their pages; in the what's-new feature a row to the partner page.

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"
#include "shell/features/Page.h"

namespace kez {

class TocText;

// One row of the tree being built, with the rows opened below it.
struct ExpandNode {
    ExpandNode(DbNode n, std::unique_ptr<TocText> r, bool isBook);
    ~ExpandNode();

    std::vector<std::unique_ptr<ExpandNode>> children;
    DbNode node;
    std::unique_ptr<TocText> row;  // handed to the view when placed
    bool book;                     // the node has grandchildren
};

class TocPage : public DbPage {
public:
    static constexpr int kLeftMargin = 8;
    static constexpr int kIndent = 36;
    static constexpr int kRowRight = 1200;

    TocPage(GuiView* view, Feature* feature, FeatureCommands* navigation);

    // Shows the node's rows; the node shown already keeps its rows.
    void setNode(const DbNode& node) override;
    // Keeps the rows while the feature still stands on the page's node; else clears the page.
    void reset() override;
    // Asks first; prints the node and, as the user picks, its sub-tree.
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override;

    int rowHeight() const { return rowHeight_; }
    int rowGap() const { return rowGap_; }
    // How many rows fit a view of the height.
    int rowBudget(int viewHeight) const;
    // Rows that wanted an id while the pool had none (they cannot be clicked).
    int unclickableRows() const { return unclickable_; }

protected:
    BOOL OnRowClicked(UINT id);
    void OnVehicleChanged();
    DECLARE_MESSAGE_MAP()

private:
    using RowList = std::vector<std::unique_ptr<ExpandNode>>;

    void computeMetrics();
    static int hiddenTitleBarHeight();
    void collectRows(RowList& list, const DbNode& parent, int& budget);
    void placeRows(RowList& list, int depth);
    void addHeaderRow(const DbNode& node);
    void addPartnerRow();
    void addUnclickableNote();
    // The feature's current node when the feature browses a data base.
    DbNode featureNode() const;
    bool isBulletinFeatureNode() const;

    int rowHeight_ = 0;
    int rowGap_ = 8;
    int x_ = kLeftMargin;
    int y_ = 4;
    int unclickable_ = 0;
};

// Makes the factory build table-of-contents pages.
void registerTocPage();

}  // namespace kez
