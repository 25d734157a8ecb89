#include "shopserver/objects/ShopObjects.h"

#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::ComPtr;

HRESULT handOutText(const Bstr& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (text.isNull())
        return S_OK;
    *out = SysAllocStringLen(text.get(), text.length());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT handOutAnsi(const std::string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = Bstr::fromAnsi(text).detach();
    return *out ? S_OK : E_OUTOFMEMORY;
}

namespace {

template <class T>
HRESULT handOutValue(T value, T* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

HRESULT itemAt(const std::vector<ComPtr<IiSHOPNavItem>>& items, LONG position, VARIANT* item)
{
    if (!item)
        return E_POINTER;
    VariantInit(item);
    if (position < 1 || position > static_cast<LONG>(items.size()))
        return E_INVALIDARG;
    IiSHOPNavItem* found = items[static_cast<std::size_t>(position - 1)].get();
    found->AddRef();
    item->vt = VT_DISPATCH;
    item->pdispVal = found;
    return S_OK;
}

}  // namespace

// ---- Navigation items --------------------------------------------------------------------------

void rUVIRNavItem::initialize(const Bstr& owner, const Bstr& name, LONG value,
                              const Bstr& description, LONG number, std::string_view text,
                              std::string_view type)
{
    owner_ = owner;
    name_ = name;
    value_ = value;
    description_ = description;
    number_ = number;
    text_ = Bstr::fromAnsi(text);
    type_ = Bstr::fromAnsi(type);
}

HRESULT rUVIRNavItem::get_Value(LONG* value) { return handOutValue(value_, value); }

HRESULT rUVIRNavItem::ParentNode(LONG* node) { return handOutValue(number_, node); }

// Items of data-base collections come with the data layer's flavour; every other item has no
// component.
HRESULT rUVIRNavItem::ComponentId(LONG* id) { return handOutValue(LONG{0}, id); }

// ---- Navigation collections --------------------------------------------------------------------

void rUVIRNavSet::initialize(std::string_view owner, std::string_view name,
                             std::string_view description, LONG number, std::string_view url)
{
    owner_ = Bstr::fromAnsi(owner);
    name_ = Bstr::fromAnsi(name);
    description_ = Bstr::fromAnsi(description);
    number_ = number;
    url_ = Bstr::fromAnsi(url);
}

HRESULT rUVIRNavSet::addItem(LONG value, std::string_view text, std::string_view type)
{
    auto* made = new (std::nothrow) platform::com::ComObject<rUVIRNavItem>();
    if (!made)
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "Error Creating rUVIRNavItem", clsid,
                                           IiSHOPNavItem::iid);
    made->initialize(owner_, name_, value, description_, number_, text, type);
    items_.push_back(ComPtr<IiSHOPNavItem>(static_cast<IiSHOPNavItem*>(made)));
    return S_OK;
}

HRESULT rUVIRNavSet::get_Item(LONG position, VARIANT* item) { return itemAt(items_, position, item); }

HRESULT rUVIRNavSet::get_Count(LONG* count)
{
    return handOutValue(static_cast<LONG>(items_.size()), count);
}

HRESULT rUVIRNavSet::get_Number(LONG* number) { return handOutValue(number_, number); }

HRESULT rUVIRNavSet::Reserved13(IUnknown** enumerator)
{
    if (enumerator)
        *enumerator = nullptr;
    return E_NOTIMPL;
}

// ---- Navigation states -------------------------------------------------------------------------

void rUVIRNavStateSet::add(IiSHOPNavItem* item) { items_.push_back(ComPtr<IiSHOPNavItem>(item)); }

HRESULT rUVIRNavStateSet::remove(LONG position)
{
    if (position < 1 || position > count())
        return E_INVALIDARG;
    items_.erase(items_.begin() + (position - 1));
    return S_OK;
}

IiSHOPNavItem* rUVIRNavStateSet::at(LONG position) const
{
    return position >= 1 && position <= count() ? items_[static_cast<std::size_t>(position - 1)].get()
                                                : nullptr;
}

HRESULT rUVIRNavStateSet::get_Item(LONG position, VARIANT* item)
{
    return itemAt(items_, position, item);
}

HRESULT rUVIRNavStateSet::get_Count(LONG* count) { return handOutValue(this->count(), count); }

// ---- Per-Open objects --------------------------------------------------------------------------

HRESULT rUVIRMaintenanceData::get_Count(LONG* count) { return handOutValue(LONG{0}, count); }

HRESULT rUVIRMaintenanceData::noEntry(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return E_FAIL;
}

// ---- Server admin ------------------------------------------------------------------------------

namespace {

HRESULT notOffered(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return E_NOTIMPL;
}

}  // namespace

HRESULT rUVIRServerAdmin::get_CompanyName(BSTR* name) { return handOutAnsi(kAdminCompanyName, name); }
HRESULT rUVIRServerAdmin::get_DataCopyright(BSTR* text) { return handOutAnsi("", text); }
HRESULT rUVIRServerAdmin::get_DataExpiration(DATE* date)
{
    if (!date)
        return E_POINTER;
    *date = 0;
    return E_NOTIMPL;
}
HRESULT rUVIRServerAdmin::get_DataExpirationEnforced(VARIANT_BOOL* enforced)
{
    return handOutValue(VARIANT_BOOL{VARIANT_FALSE}, enforced);
}
HRESULT rUVIRServerAdmin::get_DataVersion(BSTR* version) { return handOutAnsi(kAdminVersion, version); }
HRESULT rUVIRServerAdmin::Reserved12(BSTR* text) { return notOffered(text); }
HRESULT rUVIRServerAdmin::Reserved13(BSTR* text) { return notOffered(text); }
HRESULT rUVIRServerAdmin::get_ServerCopyright(BSTR* text) { return handOutAnsi("", text); }
HRESULT rUVIRServerAdmin::get_ServerVersion(BSTR* version)
{
    return handOutAnsi(kAdminVersion, version);
}
HRESULT rUVIRServerAdmin::get_rUvirVersion(BSTR* version) { return handOutAnsi(kAdminVersion, version); }

}  // namespace kez::shop
