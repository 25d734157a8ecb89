#pragma once
// The COM objects a BRiShop server hands to its clients as far as the server's own operations
// need them: navigation collections, items and state sets, the per-Open maintenance data,
// manufacturer and message set, and the server-admin object. Each reports its lifetime to the
// outside logging component and answers error information for its standard interface only.
// The items' data-base nodes and the data objects' contents come with the data layer's
// flavours.

#include <string>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/ShopInterfaces.h"

namespace kez::shop {

// A new object of class T held through its interface I; `object` names the class for the
// operations no interface offers (null when it could not be made).
template <class T, class I>
platform::com::ComPtr<I> makeComObject(T*& object)
{
    auto* made = new (std::nothrow) platform::com::ComObject<T>();
    object = made;
    return platform::com::ComPtr<I>(made ? static_cast<I*>(made) : nullptr);
}

// A text kept by an object: handed out as a new copy, null when never set.
HRESULT handOutText(const platform::com::Bstr& text, BSTR* out);
// A text of the ANSI code page handed out as a new BSTR.
HRESULT handOutAnsi(const std::string& text, BSTR* out);

class rUVIRNavItem : public platform::com::DispatchImpl<IiSHOPNavItem>,
                     public platform::com::DispatchImpl<IBRiSHOPNavItem>,
                     public platform::com::SupportErrorInfoImpl<IiSHOPNavItem> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPNavItem, IBRiSHOPNavItem,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRNavItem;

    void initialize(const platform::com::Bstr& owner, const platform::com::Bstr& name, LONG value,
                    const platform::com::Bstr& description, LONG number, std::string_view text,
                    std::string_view type);

    HRESULT get_Description(BSTR* text) override { return handOutText(description_, text); }
    HRESULT get_Name(BSTR* text) override { return handOutText(name_, text); }
    HRESULT get_Owner(BSTR* text) override { return handOutText(owner_, text); }
    HRESULT get_Value(LONG* value) override;
    HRESULT get_Text(BSTR* text) override { return handOutText(text_, text); }
    HRESULT get_Type(BSTR* text) override { return handOutText(type_, text); }
    HRESULT ParentNode(LONG* node) override;
    HRESULT ComponentId(LONG* id) override;

private:
    LoggedLifetime lifetime_{LoggedKind::NavItem};
    platform::com::Bstr description_, name_, owner_;
    LONG number_ = 0;
    LONG value_ = 0;
    platform::com::Bstr text_, type_;
};

class rUVIRNavSet : public platform::com::DispatchImpl<IiSHOPNavSet>,
                    public platform::com::DispatchImpl<IBRiSHOPNavSet>,
                    public platform::com::SupportErrorInfoImpl<IiSHOPNavSet> {
public:
    using Interfaces =
        platform::com::InterfaceList<IiSHOPNavSet, IBRiSHOPNavSet, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRNavSet;

    void initialize(std::string_view owner, std::string_view name, std::string_view description,
                    LONG number, std::string_view url);
    // A new item with the collection's owner, name, description and number.
    HRESULT addItem(LONG value, std::string_view text, std::string_view type);

    HRESULT get_Item(LONG position, VARIANT* item) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Description(BSTR* text) override { return handOutText(description_, text); }
    HRESULT get_Name(BSTR* text) override { return handOutText(name_, text); }
    HRESULT get_Number(LONG* number) override;
    HRESULT get_Owner(BSTR* text) override { return handOutText(owner_, text); }
    HRESULT Reserved13(IUnknown** enumerator) override;
    HRESULT URL(BSTR* url) override { return handOutText(url_, url); }

private:
    LoggedLifetime lifetime_{LoggedKind::NavSet};
    std::vector<platform::com::ComPtr<IiSHOPNavItem>> items_;
    platform::com::Bstr owner_, name_, description_;
    LONG number_ = 0;
    platform::com::Bstr url_;
};

class rUVIRNavStateSet : public platform::com::DispatchImpl<IiSHOPNavStateSet>,
                         public platform::com::SupportErrorInfoImpl<IiSHOPNavStateSet> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPNavStateSet, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRNavStateSet;

    void add(IiSHOPNavItem* item);
    // Positions from 1; E_INVALIDARG outside 1 to the count.
    HRESULT remove(LONG position);
    void clear() { items_.clear(); }
    LONG count() const { return static_cast<LONG>(items_.size()); }
    // The state at a position from 1 (null outside).
    IiSHOPNavItem* at(LONG position) const;

    HRESULT get_Item(LONG position, VARIANT* item) override;
    HRESULT get_Count(LONG* count) override;

private:
    LoggedLifetime lifetime_{LoggedKind::NavStateSet};
    std::vector<platform::com::ComPtr<IiSHOPNavItem>> items_;
};

// Empty until the maker's flavour fills it during navigation.
class rUVIRMaintenanceData : public platform::com::DispatchImpl<IiSHOPMaintenanceData>,
                             public platform::com::SupportErrorInfoImpl<IiSHOPMaintenanceData> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPMaintenanceData, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRMaintenanceData;

    HRESULT get_Count(LONG* count) override;
    HRESULT get_DrivingCondition(BSTR* text) override { return noEntry(text); }
    HRESULT get_MileageInterval(BSTR* text) override { return noEntry(text); }
    HRESULT get_KilometerInterval(BSTR* text) override { return noEntry(text); }
    HRESULT get_TimeInterval(BSTR* text) override { return noEntry(text); }
    HRESULT get_TimeUnits(BSTR* text) override { return noEntry(text); }
    HRESULT get_Operation(BSTR* text) override { return noEntry(text); }
    HRESULT get_Component(BSTR* text) override { return noEntry(text); }
    HRESULT get_Notes(BSTR* text) override { return noEntry(text); }

private:
    // No entry is current.
    static HRESULT noEntry(BSTR* text);

    LoggedLifetime lifetime_{LoggedKind::MaintenanceData};
};

class rUVIRManufacturer : public platform::com::DispatchImpl<IiSHOPManufacturer>,
                          public platform::com::SupportErrorInfoImpl<IiSHOPManufacturer> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPManufacturer, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRManufacturer;

    HRESULT get_Identifier(BSTR* text) override { return handOutText(identifier_, text); }
    HRESULT get_Name(BSTR* text) override { return handOutText(name_, text); }
    HRESULT get_Code(BSTR* text) override { return handOutText(code_, text); }

private:
    LoggedLifetime lifetime_{LoggedKind::Manufacturer};
    platform::com::Bstr name_, identifier_, code_;
};

class rUVIRMessageSet : public platform::com::DispatchImpl<IiSHOPMessageSet>,
                        public platform::com::SupportErrorInfoImpl<IiSHOPMessageSet> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPMessageSet, ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRMessageSet;

private:
    LoggedLifetime lifetime_{LoggedKind::MessageSet};
};

// The server-admin object: the standard questions about the server.
class rUVIRServerAdmin : public platform::com::SupportErrorInfoImpl<IrOVEZIerverAdmin>,
                         public platform::com::DispatchImpl<IrOVEZIerverAdmin> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo, IrOVEZIerverAdmin>;
    static constexpr CLSID clsid = CLSID_rUVIRServerAdmin;

    HRESULT get_CompanyName(BSTR* name) override;
    HRESULT get_DataCopyright(BSTR* text) override;
    HRESULT get_DataExpiration(DATE* date) override;
    HRESULT get_DataExpirationEnforced(VARIANT_BOOL* enforced) override;
    HRESULT get_DataVersion(BSTR* version) override;
    HRESULT Reserved12(BSTR* text) override;
    HRESULT Reserved13(BSTR* text) override;
    HRESULT get_ServerCopyright(BSTR* text) override;
    HRESULT get_ServerVersion(BSTR* version) override;
    HRESULT get_rUvirVersion(BSTR* version) override;

private:
    LoggedLifetime lifetime_{LoggedKind::ServerAdmin};
};

inline constexpr const char* kAdminCompanyName = "Quelsand/Brimolt";
inline constexpr const char* kAdminVersion = "2.00.01";

// A stand-in for a data class whose objects come with later work: creatable, with no members.
template <const CLSID& Id>
class PendingDataClass : public platform::com::SupportErrorInfoImpl<> {
public:
    using Interfaces = platform::com::InterfaceList<ISupportErrorInfo>;
    static constexpr CLSID clsid = Id;
};

}  // namespace kez::shop
