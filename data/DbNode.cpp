#include "data/DbNode.h"

#include "data/BlockType.h"
#include "data/ChildList.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/NodePath.h"

namespace kez {

namespace {


// The nearest path, this one first, whose node has the type.
DbPathPtr nearestOfType(DbPathPtr path, int type)
{
    for (; path; path = path->parent())
        if (path->node() && path->node()->typeCode() == type)
            return path;
    return nullptr;
}

// A handle for a node one step below the parent path; empty without a node.
DbNode handleBelow(std::shared_ptr<RealNode> node, const DbPathPtr& parent)
{
    return node ? DbNode(DbPath::make(std::move(node), parent)) : DbNode();
}

DbPathPtr rootOf(DbPathPtr path)
{
    while (path && path->parent())
        path = path->parent();
    return path;
}

}  // namespace

DbPath::~DbPath()
{
    // A step that only this path held is freed here, without its parent: the loop goes on with
    // the parent instead of the step's own destructor.
    std::shared_ptr<const DbPath> step = std::move(parent_);
    while (step && step.use_count() == 1)
        step = std::move(step->parent_);
}

DbPathPtr DbPath::make(std::shared_ptr<RealNode> node, DbPathPtr parent)
{
    auto path = std::make_shared<const DbPath>(std::move(node), std::move(parent));
    if (path->node())
        path->node()->setOwnerPath(path);
    return path;
}

DbNode::DbNode(DbPathPtr path) : path_(std::move(path))
{
    if (path_)
        node_ = path_->node();
    // A node's parent is that of the handle that used it last.
    if (node_)
        node_->setOwnerPath(path_);
}

std::shared_ptr<DbNode> DbNode::make(DbPathPtr path)
{
    return std::make_shared<DbNode>(std::move(path));
}

void DbNode::reset()
{
    path_.reset();
    node_.reset();
}

RealNode& DbNode::use(const char* method) const
{
    if (!node_)
        throw KezDbException(MessageCode::MissingRealNode, method);
    node_->setOwnerPath(path_);
    return *node_;
}

const DbPath& DbNode::requirePath(const char* step) const
{
    if (!path_)
        throw KezDbException(MessageCode::UninitializedNode, step);
    return *path_;
}

std::int16_t DbNode::level() const
{
    std::int16_t steps = 0;
    for (const DbPath* p = &requirePath("getting level"); p; p = p->parent().get())
        ++steps;
    return steps;
}

DbNode DbNode::parent() const { return DbNode(requirePath("getting parent").parent()); }

DbNode DbNode::firstChild() const
{
    requirePath("getting child");
    if (!node_ || !node_->hasChildren())
        return DbNode();
    return handleBelow(node_->firstChild(), path_);
}

DbNode DbNode::firstChildOfType(int type) const
{
    requirePath("getting child by type");
    if (!node_ || !node_->hasChildren())
        return DbNode();
    return handleBelow(node_->firstChildOfType(type), path_);
}

DbNode DbNode::sibling(int direction) const
{
    if (!path_)
        throw KezDbException(MessageCode::MissingPath, "sibling", "getting sibling");
    const auto& parentPath = path_->parent();
    if (!parentPath || !parentPath->node())
        return DbNode();
    return handleBelow(parentPath->node()->nextChild(direction), parentPath);
}

DbNode DbNode::siblingOfType(int type, int direction) const
{
    if (!path_)
        throw KezDbException(MessageCode::MissingPath, "sibling", "getting sibling by type");
    const auto& parentPath = path_->parent();
    if (!parentPath || !parentPath->node())
        return DbNode();
    return handleBelow(parentPath->node()->nextSiblingOfType(type, direction), parentPath);
}

std::shared_ptr<RealNode> DbNode::nodeAt(std::int32_t offset) const
{
    return node_ ? node_->db().nodeAt(offset) : nullptr;
}

bool DbNode::isInCurrentDb() const { return node_ && &node_->db() == currentDb(); }

std::string DbNode::heading() const
{
    DbPathPtr component = nearestOfType(path_, ComponentBlock);
    if (!component || !node_)
        return qualifiedName();
    DbPathPtr informationType = nearestOfType(path_, InformationTypeBlock);
    std::string section = DbNode(informationType ? informationType : rootOf(path_)).name(true);
    std::string heading = DbNode(component).name(true) + ": " + section;
    std::string own = qualifiedName();
    if (own != section)
        heading += "\n" + own;
    return heading;
}

std::unique_ptr<NodePath> DbNode::findNodePath(std::int32_t linkListOffset, PathMatch match) const
{
    ChildList links(kezDb(), linkListOffset);
    std::unique_ptr<NodePath> best;
    for (std::int32_t offset = links.first(); offset != 0; offset = links.next(0)) {
        auto candidate = std::make_unique<NodePath>(*this, offset);
        if (!best || candidate->score() < best->score())
            best = std::move(candidate);
    }
    if (best && match == PathMatch::MatchingOnly && best->score() == NodePath::kWorstScore)
        return nullptr;
    return best;
}

std::int32_t DbNode::id() const { return use("id").id(); }
int DbNode::type() const { return use("type").typeCode(); }
std::string DbNode::typeName() const { return use("typeName").typeDescription(); }
std::string DbNode::name(bool qualified) const { return use("name").displayName(qualified); }
std::string DbNode::qualifiedName() const { return use("qualifiedName").qualifiedName(); }
std::string DbNode::componentName() const { return use("componentName").componentName(); }
std::string DbNode::title() const { return use("title").title(); }
KezDb& DbNode::kezDb() const { return use("kezDb").db(); }
std::int32_t DbNode::offset() const { return use("offset").offset(); }

std::shared_ptr<RealNode> DbNode::getReal() const
{
    use("getReal");
    return node_;
}

bool DbNode::hasChildren() const { return use("hasChildren").hasChildren(); }
bool DbNode::hasChildrenOfType(int type) const { return use("hasChilren").hasChildOfType(type); }
bool DbNode::hasGrandchildren() const { return use("hasGrandchildren").hasBrowseChildren(); }
int DbNode::nChildren() const { return use("nChildren").childCount(); }
int DbNode::nChildrenOfType(int type) const { return use("nChildren").childCountOfType(type); }
bool DbNode::hasParentType(int type) const { return use("hasParentType").hasParentType(type); }
std::int32_t DbNode::componentClass() const { return use("componentClass").componentClass(); }
std::int32_t DbNode::IT_ID() const { return use("IT_ID").IT_ID(); }
std::string DbNode::text() const { return use("text").text(); }
int DbNode::imageCount() const { return use("imageCount").imageCount(); }
std::int16_t DbNode::splitPieces() const { return use("splitPieces").splitPieces(); }
std::string DbNode::date() const { return use("date").date(); }
std::string DbNode::synopsis() const { return use("synopsis").synopsis(); }
std::string DbNode::number() const { return use("number").number(); }
std::int32_t DbNode::customerInterest() const
{
    return use("customerInterest").customerInterest();
}
std::string DbNode::scanId() const { return use("scanId").scanId(); }
std::string DbNode::extId() const { return use("extId").extId(); }
std::string DbNode::bcc() const { return use("bcc").bcc(); }
std::string DbNode::note() const { return use("note").note(); }
std::string DbNode::superPartNum() const { return use("superPartNum").superPartNum(); }
std::string DbNode::superScanId() const { return use("superScanId").superScanId(); }
std::int16_t DbNode::nTSB() const { return use("nTSB").nTSB(); }
std::string DbNode::PROMtsbMake(std::int16_t index) const
{
    return use("PROMtsbMake").PROMtsbMake(index);
}
std::string DbNode::PROMtsbNumber(std::int16_t index) const
{
    return use("PROMtsbNumber").PROMtsbNumber(index);
}
std::uint8_t DbNode::laborType() const { return use("laborType").laborType(); }
std::uint8_t DbNode::skillLevel() const { return use("skillLevel").skillLevel(); }
std::string DbNode::regularTime() const { return use("regularTime").regularTime(); }
std::string DbNode::warrantyTime() const { return use("warrantyTime").warrantyTime(); }
std::string DbNode::description() const { return use("description").description(); }
std::string DbNode::manufacturer() const { return use("manufacturer").manufacturer(); }
std::string DbNode::price() const { return use("price").price(); }
std::string DbNode::uom() const { return use("uom").uom(); }
std::string DbNode::loPrice() const { return use("loPrice").loPrice(); }
std::string DbNode::hiPrice() const { return use("hiPrice").hiPrice(); }
std::uint8_t DbNode::ambiguous() const { return use("ambiguous").ambiguous(); }
std::string DbNode::spot() const { return use("spot").spot(); }
Table DbNode::table() const { return use("table").table(); }
Table DbNode::tableAt(std::int32_t offset) const { return use("table").tableAt(offset); }
std::shared_ptr<SpecificationData> DbNode::mySpecTable() const
{
    return use("mySpecTable").getSpecTable();
}
std::string DbNode::nodeName() const { return use("nodeName").name(); }
bool DbNode::mfgName() const { return use("mfgName").hasMfgName(); }
std::int32_t DbNode::compId() const { return use("compId").compId(); }
std::int32_t DbNode::myMileage() const { return use("myMileage").getMileage(); }
std::int32_t DbNode::myItId() const { return use("myItId").getItId(); }
std::uint8_t DbNode::mySevere() const { return use("mySevere").getSevere(); }
std::uint8_t DbNode::myWarranty() const { return use("myWarranty").getWarranty(); }
std::string DbNode::myCompName() const { return use("myCompName").getCompName(); }
std::string DbNode::myNotes() const { return use("myNotes").getNotes(); }
std::int32_t DbNode::myCompId() const { return use("myCompId").getCompId(); }
std::string DbNode::myQualifier() const { return use("myQualifier").getQualifier(); }
std::string DbNode::myLubeNote() const { return use("myLubeNote").getLubeNote(); }

bool operator==(const DbNode& a, const DbNode& b) { return a.getReal()->id() == b.getReal()->id(); }

bool operator==(const DbNodePtr& a, const DbNodePtr& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

}  // namespace kez
