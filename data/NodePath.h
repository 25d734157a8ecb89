#pragma once
// A stored way from a root to a node (a Node Path block: int32 node block offsets, root first),
// scored against the path of the handle that asked for it: the more leading entries match that
// handle's path, the lower (better) the score.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/DbNode.h"

namespace kez {

class NodePath {
public:
    static constexpr std::int32_t kWorstScore = 65535;

    // Reads the Node Path block at the offset through the owner's data base and scores it
    // against the owner's path. KezDbException 2010 when the block has another type.
    NodePath(const DbNode& owner, std::int32_t offset);

    std::int32_t score() const { return score_; }
    std::int32_t matched() const { return matched_; }
    const std::vector<std::int32_t>& entries() const { return entries_; }

    // A handle for the target, its path made of the entries' nodes; empty without entries.
    DbNode toDbNode() const;
    // "Vehicle" for a path of one entry; otherwise the qualified names of the entries after
    // the matched ones, joined by "/". Made on first use and kept.
    std::string text();

private:
    void scoreAgainstOwner();

    std::int32_t score_ = kWorstScore;
    std::optional<std::string> text_;
    DbNode owner_;
    std::vector<std::int32_t> entries_;
    std::int32_t matched_ = 0;
};

}  // namespace kez
