/*
 * Follows cached devices from their label or path to a folder under local/cache, where a copy of
 * the car index is kept as main.car. Constructing a DOSDevice with true registers the folder in
 * the shared data path list and makes the copy. Pruning and rebuilding then work from that list,
 * so the tests depend on when a device is made and when the list is replaced.
 */
#include <gtest/gtest.h>

#include "data/ConnectionManager.h"
#include "data/DataPathList.h"
#include "data/Device.h"
#include "tests/data/LocationFixture.h"

namespace {

using namespace kez;

class DataPathListTest : public kez::test::LocationTest {
protected:
    std::string cache(const std::string& name = "") const
    {
        return dir_.file("local/cache") + (name.empty() ? "" : "/" + name);
    }
    std::string cacheFolder(DOSDevice& device)
    {
        return platform::namePart(dataPathList().folderFor(device));
    }
};

TEST_F(DataPathListTest, FolderNamesOfLabels)
{
    // A label splits like a DOS file name, eight characters before the dot and the rest after it:
    // DATADISC1 becomes DATADISC.1. Characters such as the slash, colon and star turn into
    // underscores.
    const std::pair<const char*, const char*> cases[] = {
        {"DATADISC1", "DATADISC.1"},  {"V1.2", "V1.2"},   {"SHORT", "SHORT"},
        {"A/B:C*D?", "A_B_C_D_"},    {"..", "_."},        {"LONGLABEL\\X", "LONGLABE.L_X"},
    };
    for (const auto& [label, name] : cases)
        EXPECT_EQ(platform::namePart(dataPathList().folderFor(label)), name) << label;
    EXPECT_EQ(dataPathList().folderFor(""), "");
}

TEST_F(DataPathListTest, CachedDevicesKeepACopyOfTheirIndex)
{
    std::string folder = disc("copies/one/BRDISC01", {"ONE", {1001}});
    DOSDevice cached(folder, true);
    std::string index = cachedCarIndexPath(cached);
    ASSERT_FALSE(index.empty());
    EXPECT_EQ(*platform::hostPath(index), cache(cacheFolder(cached) + "/main.car"));
    EXPECT_EQ(dir_.read("copies/one/BRDISC01/data/main.car"),
              dir_.read("local/cache/" + cacheFolder(cached) + "/main.car"));

    // A folder whose path ends alike has a folder of its own.
    DOSDevice other(disc("copies/two/BRDISC01", {"TWO", {1002}}), true);
    // Both paths end in BRDISC01, so the labels are equal. If the folder came from the label
    // alone, the second index would overwrite the first and vehicle 1002 would turn up on the
    // wrong device.
    EXPECT_EQ(cached.label(), other.label());
    EXPECT_NE(cacheFolder(cached), cacheFolder(other));
    Car car = kez::test::testCar(1002);
    EXPECT_FALSE(cached.findCarFile(&car));
    EXPECT_TRUE(other.findCarFile(&car));

    // A bare drive's folder is named after its disc; a drive root's after its path.
    defineDrive('D', DRIVE_CDROM, disc("cd", {"CD", {1003}}), "DATADISC1");
    DOSDevice drive("D:", true);
    EXPECT_EQ(cacheFolder(drive), "DATADISC.1");
    EXPECT_TRUE(dir_.exists("local/cache/DATADISC.1/main.car"));
    DOSDevice root("D:\\", true);
    EXPECT_EQ(cacheFolder(root), "D");

    DOSDevice plain(disc("plain", {"PLAIN", {1004}}), false);
    EXPECT_EQ(cachedCarIndexPath(plain), "");
    // The device asks for caching, but its location has no index to copy, so neither a path nor a
    // folder results.
    DOSDevice noIndex(dir_.file("local"), true);
    EXPECT_EQ(cachedCarIndexPath(noIndex), "");
    EXPECT_FALSE(dir_.exists("local/cache/" + cacheFolder(plain)));
    EXPECT_FALSE(dir_.exists("local/cache/" + cacheFolder(noIndex)));
}

TEST_F(DataPathListTest, PruneRemovesOnlyTheCachesOwnFolders)
{
    std::string old = disc("old", {"OLD", {1001}});
    {
        DOSDevice gone(old, true);  // a location of an earlier run
    }
    // The list still holds the folder after the device is destroyed.
    std::string oldFolder = platform::namePart(dataPathList().foldersInUse().at(0));
    dataPathList() = DataPathList();  // a new run

    // Added after the list was replaced, so its folder counts as in use and the prune must spare
    // it.
    DOSDevice& kept = connectionManager().addDevice(disc("kept", {"KEPT", {1002}}), true);
    dir_.write("local/cache/HandMade/notes.txt", "mine");
    dir_.write("local/cache/.hidden/main.car", "x");

    dataPathList().prune(false);
    EXPECT_FALSE(dir_.exists("local/cache/" + oldFolder));
    EXPECT_TRUE(dir_.exists("local/cache/" + cacheFolder(kept) + "/main.car"));
    EXPECT_TRUE(dir_.exists("local/cache/HandMade/notes.txt"));
    EXPECT_TRUE(dir_.exists("local/cache/.hidden/main.car"));

    // Rebuilding empties the cache and copies the listed devices' indexes again.
    kez::test::testVehicles({1002, 1003}).write(dir_.file("kept/data/main.car"));
    EXPECT_TRUE(rebuildCarIndexCache());
    EXPECT_EQ(dir_.read("local/cache/" + cacheFolder(kept) + "/main.car"),
              dir_.read("kept/data/main.car"));
    EXPECT_TRUE(dir_.exists("local/cache/HandMade/notes.txt"));

    // With true, even the folder of a device that is still listed is removed.
    dataPathList().prune(true);
    EXPECT_FALSE(dir_.exists("local/cache/" + cacheFolder(kept)));
}

}  // namespace
