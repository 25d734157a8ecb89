#include "data/RealNode.h"

#include <vector>

#include "data/BlockType.h"
#include "data/ChildList.h"
#include "data/DbNode.h"
#include "data/KezDb.h"
#include "data/KezException.h"

namespace kez {

RealNode::RealNode(KezDb& db, int typeCode, ByteReader& record, std::int32_t offset)
    : recordLength_(static_cast<std::int32_t>(record.length())),
      db_(db),
      typeCode_(typeCode),
      offset_(offset)
{
    if (recordLength_ != 0)
        record.readInt(id_);
}

RealNode::RealNode(KezDb& db, int typeCode, std::int32_t offset)
    : db_(db), typeCode_(typeCode), offset_(offset)
{
}

RealNode::~RealNode() = default;

std::string RealNode::typeName() const { return KezDb::blockTypeName(typeCode_); }

void RealNode::missingAttribute(const char* attribute)
{
    throw KezDbException(MessageCode::MissingAttribute, attribute, typeDescription());
}

std::string RealNode::parentQualifiedName()
{
    auto up = parent();
    return up ? up->qualifiedName() : std::string();
}

bool RealNode::openChildList()
{
    if (childListOffset_ == 0)
        return false;
    if (childList_)
        return true;
    auto list = std::make_unique<ChildList>(db_, childListOffset_);
    // A list without children is not kept: the next question reads the Ranges block again.
    if (list->first() == 0)
        return false;
    childList_ = std::move(list);
    return true;
}

bool RealNode::hasChildOfType(int type)
{
    return openChildList() && childList_->hasChildOfType(type);
}

bool RealNode::hasChildren() { return openChildList() && childList_->hasChildren(); }

bool RealNode::hasBrowseChildren() { return openChildList() && childList_->hasBrowseChildren(); }

int RealNode::childCount() { return openChildList() ? childList_->count() : 0; }

int RealNode::childCountOfType(int type)
{
    return openChildList() ? childList_->countOfType(type) : 0;
}

namespace {

std::shared_ptr<RealNode> nodeOrNone(KezDb& db, std::int32_t offset)
{
    return offset != 0 ? db.nodeAt(offset) : nullptr;
}

}  // namespace

std::shared_ptr<RealNode> RealNode::firstChild()
{
    return openChildList() ? nodeOrNone(db_, childList_->first()) : nullptr;
}

std::shared_ptr<RealNode> RealNode::firstChildOfType(int type)
{
    return openChildList() ? nodeOrNone(db_, childList_->firstOfType(type)) : nullptr;
}

std::shared_ptr<RealNode> RealNode::nextChild(int direction)
{
    return openChildList() ? nodeOrNone(db_, childList_->next(direction)) : nullptr;
}

std::shared_ptr<RealNode> RealNode::nextSiblingOfType(int type, int direction)
{
    return openChildList() ? nodeOrNone(db_, childList_->nextOfType(type, direction)) : nullptr;
}

std::shared_ptr<RealNode> RealNode::parent()
{
    auto path = ownerPath_.lock();
    if (!path || !path->parent())
        return nullptr;
    return path->parent()->node();
}

template <class Visit>
std::shared_ptr<RealNode> RealNode::findAncestor(Visit visit)
{
    // Owner paths are set by whichever handle used a node last, so a node placed by hand on
    // two paths could lead the walk in a circle.
    std::vector<const RealNode*> visited{this};
    for (auto node = parent(); node; node = node->parent()) {
        for (const RealNode* seen : visited)
            if (seen == node.get())
                throw KezDbException(MessageCode::BadData, "parent chain", offset_);
        if (visit(*node))
            return node;
        visited.push_back(node.get());
    }
    return nullptr;
}

std::string RealNode::componentName()
{
    auto component =
        findAncestor([](RealNode& node) { return node.typeCode() == ComponentBlock; });
    return component ? component->displayName(true) : std::string();
}

bool RealNode::hasParentType(int type)
{
    return findAncestor([type](RealNode& node) { return node.typeCode() == type; }) != nullptr;
}

Table RealNode::tableAt(std::int32_t offset)
{
    std::vector<std::int32_t> followed;
    for (;;) {
        auto block = db_.readBlock(offset);
        if (block && block->type == TableDataBlock) {
            ByteReader reader(std::move(block->data));
            std::string title;
            reader.readString(title);
            return Table(reader.data() + reader.position(), reader.remaining());
        }
        if (!block || block->type != TableRecordBlock)
            throw KezDbException(MessageCode::WrongTypeAtOffset, TableRecordBlock, block ? block->type : -1, offset);
        // A table record refers to the table block; a chain that comes back to a record it
        // passed would never end.
        for (std::int32_t seen : followed)
            if (seen == offset)
                throw KezDbException(MessageCode::WrongTypeAtOffset, TableDataBlock, TableRecordBlock, offset);
        followed.push_back(offset);
        ByteReader reader(std::move(block->data));
        std::int32_t id = 0;
        reader.readInt(id).readInt(offset);
    }
}

bool RealNode::hasMfgName() { missingAttribute("hasMfgName"); }
std::int32_t RealNode::componentClass() { missingAttribute("componentClass"); }
std::int32_t RealNode::compId() { missingAttribute("compId"); }
std::string RealNode::number() { missingAttribute("number"); }
std::string RealNode::date() { missingAttribute("date"); }
std::string RealNode::synopsis() { missingAttribute("synopsis"); }
std::int32_t RealNode::customerInterest() { missingAttribute("customerInterest"); }
std::string RealNode::text() { missingAttribute("text"); }
int RealNode::imageCount() { missingAttribute("imageCount"); }
std::int32_t RealNode::timestamp() { missingAttribute("timestamp"); }
std::string RealNode::caption() { missingAttribute("caption"); }
std::int16_t RealNode::nHyperlinks() { missingAttribute("nHyperlinks"); }
std::int16_t RealNode::splitRows() { missingAttribute("splitRows"); }
std::int16_t RealNode::splitColumns() { missingAttribute("splitColumns"); }
std::int16_t RealNode::splitPieces() { missingAttribute("splitPieces"); }
std::string RealNode::title() { missingAttribute("title"); }
std::uint8_t RealNode::laborType() { missingAttribute("laborType"); }
std::uint8_t RealNode::skillLevel() { missingAttribute("skillLevel"); }
std::string RealNode::regularTime() { missingAttribute("regularTime"); }
std::string RealNode::warrantyTime() { missingAttribute("warrantyTime"); }
std::string RealNode::description() { missingAttribute("description"); }
std::string RealNode::manufacturer() { missingAttribute("manufacturer"); }
std::string RealNode::price() { missingAttribute("price"); }
std::string RealNode::loPrice() { missingAttribute("loPrice"); }
std::string RealNode::hiPrice() { missingAttribute("hiPrice"); }
std::string RealNode::uom() { missingAttribute("uom"); }
std::uint8_t RealNode::ambiguous() { missingAttribute("ambiguous"); }
std::string RealNode::spot() { missingAttribute("spot"); }
std::int32_t RealNode::IT_ID() { missingAttribute("IT_ID"); }
Table RealNode::table() { missingAttribute("table"); }
std::string RealNode::scanId() { missingAttribute("scanId"); }
std::string RealNode::extId() { missingAttribute("extId"); }
std::string RealNode::bcc() { missingAttribute("bcc"); }
std::string RealNode::note() { missingAttribute("note"); }
std::string RealNode::superPartNum() { missingAttribute("superPartNum"); }
std::string RealNode::superScanId() { missingAttribute("superScanId"); }
std::int16_t RealNode::nTSB() { missingAttribute("nTSB"); }
std::string RealNode::PROMtsbMake(std::int16_t) { missingAttribute("PROMtsbMake"); }
std::string RealNode::PROMtsbNumber(std::int16_t) { missingAttribute("PROMtsbNumber"); }
std::int32_t RealNode::getMileage() { missingAttribute("getMileage"); }
std::int32_t RealNode::getItId() { missingAttribute("getItId"); }
std::int32_t RealNode::getCompId() { missingAttribute("getCompId"); }
std::string RealNode::getCompName() { missingAttribute("getCompName"); }
std::uint8_t RealNode::getSevere() { missingAttribute("getSevere"); }
std::uint8_t RealNode::getWarranty() { missingAttribute("getWarranty"); }
std::string RealNode::getQualifier() { missingAttribute("getQualifier"); }
std::string RealNode::getLubeNote() { missingAttribute("getLubeNote"); }
std::string RealNode::getNotes() { missingAttribute("getNotes"); }
std::shared_ptr<SpecificationData> RealNode::getSpecTable() { missingAttribute("getSpecTable"); }

const ImageHotSpot& RealNode::hyperlink(std::int16_t)
{
    static const ImageHotSpot none;
    return none;
}

std::shared_ptr<const ImagePiece> RealNode::piece(std::int16_t)
{
    static const auto none = std::make_shared<const ImagePiece>();
    return none;
}

}  // namespace kez
