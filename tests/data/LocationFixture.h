#pragma once
// Data locations for tests: discs written into a temporary folder, drives of the drive table over
// them, a settings file of their own, and a host that answers the disc dialog from a script.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/Car.h"
#include "data/ConnectionManager.h"
#include "data/DataFolders.h"
#include "data/DataHost.h"
#include "data/DataPathList.h"
#include "data/Device.h"
#include "data/FindDlg.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "tests/support/TempDir.h"
#include "tools/sample/AdbRecords.h"
#include "tools/sample/AdbWriter.h"
#include "tools/sample/SampleDataLocations.h"
#include "tools/sample/SampleFiles.h"

namespace kez::test {

// What endProgram throws in tests.
struct ProgramEnded {
    int exitCode;
};

class ScriptedHost : public DataHost {
public:
    using Dialog = std::function<int(FindDlg&)>;

    Mode mode() const override { return hostMode; }
    std::optional<ReleaseDate> releaseDate() override { return release; }
    void setCurrentCar(const Car& car) override { currentCars.push_back(car.carId); }
    FeatureEntry goBackFeature(bool forgetVehicle) override
    {
        wentBack.push_back(forgetVehicle);
        return FeatureEntry::Shown;
    }
    // The next scripted dialog, or the headless answer when the script has run out.
    int runDiscDialog(FindDlg& dialog) override
    {
        prompts.push_back(dialog.prompt() + "|" + dialog.discName());
        if (dialogs.empty())
            return DataHost::runDiscDialog(dialog);
        Dialog next = dialogs.front();
        dialogs.erase(dialogs.begin());
        return next(dialog);
    }
    [[noreturn]] void endProgram(int exitCode) override { throw ProgramEnded{exitCode}; }

    Mode hostMode = Mode::Program;
    std::optional<ReleaseDate> release = ReleaseDate{11, 15, 2026};
    std::vector<Dialog> dialogs;
    std::vector<std::string> prompts;  // prompt|disc name of every dialog shown
    std::vector<std::int32_t> currentCars;
    std::vector<bool> wentBack;
};

// A dialog step that answers with a command of the dialog after doing something.
inline ScriptedHost::Dialog answerWith(int command, std::function<void()> first = {})
{
    return [command, first](FindDlg& dialog) {
        if (first)
            first();
        return dialog.onCommand(command);
    };
}

// What a test disc holds.
struct DiscSpec {
    std::string name = "DISC";
    std::vector<std::int32_t> cars;
    bool dataFolder = true;
    std::string dataBaseDate = "11/01/2026";
    std::string released = "11/01/2026";
    std::string dataFile = "\\main.adb";
};

// A vehicle file with the car ids (1998 Ford F-150, one engine per car).
inline sample::VehicleFileWriter testVehicles(const std::vector<std::int32_t>& cars,
                                              const std::string& dataFile = "\\main.adb")
{
    sample::VehicleFileWriter file;
    for (std::int32_t id : cars)
        file.add({id, 1998, "Ford", "F-150", "Engine " + std::to_string(id), dataFile, 'A'});
    return file;
}

// The extra value of root 0 in testDataBase (where an A-to-Z map would lie).
inline constexpr std::int32_t kTestRootExtra = 4096;

// A data base with one table of contents as root 0.
inline std::string testDataBase(const std::string& date)
{
    sample::AdbWriter writer("2.3");
    sample::AdbHeader header;
    header.date = date;
    header.itTable = writer.itTable({{3, 0, 0, "Description"}});
    header.roots = {{0, sample::addToc(writer, "Repair"), kTestRootExtra}};
    writer.setHeader(header);
    return writer.bytes();
}

// The record of a test vehicle as the program's vehicle file gives it.
inline Car testCar(std::int32_t carId)
{
    Car car;
    car.carId = carId;
    car.yearText = "1998";
    car.make = "Ford";
    car.dataFile = "\\main.adb";
    return car;
}

class LocationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("kez.ini", "");
        setProfileFile(dir_.file("kez.ini"));
        setDataBaseFolder(dir_.file("local"));
        dir_.write("local/.keep", "");
        dataPathList() = DataPathList();
        resetDiscChangeTest();
        setDataHost(&host_);
        platform::MessageBoxes::clearLog();
    }
    void TearDown() override
    {
        connectionManager().setSingleDevice("");
        connectionManager().clearDevices();
        for (char letter : drives_)
            platform::Drives::remove(letter);
        setDataHost(nullptr);
        clearProfileFile();
        setDataBaseFolder("");
        platform::Clock::setReal();
        platform::MessageBoxes::clearScript();
    }

    // Writes a disc into the temporary folder and answers its host path.
    std::string disc(const std::string& folder, const DiscSpec& spec)
    {
        sample::SampleDisc disc;
        disc.marker.name = spec.name;
        disc.marker.date = spec.released;
        disc.dataFolder = spec.dataFolder;
        disc.dataBase = testDataBase(spec.dataBaseDate);
        disc.vehicles = testVehicles(spec.cars, spec.dataFile);
        sample::writeDisc(dir_.file(folder), disc);
        return dir_.file(folder);
    }
    void defineDrive(char letter, UINT type, const std::string& hostFolder,
                     const std::string& label)
    {
        platform::Drives::define({letter, hostFolder, type, label, 0});
        drives_.push_back(letter);
    }
    void localVehicles(const std::vector<std::int32_t>& cars)
    {
        testVehicles(cars).write(dir_.file("local/brimolt.car"));
    }
    void setting(const std::string& section, const std::string& key, const std::string& value)
    {
        writeProfileString(section, key, value);
    }

    TempDir dir_;
    ScriptedHost host_;
    std::vector<char> drives_;
};

}  // namespace kez::test
