#include "data/NodeFactory.h"

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/ImageNode.h"
#include "data/KezException.h"
#include "data/NavigationNodes.h"
#include "data/PartNodes.h"
#include "data/RealNode.h"
#include "data/SpecificationNode.h"
#include "data/TableNode.h"

namespace kez {

namespace {


template <class Node>
std::shared_ptr<RealNode> fromRecord(KezDb& db, ByteReader& record, std::int32_t offset)
{
    return std::make_shared<Node>(db, record, offset);
}

// A block reached directly (an image or a table block) is a node of its record's type, id 0.
template <class Node>
std::shared_ptr<RealNode> fromBlock(KezDb& db, ByteReader& block, std::int32_t offset)
{
    return std::make_shared<Node>(db, block, 1, offset);
}

std::shared_ptr<RealNode> article(KezDb& db, ByteReader& record, std::int32_t offset)
{
    return ArticleNodeFactory::instance().make(db, record, offset);
}

struct MakerEntry {
    int type;
    NodeFactory::Maker make;
};

const MakerEntry kMakers[] = {
    {ComponentBlock, fromRecord<ComponentNode>},
    {TableOfContentsBlock, fromRecord<TOCNode>},
    {InformationTypeBlock, fromRecord<ITNode>},
    {BulletinBlock, fromRecord<TSBNode>},
    {ArticleBlock, article},
    {ImageRecordBlock, fromRecord<ImageNode>},
    {PromBlock, fromRecord<PROMNode>},
    {TableRecordBlock, fromRecord<TableNode>},
    {PartBlock, fromRecord<PartNode>},
    {LaborBlock, fromRecord<LaborNode>},
    {ImageBlock, fromBlock<ImageNode>},
    {TableDataBlock, fromBlock<TableNode>},
    {AmPartBlock, fromRecord<AMPartNode>},
    {SpecificationsBlock, fromRecord<SpecificationNode>},
    {ServiceIntervalBlock, fromRecord<ServiceIntervalNode>},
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
        throw KezDbException(MessageCode::NoNodeClass, type, offset);
    return maker(db, record, offset);
}

}  // namespace kez
