/*
 * Lists a node's children, compares node handles by id and passes data-base errors on.
 */
#include "shell/features/NodeWalk.h"

#include "data/KezException.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"

namespace kez {

std::vector<DbNode> childrenOf(const DbNode& node)
{
    std::vector<DbNode> children;
    if (node.empty())
        return children;
    for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
        children.push_back(child);
    return children;
}

bool sameNode(const DbNode& a, const DbNode& b)
{
    // Two empty handles do not match, so a missing current node equals nothing.
    return !a.empty() && !b.empty() && a.id() == b.id();
}

void reportDbError(const KezException* error)
{
    // Without open data the error reports itself.
    if (OpenData* data = openData())
        data->handleDbError(error);
    else if (error)
        error->report();
}

}  // namespace kez
