#pragma once
// The four server coclasses a shop-management system creates: the maker's repair and parts
// servers and the parent firm's catalog and repair servers. Each owns one implementation
// (ServerImpl.h), makes a new one at every Open, deletes it at Close, and passes every other
// member to one of its operations.
//
// Before the first Open (and after Close) those members answer E_UNEXPECTED; after an Open that
// refused its client, E_ACCESSDENIED. No exception leaves a member: a COM error becomes its
// HRESULT, anything else E_FAIL (E_OUTOFMEMORY), each with error information whose source is the
// implementation's class identifier.

#include <memory>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/ServerImpl.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

// What the four coclasses share: the implementation and the gate in front of it.
class ServerCore {
public:
    // `parentFirmRepair`: the parent firm's implementation serves specification data only.
    ServerCore(const CLSID& implementationClass, LONG openType, LoggedKind kind,
               bool parentFirmRepair = false);
    ~ServerCore();

    // Replaces the implementation and opens it for the client.
    HRESULT open(BSTR clientName);
    HRESULT close();

    // Runs a member on the accepted implementation.
    template <class F>
    HRESULT call(F&& member)
    {
        if (!impl_)
            return E_UNEXPECTED;
        if (!impl_->accepted())
            return E_ACCESSDENIED;
        // Held while the member runs: a Close or Open that comes in while it waits on another
        // process replaces impl_.
        const std::shared_ptr<rUVIRServerImpl> impl = impl_;
        return guarded([&] { return member(*impl); });
    }
    // Runs a member after the same checks, without the implementation.
    template <class F>
    HRESULT gate(F&& member)
    {
        if (!impl_)
            return E_UNEXPECTED;
        if (!impl_->accepted())
            return E_ACCESSDENIED;
        return guarded(member);
    }
    rUVIRServerImpl* implementation() const { return impl_.get(); }

private:
    template <class F>
    HRESULT guarded(F&& work)
    {
        try {
            return work();
        } catch (...) {
            return failure();
        }
    }
    // The HRESULT and error information of the exception being handled.
    HRESULT failure() const;

    CLSID implementationClass_;
    LONG openType_;
    bool parentFirmRepair_ = false;
    LoggedLifetime lifetime_;
    std::shared_ptr<rUVIRServerImpl> impl_;
};

// The members IiSHOPRepairServer2 shares between the two repair servers.
#define KEZ_SHOP_REPAIR_MEMBERS                                                                  \
    HRESULT get_NavigationKey(LONG* key) override;                                              \
    HRESULT put_NavigationKey(LONG key) override;                                               \
    HRESULT get_NavigationKeyValue(BSTR* value) override;                                       \
    HRESULT put_NavigationKeyValue(BSTR value) override;                                        \
    HRESULT get_DocumentType(LONG* type) override;                                              \
    HRESULT put_DocumentType(LONG type) override;                                               \
    HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) override;                                \
    HRESULT Open(BSTR clientName) override;                                                     \
    HRESULT Close() override;                                                                   \
    HRESULT GetNavState(IiSHOPNavStateSet** states) override;                                   \
    HRESULT Navigate(IiSHOPNavSet** collection) override;                                       \
    HRESULT GetURL(BSTR* url) override;                                                         \
    HRESULT Reserved19(BSTR* text) override;                                                    \
    HRESULT Reserved20(BSTR* text) override;                                                    \
    HRESULT Reserved21(BSTR* text) override;                                                    \
    HRESULT get_MaintenanceData(IiSHOPMaintenanceData** data) override;                         \
    HRESULT GetVehicle(IiSHOPVehicle** vehicle) override;                                       \
    HRESULT SetVehicle(IiSHOPVehicle* vehicle) override;                                        \
    HRESULT AddNavState(IiSHOPNavItem* item) override;                                          \
    HRESULT ClearNavState() override;                                                           \
    HRESULT RemoveNavState(LONG position) override;                                             \
    HRESULT GetSpecificationData(IDispatch** data) override;

// The members IiSHOPPartsLaborServer2 shares between the two parts servers.
#define KEZ_SHOP_PARTS_MEMBERS                                                                   \
    HRESULT Reserved7(BSTR* text) override;                                                     \
    HRESULT Reserved8(BSTR text) override;                                                      \
    HRESULT get_NavigationKey(LONG* key) override;                                              \
    HRESULT put_NavigationKey(LONG key) override;                                               \
    HRESULT get_NavigationKeyValue(BSTR* value) override;                                       \
    HRESULT put_NavigationKeyValue(BSTR value) override;                                        \
    HRESULT Reserved13(BSTR* text) override;                                                    \
    HRESULT Reserved14(BSTR text) override;                                                     \
    HRESULT get_ServerAdmin(IrOVEZIerverAdmin** admin) override;                                \
    HRESULT Open(BSTR clientName) override;                                                     \
    HRESULT Close() override;                                                                   \
    HRESULT GetNavState(IiSHOPNavStateSet** states) override;                                   \
    HRESULT Navigate(IiSHOPNavSet** collection) override;                                       \
    HRESULT PartsLaborData(IDispatch** list) override;                                          \
    HRESULT GetVehicle(IiSHOPVehicle** vehicle) override;                                       \
    HRESULT SetVehicle(IiSHOPVehicle* vehicle) override;                                        \
    HRESULT GetURL(BSTR* url) override;                                                         \
    HRESULT AddNavState(IiSHOPNavItem* item) override;                                          \
    HRESULT ClearNavState() override;                                                           \
    HRESULT RemoveNavState(LONG position) override;                                             \
    HRESULT get_NavType(LONG* type) override;                                                   \
    HRESULT put_NavType(LONG type) override;                                                    \
    HRESULT get_DocumentType(LONG* type) override;                                              \
    HRESULT put_DocumentType(LONG type) override;                                               \
    HRESULT get_BuyersGuideData(IDispatch** data) override;                                     \
    HRESULT get_LineFilteringStore(IDispatch** store) override;                                 \
    HRESULT get_Photos(IDispatch** photos) override;                                            \
    HRESULT get_VehicleDescription(BSTR* text) override;                                        \
    HRESULT get_ComponentNames(VARIANT* names) override;

#define KEZ_SHOP_CATALOG_CONFIG_MEMBERS                                                          \
    HRESULT get_Stores(IiSHOPNavSet** stores) override;                                         \
    HRESULT put_Store(IiSHOPNavItem* store) override;                                           \
    HRESULT get_CurrentStore(BSTR* text) override;

// A version-2 interface late bound with the version-1 interface's type information: the
// members the version-2 interface adds have no names there.
template <class Version2, class Version1>
using DispatchAsVersion1 = platform::com::DispatchImpl<Version2, platform::com::DispatchRules{},
                                                       Version1>;

class rUVIRRepairServer : public DispatchAsVersion1<IiSHOPRepairServer2, IiSHOPRepairServer>,
                          public platform::com::DispatchImpl<IBRrOVEZIerverAdmin>,
                          public platform::com::SupportErrorInfoImpl<IiSHOPRepairServer> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPRepairServer2, IBRrOVEZIerverAdmin,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRRepairServer;

    rUVIRRepairServer();

    KEZ_SHOP_REPAIR_MEMBERS
    HRESULT Add(LONG serverType, BSTR clientName) override;
    HRESULT Remove(LONG serverType, BSTR clientName) override;
    HRESULT Count(LONG serverType, LONG* count) override;
    HRESULT clientName(LONG serverType, LONG index, BSTR* clientName) override;

private:
    ServerCore core_;
};

class rUVIRPartsServer : public DispatchAsVersion1<IiSHOPPartsLaborServer2, IiSHOPPartsLaborServer>,
                         public platform::com::DispatchImpl<IBRiSHOPPartsLaborServer>,
                         public platform::com::SupportErrorInfoImpl<IiSHOPPartsLaborServer> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPPartsLaborServer2,
                                                    IBRiSHOPPartsLaborServer, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRPartsServer;

    rUVIRPartsServer();

    KEZ_SHOP_PARTS_MEMBERS
    HRESULT ComponentNames(VARIANT* names) override;

private:
    ServerCore core_;
};

class iSHOPQSCatalogServer : public platform::com::DispatchImpl<IiSHOPPartsLaborServer2>,
                             public platform::com::DispatchImpl<IQSiSHOPCatalogConfig>,
                             public platform::com::DispatchImpl<IQSiSHOPPartsLaborServer>,
                             public platform::com::SupportErrorInfoImpl<IiSHOPPartsLaborServer> {
public:
    using Interfaces =
        platform::com::InterfaceList<IiSHOPPartsLaborServer2, IQSiSHOPCatalogConfig,
                                     IQSiSHOPPartsLaborServer, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_iSHOPQSCatalogServer;

    iSHOPQSCatalogServer();

    KEZ_SHOP_PARTS_MEMBERS
    KEZ_SHOP_CATALOG_CONFIG_MEMBERS
    HRESULT GetBuyersGuideData(IDispatch** data) override;

private:
    ServerCore core_;
};

class iSHOPQSRepairServer : public DispatchAsVersion1<IiSHOPRepairServer2, IiSHOPRepairServer>,
                            public platform::com::DispatchImpl<IQSiSHOPCatalogConfig>,
                            public platform::com::DispatchImpl<IQSiSHOPRepairServer>,
                            public platform::com::SupportErrorInfoImpl<IiSHOPRepairServer> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPRepairServer2, IQSiSHOPCatalogConfig,
                                                    IQSiSHOPRepairServer, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_iSHOPQSRepairServer;

    iSHOPQSRepairServer();

    KEZ_SHOP_REPAIR_MEMBERS
    KEZ_SHOP_CATALOG_CONFIG_MEMBERS

private:
    ServerCore core_;
};

#undef KEZ_SHOP_REPAIR_MEMBERS
#undef KEZ_SHOP_PARTS_MEMBERS
#undef KEZ_SHOP_CATALOG_CONFIG_MEMBERS

}  // namespace kez::shop
