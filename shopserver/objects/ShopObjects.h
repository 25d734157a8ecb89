#pragma once
// The navigation objects a BRiShop server hands to its clients (collections, items and state
// sets) and the server-admin object. Each reports its lifetime to the outside logging component
// and answers error information for its standard interface only. The data objects are in
// DataObjects.h.
//
// An item of a data-base collection holds its node; what a client sees as its value is an id
// that this process draws at random and maps to the node while the item lives. The server takes
// a node back only from one of its own items (rUVIRNavItem::nodeOf): a client's object, a proxy
// or an id nobody drew is refused, so nothing a client sends is ever used as an address.

#include <string>
#include <vector>

#include "data/DbNode.h"
#include "shopserver/objects/DataObjects.h"

namespace kez::shop {

class rUVIRNavItem : public platform::com::DispatchImpl<IiSHOPNavItem>,
                     public platform::com::DispatchImpl<IBRiSHOPNavItem>,
                     public platform::com::SupportErrorInfoImpl<IiSHOPNavItem> {
public:
    using Interfaces = platform::com::InterfaceList<IiSHOPNavItem, IBRiSHOPNavItem,
                                                    ISupportErrorInfo>;
    static constexpr CLSID clsid = CLSID_rUVIRNavItem;

    ~rUVIRNavItem();

    void initialize(const platform::com::Bstr& owner, const platform::com::Bstr& name, LONG value,
                    const platform::com::Bstr& description, LONG number, std::string_view text,
                    std::string_view type);
    // An item of a data-base collection: its value becomes the id of the node, which it holds.
    void initialize(const platform::com::Bstr& owner, const platform::com::Bstr& name,
                    DbNodePtr node, const platform::com::Bstr& description, LONG number,
                    std::string_view text, std::string_view type);

    // The node of one of this process's data-base items: S_OK with the node, or E_INVALIDARG
    // for anything else (another object, a proxy, an item without a node).
    static HRESULT nodeOf(IUnknown* item, DbNodePtr& node);
    // The node an id stands for while its item lives; null for any other id.
    static DbNodePtr findNode(LONG id);
    // The parent node of any item (ours or a client's), read through Invoke: a proxy of
    // IBRiSHOPNavItem, a dispinterface, answers nothing else. E_NOINTERFACE without the
    // interface, E_INVALIDARG for an answer that is no number.
    static HRESULT parentNodeOf(IUnknown* item, LONG& parent);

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
    DbNodePtr node_;  // items of data-base collections only; value_ is then its id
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
    // A new item of a data-base node (type "DbNode", or the node's type name for search
    // results).
    HRESULT addItem(DbNodePtr node, std::string_view text, std::string_view type);
    // An enumerator of the items, which no interface offers.
    virtual HRESULT get__NewEnum(IUnknown** enumerator);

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
    // An enumerator of the states, which no interface offers.
    virtual HRESULT get__NewEnum(IUnknown** enumerator);

    HRESULT get_Item(LONG position, VARIANT* item) override;
    HRESULT get_Count(LONG* count) override;

private:
    LoggedLifetime lifetime_{LoggedKind::NavStateSet};
    std::vector<platform::com::ComPtr<IiSHOPNavItem>> items_;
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

}  // namespace kez::shop
