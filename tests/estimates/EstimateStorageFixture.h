#pragma once
// Estimate documents and storage under test: an estimates folder of the test's own, an
// application with a scripted vehicle, a lock-keeper timer the test ticks, and dialogs whose
// answers the test gives.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "data/Car.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateInfo.h"
#include "estimates/EstimateLock.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "tests/estimates/EstimateFixture.h"

namespace kez::test {

class ScriptedEstimateHost : public EstimateHost {
public:
    std::int32_t currentCarId() override { return current.carId; }
    bool loadCurrentVehicleRecord(Car& car) override
    {
        // Succeeds even when current is an empty car, so a test without a vehicle gets a default
        // record and not a failure.
        car = current;
        return true;
    }
    void setCurrentCar(std::int32_t carId) override
    {
        // Only 0 has an effect, clearing the vehicle. Another id is ignored, so a test that needs
        // a different car must assign current itself.
        if (carId == 0)
            current = Car{};
    }
    std::int32_t onlineCarId() override { return online; }
    void setOnlineCarId(std::int32_t id) override { online = id; }
    void reportToUpdateAgent(int eventStringId, const std::string&) override
    {
        // Keeps the event id and drops the text that comes with it.
        events.push_back(eventStringId);
    }
    Decimal informationAccessCharge() override { return Decimal::parse(charge); }
    void broadcast(int command) override { broadcasts.push_back(command); }
    void sendToMainWindow(int command) override { mainWindow.push_back(command); }
    int startTimer(unsigned milliseconds, std::function<void()> tick) override
    {
        // Holds one timer at a time: starting another replaces the tick. Nothing runs by itself; a
        // test calls timerTick when time is to pass. Ids count up from 1.
        interval = milliseconds;
        timerTick = std::move(tick);
        return ++lastTimer;
    }
    // Ignores the id. An empty timerTick then shows that the timer was stopped; calling it would
    // throw.
    void killTimer(int) override { timerTick = nullptr; }
    // The wait signs: how often each was shown and whether a wait for a lock went without them.
    void beginWaitCursor() override { ++cursorDepth, ++cursorsShown; }
    void endWaitCursor() override { --cursorDepth; }
    void showWaitDialog() override { ++dialogDepth, ++dialogsShown; }
    void closeWaitDialog() override { --dialogDepth; }
    void waitBriefly(unsigned milliseconds) override
    {
        // Both signs must be up during a wait; if either is missing the wait is counted, and it
        // still goes on to the base class.
        if (cursorDepth <= 0 || dialogDepth <= 0)
            ++waitsWithoutSign;
        EstimateHost::waitBriefly(milliseconds);
    }

    Car current;
    std::int32_t online = 0;
    std::string charge = "0";
    std::vector<int> events, broadcasts, mainWindow;
    unsigned interval = 0;
    std::function<void()> timerTick;
    int lastTimer = 0;
    // The depths return to 0 when shows and closes balance, while the shown counts only rise.
    int cursorDepth = 0, cursorsShown = 0, dialogDepth = 0, dialogsShown = 0;
    int waitsWithoutSign = 0;
};

class ScriptedDialogs : public EstimateDialogs {
public:
    void showOtherVehicle(const Car&, const Car&) override { ++otherVehicleShown; }
    Answer loadOtherVehicle(Car& estimateCar, const Car& currentCar) override
    {
        ++vehicleAsked;
        // The estimate takes over the current car only when the answer is Accepted and the test
        // asked for the copy; Accepted alone leaves the estimate's car as it was.
        if (vehicleAnswer == Accepted && takeCurrentVehicle)
            estimateCar = currentCar;
        return vehicleAnswer;
    }
    Answer selectVehicle(Car&) override
    {
        // Shares its counter and answer with loadOtherVehicle and leaves the car untouched.
        ++vehicleAsked;
        return vehicleAnswer;
    }
    // Takes the next name (an empty one cancels); without names, the name the estimate has.
    Answer askName(EstimateInfo& info) override
    {
        ++nameAsked;
        if (names.empty())
            return EstimateDialogs::askName(info);
        std::string name = names.front();
        names.pop_front();
        if (name.empty())
            return Cancelled;
        info.setEstimateName(name);
        return Accepted;
    }
    std::string chooseEstimateFile() override { return chosenFile; }
    HandOverSave askHandOverSave() override
    {
        ++handOverAsked;
        return handOverAnswer;
    }

    int otherVehicleShown = 0;
    int vehicleAsked = 0;
    Answer vehicleAnswer = Cancelled;
    bool takeCurrentVehicle = false;
    int nameAsked = 0;
    // Used up from the front, one name for each question.
    std::deque<std::string> names;
    std::string chosenFile;
    int handOverAsked = 0;
    HandOverSave handOverAnswer = HandOverSave::Cancelled;
};

// Cars from here differ only in id and model; the description repeats the year, make and engine
// set above it, so these must be changed together.
inline Car sampleCar(std::int32_t carId, const std::string& model)
{
    Car car;
    car.carId = carId;
    car.yearId = 1995;
    car.yearText = "1995";
    car.make = "Jeep";
    car.model = model;
    car.engine = "4.0L L6 VIN S";
    car.description = "1995 Jeep " + model + " 4.0L L6 VIN S";
    return car;
}

class EstimateStorageFixture : public EstimateFixture {
protected:
    void SetUp() override
    {
        EstimateFixture::SetUp();
        EstimateFiles::current();  // makes the folder
        setEstimateHost(&host_);
        setEstimateDialogs(&dialogs_);
        // Log and script are shared by the whole program, so entries from an earlier test must be
        // dropped.
        platform::MessageBoxes::clearLog();
        platform::MessageBoxes::clearScript();
    }
    void TearDown() override
    {
        // The lock keeper stops while host_ is still installed. The pointers are then cleared
        // before the fixture and its members are destroyed, and the clock goes back to real time
        // for the next test.
        estimateLockKeeper().stop();
        setFolderChangeHook(nullptr);
        setEstimateDialogs(nullptr);
        setEstimateHost(nullptr);
        platform::Clock::setReal();
        EstimateFixture::TearDown();
    }

    EstimateFiles folder() const { return EstimateFiles(dir_.file("estimate")); }
    std::string estimatePath(const std::string& name) const { return folder().file(name); }
    bool inFolder(const std::string& name) const { return dir_.exists("estimate/" + name); }

    ScriptedEstimateHost host_;
    ScriptedDialogs dialogs_;
};

}  // namespace kez::test
