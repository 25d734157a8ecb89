// The parent firm's stores: the store slots of the catalog's registry key as a collection, the
// chosen store recorded there and handed to the catalog, the current store's text.

#include <cstdlib>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/os/Registry.h"
#include "shopserver/objects/CatalogKey.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/QSServerImpl.h"
#include "shopserver/objects/TraceLog.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComPtr;

namespace {

constexpr int kLevel = kBaseTraceLevel;
// Each entry is a prefix of registry value names: fillInStoreInfo() appends "Name", "Label" and
// "Number", so "Sec1" leads to "Sec1Name", "Sec1Label" and "Sec1Number". Stores are added to the
// collection in this order.
constexpr const char* kStoreSlots[] = {"HomeStore", "HubStore", "Sec1", "Sec2", "Sec3", "Sec4"};

// Opens the key just to learn whether it can be read; a key that exists but refuses KEY_READ
// counts as absent too.
bool catalogKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCatalogKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The text of a number "%d" reads (leading blanks, a sign, digits; 0 otherwise).
long decimal(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

// A catalog key that cannot be opened is no error: the answer is S_OK with a null collection, so
// callers have to test the pointer as well as the result.
HRESULT iSHOPQSServerImpl::get_Stores(IiSHOPNavSet** stores)
{
    trace(kLevel, "rUVIRServerImpl::get_Stores");
    if (!stores)
        return E_POINTER;
    *stores = nullptr;
    if (!catalogKeyExists())
        return S_OK;
    rUVIRNavSet* collection = nullptr;
    // The raw pointer gives access to the implementation class's own methods, while made holds the
    // reference until detach() hands it to the caller.
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(collection);
    if (!made)
        return E_OUTOFMEMORY;
    collection->initialize("QSCatalogStores", "QS Commercial Parts", "Select an entry", 0, "");
    for (const char* slot : kStoreSlots)
        fillInStoreInfo(*collection, slot);
    *stores = made.detach();
    trace(kLevel, "rUVIRServerImpl::get_Stores done");
    return S_OK;
}

// The number decides whether a slot becomes an entry: without a "Number" value it is left out even
// if it has a name, while a slot with a number but neither name nor label is added with empty
// text.
void iSHOPQSServerImpl::fillInStoreInfo(rUVIRNavSet& collection, const std::string& slot)
{
    trace(kLevel, "rUVIRServerImpl::fillInStoreInfo");
    std::string text = platform::Registry::readString(kCatalogKey, slot + "Name").value_or("");
    if (text.empty()) {
        text = platform::Registry::readString(kCatalogKey, slot + "Label").value_or("");
        // Only the first '&' is dropped: "&Parts & More" becomes "Parts & More".
        if (std::size_t mark = text.find('&'); mark != std::string::npos)
            text.erase(mark, 1);
    }
    if (auto number = platform::Registry::readString(kCatalogKey, slot + "Number"))
        checkResult(collection.addItem(static_cast<LONG>(decimal(*number)), text,
                                       "QS Catalog Stores"));
    trace(kLevel, "rUVIRServerImpl::fillInStoreInfo done");
}

// Writes the item's number as decimal text to the value get_CurrentStore() looks at first. A
// failed write is reported, but when the key cannot be opened nothing is written and the answer is
// still S_OK.
HRESULT iSHOPQSServerImpl::recordStore(IiSHOPNavItem* store)
{
    trace(kLevel, "rUVIRServerImpl::put_Store");
    if (!store)
        return E_POINTER;
    LONG number = 0;
    checkResult(store->get_Value(&number), store, IiSHOPNavItem::iid);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCatalogKeyPath, 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        const std::string text = std::to_string(number);
        // The size of a REG_SZ value includes the terminating null, so store 1234 is written as 5
        // bytes.
        LONG written = RegSetValueExA(key, "CurrentStoreNumber", 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
        if (written != ERROR_SUCCESS)
            return reportError(HRESULT_FROM_WIN32(written),
                               "The chosen store could not be written to the registry");
    }
    traceInt(kLevel, "rUVIRServerImpl::put_Store done (%ld)", number);
    return S_OK;
}

HRESULT iSHOPQSServerImpl::get_CurrentStore(BSTR* text)
{
    trace(kLevel, "rUVIRServerImpl::get_CurrentStore");
    if (!text)
        return E_POINTER;
    *text = nullptr;
    std::string answer;
    long current = 0;
    if (catalogKeyExists()) {
        auto number = platform::Registry::readString(kCatalogKey, "CurrentStoreNumber");
        // The home store stands in only when no choice is recorded; a recorded text that is not a
        // number is kept and reads as 0.
        if (!number)
            number = platform::Registry::readString(kCatalogKey, "HomeStoreNumber");
        current = number ? decimal(*number) : 0;
        ComPtr<IiSHOPNavSet> stores;
        if (HRESULT hr = get_Stores(stores.out()); FAILED(hr))
            return hr;
        LONG count = 0;
        if (stores)
            checkResult(stores->get_Count(&count), stores.get(), IiSHOPNavSet::iid);
        // Positions in the collection run from 1 to count. The loop does not stop at a match, so
        // if two slots share the number, the later slot's text is the answer; with no match the
        // answer stays empty.
        for (LONG i = 1; i <= count; ++i) {
            VARIANT entry;
            VariantInit(&entry);
            checkResult(stores->get_Item(i, &entry), stores.get(), IiSHOPNavSet::iid);
            ComPtr<IiSHOPNavItem> item;
            // QueryInterface takes a reference of its own, which keeps the item alive once
            // VariantClear releases the one in entry. An entry without the interface leaves item
            // null and is skipped.
            if (entry.vt == VT_DISPATCH && entry.pdispVal)
                entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
            VariantClear(&entry);
            LONG value = 0;
            if (item && SUCCEEDED(item->get_Value(&value)) && value == current) {
                Bstr itemText;
                checkResult(item->get_Text(itemText.out()), item.get(), IiSHOPNavItem::iid);
                answer = itemText.ansi();
            }
        }
    }
    *text = Bstr::fromAnsi(answer).detach();
    traceInt(kLevel, "rUVIRServerImpl::get_CurrentStore done (%ld)", current);
    return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT iSHOPQSServerImpl::put_Store(IiSHOPNavItem* store)
{
    const HRESULT hr = recordStore(store);
    if (FAILED(hr) || !catalog_)
        return hr;
    // The store stays recorded whatever the catalog answers: the catalog reads the recorded
    // store when it is made again.
    LONG number = 0;
    // recordStore() has already turned away a null store, so it can be used here without another
    // test.
    HRESULT step = store->get_Value(&number);
    if (SUCCEEDED(step))
        step = catalog_->put_storeNumber(number);
    if (SUCCEEDED(step))
        return hr;
    return reportError(step, step == E_NOTIMPL ? "The catalog does not take a store number"
                                               : "The catalog did not take the store number");
}

}  // namespace kez::shop
