#pragma once
// The navigation elements: one pick list of a catalog walk each (years, makes, models, engines,
// vehicle mappings, part categories, part groups, part types, supplier questions). The bridge
// makes and fills them; a client reads the list with `get` and hands back its choice with `put`,
// which asks the bridge for the next element. The walk's state lives in the bridge: an element
// holds only its list and a counted reference to the bridge.
//
// Late-bound callers reach no member of an element: clients call them through their vtables.

#include <string>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PennicorBridge.h"
#include "catalog/pennicor/VehicleCandidates.h"
#include "platform/com/Variant.h"

// What every element holds: its list, the bridge and its element type.
class ICatalogElementImpl {
public:
    explicit ICatalogElementImpl(CatalogElementType type) : elementType_(type) {}

    // Takes a counted reference to the bridge (E_INVALIDARG for none), giving back the one held.
    HRESULT takeBridge(IPennicorBridge* bridge);
    // A new, empty list; `ensureCollection` makes one only when there is none yet.
    HRESULT newCollection();
    HRESULT ensureCollection();
    HRESULT addItem(const std::u16string& text, LONG value, QueryType type);

    CDataCollection* collection() const { return collection_.get(); }
    IPennicorBridge* bridge() const { return bridge_.get(); }

protected:
    HRESULT handOutCollection(IDataCollection** out) const;

    platform::com::ComPtr<platform::com::ComObject<CDataCollection>> collection_;
    BRReusable::counted_ref<IPennicorBridge> bridge_;
    CatalogElementType elementType_;
};

namespace qscatalog {

// IDispatch of an element: no name is known and no member is reached.
template <class I>
class ElementDispatch : public platform::com::DispatchImpl<I, kDispatchRules> {
public:
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT*) override
    {
        if (!params)
            return DISP_E_BADVARTYPE;
        if (params->cArgs > 0)
            return DISP_E_BADPARAMCOUNT;
        if (result)
            VariantClear(result);
        return DISP_E_MEMBERNOTFOUND;
    }
};

// An element's number from a row's text: leading blanks, a sign and digits; 0 without digits.
LONG numberOf(const std::u16string& text);

}  // namespace qscatalog

// The members all element classes share. Derived gives kTitle, kType and, for the put step,
// `HRESULT choose(IQSQuery*, ICatalogElement**)`.
//   kCollectionFirst: `get` tests the collection before the out-argument;
//   kStartChecksOut: `start` tests the out-argument before passing on to `get`.
template <class Own, class Derived>
class CatalogElementBase : public qscatalog::ElementDispatch<Own>,
                           public platform::com::ProvideClassInfoImpl<Derived>,
                           public platform::com::SupportErrorInfoImpl<Own>,
                           public ICatalogElementImpl {
public:
    using Interfaces =
        platform::com::InterfaceList<Own, IProvideClassInfo, ISupportErrorInfo>;
    static constexpr bool kCollectionFirst = false;
    static constexpr bool kStartChecksOut = false;

    CatalogElementBase() : ICatalogElementImpl(Derived::kType) {}

    static const platform::com::CoclassDesc& coclass()
    {
        return *qscatalog::classNamed(Derived::kClassName).coclass;
    }

    HRESULT get(IDataCollection** out) override
    {
        if (Derived::kCollectionFirst && !collection_)
            return E_INVALIDARG;
        return handOutCollection(out);
    }
    HRESULT start(IDataCollection** out) override
    {
        if (Derived::kStartChecksOut && !out)
            return E_POINTER;
        return get(out);
    }
    HRESULT get_title(BSTR* out) override
    {
        if (!out)
            return E_POINTER;
        *out = SysAllocString(Derived::kTitle);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        if (!out)
            return E_POINTER;
        *out = elementType_;
        return S_OK;
    }
    HRESULT put(IQSQuery* entry, ICatalogElement** out) override
    {
        if (!out)
            return E_POINTER;
        if (!entry || !bridge_)
            return E_INVALIDARG;
        return static_cast<Derived*>(this)->choose(entry, out);
    }
};

// Reads the entry's value (and text) for a put step; failures come back unchanged.
HRESULT entryValue(IQSQuery* entry, LONG& value);
HRESULT entryValueAndText(IQSQuery* entry, LONG& value, std::u16string& text);

#define QSCATALOG_ELEMENT_NAMES(Class, Type, Title, Clsid)                                   \
    static constexpr const char* kClassName = #Class;                                        \
    static constexpr CatalogElementType kType = Type;                                        \
    static constexpr const char16_t* kTitle = Title;                                         \
    static constexpr CLSID clsid = guid(Clsid);

class CVehicleYears : public CatalogElementBase<IVehicleYears, CVehicleYears> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleYears, VehicleYears, u"Select a Year",
                            "52D769F5-6610-4018-ADF8-01CB69BDD3F4")
    static constexpr bool kCollectionFirst = true;
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CVehicleMakes : public CatalogElementBase<IVehicleMfgs, CVehicleMakes> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleMakes, VehicleMfgs, u"Select a Make",
                            "F2A21A17-EC6D-4322-B038-8B7B7D4D7498")
    static constexpr bool kCollectionFirst = true;
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Triples& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CVehicleModels : public CatalogElementBase<IVehicleModels, CVehicleModels> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleModels, VehicleModels, u"Select a Model",
                            "43CD1894-20A7-4753-9B68-96C4E66D18E0")
    static constexpr bool kCollectionFirst = true;
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CVehicleEngines : public CatalogElementBase<IVehicleEngines, CVehicleEngines> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleEngines, VehicleEngines, u"Select an Engine",
                            "66F6B02D-452A-4908-B4DE-924B079AC506")
    static constexpr bool kCollectionFirst = true;
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CVehicleMapping : public CatalogElementBase<IVehicleMapping, CVehicleMapping> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleMapping, BRVehicleMapping, u"Vehicle Mapping",
                            "4477E0B2-B14B-4423-8F8A-EFC302196208")
    static constexpr bool kCollectionFirst = true;
    static constexpr bool kStartChecksOut = true;
    // One entry: the vehicle the bridge holds.
    HRESULT fill(IPennicorBridge* bridge, LONG value, const std::u16string& text);
    // One entry per candidate, valued by its sequence number.
    HRESULT fillCandidates(IPennicorBridge* bridge, const std::vector<VehicleCandidate>& list);
    // The entry, then the bridge, then the out-argument.
    HRESULT put(IQSQuery* entry, ICatalogElement** out) override;
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

// The end of a walk from an AAIA code or to car ids: the client takes the chosen entry's value.
template <class Own, class Derived>
class FinalMapping : public CatalogElementBase<Own, Derived> {
public:
    HRESULT put(IQSQuery* entry, ICatalogElement** out) override
    {
        if (!entry)
            return E_INVALIDARG;
        return out ? E_UNEXPECTED : E_POINTER;
    }
    HRESULT choose(IQSQuery*, ICatalogElement**) { return E_UNEXPECTED; }
};

class CVehicleMappingAAIA : public FinalMapping<IQSAAIAVehicleMapping, CVehicleMappingAAIA> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleMappingAAIA, BRVehicleMapping, u"Vehicle Mapping",
                            "D92B88FB-8CB4-4B59-B676-2F0474DEA3FD")
    // One entry; the list is made on first use. This element never holds the bridge.
    HRESULT addVehicle(LONG value, const std::u16string& text);
};

class CVehicleMappingBR : public FinalMapping<IBRVehicleMapping, CVehicleMappingBR> {
public:
    QSCATALOG_ELEMENT_NAMES(CVehicleMappingBR, BRVehicleMapping, u"BRIMOLT Vehicle Mapping",
                            "DBC60B65-7139-4E83-BE0F-C012F2B4F615")
    // One entry per vehicle: its car id and description.
    HRESULT fill(IPennicorBridge* bridge, std::vector<CVehicleInfo> vehicles);
};

class CPartCategories : public CatalogElementBase<IPartCategories, CPartCategories> {
public:
    QSCATALOG_ELEMENT_NAMES(CPartCategories, NavigationPartCategories, u"Select a Part Category",
                            "9FD0B480-042A-4C80-BCDF-40F78FE31D79")
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CPartGroups : public CatalogElementBase<IPartGroups, CPartGroups> {
public:
    QSCATALOG_ELEMENT_NAMES(CPartGroups, NavigationPartGroups, u"Select a Part Group",
                            "77847C03-F515-4588-AB27-E221354C2499")
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Triples& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CComponents : public CatalogElementBase<IComponents, CComponents> {
public:
    QSCATALOG_ELEMENT_NAMES(CComponents, NavigationPartTypes, u"Select a Part Type",
                            "49C0FB40-1118-43CB-81EA-ED8AD06251AD")
    static constexpr const char16_t* kNoData =
        u"No Data Available.  Back up and make a different selection";
    // Part types in capitals, each row's second text valued by its third; without rows, the one
    // entry kNoData valued -1.
    HRESULT fill(IPennicorBridge* bridge, const CPennicorDataSource::Quads& rows);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

class CConditions : public CatalogElementBase<IConditions, CConditions> {
public:
    QSCATALOG_ELEMENT_NAMES(CConditions, NavigationAppQuestions, u"Answer this Question",
                            "50059F3B-04BA-4448-8B73-283DCB7BF47F")
    // Takes the bridge and appends one answer, making the list on first use.
    HRESULT addAnswer(IPennicorBridge* bridge, const std::u16string& text,
                      const std::u16string& valueText);
    HRESULT choose(IQSQuery* entry, ICatalogElement** out);
};

// Hands out a new element as the caller's ICatalogElement reference.
template <class T>
HRESULT handOutElement(const platform::com::ComPtr<platform::com::ComObject<T>>& element,
                       ICatalogElement** out)
{
    return element->QueryInterface(ICatalogElement::iid, reinterpret_cast<void**>(out));
}
