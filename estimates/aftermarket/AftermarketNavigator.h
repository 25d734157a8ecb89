#pragma once
// Which catalog element the aftermarket parts show: bringing the catalog to the vehicle of a
// Kez car (or leaving the vehicle choice to the catalog), the elements shown so far, and the
// keep-alive that brings the catalog back to its vehicle. What it needs of the rest of Kez (the
// estimate, the current car, the user's choices, messages) comes through a host.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "estimates/aftermarket/AftermarketCatalog.h"
#include "platform/com/ComPtr.h"

namespace kez {

class AftermarketNavigatorHost {
public:
    virtual ~AftermarketNavigatorHost() = default;
    // The catalog vehicle id stored with the current estimate (0 none).
    virtual std::int32_t estimateCatalogVehicleId() = 0;
    // Asks to save the estimate before the car goes; false when the user declines.
    virtual bool confirmSave() = 0;
    // Makes no car current (every feature forgets its vehicle).
    virtual void clearCurrentCar() = 0;
    // The user picks among the collection's entries; `chosen` holds the value chosen (0 or
    // below none); false on cancel.
    virtual bool chooseMapping(IDataCollection* items, LONG& chosen) = 0;
    virtual void report(const CatalogFailure& failure) = 0;
    // Makes the car current without telling the aftermarket parts (they chose it).
    virtual void makeCarCurrent(std::int32_t carId) = 0;
};

class AftermarketNavigator {
public:
    // The failure code of a vehicle the supplier does not know.
    static constexpr HRESULT kVehicleNotFound = static_cast<HRESULT>(0x9234006E);

    AftermarketNavigator(ICatalog* catalog, AftermarketNavigatorHost& host)
        : catalog_(catalog), host_(host)
    {
    }

    // Brings the catalog to the vehicle of the car id; false when nothing is to be shown.
    bool mapCurrentVehicle(std::int32_t carId);
    // Before another feature shows: makes the Kez car of a vehicle chosen inside the catalog
    // current. False when the switch must not happen (a failure, or a cancelled choice unless
    // `keepGoingOnCancel`).
    bool carryCatalogVehicle(bool keepGoingOnCancel);
    // The Kez car of the catalog's vehicle into mappedCarId (0 none); the same answer.
    bool carForCatalogVehicle(bool keepGoingOnCancel);
    // The part types matching the text become current; false when there are none (reported)
    // or the catalog fails (reported).
    bool search(const std::string& text);
    // The catalog's current vehicle: its id becomes catalogVehicleId, its text vehicleText,
    // which is answered (raises the COM error).
    std::string vehicleDescription();
    // Forgets the vehicle: the elements shown, the catalog vehicle and the car it maps.
    void vehicleChanged();
    // Records the current element as shown (unless it is the last one shown).
    void noteShown();
    // One element back; false when there is none to go back to.
    bool back();

    ICatalogElement* currentElement() const { return currentElement_.get(); }
    void setCurrentElement(ICatalogElement* element) { currentElement_ = element; }
    IDataCollection* currentItems() const { return currentItems_.get(); }
    void setCurrentItems(IDataCollection* items) { currentItems_ = items; }
    std::int32_t catalogVehicleId() const { return catalogVehicleId_; }
    std::int32_t mappedCarId() const { return mappedCarId_; }
    void setMappedCarId(std::int32_t id) { mappedCarId_ = id; }
    const std::string& vehicleText() const { return vehicleText_; }
    bool remapArmed() const { return remapArmed_; }
    size_t backCount() const { return backList_.size(); }

private:
    bool newMapping(std::int32_t carId);
    void complete(std::int32_t carId);
    void keepAlive();

    platform::com::ComPtr<ICatalog> catalog_;
    AftermarketNavigatorHost& host_;
    platform::com::ComPtr<ICatalogElement> currentElement_;
    platform::com::ComPtr<IDataCollection> currentItems_;
    std::vector<platform::com::ComPtr<ICatalogElement>> backList_;
    std::int32_t catalogVehicleId_ = 0;
    std::int32_t mappedCarId_ = 0;
    std::string vehicleText_;
    bool remapArmed_ = true;
};

}  // namespace kez
