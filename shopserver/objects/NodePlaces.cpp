#include "shopserver/objects/NodePlaces.h"

#include <vector>

#include "data/KezDb.h"
#include "data/KezException.h"

namespace kez {

NodePlaces::NodePlaces(KezDb& db, DbNode root) : db_(db)
{
    if (root.empty())
        return;
    root_ = root.offset();
    parents_[root_] = 0;
    waiting_.push_back(std::move(root));
}

DbNode NodePlaces::find(std::int32_t offset)
{
    while (!parents_.count(offset))
        if (!walkOneNode())
            return DbNode();
    return placed(offset);
}

bool NodePlaces::walkOneNode()
{
    if (waiting_.empty())
        return false;
    const DbNode node = std::move(waiting_.front());
    waiting_.pop_front();
    try {
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
            // Only its first place counts: a node met again (shared, or a damaged data base's
            // loop) is not walked again.
            if (parents_.try_emplace(child.offset(), node.offset()).second)
                waiting_.push_back(child);
        }
    } catch (const KezDbException&) {
        // The children that were read stay placed; the branch ends here.
    }
    return true;
}

DbNode NodePlaces::placed(std::int32_t offset) const
{
    std::vector<std::int32_t> way;
    for (std::int32_t at = offset; at != root_; at = parents_.at(at))
        way.push_back(at);
    way.push_back(root_);
    DbPathPtr path;
    for (auto at = way.rbegin(); at != way.rend(); ++at)
        path = DbPath::make(db_.nodeAt(*at), path);
    return DbNode(path);
}

}  // namespace kez
