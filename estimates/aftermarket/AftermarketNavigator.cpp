/*
 * Steps the catalog from a car id to the part groups of its vehicle and remembers which elements
 * were shown. A request for a car either keeps the current element or starts a new mapping, which
 * may put questions to the user through the host. A completed mapping holds the catalog's vehicle
 * id beside the car id, and later requests compare against them to decide whether to start again.
 * The lookup also runs the other way, from a vehicle chosen in the catalog to a car.
 */
#include "estimates/aftermarket/AftermarketNavigator.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "resources/kez/AftermarketResources.h"

namespace kez {

using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::checkResult;
using platform::com::sameObject;

namespace {

CatalogElementType typeOf(ICatalogElement* element)
{
    CatalogElementType type{};
    checkResult(element->get_elementType(&type), element, ICatalogElement::iid);
    return type;
}

// A missing collection counts as empty, so callers need no null test before counting.
LONG countOf(IDataCollection* items)
{
    LONG count = 0;
    if (items)
        checkResult(items->get_Count(&count), items, IDataCollection::iid);
    return count;
}

ComPtr<IQSQuery> queryAt(IDataCollection* items, LONG position)
{
    ComPtr<IQSData> data;
    checkResult(items->get_Item(position, data.out()), items, IDataCollection::iid);
    return data ? data.as<IQSQuery>() : ComPtr<IQSQuery>();
}

ComPtr<ICatalogElement> choose(ICatalogElement* element, IQSQuery* query)
{
    ComPtr<ICatalogElement> next;
    checkResult(element->put(query, next.out()), element, ICatalogElement::iid);
    return next;
}

}  // namespace

void AftermarketNavigator::vehicleChanged()
{
    backList_.clear();
    currentElement_.reset();
    catalogVehicleId_ = 0;
    mappedCarId_ = 0;
    vehicleText_.clear();
}

// Only the last entry is compared: showing A, B, A records all three, while showing A twice in a
// row records it once.
void AftermarketNavigator::noteShown()
{
    if (backList_.empty() || !sameObject(backList_.back().get(), currentElement_.get()))
        backList_.push_back(currentElement_);
}

// With A, B, C recorded, C is dropped, B becomes current and is dropped too, leaving A; noteShown
// then records B again when it is shown.
bool AftermarketNavigator::back()
{
    if (backList_.size() < 2)
        return false;
    backList_.pop_back();
    currentElement_ = backList_.back();
    backList_.pop_back();
    return true;
}

bool AftermarketNavigator::mapCurrentVehicle(std::int32_t carId)
{
    try {
        // A different car throws away what was shown, but only while remapArmed_ is set. After
        // newMapping has given up on a car, the user's own choosing in the catalog must survive a
        // differing id.
        if (carId != mappedCarId_ && currentElement_ && remapArmed_) {
            backList_.clear();
            currentElement_.reset();
            catalogVehicleId_ = 0;
            vehicleText_.clear();
            mappedCarId_ = carId;
        } else if (catalogVehicleId_ == 0 && currentElement_ &&
                   host_.estimateCatalogVehicleId() != 0) {
            // The estimate names a catalog vehicle but none is held here. Dropping the element
            // makes the test below fail, so newMapping runs.
            backList_.clear();
            currentElement_.reset();
        } else if (catalogVehicleId_ != 0 && currentElement_) {
            // At the year, make or model lists a vehicle is being chosen anew, so the old id no
            // longer holds. The element stays, and the call still answers true.
            CatalogElementType type = typeOf(currentElement_.get());
            if (type == VehicleYears || type == VehicleMfgs || type == VehicleModels)
                catalogVehicleId_ = 0;
        }
        if (catalogVehicleId_ != 0 || currentElement_) {
            keepAlive();
            return true;
        }
    } catch (const ComError& error) {
        host_.report({IDS_AFT_MAPPING_FAILED, comFailureText(error)});
        return false;
    }
    try {
        return newMapping(carId);
    } catch (const ComError& error) {
        host_.report({IDS_AFT_MAPPING_FAILED, error.error() == kVehicleNotFound
                                                  ? "Vehicle not found"
                                                  : comFailureText(error)});
        return false;
    }
}

bool AftermarketNavigator::newMapping(std::int32_t carId)
{
    // The catalog vehicle id is 0 on entry, so the estimate's vehicle is used just when no car is
    // given; a given car goes to get_Vehicle.
    if (carId == 0)
        catalogVehicleId_ = host_.estimateCatalogVehicleId();
    if (catalogVehicleId_ != 0)
        checkResult(catalog_->get_QSVehicle(catalogVehicleId_, currentElement_.out()),
                    catalog_.get(), ICatalog::iid);
    else
        checkResult(catalog_->get_Vehicle(carId, currentElement_.out()), catalog_.get(),
                    ICatalog::iid);
    if (!currentElement_)
        throw ComError(E_POINTER);
    checkResult(currentElement_->start(currentItems_.out()), currentElement_.get(),
                ICatalogElement::iid);
    LONG count = countOf(currentItems_.get());
    // With nothing offered for the car, mapping starts again with car 0. The save question must
    // precede clearCurrentCar, and declining it ends the attempt. remapArmed_ stays off until
    // complete sets it, and the inner call reports its own COM errors.
    if (count == 0) {
        currentElement_.reset();
        mappedCarId_ = 0;
        if (!host_.confirmSave())
            return false;
        host_.clearCurrentCar();
        vehicleChanged();
        remapArmed_ = false;
        return mapCurrentVehicle(0);
    }
    if (count == 1) {
        ComPtr<IQSQuery> query = queryAt(currentItems_.get(), 1);
        currentElement_ = choose(currentElement_.get(), query.get());
        complete(carId);
        return true;
    }
    // For other element types the element and its items are left current for the user to choose
    // from. complete has not run, so the mapping is still open.
    CatalogElementType type = typeOf(currentElement_.get());
    if (type != BRVehicleMapping && type != QSVehicleMapping && type != AAIAVehicleMapping)
        return true;
    // Each round asks one question and moves on by the answer until the part categories are
    // reached. An accepted answer of 0 or below picks nothing, so the same element is read and
    // asked again.
    while (currentElement_ && typeOf(currentElement_.get()) != NavigationPartCategories) {
        LONG chosen = 0;
        if (!host_.chooseMapping(currentItems_.get(), chosen))
            return false;
        if (chosen > 0) {
            LONG n = countOf(currentItems_.get());
            for (LONG i = 1; i <= n; ++i) {
                ComPtr<IQSQuery> query = queryAt(currentItems_.get(), i);
                LONG value = 0;
                if (query && SUCCEEDED(query->get_value(&value)) && value == chosen)
                    currentElement_ = choose(currentElement_.get(), query.get());
            }
        }
        checkResult(currentElement_->get(currentItems_.out()), currentElement_.get(),
                    ICatalogElement::iid);
    }
    complete(carId);
    return true;
}

void AftermarketNavigator::complete(std::int32_t carId)
{
    // remapArmed_ is set last, so a COM failure on the way leaves it as it was. Only the element
    // moves to the part groups; currentItems_ is not refreshed here.
    vehicleDescription();
    mappedCarId_ = carId;
    checkResult(catalog_->getPartGroups(currentElement_.out()), catalog_.get(), ICatalog::iid);
    remapArmed_ = true;
}

std::string AftermarketNavigator::vehicleDescription()
{
    LONG id = 0;
    Bstr text;
    // The members change only after the call has succeeded, so the id and the text stay a pair.
    checkResult(catalog_->getQSVehicleInfo(&id, text.out()), catalog_.get(), ICatalog::iid);
    catalogVehicleId_ = id;
    vehicleText_ = text.ansi();
    return vehicleText_;
}

bool AftermarketNavigator::carryCatalogVehicle(bool keepGoingOnCancel)
{
    if (mappedCarId_ != 0 || catalogVehicleId_ == 0)
        return true;
    if (!carForCatalogVehicle(keepGoingOnCancel))
        return false;
    // A true answer does not promise a car: when none was found or picked, mappedCarId_ is 0 and
    // the current car is left alone.
    if (mappedCarId_ != 0)
        host_.makeCarCurrent(mappedCarId_);
    return true;
}

bool AftermarketNavigator::carForCatalogVehicle(bool keepGoingOnCancel)
{
    // Cleared first, so a failure or a cancelled choice cannot leave an earlier car id behind. The
    // lookup uses its own element and items, and what is on show stays.
    mappedCarId_ = 0;
    try {
        ComPtr<ICatalogElement> element;
        checkResult(catalog_->getBRIMOLTId(element.out()), catalog_.get(), ICatalog::iid);
        if (!element)
            throw ComError(E_POINTER);
        ComPtr<IDataCollection> items;
        checkResult(element->start(items.out()), element.get(), ICatalogElement::iid);
        LONG count = countOf(items.get());
        if (count == 0) {
            host_.report({IDS_AFT_NO_CAR, ""});
            return true;
        }
        if (count == 1) {
            LONG value = 0;
            if (ComPtr<IQSQuery> query = queryAt(items.get(), 1))
                checkResult(query->get_value(&value), query.get(), IQSQuery::iid);
            mappedCarId_ = value;
            return true;
        }
        LONG chosen = 0;
        if (!host_.chooseMapping(items.get(), chosen))
            return keepGoingOnCancel;
        mappedCarId_ = chosen > 0 ? chosen : 0;
        return true;
    } catch (const ComError& error) {
        host_.report({IDS_AFT_CAR_LOOKUP_FAILED, comFailureText(error)});
        return false;
    }
}

bool AftermarketNavigator::search(const std::string& text)
{
    try {
        ComPtr<ICatalogElement> found;
        checkResult(catalog_->getPartTypeBySearch(Bstr::fromAnsi(text).get(), found.out()),
                    catalog_.get(), ICatalog::iid);
        if (!found)
            throw ComError(E_POINTER);
        // The result becomes current before its items are counted, so an empty search replaces the
        // element too; callers must go by the answer.
        currentElement_ = found;
        checkResult(found->start(currentItems_.out()), found.get(), ICatalogElement::iid);
        if (countOf(currentItems_.get()) != 0)
            return true;
        host_.report({IDS_AFT_SEARCH_EMPTY, ""});
    } catch (const ComError& error) {
        host_.report({IDS_AFT_SEARCH_FAILED, comFailureText(error)});
    }
    return false;
}

// The catalog forgets its vehicle when its supplier session restarts. It cannot be brought back
// by id (the catalog's vehicle element ignores it and would choose its first year), so a
// catalog without a vehicle leaves the choice to the user again.
void AftermarketNavigator::keepAlive()
{
    if (catalogVehicleId_ <= 0)
        return;
    LONG id = 0;
    Bstr text;
    checkResult(catalog_->getQSVehicleInfo(&id, text.out()), catalog_.get(), ICatalog::iid);
    // The element is kept; if the estimate names a vehicle, the next mapCurrentVehicle drops it
    // and maps afresh.
    if (id == 0)
        catalogVehicleId_ = 0;
}

}  // namespace kez
