#pragma once
// The current vehicle and its open data bases as the shell's folders see them: the vehicle (its
// id, record, keeper, where it came from, the previous vehicles to choose from, its online id and
// the local vehicle file), the data bases (the current one, their roots, opening them again) and
// what follows a data base's error.

#include <cstdint>
#include <string>

namespace kez {

struct Car;
class CurrentVehicle;
class Feature;
class DbNode;
class KezDb;
class KezDbArray;
class KezException;

// How opening a data base ended: Done when it is open and current (or nothing needed opening),
// Failed when it could not be opened; the failure has then been handled (reported, the feature
// left or the vehicle forgotten as the failure asks).
enum class DbOpening { Done, Failed };

class OpenData {
public:
    virtual ~OpenData() = default;
    // 0 when no vehicle is current.
    virtual std::int32_t currentCarId() const = 0;
    // The current data base, or null when none is open.
    virtual KezDb* currentDb() const = 0;
    // The current vehicle's record keeper (null before start-up made it).
    virtual CurrentVehicle* currentVehicle() const = 0;
    // The current car id; with `ask`, the new-vehicle dialog first when there is none.
    virtual std::int32_t ensureVehicle(bool ask) = 0;
    // Makes the vehicle current (0: none); every main feature but `except` is told.
    virtual void setCurrentCar(std::int32_t carId, Feature* except) = 0;
    // Whether the current vehicle came with an estimate request from another program.
    virtual void setVehicleFromDde(bool fromDde) = 0;
    // After a data base failed: the error reported (unless null, a file error or a changed
    // disc), the vehicle forgotten and the Home page shown unless the worksheet is current.
    virtual void handleDbError(const KezException* error) = 0;
    // The current vehicle and the path of `node`, as debug text appended to `out`.
    virtual void dumpDbPath(std::string& out, const DbNode& node) = 0;
    // The root of the data base of the kind, opened and made current first (empty when opening
    // it failed).
    virtual DbNode currentRootNode(int kind) = 0;
    // After the save prompt the user picks one of the vehicles shown before, which becomes
    // current.
    virtual void choosePreviousVehicle() = 0;
    // The current vehicle's record; false when there is no vehicle keeper to read it from.
    virtual bool loadCurrentVehicleRecord(Car& record) = 0;
    // The online service's id of the current vehicle (0: none).
    virtual std::int32_t onlineCarId() const = 0;
    virtual void setOnlineCarId(std::int32_t id) = 0;
    // Brings the local vehicle file at `path` up to date before a vehicle is chosen from it.
    virtual void findCarFile(const std::string& path) = 0;
    // The open data bases (null before the first was opened).
    virtual KezDbArray* dbArray() const = 0;
    // Closes the data bases and opens the current feature's again; with `showPage` the feature
    // is shown again.
    virtual DbOpening reopenCurrentDb(bool showPage) = 0;
    // A root of the current vehicle's data base, opened first when it is not (empty when it
    // cannot be opened).
    virtual DbNode mainRootNode(std::int32_t rootId) = 0;
};

}  // namespace kez
