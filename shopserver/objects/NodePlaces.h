#pragma once
// Where the nodes of a data base stand below one of its roots: each node's first place in a
// breadth-first walk from the root. A node named by its offset alone (a page address) is shown
// on the path a reader of the root meets it by, so that its name (an article is named after the
// node above it) is the same whatever was visited before. The walk goes only as far as a look-up
// needs and remembers every node it passed.

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "data/DbNode.h"

namespace kez {

class KezDb;

class NodePlaces {
public:
    // An empty root places nothing.
    NodePlaces(KezDb& db, DbNode root);

    // The node at the offset on the path of its first place; empty when the walk from the root
    // does not reach it. A node whose children cannot be read ends its branch; failures other
    // than the data base's reach the caller.
    DbNode find(std::int32_t offset);

private:
    DbNode placed(std::int32_t offset) const;
    // Lists the children of the next node waiting; false when none waits.
    bool walkOneNode();

    KezDb& db_;
    std::int32_t root_ = 0;
    std::unordered_map<std::int32_t, std::int32_t> parents_;  // offset: the parent's; root: 0
    std::deque<DbNode> waiting_;  // placed nodes whose children are not listed yet
};

}  // namespace kez
