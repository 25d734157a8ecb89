#pragma once
// Handles through which features and pages read the data base. A DbNode pairs a node with the
// DbPath by which it was reached from a root: the data base is a graph, and a node's parent,
// heading and sibling order are those of the path it was reached by. Every attribute accessor
// raises KezDbException 2017 naming itself when the handle is empty; otherwise it tells the node
// which path it is used through and asks it. Two handles are the same node when the nodes' ids
// are equal.

#include <cstdint>
#include <memory>
#include <string>

#include "data/RealNode.h"

namespace kez {

class KezDb;
class NodePath;

// One step of a way from a root: a node and the path to its parent. Never changed once made.
class DbPath {
public:
    DbPath(std::shared_ptr<RealNode> node, std::shared_ptr<const DbPath> parent)
        : node_(std::move(node)), parent_(std::move(parent))
    {
    }
    // The node learns the new path as the one it was last reached by.
    static std::shared_ptr<const DbPath> make(std::shared_ptr<RealNode> node,
                                              std::shared_ptr<const DbPath> parent);

    // A long way lets go of its steps one after another, not by destructors nested as deep as
    // the way (a damaged data base can chain its nodes very deep).
    ~DbPath();
    DbPath(const DbPath&) = delete;
    DbPath& operator=(const DbPath&) = delete;

    const std::shared_ptr<RealNode>& node() const { return node_; }
    // Empty at a root.
    const std::shared_ptr<const DbPath>& parent() const { return parent_; }
    const std::string& label() const { return label_; }

private:
    std::shared_ptr<RealNode> node_;
    // Changed only by the destructor, as it unlinks the steps it frees.
    mutable std::shared_ptr<const DbPath> parent_;
    std::string label_;
};

using DbPathPtr = std::shared_ptr<const DbPath>;

// A handle is cheap to copy: copies share the path and the node. Holding one keeps its whole
// path, and so every ancestor node, alive.
class DbNode {
public:
    DbNode() = default;
    explicit DbNode(DbPathPtr path);
    static std::shared_ptr<DbNode> make(DbPathPtr path);

    void reset();
    bool empty() const { return !node_; }
    const DbPathPtr& path() const { return path_; }

    // Navigation. Each answers an empty handle when there is no such node; on a handle without
    // a path KezDbException 2014 (level, parent, children) or 2015 (siblings).
    std::int16_t level() const;  // the root is 1
    DbNode parent() const;
    DbNode firstChild() const;
    DbNode firstChildOfType(int type) const;
    // Direction 0 next, 1 previous: moves the position of the parent node's child list, so a
    // first child walked by siblings visits the parent's children in order.
    DbNode sibling(int direction) const;
    DbNode siblingOfType(int type, int direction) const;

    // The bare node at an offset of this node's data base; empty when the handle has none.
    std::shared_ptr<RealNode> nodeAt(std::int32_t offset) const;
    bool isInCurrentDb() const;
    // The nearest component's name, ": ", the nearest information type's name (or the root's),
    // and on a new line the node's own qualified name when that differs from the latter.
    std::string heading() const;
    // Which stored path findNodePath may answer.
    enum class PathMatch {
        BestOrAny,     // the best-matching path, or any other when none matches
        MatchingOnly,  // none when no path shares a beginning with this handle's path
    };
    // The stored path, among those a link list at the offset holds for the vehicle, that shares
    // the longest beginning with this handle's path; none when the list is empty, or when only a
    // matching path is wanted and nothing matches.
    std::unique_ptr<NodePath> findNodePath(std::int32_t linkListOffset, PathMatch match) const;

    // Attribute accessors.
    std::int32_t id() const;
    int type() const;
    std::string typeName() const;
    std::string name(bool qualified) const;
    std::string qualifiedName() const;
    std::string componentName() const;
    // A figure's title.
    std::string title() const;
    KezDb& kezDb() const;
    std::int32_t offset() const;
    std::shared_ptr<RealNode> getReal() const;
    bool hasChildren() const;
    bool hasChildrenOfType(int type) const;
    bool hasGrandchildren() const;
    int nChildren() const;
    int nChildrenOfType(int type) const;
    bool hasParentType(int type) const;
    std::int32_t componentClass() const;
    std::int32_t IT_ID() const;
    std::string text() const;
    int imageCount() const;
    std::int16_t splitPieces() const;
    std::string date() const;
    std::string synopsis() const;
    std::string number() const;
    std::uint8_t laborType() const;
    std::uint8_t skillLevel() const;
    std::string regularTime() const;
    std::string warrantyTime() const;
    std::string description() const;
    std::string manufacturer() const;
    std::string price() const;
    std::string uom() const;
    std::string loPrice() const;
    std::string hiPrice() const;
    std::uint8_t ambiguous() const;
    std::string spot() const;
    Table table() const;
    Table tableAt(std::int32_t offset) const;
    // The table of a specification node, parsed on first use.
    std::shared_ptr<SpecificationData> mySpecTable() const;
    std::string nodeName() const;
    bool mfgName() const;
    std::int32_t compId() const;
    // A service-interval node's mileage, IT id, severe flag ('Y' for severe driving), warranty
    // code (a blank for none), component name and notes.
    std::int32_t myMileage() const;
    std::int32_t myItId() const;
    std::uint8_t mySevere() const;
    std::uint8_t myWarranty() const;
    std::string myCompName() const;
    std::string myNotes() const;
    // Its component id, qualifier and lubricant note.
    std::int32_t myCompId() const;
    std::string myQualifier() const;
    std::string myLubeNote() const;
    // A bulletin's customer-interest flag.
    std::int32_t customerInterest() const;
    // A PROM record's scan id, ext id, broadcast code, note, superseding part number and scan
    // id, and its bulletins (index 0 to nTSB() - 1; 2005 for any other).
    std::string scanId() const;
    std::string extId() const;
    std::string bcc() const;
    std::string note() const;
    std::string superPartNum() const;
    std::string superScanId() const;
    std::int16_t nTSB() const;
    std::string PROMtsbMake(std::int16_t index) const;
    std::string PROMtsbNumber(std::int16_t index) const;

private:
    // The node, told that it is used through this handle's path; 2017 naming the method when
    // the handle has none.
    RealNode& use(const char* method) const;
    // The path, or 2014 naming the step.
    const DbPath& requirePath(const char* step) const;

    DbPathPtr path_;
    std::shared_ptr<RealNode> node_;
};

using DbNodePtr = std::shared_ptr<DbNode>;

// Both handles must hold nodes (2017 "getReal" otherwise).
bool operator==(const DbNode& a, const DbNode& b);
// Both null: equal; one null: unequal; else as the handles.
bool operator==(const DbNodePtr& a, const DbNodePtr& b);

}  // namespace kez
