#pragma once
// Makes the node of a block from its type: each block type that stands for a node has a maker
// (a node class's constructor from its record); every other type raises KezDbException 2013.

#include <cstdint>
#include <memory>

#include "data/ByteReader.h"

namespace kez {

class KezDb;
class RealNode;

class NodeFactory {
public:
    // A node class's maker: the record reader is at the start of the block's data. May answer
    // null when the block turns out to make no node.
    using Maker = std::shared_ptr<RealNode> (*)(KezDb& db, ByteReader& record,
                                                std::int32_t offset);

    static const NodeFactory& instance();

    // The type arrives sign-extended from the header's byte, so bytes from 128 up are types
    // without a node class.
    std::shared_ptr<RealNode> make(int type, KezDb& db, ByteReader& record,
                                   std::int32_t offset) const;
    // The maker of a type; null for a type without a node class.
    static Maker makerOf(int type);
};

}  // namespace kez
