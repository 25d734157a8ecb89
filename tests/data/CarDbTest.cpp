#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "data/CarDb.h"
#include "platform/os/ByteCodec.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
using kez::sample::SampleVehicle;
using kez::sample::VehicleFileWriter;

std::int32_t get32(const std::string& bytes, size_t at) { return platform::getLEInt32(bytes.data() + at); }

void put32(std::string& bytes, size_t at, std::int32_t v)
{
    platform::putLE32(bytes.data() + at, static_cast<std::uint32_t>(v));
}

void put16(std::string& bytes, size_t at, std::int16_t v)
{
    platform::putLE16(bytes.data() + at, static_cast<std::uint16_t>(v));
}

// Header fields of table t.
size_t countAt(int t) { return 2 + 8 * t; }
size_t offsetAt(int t) { return 6 + 8 * t; }

// 81 vehicles (three pages of the vehicle table, the last holding one), car ids 1001, 1004, ...
VehicleFileWriter eightyOneVehicles(std::int16_t versionStep = 2)
{
    VehicleFileWriter file(versionStep);
    for (int i = 0; i < 81; ++i)
        file.add({1001 + 3 * i, static_cast<std::int16_t>(1990 + i % 10),
                  i % 2 ? "Ford" : "Chevrolet", "Model " + std::to_string(i % 5),
                  "Engine " + std::to_string(i), i % 4 ? "\\main.adb" : "\\older.adb", 'B'});
    return file;
}

class CarDbTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes, const std::string& name = "brimolt.car")
    {
        dir_.write(name, bytes);
        return dir_.file(name);
    }
    kez::test::TempDir dir_;
};

TEST(CarRecord, LayoutOfThe684Bytes)
{
    Car car;
    car.carId = 0x01020304;
    car.description = "1996 Ford Taurus 3.0L V6 VIN U";
    car.yearId = 1996;
    car.yearText = "1996";
    car.makeId = 21;
    car.make = "Ford";
    car.modelId = 104;
    car.model = "Taurus";
    car.engineId = 305;
    car.engine = std::string(100, 'E');  // longer than its field
    car.marker = 'A';
    car.dataFile = "\\main.adb";

    std::string bytes(Car::kSize, '\x55');
    car.encodeTo(reinterpret_cast<std::uint8_t*>(bytes.data()));
    EXPECT_EQ(get32(bytes, 0), 0x01020304);
    EXPECT_EQ(bytes.substr(4, 31), car.description + '\0');
    EXPECT_EQ(get32(bytes, 168), 1996);
    EXPECT_EQ(bytes.substr(172, 5), std::string("1996", 5));
    EXPECT_EQ(get32(bytes, 256), 21);
    EXPECT_EQ(bytes.substr(260, 5), std::string("Ford", 5));
    EXPECT_EQ(get32(bytes, 344), 104);
    EXPECT_EQ(bytes.substr(348, 6), "Taurus");
    EXPECT_EQ(get32(bytes, 432), 305);
    EXPECT_EQ(bytes.substr(436, 81), std::string(80, 'E') + '\0');
    EXPECT_EQ(bytes[520], 'A');
    EXPECT_EQ(bytes.substr(521, 10), std::string("\\main.adb", 10));
    for (size_t padding : {165, 166, 167, 253, 341, 429, 517, 682, 683})
        EXPECT_EQ(bytes[padding], 0) << "byte " << padding;

    Car back = Car::decodeFrom(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    car.engine.resize(80);
    EXPECT_EQ(back, car);

    // A text that fills its field without a terminator is cut to the text length.
    std::fill(bytes.begin() + 260, bytes.begin() + 341, 'M');
    EXPECT_EQ(Car::decodeFrom(reinterpret_cast<const std::uint8_t*>(bytes.data())).make,
              std::string(80, 'M'));
}

TEST_F(CarDbTest, VersionDecidesRecordSizeAndDataBaseNames)
{
    struct Case {
        std::int16_t step;
        int version;
        const char* dataFile;  // of car id 1001, whose name is "\older.adb"
        char marker;
    };
    const Case cases[] = {
        {VehicleFileWriter::kAA, 3, "\\main.adb", 'B'},
        {1, 4, "\\main.adb", 'B'},
        {2, 5, "\\older.adb", 'B'},
        {-1, 2, "\\main.adb", 'A'},  // 12-byte records have no marker: "A"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CarDb db(write(eightyOneVehicles(c.step).bytes()));
        EXPECT_EQ(db.header().version(), c.version);
        Car car = db.find(1001, true);
        EXPECT_EQ(car.carId, 1001);
        EXPECT_EQ(car.description, "1990 Chevrolet Model 0 Engine 0");
        EXPECT_EQ(car.dataFile, c.dataFile);
        EXPECT_EQ(car.marker, c.marker);
        EXPECT_EQ(db.find(1004, true).dataFile, "\\main.adb");
    }
}

TEST_F(CarDbTest, DescriptionsAndDataBaseNamesAreCutTo160Characters)
{
    // "1999 Make Model E": 8 characters besides the make (80) and the model.
    struct Case {
        size_t length;  // of the description and of the data-base name
        size_t kept;
    };
    const Case cases[] = {{159, 159}, {160, 160}, {161, 160}};
    VehicleFileWriter file(2);  // effective version 5: data-base names stored
    const std::string make(80, 'M');
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string model(cases[i].length - 8 - make.size(), static_cast<char>('a' + i));
        file.add({static_cast<std::int32_t>(1001 + i), 1999, make, model, "E",
                  "\\" + std::string(cases[i].length - 1, static_cast<char>('a' + i)), 'A'});
    }
    CarDb db(write(file.bytes()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].length);
        const SampleVehicle& v = file.vehicles()[i];
        Car car = db.find(v.carId, true);
        std::string description = "1999 " + make + " " + v.model + " E";
        ASSERT_EQ(description.size(), cases[i].length);
        EXPECT_EQ(car.description, description.substr(0, cases[i].kept));
        EXPECT_EQ(car.dataFile, v.dataFile.substr(0, cases[i].kept));

        // The record keeps them so, each field with its terminator.
        std::string bytes(Car::kSize, '\x55');
        car.description = description;
        car.dataFile = v.dataFile;
        car.encodeTo(reinterpret_cast<std::uint8_t*>(bytes.data()));
        EXPECT_EQ(bytes.substr(4, 161), description.substr(0, cases[i].kept) +
                                            std::string(161 - cases[i].kept, '\0'));
        EXPECT_EQ(bytes.substr(521, 161), v.dataFile.substr(0, cases[i].kept) +
                                              std::string(161 - cases[i].kept, '\0'));
        Car back = Car::decodeFrom(reinterpret_cast<const std::uint8_t*>(bytes.data()));
        EXPECT_EQ(back.description, description.substr(0, cases[i].kept));
        EXPECT_EQ(back.dataFile, v.dataFile.substr(0, cases[i].kept));
    }
    // A record whose description field holds no terminator reads 160 characters of it.
    std::string full(Car::kSize, '\0');
    std::fill(full.begin() + 4, full.begin() + 165, 'D');
    EXPECT_EQ(Car::decodeFrom(reinterpret_cast<const std::uint8_t*>(full.data())).description,
              std::string(160, 'D'));
}

TEST_F(CarDbTest, LoadingALoadedFileOpensNothingAndKeepsTheLists)
{
    VehicleFileWriter file = kez::sample::sampleVehicleFile();
    std::string path = write(file.bytes());
    CarDb db(path);
    const SampleVehicle& v = file.vehicles().front();
    auto models = db.models(v.year, file.makeId(v.make));
    CarYmme& list = db.levelList(CarYmme::ModelLevel);
    int reads = list.reads();

    // The file is gone: opening it again would fail.
    std::filesystem::remove(path);
    EXPECT_NO_THROW(db.load());
    EXPECT_TRUE(db.isLoaded());
    EXPECT_EQ(&db.levelList(CarYmme::ModelLevel), &list);
    EXPECT_EQ(db.models(v.year, file.makeId(v.make)), models);
    EXPECT_EQ(list.reads(), reads);
    EXPECT_EQ(db.find(v.carId, false).carId, v.carId);
}

TEST_F(CarDbTest, OnlyVersion3FilesAreRead)
{
    for (std::int16_t version : {2, 4}) {
        std::string bytes = eightyOneVehicles().bytes();
        put16(bytes, 0, version);
        CarDb db(write(bytes));
        try {
            db.find(1001, false);
            FAIL() << "version " << version << " was read";
        } catch (const CarDbErr& e) {
            EXPECT_EQ(e.messageId, CarDbErr::WrongVersion);
        }
        EXPECT_FALSE(db.isLoaded());
    }
}

TEST_F(CarDbTest, PagedLookupFindsEveryVehicle)
{
    VehicleFileWriter file = eightyOneVehicles();
    CarDb db(write(file.bytes()));
    for (const SampleVehicle& v : file.vehicles()) {
        Car car = db.find(v.carId, false);
        ASSERT_EQ(car.carId, v.carId);
        EXPECT_EQ(car.yearId, v.year);
        EXPECT_EQ(car.makeId, file.makeId(v.make));
        EXPECT_EQ(car.modelId, file.modelId(v.make, v.model));
        EXPECT_EQ(car.engineId, file.engineId(v.engine));
        EXPECT_TRUE(car.make.empty());  // without names
        EXPECT_EQ(db.find(v.carId + 1, false), Car{});
    }

    CarDb fresh(write(file.bytes(), "again.car"));
    EXPECT_EQ(fresh.find(0, true), Car{});
    EXPECT_EQ(fresh.find(1001 + 3 * 81, false).carId, 0);
    EXPECT_LE(fresh.table().pageReads(), 2);
}

TEST_F(CarDbTest, NameLengthIsTheLow24BitsAndAtMost80Characters)
{
    VehicleFileWriter file;
    file.add({1001, 1995, "Chevrolet", "Lumina", "3.1L V6 VIN M", "", 'A'});
    file.add({1002, 1995, "Oldsmobile", std::string(120, 'x'), "3.1L V6 VIN M", "", 'A'});
    std::string bytes = file.bytes();
    size_t make = static_cast<size_t>(get32(bytes, get32(bytes, offsetAt(1)) + 6));
    put32(bytes, make, 0x01000005);  // "Chevr"
    CarDb db(write(bytes));
    auto makes = db.makes(1995);
    ASSERT_EQ(makes.size(), 2u);
    EXPECT_EQ(makes[0].name, "Chevr");
    EXPECT_EQ(db.find(1002, true).model, std::string(80, 'x'));
}

TEST_F(CarDbTest, InconsistentFileRaisesCarDbErr)
{
    VehicleFileWriter file = eightyOneVehicles();
    std::string bytes = file.bytes();
    // The vehicle table's first record names a year the year table lacks.
    put16(bytes, get32(bytes, offsetAt(4)) + 4, 1950);
    // The first engine names a car id the vehicle table lacks.
    put32(bytes, get32(bytes, offsetAt(3)) + 2, 999);
    CarDb db(write(bytes));
    try {
        db.find(1001, true);
        FAIL() << "a vehicle of a missing year was described";
    } catch (const CarDbErr& e) {
        EXPECT_EQ(e.messageId, CarDbErr::VehicleFileReadFailed);
        EXPECT_NE(e.text().find("year not found"), std::string::npos);
    }
    auto makes = db.makes(1990);
    auto models = db.models(1990, makes[0].id);
    auto engines = db.engines(1990, makes[0].id, models[0].id);
    std::int32_t carId = db.engineName(1990, makes[0].id, models[0].id, engines[0].id);
    EXPECT_EQ(carId, 999);
    EXPECT_EQ(db.find(carId, true), Car{});
}

TEST_F(CarDbTest, CountsAndOffsetsOutsideTheFileFailCleanly)
{
    std::string good = eightyOneVehicles().bytes();
    struct Case {
        size_t field;
        std::int32_t value;
    };
    const Case cases[] = {
        {countAt(0), 0x7FFFFFFF},  // years
        {offsetAt(1), -400},
        {static_cast<size_t>(get32(good, offsetAt(1))) + 6, 0x7FFFFFF0},  // a make's name
        {offsetAt(2), 0x7FFFFFF0},
        {countAt(4), 0x7FFFFFFF},  // vehicle table
        {offsetAt(4), 0x7FFFFF00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string bytes = good;
        put32(bytes, c.field, c.value);
        CarDb db(write(bytes));
        try {
            for (const auto& year : db.years())
                for (const auto& make : db.makes(year.id))
                    for (const auto& model : db.models(year.id, make.id))
                        db.engines(year.id, make.id, model.id);
            for (std::int32_t id = 1001; id < 1001 + 3 * 81; id += 3)
                db.find(id, true);
            ADD_FAILURE() << "the damaged file read without an error";
        } catch (const CarDbErr& e) {
            EXPECT_TRUE(e.messageId == CarDbErr::VehicleFileReadFailed ||
                        e.messageId == CarDbErr::OutOfRange);
        }
    }
}

TEST_F(CarDbTest, MissingFileFailsWithItsPathAndIsTriedAgain)
{
    CarDb db(dir_.file("brimolt.car"));
    try {
        db.find(1001, false);
        FAIL() << "a missing file was read";
    } catch (const CarDbErr& e) {
        EXPECT_EQ(e.messageId, CarDbErr::VehicleFileOpenFailed);
        EXPECT_EQ(e.detail, dir_.file("brimolt.car"));
    }
    write(eightyOneVehicles().bytes());
    EXPECT_EQ(db.find(1001, false).carId, 1001);
}

TEST_F(CarDbTest, YearsNewestFirstAndMissingArguments)
{
    VehicleFileWriter file;
    for (int year : {1995, 2001, 1998})
        file.add({year, static_cast<std::int16_t>(year), "Ford", "Ranger", "3.0L V6 VIN U", "",
                  'A'});
    CarDb db(write(file.bytes()));
    EXPECT_EQ(db.years(), (std::vector<CarRow>{{2001, "2001"}, {1998, "1998"}, {1995, "1995"}}));

    auto code = [&](auto call) {
        try {
            call();
        } catch (const CarDbErr& e) {
            return e.messageId;
        }
        return 0;
    };
    std::int32_t ford = file.makeId("Ford");
    std::int32_t ranger = file.modelId("Ford", "Ranger");
    EXPECT_EQ(code([&] { db.makes(0); }), CarDbErr::OutOfRange);
    EXPECT_EQ(code([&] { db.makes(1970); }), CarDbErr::OutOfRange);
    EXPECT_EQ(code([&] { db.models(1995, 0); }), CarDbErr::OutOfRange);
    EXPECT_EQ(code([&] { db.engines(1995, ford, 0); }), CarDbErr::OutOfRange);
    EXPECT_EQ(code([&] { db.engineName(1995, ford, ranger, 999); }), CarDbErr::OutOfRange);
    EXPECT_EQ(code([&] { db.levelList(CarYmme::MakeLevel).name(5); }), CarDbErr::OutOfRange);
}

TEST_F(CarDbTest, ListsWalkDownAndReadEachRangeOnce)
{
    VehicleFileWriter file = kez::sample::sampleVehicleFile();
    CarDb db(write(file.bytes()));
    for (const SampleVehicle& v : file.vehicles()) {
        std::int32_t make = file.makeId(v.make);
        std::int32_t model = file.modelId(v.make, v.model);
        std::int32_t carId = db.engineName(v.year, make, model, file.engineId(v.engine));
        ASSERT_EQ(carId, v.carId);
        Car car = db.find(carId, true);
        EXPECT_EQ(car.yearText, std::to_string(v.year));
        EXPECT_EQ(car.make, v.make);
        EXPECT_EQ(car.model, v.model);
        EXPECT_EQ(car.engine, v.engine);
    }

    auto fords = db.models(1990, file.makeId("Ford"));
    EXPECT_EQ(fords, (std::vector<CarRow>{{file.modelId("Ford", "F-150"), "F-150"},
                                          {file.modelId("Ford", "Mustang"), "Mustang"}}));
    int reads = db.levelList(CarYmme::ModelLevel).reads();
    EXPECT_EQ(db.models(1990, file.makeId("Ford")), fords);
    EXPECT_EQ(db.levelList(CarYmme::ModelLevel).reads(), reads);
}

TEST_F(CarDbTest, NamesFollowTheirEntriesWhateverTheirOffsets)
{
    VehicleFileWriter file;
    file.add({1001, 1996, "Buick", "Regal", "3.8L V6 VIN K", "", 'A'});
    file.add({1002, 1996, "Pontiac", "Grand Prix", "3.1L V6 VIN M", "", 'A'});
    std::string bytes = file.bytes();
    // Swap the name offsets of the two makes: the second entry's name now lies first.
    size_t makes = static_cast<size_t>(get32(bytes, offsetAt(1)));
    std::int32_t first = get32(bytes, makes + 6);
    put32(bytes, makes + 6, get32(bytes, makes + 16));
    put32(bytes, makes + 16, first);
    CarDb db(write(bytes));
    EXPECT_EQ(db.makes(1996), (std::vector<CarRow>{{file.makeId("Buick"), "Pontiac"},
                                                   {file.makeId("Pontiac"), "Buick"}}));
}

TEST_F(CarDbTest, FirstModelIndexIsUnsigned)
{
    // 40000 models before the one asked for: its index does not fit a signed 16-bit number.
    VehicleFileWriter file;
    for (int i = 0; i < 40000; ++i)
        file.add({1001 + i, 1999, "Acme", "Model " + std::to_string(i), "2.0L L4", "", 'A'});
    file.add({50001, 1999, "Zenith", "Roadster", "2.0L L4", "", 'A'});
    CarDb db(write(file.bytes()));
    auto models = db.models(1999, file.makeId("Zenith"));
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].name, "Roadster");
    EXPECT_EQ(db.find(50001, true).description, "1999 Zenith Roadster 2.0L L4");
}

}  // namespace
