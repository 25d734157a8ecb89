/*
 * Turns an APAA code into a car id, or into a list of choices when the code alone does not settle
 * it. Codes of 0 or above are looked up in the map, and one match is the answer; several wait in
 * matches_ for nextMatch. With no match a drill-down starts, whose choices come back as negative
 * codes, one call per level, until the engine yields a car id. The drill-down's state lives in
 * drill_ between calls, so its answers must arrive in level order. Both paths share matches_ and
 * cursor_, so a new list replaces the one before.
 */
#include "catalog/fennix/BrimoltCarMapping.h"

#include <cstdint>
#include <string>

#include "platform/os/MessageBox.h"

namespace kez::fennix {

namespace {

constexpr const char* kVehicleFile = "brimolt.car";

void showLoadError(const char* what)
{
    platform::showMessageBox(nullptr,
                             std::string(what) + kServicePrompt + kCustomerServicePhone, {},
                             MB_OK);
}

void showUnknownChoice(std::int32_t code)
{
    platform::showMessageBox(nullptr,
                             "Unknown vehicle choice (" + std::to_string(code) +
                                 ").  Choose one of the ids getAPAAMatch gives for this level.",
                             {}, MB_OK);
}

void showCarFileError()
{
    platform::showMessageBox(nullptr,
                             "Car File Error (brimolt.car).  Is this application running in the "
                             "correct directory?",
                             {}, MB_OK);
}

}  // namespace

// A map that fails to open ends the constructor before the vehicle file is tried. carDb_ then
// stays null, and mapAPAAtoBRIMOLT answers -1 to every code.
BrimoltCarMapping::BrimoltCarMapping()
{
    switch (map_.open(ApaaMap::kFileName)) {
    case ApaaMap::OpenResult::CannotOpen:
        showLoadError("Error opening APAA map file.");
        return;
    case ApaaMap::OpenResult::WrongType:
        showLoadError("Incorrect APAA file type.");
        return;
    case ApaaMap::OpenResult::Opened:
        break;
    }
    try {
        // Loaded through a local pointer and moved into the member only afterwards, so a non-null
        // carDb_ means that load() succeeded.
        auto carDb = std::make_unique<CarDb>(kVehicleFile);
        carDb->load();
        carDb_ = std::move(carDb);
    } catch (const CarDbErr&) {
        showLoadError("Error opening Car Database file.");
    }
}

std::int32_t BrimoltCarMapping::mapAPAAtoBRIMOLT(std::int32_t code)
{
    if (!carDb_)
        return -1;
    try {
        // Negative codes skip the clearing below, since they answer the list that is already in
        // matches_.
        if (code < 0)
            return drillDown(code);
        matches_.clear();
        if (code != 0)
            matchCode(code);
        if (matches_.size() == 1)
            return matches_.front().id;
        if (matches_.size() > 1) {
            cursor_ = 0;
            return 0;
        }
        // Reached only with code 0 or above and no match, which makes drillDown begin again at the
        // years.
        return drillDown(code);
    } catch (const CarDbErr&) {
        showCarFileError();
        return -1;
    }
}

void BrimoltCarMapping::matchCode(std::int32_t code)
{
    try {
        for (std::int32_t carId : map_.carsOfCode(code)) {
            if (carId == 0)
                continue;
            Car car = carDb_->find(carId, true);
            // A car the vehicle file does not know comes back with id 0 and is left out, so a code
            // can end with fewer matches than the map has records.
            if (car.carId != 0)
                matches_.push_back({car.carId, car.description});
        }
    } catch (const std::exception&) {
        // A partly filled list is dropped too, so the caller sees no match and falls back to the
        // drill-down.
        matches_.clear();
    }
}

std::optional<CarRow> BrimoltCarMapping::rowOf(const std::vector<CarRow>& rows, std::int32_t id)
{
    for (const CarRow& row : rows)
        if (row.id == id)
            return row;
    return std::nullopt;
}

// The first of yearId, makeId and modelId that is still 0 tells which level the code answers. For
// example, with the years listed, -5 picks row 5, stores it in yearId and lists that year's makes.
// A negative code with no drill-down under way starts one instead of being looked up.
std::int32_t BrimoltCarMapping::drillDown(std::int32_t code)
{
    if (!drill_ || code >= 0) {
        drill_ = std::make_unique<Car>();
        fillFromRows(carDb_->years());
        return 0;
    }
    // The most negative code names no row: its slot stays 0.
    const std::int32_t id = code == INT32_MIN ? 0 : -code;
    Car& car = *drill_;
    // An id the level does not list leaves the drill-down and its list as they were.
    auto choose = [&](const std::vector<CarRow>& rows, std::int32_t& slotId, std::string& name) {
        auto row = rowOf(rows, id);
        if (!row || id == 0) {
            showUnknownChoice(code);
            return false;
        }
        slotId = row->id;
        name = row->name;
        return true;
    };
    if (car.yearId == 0) {
        if (!choose(carDb_->years(), car.yearId, car.yearText))
            return -1;
        fillFromRows(carDb_->makes(car.yearId));
        return 0;
    }
    if (car.makeId == 0) {
        if (!choose(carDb_->makes(car.yearId), car.makeId, car.make))
            return -1;
        fillFromRows(carDb_->models(car.yearId, car.makeId));
        return 0;
    }
    if (car.modelId == 0) {
        if (!choose(carDb_->models(car.yearId, car.makeId), car.modelId, car.model))
            return -1;
        fillFromRows(carDb_->engines(car.yearId, car.makeId, car.modelId));
        return 0;
    }
    if (!choose(carDb_->engines(car.yearId, car.makeId, car.modelId), car.engineId, car.engine))
        return -1;
    const std::int32_t carId =
        carDb_->engineName(car.yearId, car.makeId, car.modelId, car.engineId);
    // car refers to the object drill_ owns, so the reset has to follow its last use. The next
    // negative code then starts again at the years.
    drill_.reset();
    return carId;
}

// Ids are negated so that the caller can hand one back unchanged: row 12 is listed as -12, and
// mapAPAAtoBRIMOLT sends negative codes to the drill-down.
void BrimoltCarMapping::fillFromRows(const std::vector<CarRow>& rows)
{
    matches_.clear();
    cursor_ = 0;
    for (const CarRow& row : rows)
        matches_.push_back({-row.id, row.name});
}

std::optional<BrimoltCarMapping::FoundData> BrimoltCarMapping::nextMatch(bool& more)
{
    more = false;
    if (cursor_ < 0 || static_cast<std::size_t>(cursor_) >= matches_.size())
        return std::nullopt;
    // The cursor moves on before `more` is worked out: with three entries, `more` is true, true,
    // then false, and a fourth call returns nothing.
    const FoundData& entry = matches_[static_cast<std::size_t>(cursor_++)];
    more = static_cast<std::size_t>(cursor_) < matches_.size();
    return entry;
}

}  // namespace kez::fennix
