/*
 * Copies a data-base node and its descendants into an owned tree, and picks the trees a page gets.
 * Each constructor call reads one node and makes its children by recursion, so looking for a type
 * later walks the copies and not the data base.
 */
#include "estimates/partslabor/PnlNode.h"

#include "data/BlockType.h"
#include "data/Vocabulary.h"

namespace kez {

PnlNode::PnlNode(DbNode node, int depth) : node_(std::move(node))
{
    // Counts direct children only; a part two levels down leaves this 0.
    hasRows_ = node_.nChildrenOfType(PartBlock) > 0 || node_.nChildrenOfType(LaborBlock) > 0;
    // A node at depth 64 is still kept, but without children, which ends the recursion in a loop.
    if (depth >= kDeepest)
        return;
    for (DbNode child = node_.firstChild(); !child.empty(); child = child.sibling(0))
        children_.push_back(std::make_unique<PnlNode>(child, depth + 1));
}

const PnlNode* PnlNode::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

bool PnlNode::containsType(int type) const
{
    if (node_.type() == type)
        return true;
    for (const auto& child : children_)
        if (child->containsType(type))
            return true;
    return false;
}

namespace {

// The first information-type child of the node with the IT id, read whole.
std::unique_ptr<PnlNode> findGroup(const DbNode& node, std::int32_t itId)
{
    for (DbNode group = node.firstChildOfType(InformationTypeBlock); !group.empty();
         group = group.siblingOfType(InformationTypeBlock, 0))
        if (group.IT_ID() == itId)
            return std::make_unique<PnlNode>(group);
    return nullptr;
}

}  // namespace

PnlTrees readPnlTrees(const DbNode& node)
{
    PnlTrees trees;
    if (node.nChildren() <= 0)
        return trees;
    if (node.type() == ComponentBlock) {
        trees.parts = findGroup(node, kItParts);
        trees.labor = findGroup(node, kItLabor);
        trees.third = findGroup(node, kItPartsInformation);
    } else {
        trees.labor = std::make_unique<PnlNode>(node);
    }
    return trees;
}

}  // namespace kez
