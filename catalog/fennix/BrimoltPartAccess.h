#pragma once
// The parts and labor of one vehicle for a shop system: the vehicle's data base, a path of
// components from the root of its parts-and-labor tree down, and cursors through the current
// component's children and items, each item given as a text record of key=value pairs.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/CarDb.h"
#include "data/DbNode.h"
#include "data/KezDb.h"

namespace kez::fennix {

// Node types the walk tells apart.
enum PartsNodeType : int {
    ComponentNode = 0,
    TocNode = 1,
    InfoTypeNode = 2,
    ArticleNode = 4,
    PartNode = 8,
    LaborNode = 9,
};

// Information types whose contents are parts and labor.
inline constexpr std::int32_t kPartsAndLaborIts[] = {12, 38};

class BrimoltPartAccess {
public:
    // One entry of the path.
    struct FoundData {
        struct Data {
            DbNode node;
            std::int32_t level = 0;
        };

        DbNode node;  // empty for the results of a search
        std::vector<DbNode> children;
        std::vector<std::string> childNames;
        std::int32_t subCursor = 0;
        std::int32_t itemCursor = 0;
        std::vector<Data> items;

        bool expanded() const { return !children.empty() || !items.empty(); }
    };

    // Whether opening rebuilds the data-location list from the settings first. The list's
    // devices are shared by every open data base, so it is rebuilt only while none is open.
    enum class Locations { Reload, Keep };

    // The vehicle's data base opened with its root as the only path entry (not yet expanded);
    // null after the message box "Unable to open the BRIMOLT Database".
    static std::unique_ptr<BrimoltPartAccess> open(std::int32_t carId, Locations locations);
    ~BrimoltPartAccess();
    BrimoltPartAccess(const BrimoltPartAccess&) = delete;
    BrimoltPartAccess& operator=(const BrimoltPartAccess&) = delete;

    // The path index of the entry made for child `index` of the current entry (0 when the
    // current entry has no children and was not expanded), or -1.
    std::int32_t selectComponent(std::int32_t index);
    // 1 after making path entry `index` current again (the entries after it are dropped), else 0.
    std::int32_t reselectComponent(std::int32_t index);
    // 1 when components whose names begin with the text were found: an entry holding them
    // becomes current. 0, the path unchanged, otherwise.
    std::int32_t searchComponent(std::string_view text);

    // The next child of the current entry (its name and the index selectComponent takes) or
    // the next item's text record; none when none remain. `more` tells whether more remain.
    struct Child {
        std::string name;
        std::int32_t index = 0;
    };
    std::optional<Child> nextSubComponent(bool& more);
    std::optional<std::string> nextRecord(bool& more);

    const std::vector<FoundData>& path() const { return path_; }
    std::size_t currentIndex() const { return current_; }

private:
    BrimoltPartAccess() = default;
    FoundData& current() { return path_[current_]; }
    static void expand(FoundData& entry);

    KezDb* db_ = nullptr;  // owned by the cache
    std::unique_ptr<CarDb> carDb_;
    std::map<std::int32_t, std::unique_ptr<KezDb>> cache_;
    std::vector<FoundData> path_;
    std::size_t current_ = 0;
};

// The parts and labor under a node, in child order: a table of contents, information type or
// article that holds parts or labor directly gives no item of its own; one that does not is an
// item at this level with its contents one level below. A node met again below itself is left
// out, and the walk ends after 100,000 nodes.
std::vector<BrimoltPartAccess::FoundData::Data> collectPartsAndLabor(const DbNode& node,
                                                                     std::int32_t level);
// The items of a component: its parts-and-labor sections (information types 12 and 38) in
// child order, each collected at level 0 where it stands.
std::vector<BrimoltPartAccess::FoundData::Data> componentItems(const DbNode& component);
// The text record of an item: ";PART_NAME=...;PART_NUMBER=...;...LEVEL=n;", markup removed.
std::string partsRecord(const DbNode& node, std::int32_t level);
// The text without its markup sequences: a byte 0x9B, the decimal digits after it and the
// first byte after the digits. A text that ends inside a sequence loses the sequence.
std::string stripMarkupSequences(std::string_view text);

}  // namespace kez::fennix
