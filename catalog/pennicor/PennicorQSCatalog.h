/*
 * Joins three dual interfaces in one COM object, with a DispatchImpl base for each to supply its
 * IDispatch part. The Interfaces list names what the object offers, and coclass() supplies its
 * description from the table in QSCatalogLibrary.cpp. An object is built in two steps: the
 * constructor leaves it without a bridge, then finalConstruct makes one and can report failure,
 * which a constructor could do only by throwing. Calls that need the bridge come after that.
 */
#pragma once
// The catalog's root object ("QSCatalogLibrary.QSCatalog"): ICatalog, ILineFilterConfigList and
// IPartsBuyersGuide, each offered member forwarded to one bridge operation, the others
// E_NOTIMPL. It keeps no catalog state of its own, only one count on its bridge.

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PennicorBridge.h"

// ICatalog, ILineFilterConfigList and IPartsBuyersGuide each bring their own IDispatch, so a
// conversion of this class to IDispatch has to go through one of them by name. Rich error
// information is declared for ICatalog alone.
class CPennicorQSCatalog
    : public platform::com::DispatchImpl<ICatalog, qscatalog::kDispatchRules>,
      public platform::com::DispatchImpl<ILineFilterConfigList, qscatalog::kDispatchRules>,
      public platform::com::DispatchImpl<IPartsBuyersGuide, qscatalog::kDispatchRules>,
      public platform::com::ProvideClassInfoImpl<CPennicorQSCatalog>,
      public platform::com::SupportErrorInfoImpl<ICatalog> {
public:
    using Interfaces = platform::com::InterfaceList<ICatalog, ILineFilterConfigList,
                                                    IPartsBuyersGuide, IProvideClassInfo,
                                                    ISupportErrorInfo>;
    // The same value stands in the CPennicorQSCatalog row of classRows; the two must stay equal,
    // or the described class and this one would have different identities.
    static constexpr CLSID clsid = guid("63710097-D933-4062-BCA9-D090EBA00098");
    static const platform::com::CoclassDesc& coclass();

    // Leaves bridge_ empty, the state finalConstruct tests for.
    CPennicorQSCatalog() = default;
    // Makes the bridge (with its unopened data source); E_OUTOFMEMORY when it cannot.
    HRESULT finalConstruct();

    // ICatalog
    HRESULT get_Vehicle(LONG brimoltId, ICatalogElement** ppitfVal) override;
    HRESULT initialize(BSTR path, LONG storeNumber, LONG chainPin) override;
    HRESULT getQSVehicleInfo(LONG* qsId, BSTR* qsText) override;
    HRESULT getPartGroups(ICatalogElement** ppitfPartGroups) override;
    HRESULT getPartTypes(BSTR searchTerm, ICatalogElement** ppitfPartTypes) override;
    HRESULT getPartTypeBySearch(BSTR searchTerm, ICatalogElement** ppitfNewCatalogELement) override;
    HRESULT getBRIMOLTId(ICatalogElement** ppitfMappings) override;
    HRESULT get_stockIndicatorFlag(LONG* pbVal) override;
    HRESULT get_ReleaseDate(BSTR* pbstrVal) override;
    HRESULT get_ReleaseVersion(LONG* pVal) override;
    // qsId has no effect on the vehicle returned.
    HRESULT get_QSVehicle(LONG qsId, ICatalogElement** ppitfVal) override;
    HRESULT put_storeNumber(LONG value) override;
    HRESULT get_storeNumber(LONG* pStoreNumber) override;
    HRESULT get_AAIAVehicle(LONG AAIAId, ICatalogElement** ppitfVal) override;
    HRESULT getSpecifications(ICatalogElement** ppitfSpecifications) override;
    HRESULT get_AllowImages(signed char* pbImages) override;
    HRESULT put_AllowImages(signed char value) override;
    HRESULT ResetAppQuestionStore() override;
    HRESULT get_CatalogPickList(BSTR bstrPartNumber, IDataCollection** ppitfCatalogList) override;
    HRESULT CheckStoreID(LONG storeId, LONG* pbVal) override;

    // ILineFilterConfigList
    HRESULT get_configurations(ICatalogElement** ppitfReturnedConfigurations) override;
    HRESULT deleteConfiguration(BSTR bstrConfigurationName) override;
    HRESULT newConfiguration(BSTR bstrConfigurationName,
                             ICatalogElement** ppitfReturnedConfiguration) override;
    HRESULT get_activeConfiguration(BSTR* pbstrName) override;
    HRESULT put_activeConfiguration(BSTR name) override;
    HRESULT copyConfiguration(BSTR bstrNewConfigurationName, BSTR bstrOldConfigurationName,
                              ICatalogElement** ppitfReturnedConfiguration) override;

    // IPartsBuyersGuide
    HRESULT getPBGPartTypes(ICatalogElement** ppitfPartTypes) override;
    HRESULT getPBGCatalogs(ICatalogElement** ppitfCatalogs) override;
    HRESULT getPBGPartNumbers(BSTR bstrSearchTerm, ICatalogElement** ppitfCatalogs) override;

    // Lends the pointer without adding a count: null before finalConstruct has succeeded, and to
    // be counted by a caller that keeps it longer than this object.
    IPennicorBridge* bridge() const { return bridge_.get(); }

private:
    // Set once, by finalConstruct, and not replaced afterwards; its count is given up when the
    // catalog object is destroyed.
    BRReusable::counted_ref<IPennicorBridge> bridge_;
};
