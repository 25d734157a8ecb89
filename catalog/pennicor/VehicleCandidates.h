#pragma once
// The supplier vehicles a car id maps to, waiting for the user's choice: each found through one
// of the car's APAA codes, used as an AAIA filter on the supplier's vehicle tree.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/pennicor/PennicorDataSource.h"
#include "platform/com/ComTypes.h"

struct VehicleCandidate {
    std::int32_t aaiaCode = 0;
    std::int32_t year = 0;
    std::int32_t make = 0;
    std::int32_t model = 0;
    std::int32_t engine = 0;
    std::int32_t sequence = 0;
    std::u16string yearText;
    std::u16string makeText;
    std::u16string modelText;
    std::u16string engineText;

    // "year make model engine", as CVehicleInfo::text.
    std::u16string text() const;
};

class VehicleCandidates {
public:
    std::size_t count() const { return list_.size(); }
    const VehicleCandidate& operator[](std::size_t index) const { return list_[index]; }
    const std::vector<VehicleCandidate>& list() const { return list_; }
    // The index of the candidate with the sequence number; -1 when none has it.
    std::int32_t indexOfSequence(std::int32_t sequence) const;
    void clear() { list_.clear(); }

    // Replaces the list by the vehicles of every APAA code of the car: S_OK when at least one
    // code's walk succeeded, else the last walk's failure, or E_FAIL when the car has no code.
    HRESULT addForCarId(const CPennicorDataSource& source, std::int32_t carId);
    // Appends every vehicle of the supplier's tree filtered by the code, dropping vehicles
    // already listed (same year, make, model and engine ids). The first failing query ends the
    // walk and is returned; what was added before stays.
    HRESULT walkVehicleTree(const CPennicorDataSource& source, std::int32_t aaiaCode);
    // The APAA codes of the car id in "apaacar.map" of the installation, appended in file order.
    static void readApaaCodes(std::int32_t carId, std::vector<std::int32_t>& codes);

private:
    std::vector<VehicleCandidate> list_;
};
