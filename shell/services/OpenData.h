#pragma once
// The current vehicle and its open data bases as the shell's folders see them.

#include <cstdint>

namespace kez {

class CurrentVehicle;
class KezDb;

class OpenData {
public:
    virtual ~OpenData() = default;
    // 0 when no vehicle is current.
    virtual std::int32_t currentCarId() const = 0;
    // The current data base, or null when none is open.
    virtual KezDb* currentDb() const = 0;
    // The current vehicle's record keeper (null before start-up made it).
    virtual CurrentVehicle* currentVehicle() const = 0;
};

}  // namespace kez
