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
        {{"Parts & Labor", {t.root}}},
        {{"Brakes", {t.root, t.brakes}}, {"BRAKES", {t.root, t.brakes}},
         {"Engine", {t.root, t.engine}}},
        {{"Electrical", {t.root, t.electrical}}},
        {{"Suspension", {t.root, t.suspension}},
         {"Front Suspension", {t.root, t.suspension, t.frontSuspension}},
         {"Rear Suspension", {t.root, t.suspension, t.rearSuspension}}},
    };
    index.cars = {{1068, {0, 1, 2, 3}}, {1027, {0, 1, 3}}};
    return addAtoZIndex(writer, index);
}

void addUnnamedPartsIndex(AdbWriter& writer, const PartsIndexTargets& t)
{
    AtoZIndex index;
    index.namesBlocks = {
        {{"Brakes", {t.root, t.brakes}}, {"BRAKES", {t.root, t.brakes}},
         {"Engine", {t.root, t.engine}}},
        {{"Electrical", {t.root, t.electrical}}},
    };
    index.cars = {{1068, {0, 1}}, {1027, {0}}};
    addAtoZIndex(writer, index);
}

BlockRef addSampleRepairIndex(AdbWriter& writer, const RepairIndexTargets& t)
{
    constexpr std::uint8_t noTreeItem = 1, maintenanceOnly = 2, joins = 4;
    AtoZIndex index;
    index.namesBlocks = {
        {{"Vehicle", {t.root}}},
        {{"Brakes", {t.root, t.brakes}, 0, 1},
         {"Brake Pads", {t.root, t.brakes, t.brakeService}, 0, 2},
         {"Brake Bleeding", {t.root, t.brakes, t.brakeService}, joins, 2},
         {"Pads, Brake", {t.root, t.brakes, t.brakeService}, noTreeItem},
         {"Disc Brake Specifications", {t.root, t.brakes, t.brakeSpecs}, 0, 1},
         {"Brake Lining Specifications", {t.root, t.brakes, t.brakeSpecs, t.brakeTable}}},
        {{"Engine", {t.root, t.engine}, 0, 2},
         {"Compression Test", {t.root, t.engine, t.engineTesting}, 0, 1},
         {"Engine Specifications", {t.root, t.engine, t.engineSpecs}, 0, 2},
         {"Spark Plugs", {t.root, t.engine, t.engineSpecs}, joins},
         {"Tune-Up", {t.root, t.engine, t.engineTesting}, maintenanceOnly}},
        {{"Vehicle Information", {t.root, t.vehicle}},
         {"Service Intervals", {t.root, t.vehicle, t.intervals}}},
    };
    index.cars = {{1068, {0, 1, 2, 3}}, {1027, {0, 1, 2, 3}}};
    return addAtoZIndex(writer, index);
}

BlockRef addSampleMaintenanceIndex(AdbWriter& writer, const MaintenanceIndexTargets& t)
{
    constexpr std::uint8_t maintenanceOnly = 2;
    AtoZIndex index;
    index.namesBlocks = {
        {{"Maintenance Information", {t.root}}},
        {{"Maintenance", {t.root, t.component}}},
        {{"Maintenance Schedule", {t.root, t.component, t.schedule}},
         {"Service Intervals", {t.root, t.component, t.schedule, t.intervals}},
         {"Spark Plugs", {t.root, t.component, t.schedule, t.intervals}, maintenanceOnly}},
        {{"Fluids", {t.root, t.component, t.fluids}}},
    };
    index.cars = {{1068, {0, 1, 2, 3}}, {1027, {0, 1, 2, 3}}};
    return addAtoZIndex(writer, index);
}

}  // namespace kez::sample
