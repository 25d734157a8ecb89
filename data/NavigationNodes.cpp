#include "data/NavigationNodes.h"

#include "data/BlockType.h"
#include "data/ChildList.h"
#include "data/KezDb.h"

namespace kez {

TOCNode::TOCNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, TableOfContentsBlock, record, offset)
{
    record.readString(name_).readInt(childListOffset_);
}

ITNode::ITNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, InformationTypeBlock, record, offset)
{
    if (db.compareVersion("1.7") < 0)
        record.readString(name_);
    record.readInt(itId_).readInt(childListOffset_);
    if (itId_ == kSharedItId)
        id_ = kSharedNodeId;
}

std::string ITNode::displayName(bool)
{
    return name_.empty() ? db().itName(itId_, nullptr) : name_;
}

ComponentNode::ComponentNode(KezDb& db, ByteReader& record, std::int32_t offset)
    : RealNode(db, ComponentBlock, record, offset)
{
    std::int32_t unused = 0;
    record.readString(name_).readInt(childListOffset_).readInt(unused).readInt(mfgLink_);
    if (db.compareVersion("1.4") > 0) {
        std::uint8_t componentClass = 0;
        record.readByte(componentClass);
        componentClass_ = componentClass;
    }
    compId_ = id_;
    if (db.compareVersion("2.0") > 0)
        record.readInt(compId_);
}

std::string ComponentNode::displayName(bool qualified)
{
    if (!qualified || mfgLink_ == 0)
        return name_;
    if (mfgName_)
        return *mfgName_;
    ChildList names(db(), mfgLink_);
    if (names.count() != 1)
        return name_;
    int type = db().compareVersion("1.8") < 0 ? BitMaskBlock : MfgCrossReferenceBlock;
    ByteReader block = db().readerOfType(names.first(), type);
    std::string name;
    block.readString(name);
    mfgName_ = name;
    return name;
}

std::string ComponentNode::qualifiedName()
{
    std::string qualified = displayName(true);
    if (componentClass_ == kQualifiedByParentClass)
        if (auto up = parent())
            return up->qualifiedName() + ", " + name_;
    return qualified;
}

bool ComponentNode::hasMfgName() { return displayName(true) != name_; }

}  // namespace kez
