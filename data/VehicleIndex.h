#pragma once
// The vehicle index: which car ids replace a car id that a newer release of the data retired.
// Table 6 of a vehicle file of effective version 4 or more maps a car id to two replacement
// lists: list A, tried first when the data location lacks the vehicle's data, and list B, the
// vehicle's replacements on data that holds them. A replacement counts only when the local
// vehicle file, the cached copy of the data location's index (when it has one) and the location's
// "main.car" all know it.
//
// Record (20 bytes, sorted by car id): int32 car id, int32 offset of list A (0: none), int32 ids
// in list A, int32 offset of list B, int32 ids in list B. A list is an array of int32 car ids.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Car.h"
#include "data/CarFile.h"

namespace kez {

class VehicleIndex {
public:
    // The record size of table 6.
    static constexpr int kRecordSize = 20;

    struct Record {
        std::int32_t carId = 0;
        std::int32_t listA = 0;
        std::int32_t countA = 0;
        std::int32_t listB = 0;
        std::int32_t countB = 0;
    };

    // 0: a data location holds the vehicle's data-base file; 1: a location was found that lacks
    // it. A lookup may turn 1 into 0.
    void setMode(std::int32_t mode) { mode_ = mode; }
    std::int32_t mode() const { return mode_; }

    // The local vehicle file (the index); empty means "brimolt.car" in the LocalData folder.
    void setLocalFile(std::string path) { localFile_ = std::move(path); }

    // The vehicle the car id stands for on the current data: car id 0 when there is none. When
    // the answer's id differs from the asked one, the whole record (names included) is filled;
    // several replacements are offered through the VehicleChooser. CarDbErr when the local
    // vehicle file cannot be read.
    Car lookup(std::int32_t carId);

    // Collects the car ids of list B of the car id (only the ids are filled in); they stay until
    // clear() or the next collection.
    void collect(std::int32_t carId);
    std::int32_t count() const { return static_cast<std::int32_t>(collected_.size()); }
    // An i outside the collected vehicles throws std::invalid_argument.
    std::int32_t entry(std::int32_t i) const { return collectedAt(i).carId; }
    std::string text(std::int32_t i) const { return collectedAt(i).description; }
    void clear() { collected_.clear(); }

    // Shows the collected vehicles' descriptions to choose from: the index, or -1.
    int chooseRemappedCar() const;

private:
    // Whatever happens in a lookup or a collection, the pending ids (and, for a lookup, the
    // collected vehicles) are emptied and the index file is closed on the way out.
    class Session {
    public:
        Session(VehicleIndex& index, bool clearCollected)
            : index_(index), clearCollected_(clearCollected)
        {
        }
        ~Session();

    private:
        VehicleIndex& index_;
        bool clearCollected_;
    };

    const Car& collectedAt(std::int32_t i) const;
    // which 0: the local vehicle file; 1: the first data location's "main.car" (and its cached
    // copy).
    void locateVehicleFile(int which);
    void openVehicleIndex();
    void closeVehicleIndex();
    bool findInVehicleIndex(std::int32_t carId, bool belowVersion4);
    void readReplacementList(std::int32_t offset, std::int32_t count);
    // Moves the pending ids that the index file knows into the collected vehicles, then keeps
    // only those the data location's files know too.
    void collectCars();
    // Drops the collected vehicles that the vehicle file at the path does not hold; the others
    // take its names.
    void keepKnownTo(const std::string& path);
    bool isNotReplaced(std::int32_t carId);
    // Asks whether to take a vehicle other than the one asked for; true on OK.
    static bool acceptReplacement();

    std::string localFile_;
    std::string indexPath_;
    std::string mainCarPath_;
    std::string cachedPath_;
    std::unique_ptr<CarFilePtr> file_;
    std::unique_ptr<CarFileHeader> header_;
    Record found_;
    std::int32_t mode_ = 0;
    std::vector<Car> collected_;
    std::vector<std::int32_t> pending_;
};

// The program's one vehicle index.
VehicleIndex& vehicleIndex();

void setVehicleIndexMode(std::int32_t mode);
Car lookupCarInVehicleIndex(std::int32_t carId);
void collectVehicleIndexCars(std::int32_t carId);
std::int32_t carIndexCount();
std::int32_t carIndexEntry(std::int32_t i);
std::string carIndexText(std::int32_t i);
void clearCarIndex();
int chooseRemappedCar();

}  // namespace kez
