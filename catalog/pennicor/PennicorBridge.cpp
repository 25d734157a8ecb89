#include "catalog/pennicor/PennicorBridge.h"

#include <new>

IPennicorBridge* IPennicorBridge::share()
{
    if (count() > 0) {
        addRef();
        return this;
    }
    return clone();
}

CPennicorBridge::CPennicorBridge(const CPennicorBridge& other)
    : IPennicorBridge(other),
      dataSource_(other.dataSource_),
      category_(other.category_),
      partGroup_(other.partGroup_),
      partType_(other.partType_),
      pendingSearch_(other.pendingSearch_),
      answers_(other.answers_)
{
}

IPennicorBridge* CPennicorBridge::clone()
{
    auto* copy = new (std::nothrow) CPennicorBridge(*this);
    if (copy)
        copy->addRef();
    return copy;
}

HRESULT CPennicorBridge::initialize() { return dataSource_.Open(); }

HRESULT CPennicorBridge::ReleaseDate(std::u16string& text) { return dataSource_.ReleaseDate(text); }

HRESULT CPennicorBridge::getSuppliers(std::vector<std::u16string>& names)
{
    return dataSource_.Suppliers(names);
}

HRESULT CPennicorBridge::getSupplier(std::u16string& name) { return dataSource_.GetSupplier(name); }

HRESULT CPennicorBridge::setSupplier(const std::u16string& name)
{
    return dataSource_.SetSupplier(name);
}

HRESULT CPennicorBridge::getVehicleId(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = vehicle_.vehicleId();
    return S_OK;
}

HRESULT CPennicorBridge::getVehicleText(std::u16string& text)
{
    text = vehicle_.text();
    return S_OK;
}

HRESULT CPennicorBridge::hasEngine(bool* result)
{
    if (!result)
        return E_POINTER;
    *result = vehicle_.hasEngine();
    return S_OK;
}

HRESULT CPennicorBridge::notImplemented(void*) { return E_NOTIMPL; }

// The navigation steps hand out elements, which come with their classes.
namespace {

HRESULT elementNotYetOffered(ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    return E_NOTIMPL;
}

}  // namespace

HRESULT CPennicorBridge::AAIAVehicle(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::vehicleForCarIds(std::vector<std::int32_t>, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::Vehicle(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getBRIMOLTId(ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectYear(std::int32_t, const std::u16string&, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectMake(std::int32_t, const std::u16string&, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectModel(std::int32_t, const std::u16string&,
                                     ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectEngine(std::int32_t, const std::u16string&,
                                      ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectCandidate(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectCategory(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectPartGroup(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::selectComponent(const std::u16string&, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::answerQuestion(std::int32_t, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getEngines(ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getPartGroups(ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getPartsOrConditions(ICatalogElement** element, bool)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getPartTypes(const std::u16string&, ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::getGroupPartTypes(ICatalogElement** element)
{
    return elementNotYetOffered(element);
}

HRESULT CPennicorBridge::configurations(ICatalogElement** element)
{
    return elementNotYetOffered(element);
}
