#include "data/NodePath.h"

#include "data/BlockType.h"
#include "data/KezDb.h"

namespace kez {

NodePath::NodePath(const DbNode& owner, std::int32_t offset) : owner_(owner)
{
    ByteReader reader = owner.kezDb().readerOfType(offset, NodePathBlock);
    // A remainder of fewer than 4 bytes is ignored.
    entries_.resize(reader.length() / 4);
    for (auto& entry : entries_)
        reader.readInt(entry);
    scoreAgainstOwner();
}

void NodePath::scoreAgainstOwner()
{
    // The owner's path from the root down to the owner, and its nearest component.
    std::vector<const RealNode*> nodes;
    const RealNode* component = nullptr;
    for (const DbPath* p = owner_.path().get(); p; p = p->parent().get()) {
        const RealNode* node = p->node().get();
        nodes.insert(nodes.begin(), node);
        if (!component && node && node->typeCode() == ComponentBlock)
            component = node;
    }
    score_ = kWorstScore;
    matched_ = 0;
    // A path that leads to the component the owner is already in keeps the worst score.
    if (component && !entries_.empty() && component->offset() == entries_.back())
        return;
    for (size_t i = 0; i < entries_.size() && i < nodes.size(); ++i) {
        if (!nodes[i] || nodes[i]->offset() != entries_[i])
            break;
        --score_;
        ++matched_;
    }
}

DbNode NodePath::toDbNode() const
{
    KezDb& db = owner_.kezDb();
    DbPathPtr path;
    for (std::int32_t entry : entries_)
        path = DbPath::make(db.nodeAt(entry), path);
    return DbNode(path);
}

std::string NodePath::text()
{
    if (text_)
        return *text_;
    if (entries_.size() == 1)
        return "Vehicle";
    KezDb& db = owner_.kezDb();
    std::string text;
    for (size_t i = static_cast<size_t>(matched_); i < entries_.size(); ++i) {
        if (i > static_cast<size_t>(matched_))
            text += "/";
        if (auto node = db.nodeAt(entries_[i]))
            text += node->qualifiedName();
    }
    text_ = text;
    return text;
}

}  // namespace kez
