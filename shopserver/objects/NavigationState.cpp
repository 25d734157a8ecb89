/*
 * Holds one navigation's state set, its current collection and the collections kept by number.
 * renewStates has to succeed before states() gives a set, and clear drops that set together with
 * both kinds of collection. store files a collection under the number it reports itself, so two
 * collections with the same number share one place and the later one wins.
 */
#include "shopserver/objects/NavigationState.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/TraceLog.h"

namespace kez::shop {

using platform::com::checkResult;
using platform::com::ComPtr;

namespace {

long nextSerial = 1;

}  // namespace

HRESULT NavigationState::renewStates()
{
    rUVIRNavStateSet* made = nullptr;
    ComPtr<IiSHOPNavStateSet> fresh = makeComObject<rUVIRNavStateSet, IiSHOPNavStateSet>(made);
    if (!fresh)
        return E_OUTOFMEMORY;
    // Replaced only once the new set exists. states_ borrows the object that statesRef_ keeps
    // alive, so the two change together.
    statesRef_ = std::move(fresh);
    states_ = made;
    return S_OK;
}

void NavigationState::clear()
{
    statesRef_.reset();
    states_ = nullptr;
    current_.reset();
    stored_.clear();
}

void NavigationState::store(IiSHOPNavSet* collection)
{
    trace(kBaseTraceLevel, "rUVIRServerImpl::storeNavCollection");
    current_ = collection;
    LONG number = 0;
    checkResult(collection->get_Number(&number), collection, IiSHOPNavSet::iid);
    stored_[number] = StoredCollection{nextSerial++, ComPtr<IiSHOPNavSet>(collection)};
}

ComPtr<IiSHOPNavSet> NavigationState::stored(LONG number) const
{
    auto found = stored_.find(number);
    return found == stored_.end() ? ComPtr<IiSHOPNavSet>() : found->second.collection;
}

ComPtr<IiSHOPNavItem> NavigationState::itemAt(IiSHOPNavSet* collection, LONG index)
{
    LONG count = 0;
    checkResult(collection->get_Count(&count), collection, IiSHOPNavSet::iid);
    // With three entries the indexes 1 to 3 pass; 0 and 4 give null without asking for an item.
    if (index < 1 || index > count)
        return {};
    platform::com::Variant entry;
    checkResult(collection->get_Item(index, &entry), collection, IiSHOPNavSet::iid);
    ComPtr<IiSHOPNavItem> item;
    if ((entry.vt == VT_DISPATCH || entry.vt == VT_UNKNOWN) && entry.punkVal)
        entry.punkVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
    return item;
}

}  // namespace kez::shop
