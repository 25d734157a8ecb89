/*
 * Collects the supplier vehicles that match a car id. For each APAA code of the car,
 * walkVehicleTree nests four queries, years, makes, models and engines, passing down the ids found
 * so far, and turns an engine row into a candidate. addForCarId starts from an empty list, while
 * walkVehicleTree called directly appends. Sequence numbers come from one counter shared by all
 * lists, so indexOfSequence finds a candidate without relying on its position.
 */
#include "catalog/pennicor/VehicleCandidates.h"

#include <algorithm>

#include "catalog/pennicor/PartRecords.h"
#include "catalog/pennicor/VehicleInfo.h"
#include "data/ApaaMap.h"

namespace {

// One counter for the library: every engine row examined while candidates are collected takes
// the next number, whether or not its vehicle is kept.
std::int32_t nextSequence = 1000;

}  // namespace

std::u16string VehicleCandidate::text() const
{
    CVehicleInfo vehicle;
    // The levels are set from the year down, because each setter clears the levels below it.
    vehicle.setYear(year, yearText);
    vehicle.setMake(make, makeText);
    vehicle.setModel(model, modelText);
    vehicle.setEngine(engine, engineText);
    return vehicle.text();
}

std::int32_t VehicleCandidates::indexOfSequence(std::int32_t sequence) const
{
    for (std::size_t i = 0; i < list_.size(); ++i)
        if (list_[i].sequence == sequence)
            return static_cast<std::int32_t>(i);
    return -1;
}

void VehicleCandidates::readApaaCodes(std::int32_t carId, std::vector<std::int32_t>& codes)
{
    // The kez:: prefix is needed: without it the name would find this member again and the call
    // would recurse without end.
    kez::readApaaCodes(carId, codes);
}

HRESULT VehicleCandidates::addForCarId(const CPennicorDataSource& source, std::int32_t carId)
{
    std::vector<std::int32_t> codes;
    readApaaCodes(carId, codes);
    clear();
    HRESULT last = E_FAIL;
    bool anySucceeded = false;
    for (std::int32_t code : codes) {
        // A failing code does not stop the others. With the results failure, success, failure the
        // answer is still S_OK.
        last = walkVehicleTree(source, code);
        anySucceeded = anySucceeded || SUCCEEDED(last);
    }
    return anySucceeded ? S_OK : last;
}

HRESULT VehicleCandidates::walkVehicleTree(const CPennicorDataSource& source, std::int32_t code)
{
    CPennicorDataSource::Pairs years;
    if (HRESULT hr = source.Years(code, years); FAILED(hr))
        return hr;
    for (const auto& year : years) {
        // In a row, [0] is the name shown and [1] the id as text.
        const std::int32_t yearId = integerPrefix(year[1]);
        CPennicorDataSource::Triples makes;
        if (HRESULT hr = source.Makes(code, yearId, makes); FAILED(hr))
            return hr;
        for (const auto& make : makes) {
            const std::int32_t makeId = integerPrefix(make[1]);
            CPennicorDataSource::Pairs models;
            if (HRESULT hr = source.Models(code, yearId, makeId, models); FAILED(hr))
                return hr;
            for (const auto& model : models) {
                const std::int32_t modelId = integerPrefix(model[1]);
                CPennicorDataSource::Pairs engines;
                if (HRESULT hr = source.Engines(code, yearId, makeId, modelId, engines);
                    FAILED(hr))
                    return hr;
                for (const auto& engine : engines) {
                    // The number is taken before the duplicate test, so kept numbers can have
                    // gaps: if rows get 1000, 1001 and 1002 and the second is a duplicate, the
                    // list holds 1000 and 1002, and indexOfSequence(1002) is 1.
                    VehicleCandidate c{code,
                                       yearId,
                                       makeId,
                                       modelId,
                                       integerPrefix(engine[1]),
                                       nextSequence++,
                                       trimmedVehicleText(year[0]),
                                       trimmedVehicleText(make[0]),
                                       trimmedVehicleText(model[0]),
                                       trimmedVehicleText(engine[0])};
                    // Names and the AAIA code are not compared, so a vehicle reached through two
                    // codes keeps the first.
                    bool known = std::any_of(list_.begin(), list_.end(), [&](const auto& o) {
                        return o.year == c.year && o.make == c.make && o.model == c.model &&
                               o.engine == c.engine;
                    });
                    if (!known)
                        list_.push_back(std::move(c));
                }
            }
        }
    }
    return S_OK;
}
