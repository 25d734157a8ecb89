#pragma once
// Writer of a data base's A-to-Z index (the index blocks of one feature: map, vehicle list, bit
// masks, names blocks and node paths), and the sample data base's indexes of its repair,
// parts-and-labor and maintenance trees.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample/AdbWriter.h"

namespace kez::sample {

// One name of an index: the way from the feature's root down to its node.
struct AtoZIndexName {
    std::string name;
    std::vector<BlockRef> way;
    std::uint8_t flags = 0;
    std::int16_t sortKey = 0;
};

struct AtoZIndex {
    // The names blocks; the first name of each is the group of all of its names.
    std::vector<std::vector<AtoZIndexName>> namesBlocks;
    // Each vehicle with the numbers of the names blocks that apply to it.
    std::vector<std::pair<std::int32_t, std::vector<int>>> cars;
};

// Writes the blocks and answers the "A to Z Map" block, whose offset a header root entry holds.
BlockRef addAtoZIndex(AdbWriter& writer, const AtoZIndex& index);

// The components of the sample's parts-and-labor tree the index names.
struct PartsIndexTargets {
    BlockRef root = kNoBlock;
    BlockRef engine = kNoBlock;
    BlockRef brakes = kNoBlock;
    BlockRef electrical = kNoBlock;
    BlockRef suspension = kNoBlock;
    BlockRef frontSuspension = kNoBlock;
    BlockRef rearSuspension = kNoBlock;
};
// The estimate index of vehicles 1068 and 1027: the root ("Parts & Labor"), "Brakes" (twice,
// in two cases) and "Engine", and "Suspension" with its front and rear for both, "Electrical"
// for 1068 only.
BlockRef addSamplePartsIndex(AdbWriter& writer, const PartsIndexTargets& targets);
// Blocks of an estimate index that no header entry names: the same names but for the root and
// "Suspension", so without a tree. They hold their place in the sample, so that no block after
// them moves; nothing reads them.
void addUnnamedPartsIndex(AdbWriter& writer, const PartsIndexTargets& targets);

// The places of the sample's repair tree its index names.
struct RepairIndexTargets {
    BlockRef root = kNoBlock;
    BlockRef vehicle = kNoBlock;
    BlockRef intervals = kNoBlock;  // the maintenance tree's, below "Vehicle" too
    BlockRef engine = kNoBlock;
    BlockRef engineTesting = kNoBlock;
    BlockRef engineSpecs = kNoBlock;
    BlockRef brakes = kNoBlock;
    BlockRef brakeService = kNoBlock;
    BlockRef brakeSpecs = kNoBlock;
    BlockRef brakeTable = kNoBlock;
};
// The repair index of vehicles 1068 and 1027 (1001 is not listed): the root ("Vehicle"),
// "Brakes", "Engine" and "Vehicle Information" (the "Vehicle" component and its "Service
// Intervals") groups, with names that share a place ("Spark Plugs" joins "Engine
// Specifications", "Brake Bleeding" joins "Brake Pads"), one without a tree item of its own and
// sort keys that order the brake entries.
BlockRef addSampleRepairIndex(AdbWriter& writer, const RepairIndexTargets& targets);

// The places of the sample's maintenance tree its index names.
struct MaintenanceIndexTargets {
    BlockRef root = kNoBlock;
    BlockRef component = kNoBlock;  // "Maintenance", the root's one child
    BlockRef schedule = kNoBlock;
    BlockRef intervals = kNoBlock;
    BlockRef fluids = kNoBlock;
};
// The maintenance index of vehicles 1068 and 1027: the root ("Maintenance Information") and
// names below it, some for maintenance only.
BlockRef addSampleMaintenanceIndex(AdbWriter& writer, const MaintenanceIndexTargets& targets);

}  // namespace kez::sample
