/*
 * Keeps the recorded position in the data base and a tree of visited nodes. StateHistory::record
 * climbs from a node through its ancestors to settle the current component, information type and
 * bulletin, and rebuilds the menu when the component changes. History holds entries that mirror
 * the node hierarchy, with read marks and last-visited links; its lookups and additions by node go
 * through the node's parents. HistoryIterator walks that tree depth first.
 */
#include "shell/features/StateHistory.h"

#include <stdexcept>

#include "data/BlockType.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/NavigationNodes.h"
#include "data/Vocabulary.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/NodeWalk.h"

namespace kez {

namespace {

// The last character of the picture name gives way to "M"; an empty picture name gives just "M".
std::string menuBitmapName(std::int32_t itId)
{
    std::string name = nodePictureName(itId);
    if (!name.empty())
        name.pop_back();
    return name + "M";
}

}  // namespace

// Answers 0 on success and 1 after a data-base error, which it reports here. recorded_ is set
// before the walk, so it holds the new node even when the walk fails.
int StateHistory::record(const DbNode& node, int featureType)
{
    try {
        recorded_ = node;
        follow(node, featureType);
        for (DbNode p = node.empty() ? DbNode() : node.parent(); !p.empty(); p = p.parent())
            prependChain(p);
        return 0;
    } catch (const KezException& e) {
        reportDbError(&e);
        return 1;
    }
}

void StateHistory::follow(const DbNode& node, int featureType)
{
    // The highest information type and bulletin on the way up, the nearest component.
    DbNode component, infoType, bulletin;
    // Going upward, later assignments win for information type and bulletin, so the topmost stays,
    // while the component is taken once, at the first one met.
    for (DbNode p = node; !p.empty(); p = p.parent()) {
        switch (p.type()) {
        case InformationTypeBlock: infoType = p; break;
        case BulletinBlock: bulletin = p; break;
        case ComponentBlock:
            if (component.empty())
                component = p;
            break;
        default: break;
        }
    }
    infoType_ = infoType;
    bulletin_ = bulletin;
    if (!sameNode(component, component_) && !(component.empty() && component_.empty()))
        setComponent(component, featureType);
}

void StateHistory::setComponent(const DbNode& node, int featureType)
{
    component_ = node;
    menu_.clear();
    try {
        if (node.empty() || !node.hasChildren())
            return;
        DbNode parts, labor;
        for (const DbNode& child : childrenOf(node)) {
            if (child.type() != InformationTypeBlock)
                continue;
            std::int32_t id = child.IT_ID();
            if (!isFeatureInformationType(featureType, id))
                continue;
            // Parts and labor are held back so that they become one entry after the others; with
            // both present it is named "Parts & Labor" and leads to the parts node.
            if (id == kItParts || id == kItPartsInformation)
                parts = child;
            else if (id == kItLabor)
                labor = child;
            else
                addMenuEntry({node.kezDb().itName(id, &node), menuBitmapName(id), child});
        }
        if (!parts.empty() || !labor.empty()) {
            DbNode x = parts.empty() ? labor : parts;
            std::string name = x.qualifiedName();
            if (x.IT_ID() == kItPartsInformation)
                name = "Parts Information";
            if (!parts.empty() && !labor.empty())
                name = "Parts & Labor";
            addMenuEntry({name, menuBitmapName(x.IT_ID()), x});
        }
    } catch (const KezException& e) {
        // These two errors go on to the caller; others are reported here, and the menu keeps the
        // entries added so far.
        if (e.code() == MessageCode::FileError || e.code() == MessageCode::DiscChanged)
            throw;
        e.report();
    }
}

void StateHistory::push(const DbNode& node)
{
    // Only a repeat of the node on top is dropped; empty nodes are pushed, so an empty result of
    // pop does not prove that the chain has run out.
    if (!chain_.empty() && !node.empty() && !chain_.back().empty() &&
        chain_.back().id() == node.id())
        return;
    chain_.push_back(node);
}

DbNode StateHistory::pop()
{
    if (chain_.empty())
        return {};
    DbNode node = chain_.back();
    chain_.pop_back();
    return node;
}

const ITMenu& StateHistory::menuEntry(int index) const
{
    if (index < 0 || index >= menuCount())
        throw std::invalid_argument("information-type menu index out of range");
    return menu_[static_cast<size_t>(index)];
}

void StateHistory::addMenuEntry(ITMenu entry)
{
    // Names are unique in the menu: a second entry with the same name is dropped and the first
    // keeps its place.
    for (const ITMenu& present : menu_)
        if (present.name == entry.name)
            return;
    menu_.push_back(std::move(entry));
}

std::string StateHistory::caption() const
{
    if (component_.empty())
        return infoType_.empty() ? std::string() : infoType_.qualifiedName();
    if (!infoType_.empty())
        return component_.qualifiedName() + ":  " +
               component_.kezDb().itName(infoType_.IT_ID(), &component_);
    if (!component_.mfgName())
        return component_.qualifiedName();
    return component_.qualifiedName() + "  [" + component_.name(false) + "]";
}

void StateHistory::clear()
{
    returnNode_.reset();
    component_.reset();
    infoType_.reset();
    bulletin_.reset();
    linkSource_.reset();
    recorded_.reset();
    chain_.clear();
    menu_.clear();
}

HistoryNode::~HistoryNode()
{
    // Siblings are freed one after another rather than down a chain of destructors.
    std::unique_ptr<HistoryNode> sibling = std::move(next);
    while (sibling)
        sibling = std::move(sibling->next);
}

History::History() : root_(std::make_unique<HistoryNode>()) {}

void History::clear() { root_ = std::make_unique<HistoryNode>(); }

HistoryNode* History::findChild(const DbNode& node, HistoryNode* parent) const
{
    if (!parent || node.empty())
        return nullptr;
    std::int32_t id = node.id();
    for (HistoryNode* e = parent->child.get(); e; e = e->next.get())
        if (e->id == id)
            return e;
    return nullptr;
}

// Climbs the data base instead of searching the whole tree: if the node is neither start nor a
// direct child of it, the parent's entry is found the same way and its children are searched.
// start must not be null.
HistoryNode* History::find(const DbNode& node, HistoryNode* start) const
{
    if (node.empty())
        return nullptr;
    if (start != root_.get() && start->id == node.id())
        return start;
    if (HistoryNode* e = findChild(node, start))
        return e;
    DbNode parent = node.parent();
    if (parent.empty())
        return nullptr;
    HistoryNode* parentEntry = find(parent, start);
    return parentEntry ? findChild(node, parentEntry) : nullptr;
}

HistoryNode* History::find(const DbNode& node) const { return find(node, root_.get()); }

int History::add(const DbNode& node, bool force)
{
    if (node.empty())
        return 0;
    if (find(node))
        return 1;
    DbNode parent = node.parent();
    HistoryNode* parentEntry = root_.get();
    if (!parent.empty()) {
        parentEntry = find(parent);
        if (!parentEntry) {
            add(parent, false);
            parentEntry = find(parent);
        }
        if (!parentEntry)
            parentEntry = root_.get();
    }
    // A node without children gets an entry only when forced; otherwise its parent's entry is
    // marked read in its place.
    if (!node.hasChildren()) {
        parentEntry->read = true;
        if (!force)
            return 1;
    }
    auto entry = std::make_unique<HistoryNode>();
    if (node.type() == InformationTypeBlock && !parent.empty() &&
        parent.type() == ComponentBlock)
        entry->name_ = node.kezDb().itName(node.IT_ID(), &parent);
    else
        entry->name_ = node.qualifiedName();
    entry->id = node.id();
    entry->type = node.type();
    entry->parent = parentEntry;
    if (!parentEntry->child) {
        parentEntry->child = std::move(entry);
    } else {
        HistoryNode* first = parentEntry->child.get();
        // A new entry goes in second place, behind the first child: adding A, B, C gives A, C, B.
        entry->next = std::move(first->next);
        first->next = std::move(entry);
    }
    return 1;
}

bool History::containsId(std::int32_t id) const { return findId(id) != nullptr; }

HistoryNode* History::findId(std::int32_t id) const
{
    HistoryIterator walk(const_cast<History&>(*this));
    int depth = 0;
    for (HistoryNode* e = walk.next(depth); e; e = walk.next(depth))
        if (e->id == id)
            return e;
    return nullptr;
}

void History::markRead(const DbNode& node)
{
    if (!find(node))
        add(node, false);
    if (HistoryNode* e = find(node))
        e->read = true;
}

int History::setLastVisited(const DbNode& node)
{
    HistoryNode* entry = find(node);
    if (!entry) {
        // Forced, so that a node without children also gets an entry to point to.
        add(node, true);
        entry = find(node);
    }
    if (!entry)
        return 0;
    if (entry->parent && entry->parent->lastVisited == entry)
        return 1;
    // Old trails are cut first: for each table-of-contents or information-type ancestor in the
    // unbroken run above the entry, the chain of links is followed down and cleared before the new
    // one is laid.
    for (HistoryNode* p = entry->parent;
         p && (p->type == TableOfContentsBlock || p->type == InformationTypeBlock); p = p->parent) {
        HistoryNode* link = p->lastVisited;
        p->lastVisited = nullptr;
        while (link) {
            HistoryNode* below = link->lastVisited;
            link->lastVisited = nullptr;
            link = below;
        }
    }
    // Each ancestor up to the root now points to its child on the way to entry.
    for (HistoryNode* e = entry; e->parent; e = e->parent)
        e->parent->lastVisited = e;
    return 1;
}

void History::clearLastVisited(const DbNode& node)
{
    if (HistoryNode* e = find(node))
        e->lastVisited = nullptr;
}

HistoryNode* HistoryIterator::next(int& depth)
{
    if (done_) {
        depth = -1;
        return nullptr;
    }
    HistoryNode* root = &history_.root();
    HistoryNode* current = stack_.empty() ? root : stack_.back();
    HistoryNode* found = nullptr;
    if (current->child) {
        found = current->child.get();
        ++depth_;
    } else {
        // With no child, the climb looks for the nearest next sibling, starting at the current
        // entry. For A with child A1 and sibling B the order is A, A1, B, and depth_ drops by one
        // on the way to B.
        for (HistoryNode* e = current; e && e != root; e = e->parent) {
            if (e->next) {
                found = e->next.get();
                break;
            }
            --depth_;
        }
    }
    if (!found) {
        done_ = true;
        depth = -1;
        return nullptr;
    }
    stack_.push_back(found);
    depth = depth_;
    return found;
}

}  // namespace kez
