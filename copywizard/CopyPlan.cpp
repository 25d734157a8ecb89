/*
 * Copies the selected discs and drives, sorts both lists and pairs them by index: discToDevice_
 * runs alongside discs_, remainingFree_ alongside devices_. build() has to run before the indexed
 * methods, which find only empty lists until then. Later changes through moveEntry(), markCopied()
 * and device() touch these copies alone, so another build() discards them.
 */
#include "copywizard/CopyPlan.h"

#include "copywizard/IndexedAccess.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// Inserts before the first element whose key is strictly smaller, else appends: descending
// order that keeps the order of equals.
template <typename T, typename Key>
void insertDescending(std::vector<T>& list, T item, Key key)
{
    auto at = list.begin();
    while (at != list.end() && !(key(*at) < key(item)))
        ++at;
    list.insert(at, std::move(item));
}

}  // namespace

void CopyPlan::build()
{
    collectDiscs();
    collectDevices();
    assign();
}

void CopyPlan::collectDiscs()
{
    discs_.clear();
    for (int i = 0; i < availableDiscs_.count(); ++i)
        if (availableDiscs_.disc(i).selected)
            insertDescending(discs_, availableDiscs_.disc(i),
                             [](const AvailableDiscs::DiscInfo& d) { return d.size; });
}

void CopyPlan::collectDevices()
{
    auto byFree = [](const AvailableDevices::Device& d) { return d.freeSpace; };
    std::vector<AvailableDevices::Device> network;
    std::vector<AvailableDevices::Device> others;
    for (int i = 0; i < availableDevices_.count(); ++i) {
        const auto& device = availableDevices_.device(i);
        if (device.selected)
            insertDescending(GetDriveTypeA(device.root.c_str()) == DRIVE_REMOTE ? network : others,
                             device, byFree);
    }
    devices_ = std::move(network);
    devices_.insert(devices_.end(), others.begin(), others.end());
}

// Once the cursor has passed a drive, it comes back only after a disc fits nowhere: it then
// returns to the first drive for the next disc. With 10 and 8 free and discs of 9, 8 and 7, the 9
// goes to drive 0 (1 left), the 8 finds no room because 8 is not more than 8, and the 7 starts
// over and lands on drive 1.
void CopyPlan::assign()
{
    discToDevice_.assign(discs_.size(), -1);
    remainingFree_.clear();
    for (const auto& device : devices_)
        remainingFree_.push_back(device.freeSpace);
    size_t cursor = 0;
    for (size_t d = 0; d < discs_.size(); ++d) {
        while (cursor < devices_.size() && remainingFree_[cursor] <= discs_[d].size)
            ++cursor;
        if (cursor == devices_.size()) {
            cursor = 0;
            continue;
        }
        discToDevice_[d] = static_cast<std::int32_t>(cursor);
        remainingFree_[cursor] -= discs_[d].size;
    }
}

CopyPlan::Entry CopyPlan::entry(int index) const
{
    Entry entry;
    entry.disc = elementAt(discs_, index, "plan entry");
    // The check on discs_ covers this index too, since assign() gives both lists the same length.
    std::int32_t device = discToDevice_[static_cast<size_t>(index)];
    entry.noRoom = device < 0;
    if (!entry.noRoom) {
        const auto& d = devices_[static_cast<size_t>(device)];
        entry.root = d.root;
        entry.folder = d.folder;
        entry.freeSpace = d.freeSpace;
        entry.selected = d.selected;
    }
    return entry;
}

AvailableDevices::Device& CopyPlan::device(int index)
{
    return elementAt(devices_, index, "plan drive");
}

std::int64_t CopyPlan::remainingFree(int device) const
{
    return elementAt(remainingFree_, device, "plan drive");
}

void CopyPlan::moveEntry(int entry, int device)
{
    const std::int64_t size = elementAt(discs_, entry, "plan entry").size;
    // Both index checks come before the first change, so a bad index alters nothing. With the
    // refund below, a move to the same drive nets zero; the remainder may go negative.
    elementAt(remainingFree_, device, "plan drive") -= size;
    auto& placed = discToDevice_[static_cast<size_t>(entry)];
    if (placed >= 0)
        remainingFree_[static_cast<size_t>(placed)] += size;
    placed = device;
}

void CopyPlan::markCopied(int entry)
{
    elementAt(discs_, entry, "plan entry").copied = true;
}

std::string CopyPlan::destinationOf(const Entry& entry)
{
    return entry.root + entry.folder + "\\" + entry.disc.name;
}

}  // namespace kez
