#pragma once
// The APAA vehicle map of the library: a shop system's APAA vehicle code becomes a car id of the
// vehicle file "brimolt.car" through "apaacar.map", both in the current folder of the calling
// process. A code without a car lets the caller choose year, make, model and engine one level
// at a time (the drill-down); the entries to choose from wait in the match list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ApaaMap.h"
#include "data/Car.h"
#include "data/CarDb.h"

namespace kez::fennix {

// The customer-service telephone number that ends the load messages.
inline constexpr const char* kCustomerServicePhone = "1-800-555-0142";
inline constexpr const char* kServicePrompt =
    "  Please contact the BRIMOLT Customer Service Department at ";

class BrimoltCarMapping {
public:
    // One entry of the match list: a car id (a code's cars) or a negated selection-row id (a
    // drill-down level).
    struct FoundData {
        std::int32_t id = 0;
        std::string text;

        bool operator==(const FoundData&) const = default;
    };

    // Opens the map and the vehicle file of the current folder; a failure shows its message box
    // and leaves the mapping without a vehicle file.
    BrimoltCarMapping();

    // A car id; 0 when the caller must choose from the match list; -1 without a vehicle file,
    // after a vehicle-file error, or for a drill-down id the current level does not list (a box
    // says so; the drill-down waits for a listed one). A code of 0 or above is an APAA code (0
    // starts a drill-down); a negative code is the id of a drill-down entry as getAPAAMatch gave
    // it.
    std::int32_t mapAPAAtoBRIMOLT(std::int32_t code);
    // The entry at the cursor, which advances; none past the end. `more` tells whether entries
    // remain after it.
    std::optional<FoundData> nextMatch(bool& more);

    bool hasCarDb() const { return carDb_ != nullptr; }
    const std::vector<FoundData>& matches() const { return matches_; }

private:
    // Fills the match list from the map's records of the code; any failure empties it.
    void matchCode(std::int32_t code);
    std::int32_t drillDown(std::int32_t code);
    void fillFromRows(const std::vector<CarRow>& rows);
    // The row of the id among the rows; none when it is not there.
    static std::optional<CarRow> rowOf(const std::vector<CarRow>& rows, std::int32_t id);

    std::int32_t cursor_ = 0;
    ApaaMap map_;
    std::unique_ptr<CarDb> carDb_;
    std::vector<FoundData> matches_;
    std::unique_ptr<Car> drill_;
};

}  // namespace kez::fennix
