#include "tools/sample/SampleAtoZIndex.h"

namespace kez::sample {

BlockRef addAtoZIndex(AdbWriter& writer, const AtoZIndex& index)
{
    std::vector<BlockRef> namesBlocks;
    for (const auto& names : index.namesBlocks) {
        BlockData data;
        for (const AtoZIndexName& name : names) {
            // A node path of the index lists the node first and the root last.
            BlockData path;
            for (auto it = name.way.rbegin(); it != name.way.rend(); ++it)
                path.ref(*it);
            data.ref(writer.add(adb::NodePath, std::move(path)))
                .u8(name.flags)
                .text(name.name)
                .i16(name.sortKey);
        }
        namesBlocks.push_back(writer.add(adb::AtoZNames, std::move(data)));
    }
    BlockData cars;
    for (const auto& [carId, blocks] : index.cars) {
        std::string mask((index.namesBlocks.size() + 7) / 8, '\0');
        for (int k : blocks)
            mask[static_cast<size_t>(k / 8)] = static_cast<char>(
                static_cast<unsigned char>(mask[static_cast<size_t>(k / 8)]) | (1u << (k % 8)));
        cars.i32(carId).ref(writer.add(adb::BitMask, BlockData().raw(mask)));
    }
    BlockData map;
    map.ref(writer.add(adb::AtoZCars, std::move(cars)));
    for (BlockRef names : namesBlocks)
        map.ref(names);
    return writer.add(adb::AtoZMap, std::move(map));
}

BlockRef addSamplePartsIndex(AdbWriter& writer, const PartsIndexTargets& t)
{
    AtoZIndex index;
    index.namesBlocks = {
        {{"Brakes", {t.root, t.brakes}}, {"BRAKES", {t.root, t.brakes}},
         {"Engine", {t.root, t.engine}}},
        {{"Electrical", {t.root, t.electrical}}},
    };
    index.cars = {{1068, {0, 1}}, {1027, {0}}};
    return addAtoZIndex(writer, index);
}

}  // namespace kez::sample
