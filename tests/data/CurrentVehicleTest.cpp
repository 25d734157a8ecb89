#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "data/CarHistory.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/EngineAnalyzer.h"
#include "data/KezException.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;

class RecordingHost : public VehicleHost {
public:
    void postCommand(int command) override { posted.push_back(command); }
    void findCarFile(const std::string& path) override
    {
        carFilePaths.push_back(path);
        if (failWith)
            throw KezDbException(*failWith);
    }
    std::vector<int> posted;
    std::vector<std::string> carFilePaths;
    std::optional<MessageCode> failWith;
};

// The vehicle dialogs, answered by the test.
class ScriptedChooser : public VehicleChooser {
public:
    NewCarChoice chooseNew(CarDb& db, CarHistory&, const Car& start, const CoverageCallback&,
                           bool) override
    {
        ++dialogs;
        startedOn = start;
        return newCar ? newCar(db) : NewCarChoice{};
    }
    Car choosePrevious(CarDb& db, CarHistory& history, const CoverageCallback&, bool) override
    {
        ++dialogs;
        return previousCar ? previousCar(db, history) : Car{};
    }
    std::int32_t chooseAnalyzerVehicle(SunVehicleMatch& match) override
    {
        return analyzer ? analyzer(match) : 0;
    }

    std::function<NewCarChoice(CarDb&)> newCar;
    std::function<Car(CarDb&, CarHistory&)> previousCar;
    std::function<std::int32_t(SunVehicleMatch&)> analyzer;
    int dialogs = 0;
    Car startedOn;
};

// Over the sample installation's vehicle files, history and engine-analyzer files.
class CurrentVehicleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kez::sample::writeVehicleSample(installation_);
        setDataBaseFolder(installation_.root);
        platform::Drives::define({'C', installation_.file("drive_c"), DRIVE_FIXED, "SYSTEM", 1});
        setVehicleChooser(&chooser_);
        platform::MessageBoxes::clearLog();
        vehicle_.setNotify(&host_, 300);
    }
    void TearDown() override
    {
        setVehicleChooser(nullptr);
        platform::Drives::remove('C');
        setDataBaseFolder("");
    }

    std::int32_t sampleCar(int year, const std::string& model, const std::string& engine) const
    {
        for (const auto& v : sample_.vehicles())
            if (v.year == year && v.model == model && v.engine == engine)
                return v.carId;
        return 0;
    }
    std::string historyPath() const { return installation_.file("carhist.dat"); }
    std::int32_t headOfHistory() const { return CarHistory(historyPath()).get(0).carId; }

    kez::test::TempDir dir_;
    kez::sample::SampleInstallation installation_{dir_.file("install")};
    kez::sample::VehicleFileWriter sample_ = kez::sample::sampleVehicleFile();
    CurrentVehicle vehicle_{installation_.file("brimolt.car"), installation_.file("carhist.dat")};
    RecordingHost host_;
    ScriptedChooser chooser_;
};

TEST_F(CurrentVehicleTest, ChosenVehicleBecomesCurrentAndHeadsTheHistory)
{
    std::int32_t mustang = sampleCar(1991, "Mustang", "5.0L V8 VIN F");
    chooser_.newCar = [&](CarDb& db) { return VehicleChooser::NewCarChoice{db.find(mustang, true)}; };
    EXPECT_EQ(vehicle_.chooseNew(), mustang);
    EXPECT_EQ(vehicle_.copyCar().description, "1991 Ford Mustang 5.0L V8 VIN F");
    EXPECT_EQ(headOfHistory(), mustang);
    EXPECT_EQ(host_.posted, std::vector<int>{300});
    EXPECT_EQ(host_.carFilePaths, std::vector<std::string>{dataFilePath(LocalDataFolder,
                                                                        "brimolt.car")});

    // The dialog opens on the current vehicle; choosing it again leaves the history alone but
    // still tells the host.
    platform::setFileModifiedTime(historyPath(), 1000000000);
    EXPECT_EQ(vehicle_.chooseNew(), mustang);
    EXPECT_EQ(chooser_.startedOn.carId, mustang);
    EXPECT_EQ(platform::fileModifiedTime(historyPath()), 1000000000);
    EXPECT_EQ(host_.posted, (std::vector<int>{300, 300}));

    // Cancelling changes nothing.
    chooser_.newCar = nullptr;
    EXPECT_EQ(vehicle_.chooseNew(), mustang);
    EXPECT_EQ(host_.posted.size(), 2u);
}

TEST_F(CurrentVehicleTest, ClearingTheVehicleAnswersZero)
{
    vehicle_.selectById(vehicle_.carDb().find(1001, true), false);
    chooser_.newCar = [](CarDb&) { return VehicleChooser::NewCarChoice{Car{}, true}; };
    EXPECT_EQ(vehicle_.chooseNew(), 0);
    EXPECT_EQ(vehicle_.copyCar(), Car{});
    EXPECT_EQ(host_.posted, std::vector<int>{300});  // from selectById only
}

TEST_F(CurrentVehicleTest, VehicleFileThatCannotBeUpdatedStopsTheChoice)
{
    host_.failWith = MessageCode::CarFileNotUpdated;
    chooser_.newCar = [](CarDb& db) { return VehicleChooser::NewCarChoice{db.find(1001, true)}; };
    EXPECT_EQ(vehicle_.chooseNew(), 0);
    EXPECT_EQ(vehicle_.choosePrevious(), 0);
    EXPECT_EQ(chooser_.dialogs, 0);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 2u);
    EXPECT_NE(platform::MessageBoxes::log()[0].text.find("Brimolt.car"), std::string::npos);

    host_.failWith = MessageCode::DiscDialogAnswered2;  // any other failure goes to the caller
    EXPECT_THROW(vehicle_.chooseNew(), KezDbException);
}

TEST_F(CurrentVehicleTest, SetCarAndSelectById)
{
    vehicle_.setCar(Car{}, nullptr, true);
    EXPECT_TRUE(host_.posted.empty());
    EXPECT_EQ(headOfHistory(), sampleCar(1995, "Cherokee", "4.0L L6 VIN S"));

    Car unknown;
    unknown.carId = 4242;
    EXPECT_EQ(vehicle_.selectById(unknown, true), 0);
    EXPECT_TRUE(host_.posted.empty());

    Car camaro = vehicle_.carDb().find(sampleCar(1992, "Camaro", "5.7L V8 VIN 8"), true);
    EXPECT_EQ(vehicle_.selectById(camaro, false), camaro.carId);
    EXPECT_EQ(vehicle_.copyCar(), camaro);
    EXPECT_NE(headOfHistory(), camaro.carId);
    EXPECT_EQ(host_.posted, std::vector<int>{300});

    // A history that cannot be written is reported; the vehicle still changes.
    CurrentVehicle elsewhere(installation_.file("brimolt.car"), dir_.file("missing/carhist.dat"));
    elsewhere.setNotify(&host_, 300);
    elsewhere.setCar(camaro, nullptr, true);
    EXPECT_EQ(elsewhere.copyCar(), camaro);
    EXPECT_EQ(host_.posted.size(), 2u);
    ASSERT_EQ(platform::MessageBoxes::log().size(), 1u);
    EXPECT_EQ(platform::MessageBoxes::log()[0].helpId, 3101u);
}

TEST_F(CurrentVehicleTest, PreviousVehicleFromTheHistory)
{
    chooser_.previousCar = [](CarDb&, CarHistory& history) {
        EXPECT_EQ(history.count(), 3);
        return history.get(2);
    };
    std::int32_t malibu = sampleCar(1980, "Malibu", "3.8L V6 VIN A");
    EXPECT_EQ(vehicle_.choosePrevious(), malibu);
    EXPECT_EQ(headOfHistory(), malibu);
    EXPECT_EQ(CarHistory(historyPath()).count(), 3);
}

TEST_F(CurrentVehicleTest, AnalyzerVehicleImportedAndExportedAgain)
{
    // The previous-vehicle dialog's first line is the analyzer's vehicle; its wizard narrows the
    // map's candidates down to one car.
    chooser_.previousCar = [](CarDb& db, CarHistory&) {
        EXPECT_NE(readAnalyzerVehicle(), nullptr);
        return db.find(runSunCarSelect(), true);
    };
    chooser_.analyzer = [](SunVehicleMatch& match) {
        EXPECT_EQ(match.makes().size(), 1u);
        match.chooseMake(match.makes()[0]->s[SunCarInfo::RepairMake]);
        match.chooseModel("Mustang");
        match.chooseEngine(match.engines()[0]->s[SunCarInfo::RepairEngine]);
        return match.chosenCarId();
    };
    std::string before = dir_.read("install/drive_c/vid.dat");
    std::int32_t mustang = sampleCar(1990, "Mustang", "5.0L V8 VIN F");
    EXPECT_EQ(vehicle_.choosePrevious(), mustang);
    EXPECT_EQ(vehicle_.copyCar().description, "1990 Ford Mustang 5.0L V8 VIN F");
    EXPECT_EQ(headOfHistory(), mustang);

    // Back to the analyzer: its own section is kept, the chosen vehicle is added in its terms.
    std::string after = dir_.read("install/drive_c/vid.dat");
    EXPECT_EQ(after.substr(0, before.size()), before);
    std::string added = after.substr(before.size());
    EXPECT_EQ(added.substr(0, added.find("ENGINE")),
              "APPLICATION=Brimolt Information\r\nYEAR=1990\r\nMODEL=MUSTANG\r\nMAKE=FORD\r\n");
    auto analyzer = readAnalyzerVehicle();
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(analyzer->s[SunCarInfo::Year], "1990");
}

}  // namespace
