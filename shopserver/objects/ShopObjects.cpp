/*
 * Implements the navigation collections, items and state sets, plus an object with fixed answers
 * about the server. A set builds its items through addItem, which gives them the set's own fields;
 * an item given a node registers in the process-wide ItemIds and shows the drawn id as its value.
 * The way back to a node runs through the same registry, by id in findNode or by pointer address
 * in nodeOf. An item leaves the registry when it is destroyed or initialized again, and the
 * registry's plain pointers depend on both.
 */
#include "shopserver/objects/ShopObjects.h"

#include <mutex>
#include <random>
#include <unordered_map>

#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Serves get_Item of both the set and the state set. Positions count from 1: with three items,
// positions 1 to 3 read indexes 0 to 2, while 0 and 4 give E_INVALIDARG.
HRESULT itemAt(const std::vector<ComPtr<IiSHOPNavItem>>& items, LONG position, VARIANT* item)
{
    if (!item)
        return E_POINTER;
    // Done before the range check, so that a refused position still leaves the caller an empty
    // VARIANT.
    VariantInit(item);
    if (position < 1 || position > static_cast<LONG>(items.size()))
        return E_INVALIDARG;
    IiSHOPNavItem* found = items[static_cast<std::size_t>(position - 1)].get();
    // The VARIANT carries a reference of its own, which the caller gives back with VariantClear.
    // Without this AddRef, that call would release the reference held by the vector.
    found->AddRef();
    item->vt = VT_DISPATCH;
    item->pdispVal = found;
    return S_OK;
}

// Clears the output before failing, so that a caller who frees the string without checking the
// result frees a null.
HRESULT notOffered(BSTR* text)
{
    if (!text)
        return E_POINTER;
    *text = nullptr;
    return E_NOTIMPL;
}

}  // namespace

// The ids of the data-base items alive in this process: random positive 31-bit numbers, so
// that an id tells nothing of the node and one cannot guess another from it.
class ItemIds {
public:
    static ItemIds& instance()
    {
        static ItemIds ids;
        return ids;
    }

    LONG add(rUVIRNavItem* item)
    {
        std::lock_guard lock(mutex_);
        // The range starts at 1, so 0 is never an id; an item initialized with a null node keeps 0
        // as its value.
        std::uniform_int_distribution<LONG> draw(1, std::numeric_limits<LONG>::max());
        LONG id = draw(random_);
        // An id already in use is drawn again: emplace would keep the old entry, and two items
        // would then share one id.
        while (byId_.contains(id))
            id = draw(random_);
        byId_.emplace(id, item);
        // The key is the address of the IiSHOPNavItem base. The object's other interfaces lie at
        // other addresses, so a lookup succeeds only with a pointer to this one, and remove must
        // cast the same way.
        byItem_.emplace(static_cast<IiSHOPNavItem*>(item), id);
        return id;
    }
    void remove(LONG id)
    {
        std::lock_guard lock(mutex_);
        if (auto found = byId_.find(id); found != byId_.end()) {
            // byItem_ goes first because its key is read through found, which the erase from byId_
            // invalidates.
            byItem_.erase(static_cast<IiSHOPNavItem*>(found->second));
            byId_.erase(found);
        }
    }
    rUVIRNavItem* item(LONG id)
    {
        std::lock_guard lock(mutex_);
        auto found = byId_.find(id);
        return found == byId_.end() ? nullptr : found->second;
    }
    // The item behind an interface pointer, compared by address alone: nothing is called on
    // an object that is not ours.
    rUVIRNavItem* item(const IUnknown* pointer)
    {
        std::lock_guard lock(mutex_);
        auto found = byItem_.find(pointer);
        return found == byItem_.end() ? nullptr : byId_.at(found->second);
    }

private:
    std::mutex mutex_;
    std::mt19937 random_{std::random_device{}()};
    // Both maps change together under mutex_, one entry in each for a registered item. The
    // pointers are not counted: registration does not keep an item alive.
    std::unordered_map<LONG, rUVIRNavItem*> byId_;
    std::unordered_map<const IUnknown*, LONG> byItem_;
};

// ---- Navigation items --------------------------------------------------------------------------

rUVIRNavItem::~rUVIRNavItem()
{
    // Without a node, value_ is a plain number from the caller and might equal another item's id,
    // so it must not be removed from the registry.
    if (node_)
        ItemIds::instance().remove(value_);
}

void rUVIRNavItem::initialize(const Bstr& owner, const Bstr& name, DbNodePtr node,
                              const Bstr& description, LONG number, std::string_view text,
                              std::string_view type)
{
    // The plain overload has to run first: it drops an earlier id and node and sets the value to
    // 0. Run after the registration, it would remove the new id again.
    initialize(owner, name, 0, description, number, text, type);
    node_ = std::move(node);
    if (node_)
        value_ = ItemIds::instance().add(this);
}

HRESULT rUVIRNavItem::nodeOf(IUnknown* item, DbNodePtr& node)
{
    node.reset();
    // The registry is asked by address, so a foreign pointer is compared but never called. A
    // failure leaves node null.
    rUVIRNavItem* own = item ? ItemIds::instance().item(item) : nullptr;
    if (!own)
        return E_INVALIDARG;
    node = own->node_;
    return S_OK;
}

HRESULT rUVIRNavItem::parentNodeOf(IUnknown* item, LONG& parent)
{
    // Every failure below leaves -1 in parent; a null item is answered like one without the
    // interface.
    parent = -1;
    ComPtr<IDispatch> navItem;
    if (!item || FAILED(item->QueryInterface(IBRiSHOPNavItem::iid, navItem.outVoid())) || !navItem)
        return E_NOINTERFACE;
    constexpr DISPID kParentNode = 1;
    DISPPARAMS none{};
    platform::com::Variant answer;
    if (HRESULT hr = navItem->Invoke(kParentNode, IID_NULL, 0, DISPATCH_METHOD, &none, &answer,
                                     nullptr, nullptr);
        FAILED(hr))
        return hr;
    if (answer.vt != VT_I4)
        return E_INVALIDARG;
    parent = answer.lVal;
    return S_OK;
}

DbNodePtr rUVIRNavItem::findNode(LONG id)
{
    rUVIRNavItem* own = ItemIds::instance().item(id);
    return own ? own->node_ : nullptr;
}

void rUVIRNavItem::initialize(const Bstr& owner, const Bstr& name, LONG value,
                              const Bstr& description, LONG number, std::string_view text,
                              std::string_view type)
{
    // The old id must go while value_ still holds it, since it is the key for the removal.
    if (node_) {
        ItemIds::instance().remove(value_);
        node_.reset();
    }
    owner_ = owner;
    name_ = name;
    value_ = value;
    description_ = description;
    number_ = number;
    text_ = Bstr::fromAnsi(text);
    type_ = Bstr::fromAnsi(type);
}

HRESULT rUVIRNavItem::get_Value(LONG* value) { return handOutValue(value_, value); }

// The number an item got from its set at creation is what it reports as its parent node.
HRESULT rUVIRNavItem::ParentNode(LONG* node) { return handOutValue(number_, node); }

// Only an item of a component node of the data base has a component.
HRESULT rUVIRNavItem::ComponentId(LONG* id)
{
    if (!id)
        return E_POINTER;
    *id = 0;
    if (!node_ || node_->empty())
        return S_OK;
    // The item's type text and the node's own type must both fit. Any other item with a node
    // answers S_OK with 0, just like an item without one.
    const std::u16string_view type = type_.view();
    if ((type == u"DbNode" || type == u"Component") && node_->type() == 0)
        *id = node_->compId();
    return S_OK;
}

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
    // The item takes the set's fields as they are now, so the set's initialize has to come before
    // addItem.
    made->initialize(owner_, name_, value, description_, number_, text, type);
    items_.push_back(ComPtr<IiSHOPNavItem>(static_cast<IiSHOPNavItem*>(made)));
    return S_OK;
}

HRESULT rUVIRNavSet::addItem(DbNodePtr node, std::string_view text, std::string_view type)
{
    rUVIRNavItem* made = nullptr;
    ComPtr<IiSHOPNavItem> item = makeComObject<rUVIRNavItem, IiSHOPNavItem>(made);
    if (!item)
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "Error Creating rUVIRNavItem", clsid,
                                           IiSHOPNavItem::iid);
    // The id is drawn here, before the item enters items_, so a reader of the set does not meet an
    // item still lacking its value.
    made->initialize(owner_, name_, std::move(node), description_, number_, text, type);
    items_.push_back(std::move(item));
    return S_OK;
}

HRESULT rUVIRNavSet::get__NewEnum(IUnknown** enumerator)
{
    return enumerateItems(items_, static_cast<IiSHOPNavSet*>(this), clsid, enumerator);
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

// Later states move down by one: after removing position 2 of 3, the former third state is at 2. A
// caller removing several by position should go from the highest down.
HRESULT rUVIRNavStateSet::remove(LONG position)
{
    if (position < 1 || position > count())
        return E_INVALIDARG;
    items_.erase(items_.begin() + (position - 1));
    return S_OK;
}

// Hands out the pointer without a reference of its own, unlike get_Item. A caller that keeps it
// beyond a remove or clear must add one.
IiSHOPNavItem* rUVIRNavStateSet::at(LONG position) const
{
    return position >= 1 && position <= count() ? items_[static_cast<std::size_t>(position - 1)].get()
                                                : nullptr;
}

HRESULT rUVIRNavStateSet::get_Item(LONG position, VARIANT* item)
{
    return itemAt(items_, position, item);
}

HRESULT rUVIRNavStateSet::get__NewEnum(IUnknown** enumerator)
{
    return enumerateItems(items_, static_cast<IiSHOPNavStateSet*>(this), clsid, enumerator);
}

HRESULT rUVIRNavStateSet::get_Count(LONG* count) { return handOutValue(this->count(), count); }

// ---- Server admin ------------------------------------------------------------------------------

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
// The data, server and rUvir versions all come from kAdminVersion, so changing that constant
// changes the three answers together.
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
