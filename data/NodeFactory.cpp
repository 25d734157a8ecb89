#include "data/NodeFactory.h"

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/NavigationNodes.h"
#include "data/RealNode.h"

namespace kez {

namespace {

constexpr int kNoNodeClass = 2013;

template <class Node>
std::shared_ptr<RealNode> fromRecord(KezDb& db, ByteReader& record, std::int32_t offset)
{
    return std::make_shared<Node>(db, record, offset);
}

// Node types whose class reads nothing beyond the id yet.
template <int Type>
std::shared_ptr<RealNode> plainNode(KezDb& db, ByteReader& record, std::int32_t offset)
{
    return std::make_shared<RealNode>(db, Type, record, offset);
}

// A block reached directly (an image or a table block) is a node of its record's type, id 0.
template <int TypeCode>
std::shared_ptr<RealNode> blockNode(KezDb& db, ByteReader&, std::int32_t offset)
{
    return std::make_shared<RealNode>(db, TypeCode, offset);
}

struct MakerEntry {
    int type;
    NodeFactory::Maker make;
};

const MakerEntry kMakers[] = {
    {ComponentBlock, fromRecord<ComponentNode>},
    {TableOfContentsBlock, fromRecord<TOCNode>},
    {InformationTypeBlock, fromRecord<ITNode>},
    {BulletinBlock, plainNode<BulletinBlock>},
    {ArticleBlock, plainNode<ArticleBlock>},
    {ImageRecordBlock, plainNode<ImageRecordBlock>},
    {PromBlock, plainNode<PromBlock>},
    {TableRecordBlock, plainNode<TableRecordBlock>},
    {PartBlock, plainNode<PartBlock>},
    {LaborBlock, plainNode<LaborBlock>},
    {ImageBlock, blockNode<ImageRecordBlock>},
    {TableDataBlock, blockNode<TableRecordBlock>},
    {AmPartBlock, plainNode<AmPartBlock>},
    {SpecificationsBlock, plainNode<SpecificationsBlock>},
    {ServiceIntervalBlock, plainNode<ServiceIntervalBlock>},
};

}  // namespace

const NodeFactory& NodeFactory::instance()
{
    static const NodeFactory factory;
    return factory;
}

NodeFactory::Maker NodeFactory::makerOf(int type)
{
    for (const auto& entry : kMakers)
        if (entry.type == type)
            return entry.make;
    return nullptr;
}

std::shared_ptr<RealNode> NodeFactory::make(int type, KezDb& db, ByteReader& record,
                                            std::int32_t offset) const
{
    Maker maker = makerOf(type);
    if (!maker)
        throw KezDbException(kNoNodeClass, type, offset);
    return maker(db, record, offset);
}

}  // namespace kez
