#pragma once
// Which target drive receives each disc chosen for copying. Discs go largest first onto the
// chosen drives (network drives first, then the others, each group by free space, most first),
// by a cursor that only moves forward: each disc is tried on the drive the previous disc went to
// and the drives after it, and needs strictly more room than its size. A disc that fits nowhere
// stays in the plan without room and is not copied.

#include <cstdint>
#include <string>
#include <vector>

#include "copywizard/AvailableDevices.h"
#include "copywizard/AvailableDiscs.h"

namespace kez {

class CopyPlan {
public:
    struct Entry {
        AvailableDiscs::DiscInfo disc;
        std::string root;  // the receiving drive's root and folder, empty without room
        std::string folder;
        std::int64_t freeSpace = 0;  // the receiving drive's free space when it was measured
        bool selected = false;
        bool noRoom = false;
    };

    CopyPlan(const AvailableDiscs& discs, const AvailableDevices& devices)
        : availableDiscs_(discs), availableDevices_(devices)
    {
    }

    // Rebuilds the plan from the selected discs and drives.
    void build();

    int entryCount() const { return static_cast<int>(discToDevice_.size()); }
    // Throws std::invalid_argument for an index outside the plan (as every index below).
    Entry entry(int index) const;

    int deviceCount() const { return static_cast<int>(devices_.size()); }
    AvailableDevices::Device& device(int index);
    std::int64_t remainingFree(int device) const;

    // Moves a disc to a drive (or gives a disc without room one), without a room test.
    void moveEntry(int entry, int device);
    void markCopied(int entry);

    // The folder a disc is copied into: the drive's root and folder, "\" and the disc's name.
    static std::string destinationOf(const Entry& entry);

private:
    void collectDiscs();
    void collectDevices();
    void assign();

    const AvailableDiscs& availableDiscs_;
    const AvailableDevices& availableDevices_;
    std::vector<AvailableDiscs::DiscInfo> discs_;
    std::vector<AvailableDevices::Device> devices_;
    std::vector<std::int32_t> discToDevice_;
    std::vector<std::int64_t> remainingFree_;
};

}  // namespace kez
