#pragma once
// What a server's client has navigated: the items it chose, in order (the navigation-state set
// it is handed), the collections handed out, kept by their numbers so that later choices and
// page addresses can name them, and the current collection (the one GetURL names).

#include <map>

#include "platform/com/ComPtr.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"

namespace kez::shop {

class NavigationState {
public:
    struct StoredCollection {
        long serial = 0;  // process-wide, in the order collections were kept
        platform::com::ComPtr<IiSHOPNavSet> collection;
    };

    // A new empty state set in place of the old one; E_OUTOFMEMORY, the old one kept, when
    // none can be made.
    HRESULT renewStates();
    // Releases the states, the current and the kept collections.
    void clear();

    // The state set; null before renewStates and after clear.
    rUVIRNavStateSet* states() const { return states_; }
    IiSHOPNavStateSet* stateSet() const { return statesRef_.get(); }

    // Makes the collection current and keeps it under its number, in place of one kept there.
    void store(IiSHOPNavSet* collection);
    // The collection kept under the number; null for none.
    platform::com::ComPtr<IiSHOPNavSet> stored(LONG number) const;
    void forget(LONG number) { stored_.erase(number); }
    const std::map<LONG, StoredCollection>& storedCollections() const { return stored_; }
    platform::com::ComPtr<IiSHOPNavSet> current() const { return current_; }

    // The item at the index (from 1) of a collection; null outside it.
    static platform::com::ComPtr<IiSHOPNavItem> itemAt(IiSHOPNavSet* collection, LONG index);

private:
    std::map<LONG, StoredCollection> stored_;
    platform::com::ComPtr<IiSHOPNavSet> current_;
    platform::com::ComPtr<IiSHOPNavStateSet> statesRef_;
    rUVIRNavStateSet* states_ = nullptr;  // the class of statesRef_
};

}  // namespace kez::shop
