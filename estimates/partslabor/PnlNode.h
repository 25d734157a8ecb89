#pragma once
// One data-base node of a parts-and-labor list with its whole sub-tree, read once when the page
// shows a node, so that the list can measure and lay out every row without reading again.

#include <memory>
#include <vector>

#include "data/DbNode.h"

namespace kez {

class PnlNode {
public:
    // Levels below this one are not read (a damaged data base may hold a loop).
    static constexpr int kDeepest = 64;

    // Reads the node and all of its descendants for the current vehicle.
    explicit PnlNode(DbNode node, int depth = 0);

    DbNode node() const { return node_; }
    // 1 when the node has a part or labor child.
    int hasRows() const { return hasRows_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // Null out of range.
    const PnlNode* child(int index) const;
    // Whether the node or any descendant is of the node type.
    bool containsType(int type) const;

private:
    int hasRows_ = 0;
    DbNode node_;
    std::vector<std::unique_ptr<PnlNode>> children_;
};

// The trees a parts-and-labor page lists for a node: for a component its groups of the parts,
// the third and the labor information type (each absent when the component has none); for any
// other node with children its own tree, in the labor group's place.
struct PnlTrees {
    std::unique_ptr<PnlNode> parts;
    std::unique_ptr<PnlNode> third;
    std::unique_ptr<PnlNode> labor;
};
PnlTrees readPnlTrees(const DbNode& node);

}  // namespace kez
