#pragma once
// What an estimate takes from a repair data-base node when it makes lines from one: the node's
// attributes, and its parent and child counts for the group lines above it. The data-base node
// handle implements it; a line asks only for the attributes its node type has (a part's price,
// a labor operation's times), since the handle raises for the others.

#include <cstdint>
#include <memory>
#include <string>

namespace kez {

class DbNodeAttributes {
public:
    // Node types a line is made from.
    enum NodeType {
        ComponentNode = 0,
        TocEntryNode = 1,
        PartNode = 8,
        LaborNode = 9,
        AftermarketPartNode = 23
    };

    virtual ~DbNodeAttributes() = default;

    virtual std::int32_t id() const = 0;
    virtual int type() const = 0;
    virtual std::string name() const = 0;
    // Parts and labor operations.
    virtual std::string description() const = 0;
    // Parts.
    virtual std::string manufacturer() const = 0;
    virtual std::string number() const = 0;
    virtual std::string price() const = 0;
    // Aftermarket parts.
    virtual std::string uom() const = 0;
    // Labor operations: the skill level (0 when none) and the standard and warranty times.
    virtual char skillLevel() const = 0;
    virtual std::string regularTime() const = 0;
    virtual std::string warrantyTime() const = 0;

    // The parent node; null at the data base's root.
    virtual std::unique_ptr<DbNodeAttributes> parent() const = 0;
    // The number of children of a node type (0 when there is none).
    virtual int childCountOfType(int type) const = 0;
};

}  // namespace kez
