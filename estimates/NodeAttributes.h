/*
 * Adapts a data-base node handle to the attribute interface that estimate lines read from. Each
 * query is passed on to the handle when it is asked, and nothing is cached here. Walking upwards
 * creates a new adapter for each level, so the caller owns what it gets.
 */
#pragma once
// The attributes an estimate line takes, read from a data-base node handle.

#include <memory>

#include "data/DbNode.h"
#include "estimates/DbNodeAttributes.h"

namespace kez {

class NodeAttributes : public DbNodeAttributes {
public:
    explicit NodeAttributes(DbNode node) : node_(std::move(node)) {}

    std::int32_t id() const override { return node_.id(); }
    int type() const override { return node_.type(); }
    std::string name() const override { return node_.name(false); }
    std::string description() const override { return node_.description(); }
    std::string manufacturer() const override { return node_.manufacturer(); }
    std::string number() const override { return node_.number(); }
    std::string price() const override { return node_.price(); }
    std::string uom() const override { return node_.uom(); }
    char skillLevel() const override { return static_cast<char>(node_.skillLevel()); }
    std::string regularTime() const override { return node_.regularTime(); }
    std::string warrantyTime() const override { return node_.warrantyTime(); }

    // Null at a root.
    std::unique_ptr<DbNodeAttributes> parent() const override
    {
        // An empty handle marks the end of the chain, so a loop over parents ends on null. The new
        // object holds its own handle and doesn't refer to this one.
        DbNode up = node_.parent();
        return up.empty() ? nullptr : std::make_unique<NodeAttributes>(std::move(up));
    }
    int childCountOfType(int type) const override { return node_.nChildrenOfType(type); }

private:
    DbNode node_;
};

}  // namespace kez
