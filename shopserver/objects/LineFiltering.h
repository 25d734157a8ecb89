#pragma once
// The catalog's line-filter configurations as BRiShop hands them to shop-management systems: a
// store (the list of configurations, the active one, new, copied and deleted configurations,
// and a switch for filtering as a whole) and one configuration (its part types, the catalogs of
// a part type with their states, and whether a part of an item list is shown). Both are thin
// layers over the catalog library's objects and keep no configuration data of their own.
//
// A configuration the store hands out is always active and made the catalog's active one. A
// store or configuration that a client creates directly has no catalog object: its members
// that need one answer E_POINTER.

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

class rUVIRLineFiltering : public platform::com::DispatchImpl<IiSHOPLineFiltering>,
                           public platform::com::DispatchImpl<IQSiSHOPLineFiltering>,
                           public platform::com::DispatchImpl<IQSiSHOPLineFiltering2>,
                           public platform::com::SupportErrorInfoImpl<IQSiSHOPLineFiltering> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPLineFiltering, ISupportErrorInfo,
                                                    IQSiSHOPLineFiltering, IQSiSHOPLineFiltering2>;
    static constexpr CLSID clsid = CLSID_rUVIRLineFiltering;

    ~rUVIRLineFiltering();

    // Holds the catalog's configuration (the reference passes to this object) and the flag.
    void attach(platform::com::ComPtr<ILineFilter> filter, bool active);
    // The catalogs of the part type that the item's value names.
    virtual HRESULT catalogsForNavItem(IiSHOPNavItem* item, IiSHOPNavSet** catalogs);
    void releaseFilter() { filter_.reset(); }

    HRESULT get_Name(BSTR* name) override;
    HRESULT get_PartTypes(IiSHOPNavSet** partTypes) override;
    HRESULT get_CatalogsForPartType(LONG partType, IiSHOPNavSet** catalogs) override;
    // Only the states 1, 2 and 4 reach the catalog; others answer E_FAIL.
    HRESULT put_CatalogState(LONG partType, LONG catalog, LONG state) override;
    // Every part is shown while the configuration is not active; otherwise the catalog judges
    // the current item's part type and catalog. An item list without a current item answers
    // its own error, a source that is no item list E_INVALIDARG.
    HRESULT get_ShowPart(IDispatch* items, VARIANT_BOOL* show) override;
    HRESULT get_ReadOnly(VARIANT_BOOL* readOnly) override;

private:
    platform::com::ComPtr<ILineFilter> filter_;
    bool active_ = false;
};

class rUVIRLineFilteringStore
    : public platform::com::DispatchImpl<IiSHOPLineFilteringStore>,
      public platform::com::DispatchImpl<IQSiSHOPLineFilteringStore>,
      public platform::com::DispatchImpl<IQSiSHOPLineFilteringStore2>,
      public platform::com::SupportErrorInfoImpl<IQSiSHOPLineFilteringStore,
                                                 IQSiSHOPLineFilteringStore2> {
public:
    using Interfaces =
        platform::com::InterfaceList<IiSHOPLineFilteringStore, ISupportErrorInfo,
                                     IQSiSHOPLineFilteringStore, IQSiSHOPLineFilteringStore2>;
    static constexpr CLSID clsid = CLSID_rUVIRLineFilteringStore;

    // The catalog's configuration list, held with one reference; null leaves none.
    void setConfigList(ILineFilterConfigList* list) { list_ = list; }

    HRESULT get_Configurations(IiSHOPNavSet** configurations) override;
    HRESULT get_Configuration(IiSHOPNavItem* item, IiSHOPLineFiltering** configuration) override;
    HRESULT put_ActiveConfiguration(IiSHOPLineFiltering* configuration) override;
    HRESULT get_ActiveConfiguration(IiSHOPLineFiltering** configuration) override;
    HRESULT NewConfiguration(BSTR name, IiSHOPLineFiltering** configuration) override;
    HRESULT get_Enabled(VARIANT_BOOL* enabled) override;
    // Exactly VARIANT_TRUE enables filtering; anything else disables it and clears the
    // catalog's active configuration.
    HRESULT put_Enabled(VARIANT_BOOL enabled) override;
    HRESULT DeleteConfiguration(BSTR name) override;

    HRESULT get_Configuration(IiSHOPNavItem* item, IQSiSHOPLineFiltering** configuration) override;
    HRESULT put_ActiveConfiguration(IQSiSHOPLineFiltering* configuration) override;
    HRESULT get_ActiveConfiguration(IQSiSHOPLineFiltering** configuration) override;
    HRESULT NewConfiguration(BSTR name, IQSiSHOPLineFiltering** configuration) override;
    // The names go to the catalog in the order given, first to first (the original's name, then
    // the copy's), although the catalog's own declaration takes the copy's name first.
    HRESULT CopyConfiguration(BSTR oldName, BSTR newName,
                              IQSiSHOPLineFiltering** configuration) override;

private:
    // The catalog's configurations element.
    HRESULT configurations(platform::com::ComPtr<ICatalogElement>& element);
    // Makes the catalog's configuration (an ILineFilter) active and hands out an object for it.
    HRESULT makeActive(IUnknown* chosen, IiSHOPLineFiltering** configuration);

    platform::com::ComPtr<ILineFilterConfigList> list_;
    bool enabled_ = false;
};

}  // namespace kez::shop
