/*
 * Opens the repair data base for one car and lets a caller move through its components by index,
 * reading parts and labor as text records. open() puts the root on path_ without expanding it;
 * selectComponent fills in the current entry or steps down to a child, reselectComponent steps
 * back, and searchComponent adds an entry made of search results. nextSubComponent and nextRecord
 * then read the current entry through its two cursors. Nodes on the path come from the data base
 * held in cache_, which must outlive them.
 */
#include "catalog/fennix/BrimoltPartAccess.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <unordered_set>

#include "data/AtoZList.h"
#include "data/ConnectionManager.h"
#include "data/DataLocationList.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "platform/os/MessageBox.h"

namespace kez::fennix {

namespace {

constexpr const char* kVehicleFile = "brimolt.car";
constexpr std::int32_t kPartsAndLaborRoot = 1;
// The estimate feature's index of the data base.
constexpr int kEstimateIndex = 1;
constexpr unsigned char kMarkupByte = 0x9B;
// A walk of parts and labor looks at no more nodes than this: a damaged data base that reaches
// the same nodes by ever more ways ends the walk instead of running on.
constexpr int kMaxVisits = 100'000;

// Exceptions that end an open without their own message: the user answered the disc dialog,
// no disc was inserted, or no data location holds the data.
bool isSilent(const KezException& e)
{
    const std::int32_t code = toInt(e.code());
    return code == 2021 || code == 2023 || code == 2027 || code == 2032;
}

void showOk(const std::string& text) { platform::showMessageBox(nullptr, text, {}, MB_OK); }

std::string lowered(std::string_view text)
{
    std::string result(text);
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes above 0x7F can be.
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

void appendPair(std::string& record, const char* key, const std::string& value)
{
    record += key;
    record += '=';
    record += value;
    record += ';';
}

bool isGroup(int type) { return type == TocNode || type == InfoTypeNode || type == ArticleNode; }

}  // namespace

// A sequence is the markup byte, any digits after it and the first non-digit byte. The markup byte
// followed by "12mPad" therefore leaves "Pad". Another markup byte inside a sequence starts a new
// one, and a sequence cut off by the end of the text is dropped.
std::string stripMarkupSequences(std::string_view text)
{
    if (text.find(static_cast<char>(kMarkupByte)) == std::string_view::npos)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    bool inSequence = false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == kMarkupByte)
            inSequence = true;
        else if (!inSequence)
            result += c;
        else if (!std::isdigit(byte))
            inSequence = false;  // the byte that ends the sequence goes with it
    }
    return result;
}

// Builds a run of KEY=value; pairs behind a leading semicolon, such as
// ";PART_NAME=Pad;PART_NUMBER=10;PART_PRICE=5;LEVEL=0;". A part's number and price are written
// even when empty, while description and manufacturer are left out. A node of another type yields
// only its LEVEL pair, without the leading semicolon.
std::string partsRecord(const DbNode& node, std::int32_t level)
{
    std::string record;
    switch (node.type()) {
    case PartNode:
        record = ";";
        appendPair(record, "PART_NAME", node.name(true));
        appendPair(record, "PART_NUMBER", node.number());
        if (std::string description = node.description(); !description.empty())
            appendPair(record, "PART_DESCRIPTION", description);
        appendPair(record, "PART_PRICE", node.price());
        if (std::string maker = node.manufacturer(); !maker.empty())
            appendPair(record, "PART_MANUFACTURER", maker);
        break;
    case LaborNode:
        record = ";";
        appendPair(record, "LABOR_NAME", node.name(true));
        if (std::string description = node.description(); !description.empty())
            appendPair(record, "LABOR_DESCRIPTION", description);
        if (std::string warranty = node.warrantyTime(); !warranty.empty())
            appendPair(record, "LABOR_WARRANTY_TIME", warranty);
        if (std::string regular = node.regularTime(); !regular.empty())
            appendPair(record, "LABOR_REGULAR_TIME", regular);
        // A zero byte means that no type is recorded, and the pair is left out; the skill level
        // below works the same way.
        if (char type = static_cast<char>(node.laborType()); type != 0)
            appendPair(record, "LABOR_OPERATION_TYPE", std::string(1, type));
        if (char skill = static_cast<char>(node.skillLevel()); skill != 0)
            appendPair(record, "LABOR_SKILL_LEVEL", std::string(1, skill));
        break;
    case TocNode:
    case InfoTypeNode:
        record = ";";
        appendPair(record, "COMMENT", node.name(true));
        break;
    case ArticleNode:
        record = ";";
        appendPair(record, "COMMENT", node.text());
        break;
    default:
        break;
    }
    appendPair(record, "LEVEL", std::to_string(level));
    return stripMarkupSequences(record);
}

// Walks depth first and returns the items in the order of the tree. The visit limit also counts
// the steps that close a finished frame; when it is reached, the items found so far are returned.
std::vector<BrimoltPartAccess::FoundData::Data> collectPartsAndLabor(const DbNode& node,
                                                                     std::int32_t level)
{
    // The walk keeps its own stack: a damaged data base may nest very deep or loop.
    struct Frame {
        // next is the child to look at next, and ownerId is the group whose children the frame
        // runs through, kept so that its id can leave onStack when the frame ends.
        DbNode next;
        std::int32_t level;
        std::int32_t ownerId;
    };
    std::vector<BrimoltPartAccess::FoundData::Data> items;
    // Holds the ids of the groups between the start node and the current one. A group found again
    // beneath itself is skipped, which breaks loops, while one reached through two separate
    // branches is walked both times.
    std::unordered_multiset<std::int32_t> onStack = {node.id()};
    std::vector<Frame> stack = {{node.firstChild(), level, node.id()}};
    for (int visits = 0; !stack.empty() && visits < kMaxVisits; ++visits) {
        Frame& frame = stack.back();
        if (frame.next.empty()) {
            onStack.erase(onStack.find(frame.ownerId));
            stack.pop_back();
            continue;
        }
        // The child and level are copied and the frame moved on before anything is pushed, because
        // push_back may reallocate the stack and leave `frame` dangling.
        DbNode child = frame.next;
        frame.next = child.sibling(0);
        const std::int32_t at = frame.level;
        const int type = child.type();
        if (type == PartNode || type == LaborNode) {
            items.push_back({child, at});
        } else if (isGroup(type) && !onStack.contains(child.id())) {
            // A group that directly holds parts or labor is not listed, and its children keep its
            // level. Any other group becomes a heading with its children one level deeper. If A at
            // level 0 holds only group B, and B holds part P, the result is A at 0 and P at 1,
            // with B left out.
            const bool holdsItems =
                child.nChildrenOfType(PartNode) != 0 || child.nChildrenOfType(LaborNode) != 0;
            if (!holdsItems)
                items.push_back({child, at});
            onStack.insert(child.id());
            stack.push_back({child.firstChild(), holdsItems ? at : at + 1, child.id()});
        }
    }
    return items;
}

std::vector<BrimoltPartAccess::FoundData::Data> componentItems(const DbNode& component)
{
    std::vector<BrimoltPartAccess::FoundData::Data> items;
    for (DbNode section = component.firstChildOfType(InfoTypeNode); !section.empty();
         section = section.siblingOfType(InfoTypeNode, 0)) {
        const std::int32_t it = section.IT_ID();
        if (std::find(std::begin(kPartsAndLaborIts), std::end(kPartsAndLaborIts), it) ==
            std::end(kPartsAndLaborIts))
            continue;
        // Each section starts again at level 0, so levels count from the section and not from the
        // component.
        for (auto& item : collectPartsAndLabor(section, 0))
            items.push_back(std::move(item));
    }
    return items;
}

// Returns an object whose path holds the root, or null after a message box. A vehicle file that
// fails to load shows its own box first and then the general one at the end.
std::unique_ptr<BrimoltPartAccess> BrimoltPartAccess::open(std::int32_t carId,
                                                           Locations locations)
{
    std::unique_ptr<BrimoltPartAccess> access(new BrimoltPartAccess);
    try {
        try {
            auto carDb = std::make_unique<CarDb>(kVehicleFile);
            carDb->load();
            access->carDb_ = std::move(carDb);
        } catch (const CarDbErr&) {
            showOk("Error opening Car Database file");
        }
        if (access->carDb_) {
            if (locations == Locations::Reload) {
                connectionManager().clearDevices();
                reloadDevices();
            }
            Car car = access->carDb_->find(carId, true);
            std::unique_ptr<KezDb> db;
            try {
                db = std::make_unique<KezDbConnection>(RepairDataBase, &car);
            } catch (const KezException& e) {
                // Silent codes only skip the detailed report. db stays null in both cases, so the
                // general message at the end still appears.
                if (!isSilent(e))
                    e.report();
            }
            if (db) {
                DbNode root = db->rootNode(kPartsAndLaborRoot);
                if (!root.empty()) {
                    // The plain pointer is taken before ownership moves into cache_; the move does
                    // not change the object's address, so db_ stays valid as long as the cache
                    // entry does.
                    access->db_ = db.get();
                    access->cache_[carId] = std::move(db);
                    FoundData entry;
                    entry.node = root;
                    access->path_.push_back(std::move(entry));
                    return access;
                }
            }
        }
    } catch (const std::exception&) {
        // Reported below like every other failure.
    }
    showOk("Unable to open the BRIMOLT Database");
    return nullptr;
}

BrimoltPartAccess::~BrimoltPartAccess()
{
    // The nodes go before the data bases they were read from.
    path_.clear();
}

// The cursors are reset even when the entry is already filled, so coming back to it reads its
// lists from the start. An entry made by a search has no node and keeps the children it was given.
void BrimoltPartAccess::expand(FoundData& entry)
{
    entry.subCursor = 0;
    entry.itemCursor = 0;
    if (entry.expanded() || entry.node.empty())
        return;
    for (DbNode child = entry.node.firstChildOfType(ComponentNode); !child.empty();
         child = child.siblingOfType(ComponentNode, 0)) {
        // children and childNames grow together, because nextSubComponent uses one index for both.
        entry.children.push_back(child);
        entry.childNames.push_back(child.name(true));
    }
    entry.items = componentItems(entry.node);
}

// An entry with children steps down to the one at index and returns the new path position. An
// entry without any is expanded in place, returning 0 the first time and -1 once it was already
// expanded. After open(), selectComponent(0) thus fills the root and returns 0; if that gives five
// children, selectComponent(2) then returns 1.
std::int32_t BrimoltPartAccess::selectComponent(std::int32_t index)
{
    FoundData& entry = current();
    const auto n = static_cast<std::int32_t>(entry.children.size());
    if ((n > 0 && (index < 0 || index >= n)) || (n == 0 && index > 0))
        return -1;
    if (n == 0) {
        // Read before expand(), which may change the answer.
        const bool wasExpanded = entry.expanded();
        expand(entry);
        return wasExpanded ? -1 : 0;
    }
    FoundData next;
    next.node = entry.children[static_cast<std::size_t>(index)];
    // push_back may move the entries of path_, so `entry` must not be used after this line.
    path_.push_back(std::move(next));
    current_ = path_.size() - 1;
    expand(current());
    return static_cast<std::int32_t>(current_);
}

std::int32_t BrimoltPartAccess::reselectComponent(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= path_.size())
        return 0;
    // The index is already checked against the size, so this only shortens the path: going back to
    // 1 on a path of four keeps entries 0 and 1.
    path_.resize(static_cast<std::size_t>(index) + 1);
    current_ = static_cast<std::size_t>(index);
    expand(current());
    return 1;
}

// Finds names that begin with the text, ignoring case; an empty text matches every name. The
// results become a new path entry, so selectComponent can pick from them like ordinary children.
// Returns 1 when there are results; otherwise 0, with the path unchanged.
std::int32_t BrimoltPartAccess::searchComponent(std::string_view text)
{
    AtoZList list(*db_, kEstimateIndex);
    if (!list.loadMap(db_->carId()))
        return 0;
    const std::string wanted = lowered(text);
    FoundData results;
    std::unordered_set<std::string> seen;
    for (const CComNames& entry : list.entries()) {
        std::string name = lowered(entry.name);
        // The prefix is tested first, so only matching names enter `seen`. Of names that differ
        // only in case, the first is kept, in its own spelling.
        if (name.compare(0, wanted.size(), wanted) != 0 || !seen.insert(std::move(name)).second)
            continue;
        results.children.push_back(*list.nodeForEntry(entry));
        results.childNames.push_back(entry.name);
    }
    if (results.children.empty())
        return 0;
    path_.push_back(std::move(results));
    current_ = path_.size() - 1;
    return 1;
}

std::optional<BrimoltPartAccess::Child> BrimoltPartAccess::nextSubComponent(bool& more)
{
    FoundData& entry = current();
    more = false;
    const auto n = static_cast<std::int32_t>(entry.children.size());
    if (entry.subCursor < 0 || entry.subCursor >= n)
        return std::nullopt;
    // The index handed out is the one selectComponent expects while this entry is current.
    const std::int32_t index = entry.subCursor++;
    more = entry.subCursor < n;
    return Child{entry.childNames[static_cast<std::size_t>(index)], index};
}

std::optional<std::string> BrimoltPartAccess::nextRecord(bool& more)
{
    FoundData& entry = current();
    more = false;
    const auto n = static_cast<std::int32_t>(entry.items.size());
    if (entry.itemCursor < 0 || entry.itemCursor >= n)
        return std::nullopt;
    const FoundData::Data& item = entry.items[static_cast<std::size_t>(entry.itemCursor)];
    // Records are built when read, not when the entry is expanded. The cursor moves on only
    // afterwards, so an exception here leaves the item to be read again.
    std::string record = partsRecord(item.node, item.level);
    ++entry.itemCursor;
    more = entry.itemCursor < n;
    return record;
}

}  // namespace kez::fennix
