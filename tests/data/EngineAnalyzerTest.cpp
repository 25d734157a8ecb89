#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "data/DataFolders.h"
#include "data/EngineAnalyzer.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
using kez::sample::analyzerSection;
using kez::sample::SunMapEntry;

// The analyzer's vehicle of the sample data: a 1990 Ford with a 5.0L V8.
std::string fordSection()
{
    return analyzerSection(kAnalyzerSection, {{"YEAR", "1990"},
                                              {"MAKE", "FORD"},
                                              {"MODEL", "ALL"},
                                              {"ENGINE", "5.0L"},
                                              {"DOMES", "T"},
                                              {"CYL", "8"},
                                              {"CID", "302"},
                                              {"LITERS", "5.0"}});
}

SunMapEntry mapEntry(std::int32_t carId, const std::string& market,
                     const std::string& recordMake = "FORD (MUSTANG)")
{
    SunMapEntry e;
    e.year = "1990";
    e.analyzerMake = "FORD";
    e.analyzerEngine = "5.0L";
    e.recordMake = recordMake;
    e.market = market;
    e.cylinders = "8";
    e.displacement = "302";
    e.liters = "5.0";
    e.transmission = "-";
    e.fuel = "SEFI";
    e.area = "-";
    e.repairMake = "Ford";
    e.repairModel = "Mustang";
    e.repairEngine = "5.0L V8 VIN F";
    e.carId = carId;
    return e;
}

class EngineAnalyzerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataBaseFolder(dir_.file("local"));
        dir_.write("local/.keep", "");
        dir_.write("c/.keep", "");
        platform::Drives::define({'C', dir_.file("c"), DRIVE_FIXED, "SYSTEM", 1});
    }
    void TearDown() override
    {
        platform::Drives::remove('C');
        setDataBaseFolder("");
    }

    void writeMap(const std::vector<SunMapEntry>& entries, std::int32_t buckets = 31)
    {
        dir_.write("local/suncars.dat", kez::sample::sunCarMap(entries, buckets));
    }
    // The sample installation's map (1990 Ford 5.0L: a Mustang and an F-150).
    void writeSampleMap()
    {
        kez::sample::SampleInstallation installation(dir_.file("sample"));
        kez::sample::writeVehicleSample(installation);
        std::filesystem::copy_file(installation.file("suncars.dat"),
                                   dir_.file("local/suncars.dat"));
        sample_ = kez::sample::sampleVehicleFile();
    }
    std::int32_t sampleCar(int year, const std::string& model, const std::string& engine) const
    {
        for (const auto& v : sample_.vehicles())
            if (v.year == year && v.model == model && v.engine == engine)
                return v.carId;
        return 0;
    }

    kez::test::TempDir dir_;
    kez::sample::VehicleFileWriter sample_;
};

TEST(SunCarMap, HashOfTheLookupKey)
{
    struct Case {
        const char* key;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 6709947},
        {"A", 6709947 + 65},
        {"AB", 6709947 + 65 + (66 << 5)},
        {"\xE9", 6709947 - 23},  // bytes are signed
        // The shift goes 0, 5, 10, 15, 20, then 25 - 24 = 1.
        {"aaaaaa", 6709947 + 97 * (1 + 32 + 1024 + 32768 + 1048576 + 2)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SunCarMap::hashKey(c.key), c.hash) << c.key;

    std::string key = "1990|FORD MUSTANG|5.0L|\xC4";
    EXPECT_EQ(SunCarMap::hashKey(key), kez::sample::sunBucketHash(key));

    SunCarInfo vehicle;
    vehicle.s[SunCarInfo::Year] = "1990";
    vehicle.s[SunCarInfo::Make] = "FORD";
    vehicle.s[SunCarInfo::Engine] = "ALL";
    EXPECT_EQ(SunCarMap::lookupKey(vehicle), "1990|FORD|---|");
    vehicle.s[SunCarInfo::Model] = "MUSTANG";
    vehicle.s[SunCarInfo::Engine] = "5.0L";
    EXPECT_EQ(SunCarMap::lookupKey(vehicle), "1990|FORD MUSTANG|5.0L|");
}

TEST_F(EngineAnalyzerTest, AnalyzerVehicleComesFromItsOwnSection)
{
    struct Case {
        const char* what;
        std::string file;
        const char* year;  // null: no vehicle
        const char* model;
        const char* cylinders;
    };
    const Case cases[] = {
        {"other section first, third section ends the reading",
         analyzerSection("Other Tool", {{"YEAR", "1985"}, {"CYL", "4"}}) +
             analyzerSection(kAnalyzerSection, {{"YEAR", "1990"}, {"MODEL", "MUSTANG"}}) +
             analyzerSection("Later Tool", {{"CYL", "6"}}),
         "1990", "MUSTANG", ""},
        {"MODEL ALL is no model",
         analyzerSection(kAnalyzerSection, {{"YEAR", "1990"}, {"MODEL", "ALL"}, {"CYL", "8"}}),
         "1990", "", "8"},
        {"Unix line ends", "APPLICATION=Sun VIP Engine Analysis\nYEAR=1991\nCYL=8\n", "1991", "",
         "8"},
        {"no year", analyzerSection(kAnalyzerSection, {{"MAKE", "FORD"}}), nullptr, "", ""},
        {"no analyzer section", analyzerSection("Other Tool", {{"YEAR", "1990"}}), nullptr, "",
         ""},
        {"a long line is cut",
         analyzerSection(kAnalyzerSection, {{"YEAR", "1990"}, {"MODEL", std::string(200, 'M')}}),
         "1990", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dir_.write("c/vid.dat", c.file);
        auto vehicle = readAnalyzerVehicle();
        if (!c.year) {
            EXPECT_EQ(vehicle, nullptr);
            continue;
        }
        ASSERT_NE(vehicle, nullptr);
        EXPECT_EQ(vehicle->s[SunCarInfo::Year], c.year);
        if (c.model)
            EXPECT_EQ(vehicle->s[SunCarInfo::Model], c.model);
        else
            EXPECT_EQ(vehicle->s[SunCarInfo::Model], std::string(89 - 6, 'M'));
        EXPECT_EQ(vehicle->s[SunCarInfo::Cylinders], c.cylinders);
    }
    std::filesystem::remove(dir_.file("c/vid.dat"));
    EXPECT_EQ(readAnalyzerVehicle(), nullptr);
}

TEST_F(EngineAnalyzerTest, MatchNarrowsDownByMakeModelAndEngine)
{
    writeSampleMap();
    dir_.write("c/vid.dat", fordSection());
    SunVehicleMatch match;
    ASSERT_EQ(match.makes().size(), 1u);  // both candidates are Fords
    EXPECT_EQ(match.makes()[0]->s[SunCarInfo::RepairMake], "Ford");
    match.chooseMake("Ford");
    ASSERT_EQ(match.models().size(), 2u);
    EXPECT_EQ(match.models()[0]->s[SunCarInfo::RepairModel], "Mustang");
    EXPECT_EQ(match.models()[1]->s[SunCarInfo::RepairModel], "F-150");
    match.chooseModel("F-150");
    ASSERT_EQ(match.engines().size(), 1u);
    match.chooseEngine(match.engines()[0]->s[SunCarInfo::RepairEngine]);
    EXPECT_EQ(match.chosenCarId(), sampleCar(1990, "F-150", "5.0L V8 VIN N"));

    // Fields the analyzer gives must agree; empty and "ALL" agree with anything.
    auto sixCylinders = std::make_unique<SunCarInfo>(*match.vehicle());
    sixCylinders->s[SunCarInfo::RepairMake].clear();
    sixCylinders->s[SunCarInfo::RepairModel].clear();
    sixCylinders->s[SunCarInfo::RepairEngine].clear();
    sixCylinders->s[SunCarInfo::Cylinders] = "6";
    EXPECT_TRUE(SunVehicleMatch(std::move(sixCylinders)).makes().empty());

    std::filesystem::remove(dir_.file("local/suncars.dat"));
    EXPECT_TRUE(SunVehicleMatch().makes().empty());
}

TEST_F(EngineAnalyzerTest, BucketsAreReadFromThePreviousBucketsEnd)
{
    // Seven buckets, of which only 3 (the first, read from offset 20) and 5 (read after the
    // last record of bucket 3) hold records.
    constexpr std::uint32_t kBuckets = 7;
    auto bucketOf = [&](const std::string& year, const std::string& engine) {
        return kez::sample::sunBucketHash(year + "|FORD|" + engine + "|") % kBuckets;
    };
    std::vector<SunMapEntry> entries;
    const std::uint32_t wanted[] = {3, 3, 5};
    for (int i = 0; entries.size() < std::size(wanted) && i < 5000; ++i) {
        SunMapEntry e = mapEntry(2000 + i, "A");
        e.year = std::to_string(1950 + i);
        if (bucketOf(e.year, "5.0L") == wanted[entries.size()])
            entries.push_back(e);
    }
    ASSERT_EQ(entries.size(), std::size(wanted));
    writeMap(entries, kBuckets);
    auto candidates = [](const std::string& year, const std::string& engine) {
        SunCarInfo vehicle;
        vehicle.s[SunCarInfo::Year] = year;
        vehicle.s[SunCarInfo::Make] = "FORD";
        vehicle.s[SunCarInfo::Engine] = engine;
        SunCarMap map;
        map.loadCandidates(vehicle);
        std::vector<std::string> years;
        for (const auto& c : map.candidates())
            years.push_back(c.s[SunCarInfo::Year]);
        return years;
    };
    std::vector<std::string> bucket3 = {entries[0].year, entries[1].year};
    EXPECT_EQ(candidates(entries[0].year, "5.0L"), bucket3);
    EXPECT_EQ(candidates(entries[2].year, "5.0L"), std::vector<std::string>{entries[2].year});

    // A vehicle of an empty bucket finds nothing.
    for (int i = 0; i < 5000; ++i) {
        std::string year = std::to_string(2100 + i);
        if (bucketOf(year, "---") == 0) {
            EXPECT_TRUE(candidates(year, "ALL").empty());
            break;
        }
    }
}

TEST_F(EngineAnalyzerTest, MapsThatEndOrLieAreReadSafely)
{
    std::string record = "0|1990|FORD|5.0L|A|8|302|5.0|-|SEFI|-|Ford|Mustang|5.0L V8 VIN F|1007|\n";
    auto header = [](std::int32_t carTable, std::int32_t buckets, std::int32_t bucketTable) {
        std::string h;
        for (std::int32_t value : {1, 0, carTable, buckets, bucketTable})
            platform::appendLE32(h, static_cast<std::uint32_t>(value));
        return h;
    };
    SunCarInfo vehicle;
    vehicle.s[SunCarInfo::Year] = "1990";
    vehicle.s[SunCarInfo::Make] = "FORD";
    vehicle.s[SunCarInfo::Engine] = "5.0L";

    // One bucket whose records end the file: the bucket table is the header's own bucket count
    // (1, so bucket 0 is not empty). Reading stops at the end of the file.
    dir_.write("local/suncars.dat", header(0, 1, 12) + record + record);
    SunCarMap map;
    map.loadCandidates(vehicle);
    EXPECT_EQ(map.candidates().size(), 2u);

    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case invalid[] = {
        {"short", std::string(19, '\0')},
        {"no buckets", header(0, 0, 20) + record},
        {"bucket table beyond the end", header(0, 1000, 20) + record},
        {"negative bucket count", header(0, -4, 20) + record},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(c.what);
        dir_.write("local/suncars.dat", c.bytes);
        SunCarMap bad;
        bad.loadCandidates(vehicle);
        EXPECT_TRUE(bad.candidates().empty());
        EXPECT_TRUE(bad.failed());
        EXPECT_FALSE(bad.readByCarId(1007).has_value());
    }

    // Car-id table entries outside the file, and a record offset outside it.
    std::string bytes = header(40, 1, 12) + record;
    dir_.write("local/suncars.dat", bytes);
    SunCarMap lying;
    EXPECT_FALSE(lying.readByCarId(-1).has_value());
    EXPECT_FALSE(lying.readByCarId(0x3FFFFFFF).has_value());
    EXPECT_FALSE(lying.readByCarId(5).has_value());  // reads record text as an offset
}

TEST_F(EngineAnalyzerTest, ExportWritesTheVehicleInTheAnalyzersTerms)
{
    writeMap({mapEntry(1007, "A")});
    std::string old = fordSection() +
                      analyzerSection(kExportSection, {{"YEAR", "1988"}, {"MAKE", "DODGE"}}) +
                      analyzerSection("Other Tool", {{"CYL", "4"}});
    dir_.write("c/vid.dat", old);
    exportToAnalyzer(1007);

    EXPECT_EQ(dir_.read("c/vid.dat"),
              fordSection() + analyzerSection("Other Tool", {{"CYL", "4"}}) +
                  analyzerSection(kExportSection, {{"YEAR", "1990"},
                                                   {"MODEL", "MUSTANG"},
                                                   {"MAKE", "FORD"},
                                                   {"ENGINE", "5.0L"},
                                                   {"DOMES", "T"},
                                                   {"CYL", "8"},
                                                   {"CID", "302"},
                                                   {"LITERS", "5.0"},
                                                   {"TRANS", "ALL"},
                                                   {"FUEL", "SEFI"},
                                                   {"AREA", "ALL"}}));
    EXPECT_EQ(dir_.read("c/vid.bak"), old);
    // The analyzer's own section is still what the import reads.
    EXPECT_EQ(readAnalyzerVehicle()->s[SunCarInfo::Make], "FORD");
}

TEST_F(EngineAnalyzerTest, MarketCodesBecomeTheAnalyzersLetters)
{
    const std::pair<const char*, const char*> markets[] = {
        {"", " "}, {"A", "T"}, {"J", "T"}, {"N", "T"}, {"C", "D"},
        {"Z", "D"}, {"F", "I"}, {"X", "X"}, {"-", "ALL"},
    };
    std::vector<SunMapEntry> entries;
    for (size_t i = 0; i < std::size(markets); ++i)
        entries.push_back(mapEntry(3000 + static_cast<std::int32_t>(i), markets[i].first,
                                   "FORD"));
    writeMap(entries);
    for (size_t i = 0; i < std::size(markets); ++i) {
        dir_.write("c/vid.dat", "");
        exportToAnalyzer(3000 + static_cast<std::int32_t>(i));
        std::string text = dir_.read("c/vid.dat");
        EXPECT_NE(text.find("\r\nDOMES=" + std::string(markets[i].second) + "\r\n"),
                  std::string::npos)
            << markets[i].first;
        EXPECT_EQ(text.find("MODEL="), std::string::npos);
    }
}

TEST_F(EngineAnalyzerTest, ExportNeedsBothFilesAndKeepsTheOldOneOnFailure)
{
    writeMap({mapEntry(1007, "A")});
    exportToAnalyzer(1007);
    EXPECT_FALSE(dir_.exists("c/vid.dat"));  // no analyzer

    dir_.write("c/vid.dat", fordSection());
    exportToAnalyzer(1008);  // not in the map
    EXPECT_EQ(dir_.read("c/vid.dat"), fordSection());
    EXPECT_FALSE(dir_.exists("c/vid.bak"));

    // The backup cannot be written (a folder holds its name): the analyzer's file stays.
    dir_.write("c/vid.bak/keep", "");
    exportToAnalyzer(1007);
    EXPECT_EQ(dir_.read("c/vid.dat"), fordSection());

    std::filesystem::remove_all(dir_.file("c/vid.bak"));
    std::filesystem::remove(dir_.file("local/suncars.dat"));
    exportToAnalyzer(1007);
    EXPECT_EQ(dir_.read("c/vid.dat"), fordSection());
}

}  // namespace
