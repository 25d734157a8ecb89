#pragma once
// A vehicle file opened for lookups: which vehicle a car id stands for, and the selection lists
// (years, makes of a year, models of a make, engines of a model) that choose one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Car.h"
#include "data/CarFile.h"
#include "data/CarYmme.h"

namespace kez {

// One row of a selection list.
struct CarRow {
    std::int32_t id = 0;
    std::string name;  // at most 80 characters

    bool operator==(const CarRow&) const = default;
};

class CarDb {
public:
    // Nothing is opened until the first use; an empty path means ".\cardb.dat".
    explicit CarDb(std::string path);
    ~CarDb();
    CarDb(const CarDb&) = delete;
    CarDb& operator=(const CarDb&) = delete;

    // Opens the file and reads its header: CarDbErr 1493 (detail: the absolute path) when it
    // cannot be opened, 1491 or 1483 from the header. A failed load leaves the CarDb unloaded,
    // so the next use tries again. Every other operation loads first.
    void load();
    bool isLoaded() const { return file_ != nullptr; }
    // An open file is closed and opened again ("rb"), its header and lists read anew, so that a
    // file replaced since it was opened is the one read; nothing when it is not open. Errors as
    // for load(), the CarDb then left unloaded.
    void reopen();

    // The car id's record, all zero when the vehicle table does not hold it. With names, the
    // texts, the marker and the data-base file name are filled in too.
    Car find(std::int32_t carId, bool withNames);
    // Fills the texts, the marker and the data-base file name from the ids in the record.
    // CarDbErr 1483 when the lists do not hold one of the ids.
    void fillNames(Car& car);

    // The rows of the level below the deepest non-zero argument (an argument after a 0 is
    // ignored): all years, the makes of a year, the models of a make, or the engines of a model.
    // Without rows, the level is only selected.
    std::vector<CarRow> list(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId,
                             bool rows);
    std::vector<CarRow> years();
    // A 0 among the arguments throws CarDbErr 1487.
    std::vector<CarRow> makes(std::int32_t yearId);
    std::vector<CarRow> models(std::int32_t yearId, std::int32_t makeId);
    std::vector<CarRow> engines(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId);
    // The car id stored with the engine; CarDbErr 1487 for a 0 argument or an engine the model
    // does not have.
    std::int32_t engineName(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId,
                            std::int32_t engineId);

    const std::string& path() const { return path_; }
    // Loads when needed.
    const CarFileHeader& header();
    CarTable& table();
    CarYmme& levelList(int level);

private:
    // Walks down to the level below the deepest non-zero id and selects it.
    CarYmme& selectLevel(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId);
    // Selects `list` over `range` and answers the range of the child with the id.
    static void walkDown(CarYmme& list, std::int32_t& first, std::int32_t& count,
                         std::int32_t id);

    std::string path_;
    std::unique_ptr<CarFilePtr> file_;
    std::unique_ptr<CarFileHeader> header_;
    std::unique_ptr<CarYears> years_;
    std::unique_ptr<CarMakes> makes_;
    std::unique_ptr<CarModels> models_;
    std::unique_ptr<CarEngines> engines_;
    std::unique_ptr<CarTable> table_;
};

}  // namespace kez
