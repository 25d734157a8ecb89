/*
 * Answers catalog calls from maps and fields that a test fills beforehand. The test builds
 * elements with add, which can link an entry to the element its choice leads to, and places them
 * in the catalog's fields. A caller then gets an element from the catalog, reads its items and
 * passes a chosen one to put to reach the next element. Elements are shared rather than copied, so
 * the same element can be reached by several ways. Failures are set through fields too.
 */
#pragma once
// A catalog of the test's own: elements with fixed entries, choices leading to other elements,
// and a root object whose vehicles and current vehicle the test sets.

#include <map>
#include <string>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"

namespace kez::test {

using namespace platform::com;

class FakeElement : public DispatchImpl<ICatalogElement> {
public:
    using Interfaces = InterfaceList<ICatalogElement>;

    CatalogElementType type = VehicleYears;
    std::string title;
    ComPtr<ComObject<CDataCollection>> items = makeObject<CDataCollection>();
    std::map<LONG, ComPtr<ICatalogElement>> next;  // by the chosen entry's value

    // An entry added without a target is still listed, but choosing it makes put fail with
    // E_INVALIDARG unless another entry of the same value has one. A second target for the same
    // value replaces the first.
    void add(const char* text, LONG value, ComPtr<ICatalogElement> to = {})
    {
        items->addItem(Bstr::fromAnsi(text), value, QueryTypeUnknown);
        if (to)
            next[value] = to;
    }

    HRESULT get(IDataCollection** out) override { return hand(out); }
    HRESULT start(IDataCollection** out) override { return hand(out); }
    HRESULT put(IQSQuery* chosen, ICatalogElement** out) override
    {
        LONG value = 0;
        chosen->get_value(&value);
        auto it = next.find(value);
        if (it == next.end())
            return E_INVALIDARG;
        *out = ComPtr<ICatalogElement>(it->second).detach();
        return S_OK;
    }
    HRESULT get_title(BSTR* out) override
    {
        *out = Bstr::fromAnsi(title).detach();
        return S_OK;
    }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        *out = type;
        return S_OK;
    }

private:
    // The temporary takes a reference and detach leaves it to the caller, who must release it,
    // while the element keeps its own. Callers all get the same collection, so later calls to add
    // show in it.
    HRESULT hand(IDataCollection** out)
    {
        *out = ComPtr<IDataCollection>(items.get()).detach();
        return S_OK;
    }
};

class FakeCatalog : public DispatchImpl<ICatalog> {
public:
    using Interfaces = InterfaceList<ICatalog>;

    std::map<LONG, ComPtr<ICatalogElement>> vehicles;    // by car id (0: the years)
    std::map<LONG, ComPtr<ICatalogElement>> qsVehicles;  // by catalog vehicle id
    ComPtr<ICatalogElement> partGroups;
    ComPtr<ICatalogElement> cars;  // the Kez cars of the current vehicle
    std::map<std::string, ComPtr<ICatalogElement>> searches;
    // A failing code here is what getBRIMOLTId returns in place of cars.
    HRESULT carFailure = S_OK;
    LONG currentVehicle = 0;
    // Makes get_Vehicle fail before it looks at the id; get_QSVehicle is not affected.
    HRESULT vehicleFailure = S_OK;
    // Counts every request, including those for ids the test did not set.
    int qsVehicleCalls = 0;

    HRESULT get_Vehicle(LONG id, ICatalogElement** out) override
    {
        if (FAILED(vehicleFailure))
            return vehicleFailure;
        // operator[] adds an empty entry for an unknown id, so the caller gets S_OK with a null
        // element rather than an error.
        return hand(vehicles[id], out);
    }
    HRESULT get_QSVehicle(LONG id, ICatalogElement** out) override
    {
        ++qsVehicleCalls;
        return hand(qsVehicles[id], out);
    }
    HRESULT getQSVehicleInfo(LONG* id, BSTR* text) override
    {
        *id = currentVehicle;
        *text = Bstr::fromAnsi(currentVehicle ? "2004 Kestrel 2.0L" : "").detach();
        return S_OK;
    }
    HRESULT getPartGroups(ICatalogElement** out) override { return hand(partGroups, out); }

    HRESULT initialize(BSTR, LONG, LONG) override { return S_OK; }
    HRESULT getPartTypes(BSTR, ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT getPartTypeBySearch(BSTR text, ICatalogElement** out) override
    {
        // The text must equal a key exactly, case included; an unknown text gives S_OK and a null
        // element, as with the vehicles.
        return hand(searches[Bstr::copyOf(text).ansi()], out);
    }
    HRESULT getBRIMOLTId(ICatalogElement** out) override
    {
        return FAILED(carFailure) ? carFailure : hand(cars, out);
    }
    // From here on the calls report E_NOTIMPL and leave their out-parameters unwritten.
    HRESULT get_stockIndicatorFlag(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ReleaseDate(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ReleaseVersion(LONG*) override { return E_NOTIMPL; }
    HRESULT put_storeNumber(LONG) override { return E_NOTIMPL; }
    HRESULT get_storeNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT get_AAIAVehicle(LONG, ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT getSpecifications(ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT get_AllowImages(signed char*) override { return E_NOTIMPL; }
    HRESULT put_AllowImages(signed char) override { return E_NOTIMPL; }
    HRESULT ResetAppQuestionStore() override { return E_NOTIMPL; }
    HRESULT get_CatalogPickList(BSTR, IDataCollection**) override { return E_NOTIMPL; }
    HRESULT CheckStoreID(LONG, LONG*) override { return E_NOTIMPL; }

private:
    static HRESULT hand(const ComPtr<ICatalogElement>& element, ICatalogElement** out)
    {
        *out = ComPtr<ICatalogElement>(element).detach();
        return S_OK;
    }
};

}  // namespace kez::test
