#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/ApaaMap.h"
#include "data/DataHost.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleApaaMap.h"

namespace {

using namespace kez;
using sample::apaaMapFile;
using Codes = std::vector<std::int32_t>;

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

const std::vector<sample::ApaaSampleRecord> kThreeOfOneCar = {
    {12345, 1068}, {22222, 1068}, {22222, 1027}, {12347, 1068}, {30000, 0}, {31000, 0},
};

// Reading a file of the bytes by car id, and by code through a map held open.
TEST(ApaaMapTest, ReadsRecordsByCarIdAndByCode)
{
    struct Case {
        const char* name;
        std::string file;
        std::int32_t carId;
        Codes codes;          // by car id, the magic not tested
        std::int32_t code;
        ApaaMap::OpenResult open;
        Codes cars;           // by code, through the open map
    };
    const std::string whole = apaaMapFile(kThreeOfOneCar);
    const Case cases[] = {
        {"three records of one car, in file order", whole, 1068, {12345, 22222, 12347}, 22222,
         ApaaMap::OpenResult::Opened, {1068, 1027}},
        {"car id 0 gives the codes without a car", whole, 0, {30000, 31000}, 30000,
         ApaaMap::OpenResult::Opened, {0}},
        {"a code in no record", whole, 999, {}, 99999, ApaaMap::OpenResult::Opened, {}},
        {"no magic: read by car id all the same", apaaMapFile(kThreeOfOneCar, {}, "XXXX"), 1068,
         {12345, 22222, 12347}, 12345, ApaaMap::OpenResult::WrongType, {}},
        {"a count past the end: by car id the records present, by code none",
         apaaMapFile(kThreeOfOneCar, 1000), 1068, {12345, 22222, 12347}, 12345,
         ApaaMap::OpenResult::Opened, {}},
        {"a record cut in half is not read", whole.substr(0, whole.size() - 4), 0, {30000},
         30000, ApaaMap::OpenResult::Opened, {}},
        {"a negative count: nothing", apaaMapFile(kThreeOfOneCar, -1), 1068, {}, 12345,
         ApaaMap::OpenResult::Opened, {}},
        {"only the magic", "APAA", 1068, {}, 12345, ApaaMap::OpenResult::Opened, {}},
        {"empty", "", 1068, {}, 12345, ApaaMap::OpenResult::WrongType, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("apaacar.map", c.file);
        EXPECT_EQ(ApaaMap::codesOfCar(dir.file("apaacar.map"), c.carId), c.codes);
        ApaaMap map;
        EXPECT_EQ(map.open(dir.file("apaacar.map")), c.open);
        EXPECT_EQ(map.carsOfCode(c.code), c.cars);
    }
}

TEST(ApaaMapTest, ParseSaysWhetherTheCountsRecordsWereThere)
{
    const auto whole = ApaaMap::parse(bytesOf(apaaMapFile(kThreeOfOneCar)));
    EXPECT_TRUE(whole.complete);
    ASSERT_EQ(whole.records.size(), kThreeOfOneCar.size());
    EXPECT_EQ(whole.records[2], (ApaaRecord{22222, 1027}));

    const auto cut = ApaaMap::parse(bytesOf(apaaMapFile(kThreeOfOneCar, 7)));
    EXPECT_FALSE(cut.complete);
    EXPECT_EQ(cut.records.size(), kThreeOfOneCar.size());
}

TEST(ApaaMapTest, MissingFileGivesNothing)
{
    test::TempDir dir;
    EXPECT_EQ(ApaaMap::codesOfCar(dir.file("apaacar.map"), 1068), Codes{});
    ApaaMap map;
    EXPECT_EQ(map.open(dir.file("apaacar.map")), ApaaMap::OpenResult::CannotOpen);
    EXPECT_FALSE(map.isOpen());
    EXPECT_EQ(map.carsOfCode(12345), Codes{});
}

// The installation's map: the folder of the registry's "Path"; the current folder when the key
// is missing or the value is too long to read.
TEST(ApaaMapTest, ReadsTheMapOfTheInstallationFolder)
{
    test::TempDir dir;
    dir.write("install/apaacar.map", apaaMapFile({{111, 5}, {222, 5}}));
    dir.write("here/apaacar.map", apaaMapFile({{333, 5}}));
    const std::string saved = platform::fullPath(".");
    ASSERT_TRUE(SetCurrentDirectoryA(dir.file("here").c_str()));

    platform::Registry::deleteTree(kInstallationKey);
    Codes codes = {9};
    readApaaCodes(5, codes);
    EXPECT_EQ(codes, (Codes{9, 333}));

    platform::Registry::writeString(kInstallationKey, "Path", dir.file("install"));
    EXPECT_EQ(ApaaMap::codesOfCar(5), (Codes{111, 222}));

    platform::Registry::writeString(kInstallationKey, "Path", std::string(300, 'x'));
    EXPECT_EQ(ApaaMap::codesOfCar(5), (Codes{333}));

    platform::Registry::deleteTree(kInstallationKey);
    ASSERT_TRUE(SetCurrentDirectoryA(saved.c_str()));
}

}  // namespace
