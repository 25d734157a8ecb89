#pragma once
// The local cache of the data locations' vehicle indexes. A cached data location has a copy of its
// "main.car" in a folder of its own below the cache folder (the "Cache" data folder), so that a
// vehicle can be found without reading a slow or absent disc or network share. The cache knows
// the folders of the devices met during this run and removes the others.
//
// A device's folder is named after its label: a volume label longer than 8 characters without a
// '.' becomes an 8.3 name (DATADISC1 -> DATADISC.1); characters that cannot be in a file name
// become '_'. A folder location's label comes from the end of its path, so its folder name also
// carries a hash of the whole path: two folders whose paths end alike get different folders.
// Every folder the cache makes holds a marker file, and only folders with it are ever removed.

#include <string>
#include <vector>

namespace kez {

class DOSDevice;

class DataPathList {
public:
    static constexpr const char* kIndexName = "main.car";
    static constexpr const char* kMarkerName = ".kezcache";

    // The cache root: `root`, or the "Cache" data folder when it is empty (taken at first use).
    explicit DataPathList(std::string root = {});

    const std::string& root();
    // The cache folder of a label (the folder-name rules above, without the path hash); empty
    // for an empty label.
    std::string folderFor(const std::string& label);
    // The device's cache folder; empty when its label cannot give one.
    std::string folderFor(DOSDevice& device);

    bool isInUse(const std::string& folder) const;
    // True when the folder was not in the list yet.
    bool markInUse(const std::string& folder);

    // False for a device that is not cached; otherwise marks its folder in use.
    bool addDevice(DOSDevice& device);
    // Copies the device's vehicle index into its cache folder.
    bool copyIndex(DOSDevice& device);
    // False for a device that is not cached; otherwise marks its folder in use and copies.
    bool update(DOSDevice& device);
    // The cached index of the device, copying it first when allowed and missing; empty for a
    // device that is not cached or whose index could not be copied.
    std::string cachedIndexPath(DOSDevice& device, bool copyAllowed);
    // Replaces the destination with a copy of the source; a failure leaves the old destination.
    static bool copyFile(const std::string& source, const std::string& destination);
    // Removes the cache's folders: all of them, or those not in use during this run.
    void prune(bool all);
    void refresh(bool all) { prune(all); }

    const std::vector<std::string>& foldersInUse() const { return inUse_; }

private:
    std::string root_;
    std::vector<std::string> inUse_;
};

// The program's one cache.
DataPathList& dataPathList();

// Called by every device constructor: a cached device's index is copied into the cache.
void cacheDevice(DOSDevice& device);
// The cached index of the device (copied on demand), or empty.
std::string cachedCarIndexPath(DOSDevice& device);
// Copies the device's index again; true.
bool updateCarIndexCache(DOSDevice& device);
// Empties the cache and copies the index of every cached listed device again; true.
bool rebuildCarIndexCache();

}  // namespace kez
