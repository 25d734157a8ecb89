#pragma once
// The nodes a technician walks the repair data by: table-of-contents entries, components and
// information types. Each reads its record, after the id, in a fixed order that depends on the
// data base's version.

#include <cstdint>
#include <optional>
#include <string>

#include "data/RealNode.h"

namespace kez {

// Block type 1: name, child-list offset.
class TOCNode : public RealNode {
public:
    TOCNode(KezDb& db, ByteReader& record, std::int32_t offset);
};

// Block type 2: name (only below "1.7"), IT id, child-list offset.
class ITNode : public RealNode {
public:
    // Information types with this IT id all share one node id.
    static constexpr std::int32_t kSharedItId = 335;
    static constexpr std::int32_t kSharedNodeId = -2999999;

    ITNode(KezDb& db, ByteReader& record, std::int32_t offset);

    // The record's name, else the name from the data base's IT table.
    std::string displayName(bool qualified) override;
    std::int32_t IT_ID() override { return itId_; }

private:
    std::int32_t itId_ = 0;
};

// Block type 0: name, child-list offset, an unused int32, the manufacturer link (a Ranges block
// whose child for the vehicle holds the manufacturer's name for the component), the component
// class (above "1.4"; else 'C') and the component id (above "2.0"; else the node id).
class ComponentNode : public RealNode {
public:
    static constexpr std::int32_t kDefaultClass = 'C';
    // A component of this class is qualified by its parent's qualified name.
    static constexpr std::int32_t kQualifiedByParentClass = 'Q';

    ComponentNode(KezDb& db, ByteReader& record, std::int32_t offset);

    // Qualified: the manufacturer's name for the vehicle when the link selects exactly one.
    std::string displayName(bool qualified) override;
    std::string qualifiedName() override;
    bool hasMfgName() override;
    std::int32_t componentClass() override { return componentClass_; }
    std::int32_t compId() override { return compId_; }

private:
    std::int32_t mfgLink_ = 0;
    std::int32_t componentClass_ = kDefaultClass;
    std::optional<std::string> mfgName_;
    std::int32_t compId_ = 0;
};

}  // namespace kez
