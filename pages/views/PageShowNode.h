#pragma once
// What a page's own windows ask of it: open the node with a record id that the window shows
// (a bulletin row, a component). The page looks the id up among the nodes it listed.

#include <cstdint>

namespace kez {

class PageShowNode {
public:
    virtual ~PageShowNode() = default;
    virtual void showNodeById(std::int32_t id) = 0;
};

}  // namespace kez
