#pragma once
// A data base with an A-to-Z index of 30,001 entries for the index's benchmarks.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleAtoZIndex.h"

namespace kez::bench {

constexpr int kBlocks = 100;
constexpr int kNamesPerBlock = 300;

// Root > 100 systems > 3 components each; 300 names a system: the system and "Name s.n" on its
// components. Answers the number of entries.
inline int writeAtoZDataBase(const std::string& path, std::int32_t carId)
{
    using namespace sample;
    AdbWriter w("2.3");
    std::vector<std::vector<BlockRef>> components(kBlocks);
    std::vector<BlockRef> systems;
    for (int s = 0; s < kBlocks; ++s) {
        for (int c = 0; c < 3; ++c)
            components[static_cast<size_t>(s)].push_back(
                addComponent(w, {"Component " + std::to_string(s) + "." + std::to_string(c)}));
        systems.push_back(addComponent(
            w, {"System " + std::to_string(s), w.childListForAll(components[static_cast<size_t>(s)])}));
    }
    BlockRef root = addComponent(w, {"Vehicle", w.childListForAll(systems)});
    // Each block's first name is its system, the group of the block; one more block names the
    // root, so that every entry has its parent in the tree.
    AtoZIndex index;
    index.namesBlocks.push_back({{"Vehicle", {root}}});
    std::vector<int> all = {0};
    for (int s = 0; s < kBlocks; ++s) {
        const BlockRef system = systems[static_cast<size_t>(s)];
        std::vector<AtoZIndexName> names = {{"System " + std::to_string(s), {root, system}}};
        for (int n = 1; n < kNamesPerBlock; ++n)
            names.push_back({"Name " + std::to_string(s) + "." + std::to_string(n),
                             {root, system,
                              components[static_cast<size_t>(s)][static_cast<size_t>(n % 3)]},
                             0,
                             static_cast<std::int16_t>(n)});
        index.namesBlocks.push_back(std::move(names));
        all.push_back(s + 1);
    }
    index.cars = {{carId, all}};
    AdbHeader header;
    header.itTable = w.itTable({{3, 0, 0, "Description & Operation"}});
    header.roots = {{0, root, 0, addAtoZIndex(w, index)}};
    w.setHeader(header);
    w.write(path);
    return 1 + kBlocks * kNamesPerBlock;
}

}  // namespace kez::bench
