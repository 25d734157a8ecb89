#pragma once
// What a data-base feature remembers of the user's way through the data: one navigation state
// (StateHistory: the node it was recorded for, the component, information type and bulletin
// above it, the chain Back walks and the component's information-type menu) and the tree of
// visited nodes (History).

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"

namespace kez {

// One entry of a component's information-type menu.
struct ITMenu {
    std::string name;
    std::string bitmapName;
    DbNode node;
};

class StateHistory {
public:
    StateHistory() = default;
    virtual ~StateHistory() = default;

    // Records the state for the node; 0, or 1 when a data-base failure was reported.
    int record(const DbNode& node, int featureType);
    // The component, information type and bulletin become those at or above the node, as
    // record finds them (none where the way up passes none), for a node reached without a
    // recording: a row of the contents, an index entry, a step back. The chain and the
    // recorded, return and link-source nodes stay. Data-base failures pass on.
    void follow(const DbNode& node, int featureType);

    const DbNode& returnNode() const { return returnNode_; }
    const DbNode& componentNode() const { return component_; }
    const DbNode& infoTypeNode() const { return infoType_; }
    const DbNode& bulletinNode() const { return bulletin_; }
    const DbNode& linkSource() const { return linkSource_; }
    const DbNode& recordedNode() const { return recorded_; }
    void setReturnNode(const DbNode& node) { returnNode_ = node; }
    void setLinkSource(const DbNode& node) { linkSource_ = node; }
    void setRecordedNode(const DbNode& node) { recorded_ = node; }
    void setBulletin(const DbNode& node) { bulletin_ = node; }
    void setInfoType(const DbNode& node) { infoType_ = node; }
    // Stores the component and builds its information-type menu for the feature type.
    void setComponent(const DbNode& node, int featureType);

    // The Back chain, oldest first: push skips a node whose id is the last one's.
    void push(const DbNode& node);
    DbNode pop();
    DbNode last() const { return chain_.empty() ? DbNode{} : chain_.back(); }
    void prependChain(const DbNode& node) { chain_.insert(chain_.begin(), node); }
    bool hasChain() const { return !chain_.empty(); }
    const std::vector<DbNode>& chain() const { return chain_; }

    int menuCount() const { return static_cast<int>(menu_.size()); }
    // std::invalid_argument for an index out of range.
    const ITMenu& menuEntry(int index) const;
    // Adds the entry unless one of the same name is there.
    void addMenuEntry(ITMenu entry);

    std::string caption() const;
    // Forgets every node; the chain and the menu empty.
    void clear();

private:
    DbNode returnNode_;
    DbNode component_;
    DbNode infoType_;
    DbNode bulletin_;
    DbNode linkSource_;
    DbNode recorded_;
    std::vector<DbNode> chain_;
    std::vector<ITMenu> menu_;
};

// One entry of the visited tree.
struct HistoryNode {
    std::string name() const { return name_; }

    std::string name_;
    std::int32_t id = 0;
    int type = 0;
    bool read = false;
    std::unique_ptr<HistoryNode> child;  // first child
    std::unique_ptr<HistoryNode> next;   // next sibling
    HistoryNode* parent = nullptr;
    HistoryNode* lastVisited = nullptr;  // the child on the way to the node visited last

    ~HistoryNode();
};

// The tree of visited nodes below an empty root.
class History {
public:
    History();

    // 1 when the node is (now) in the tree; 0 for an empty node. A node without children is
    // added only when forced; otherwise its parent is marked read.
    int add(const DbNode& node, bool force);
    bool contains(const DbNode& node) const { return find(node) != nullptr; }
    bool containsId(std::int32_t id) const;
    void markRead(const DbNode& node);
    // 1, or 0 when the node cannot be placed in the tree.
    int setLastVisited(const DbNode& node);
    void clearLastVisited(const DbNode& node);
    void clear();
    HistoryNode* find(const DbNode& node) const;
    HistoryNode* findChild(const DbNode& node, HistoryNode* parent) const;
    // The first entry with the id in walking order, or null.
    HistoryNode* findId(std::int32_t id) const;
    HistoryNode& root() { return *root_; }

private:
    HistoryNode* find(const DbNode& node, HistoryNode* start) const;

    std::unique_ptr<HistoryNode> root_;
};

// A depth-first walk below the root of a tree.
class HistoryIterator {
public:
    explicit HistoryIterator(History& history) : history_(history) {}
    // The next entry and its depth (1 for the root's children), or null and -1 at the end.
    HistoryNode* next(int& depth);

private:
    History& history_;
    std::vector<HistoryNode*> stack_;
    int depth_ = 0;
    bool done_ = false;
};

}  // namespace kez
