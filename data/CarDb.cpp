#include "data/CarDb.h"

#include <cstdio>

namespace kez {

namespace {

// The name of the list's entry with the id; CarDbErr 1483 (the vehicle file contradicts itself)
// when the list lacks it.
std::string nameOf(const CarYmme& list, std::int32_t id, const char* what)
{
    for (std::int32_t i = 0; i < list.size(); ++i)
        if (list.id(i) == id)
            return list.name(i);
    throw CarDbErr(CarDbErr::VehicleFileReadFailed, std::string(what) + " not found");
}

}  // namespace

CarDb::CarDb(std::string path) : path_(path.empty() ? ".\\cardb.dat" : std::move(path)) {}

CarDb::~CarDb() = default;

void CarDb::load()
{
    if (file_)
        return;
    auto [file, header] = openCarFile(path_);
    years_ = std::make_unique<CarYears>(*header);
    makes_ = std::make_unique<CarMakes>(*header);
    models_ = std::make_unique<CarModels>(*header);
    engines_ = std::make_unique<CarEngines>(*header);
    table_ = std::make_unique<CarTable>(*header);
    header_ = std::move(header);
    file_ = std::move(file);
}

void CarDb::reopen()
{
    if (!file_)
        return;
    // The lists read through the header, the header through the file.
    table_.reset();
    engines_.reset();
    models_.reset();
    makes_.reset();
    years_.reset();
    header_.reset();
    file_.reset();
    load();
}

const CarFileHeader& CarDb::header()
{
    load();
    return *header_;
}

CarTable& CarDb::table()
{
    load();
    return *table_;
}

CarYmme& CarDb::levelList(int level)
{
    load();
    switch (level) {
    case CarYmme::YearLevel: return *years_;
    case CarYmme::MakeLevel: return *makes_;
    case CarYmme::ModelLevel: return *models_;
    case CarYmme::EngineLevel: return *engines_;
    }
    throw CarDbErr(CarDbErr::OutOfRange);
}

Car CarDb::find(std::int32_t carId, bool withNames)
{
    Car car;
    load();
    if (table_->ids(carId, car.yearId, car.makeId, car.modelId, car.engineId)) {
        car.carId = carId;
        if (carId != 0 && withNames)
            fillNames(car);
    }
    return car;
}

void CarDb::fillNames(Car& car)
{
    car.yearText = nameOf(selectLevel(0, 0, 0), car.yearId, "year");
    car.make = nameOf(selectLevel(car.yearId, 0, 0), car.makeId, "make");
    car.model = nameOf(selectLevel(car.yearId, car.makeId, 0), car.modelId, "model");
    car.engine =
        nameOf(selectLevel(car.yearId, car.makeId, car.modelId), car.engineId, "engine");
    car.marker = table_->marker(car.carId);
    car.dataFile = table_->dataBaseName(car.carId);
    char description[Car::kDescriptionLength + 1];
    std::snprintf(description, sizeof description, "%s %s %s %s", car.yearText.c_str(),
                  car.make.c_str(), car.model.c_str(), car.engine.c_str());
    car.description = description;
}

void CarDb::walkDown(CarYmme& list, std::int32_t& first, std::int32_t& count, std::int32_t id)
{
    list.select(first, count);
    for (std::int32_t i = 0; i < list.size(); ++i)
        if (list.id(i) == id) {
            first = list.firstChild(i);
            count = list.childCount(i);
            return;
        }
    throw CarDbErr(CarDbErr::OutOfRange);
}

CarYmme& CarDb::selectLevel(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId)
{
    load();
    CarYmme* list = years_.get();
    std::int32_t first = 0;
    std::int32_t count = 0;
    if (yearId != 0) {
        walkDown(*list, first, count, yearId);
        list = makes_.get();
        if (makeId != 0) {
            walkDown(*list, first, count, makeId);
            list = models_.get();
            if (modelId != 0) {
                walkDown(*list, first, count, modelId);
                list = engines_.get();
            }
        }
    }
    list->select(first, count);
    return *list;
}

std::vector<CarRow> CarDb::list(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId,
                                bool rows)
{
    CarYmme& list = selectLevel(yearId, makeId, modelId);
    std::vector<CarRow> result;
    if (rows) {
        result.reserve(static_cast<size_t>(list.size()));
        for (std::int32_t i = 0; i < list.size(); ++i)
            result.push_back({list.id(i), list.name(i)});
    }
    return result;
}

std::vector<CarRow> CarDb::years() { return list(0, 0, 0, true); }

std::vector<CarRow> CarDb::makes(std::int32_t yearId)
{
    if (yearId == 0)
        throw CarDbErr(CarDbErr::OutOfRange);
    return list(yearId, 0, 0, true);
}

std::vector<CarRow> CarDb::models(std::int32_t yearId, std::int32_t makeId)
{
    if (yearId == 0 || makeId == 0)
        throw CarDbErr(CarDbErr::OutOfRange);
    return list(yearId, makeId, 0, true);
}

std::vector<CarRow> CarDb::engines(std::int32_t yearId, std::int32_t makeId,
                                   std::int32_t modelId)
{
    if (yearId == 0 || makeId == 0 || modelId == 0)
        throw CarDbErr(CarDbErr::OutOfRange);
    return list(yearId, makeId, modelId, true);
}

std::int32_t CarDb::engineName(std::int32_t yearId, std::int32_t makeId, std::int32_t modelId,
                               std::int32_t engineId)
{
    if (yearId == 0 || makeId == 0 || modelId == 0 || engineId == 0)
        throw CarDbErr(CarDbErr::OutOfRange);
    CarYmme& engines = selectLevel(yearId, makeId, modelId);
    for (std::int32_t i = 0; i < engines.size(); ++i)
        if (engines.id(i) == engineId)
            return engines.carId(i);
    throw CarDbErr(CarDbErr::OutOfRange);
}

}  // namespace kez
