/*
 * Presents the catalog's line filter configurations to shop clients as COM objects. The store
 * works on list_: it lists the configurations as a navigation set, and turns a chosen, active, new
 * or copied one into a configuration object. Those paths meet in makeActive, which names the
 * configuration active in the catalog, turns filtering on and attaches the filter to the object
 * handed out. That object then answers for part types, catalogs and whether a part is shown. The
 * overloads for the second interface run the first interface's method or makeActive, then query
 * the result for their own.
 */
#include "shopserver/objects/LineFiltering.h"

#include "platform/com/Bstr.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ShopObjects.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

constexpr const char* kOwner = "QSLine Filtering";
constexpr const char* kName = "QS Commercial Parts";

// One entry of a catalog collection as a query: its text, value and extra value.
struct QueryEntry {
    Bstr text;
    LONG value = 0;
    LONG extra = 0;
};

// Reads the entry at a position counted from 1. A missing item and one without IQSQuery both give
// E_POINTER, whatever the query for the interface returned. The query itself is handed out only
// after all three reads succeeded, so on S_OK the caller holds a non-null one.
HRESULT readEntry(IDataCollection* entries, LONG position, QueryEntry& entry,
                  ComPtr<IQSQuery>* query = nullptr)
{
    ComPtr<IQSData> data;
    if (HRESULT hr = entries->get_Item(position, data.out()); FAILED(hr))
        return hr;
    ComPtr<IQSQuery> asked;
    if (!data || FAILED(data->QueryInterface(IQSQuery::iid, asked.outVoid())) || !asked)
        return E_POINTER;
    HRESULT hr = asked->get_text(entry.text.out());
    if (SUCCEEDED(hr))
        hr = asked->get_value(&entry.value);
    if (SUCCEEDED(hr))
        hr = asked->get_extraValue(&entry.extra);
    if (SUCCEEDED(hr) && query)
        *query = asked;
    return hr;
}

// Walks the entries by position from 1 while the position is within the count, read anew at
// every step; a failure of the walk or of `each` ends it.
template <class Each>
HRESULT forEachEntry(IDataCollection* entries, Each each)
{
    for (LONG position = 1;; ++position) {
        LONG count = 0;
        if (HRESULT hr = entries->get_Count(&count); FAILED(hr))
            return hr;
        // With a count of 2, `each` runs for 1 and 2 and position 3 ends the walk. An empty
        // collection ends at position 1 with S_OK, which gives an empty set and no error.
        if (position > count)
            return S_OK;
        QueryEntry entry;
        if (HRESULT hr = readEntry(entries, position, entry); FAILED(hr))
            return hr;
        if (HRESULT hr = each(position, entry); FAILED(hr))
            return hr;
    }
}

// A navigation set of this layer's owner and name, filled by `fill` (set, entries).
template <class Fill>
HRESULT answerSet(IDataCollection* entries, const char* description, IiSHOPNavSet** out,
                  Fill fill)
{
    // `set` is a plain pointer to the concrete class for filling; `made` owns the reference. If
    // the walk fails, `made` releases the partly filled set and *out stays as the caller left it,
    // which is why the callers clear it first.
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!made)
        return E_OUTOFMEMORY;
    set->initialize(kOwner, kName, description, 1, "");
    if (HRESULT hr = forEachEntry(entries, [&](LONG position, const QueryEntry& entry) {
            return fill(*set, position, entry);
        });
        FAILED(hr))
        return hr;
    *out = made.detach();
    return S_OK;
}

// The catalog state bits of an extra value as "000" with '1' for allow, deny and deny all.
std::string stateText(LONG extra)
{
    std::string text = "000";
    const LONG bits[] = {QSiSHOPLineFilteringAllow, QSiSHOPLineFilteringDeny,
                         QSiSHOPLineFilteringDenyAll};
    // Only the low byte counts: an extra value of 0x100 gives "000". The character order is fixed
    // by `bits`, so an entry with the allow and deny all bits gives "101".
    for (int i = 0; i < 3; ++i)
        if (extra & 0xFF & bits[i])
            text[static_cast<size_t>(i)] = '1';
    return text;
}

// The same object's other configuration interface (null for none).
template <class To, class From>
HRESULT handOutAs(ComPtr<From> object, To** out)
{
    *out = nullptr;
    // No object is a success with a null result. This carries the "no configuration of that name"
    // answer of get_ActiveConfiguration through to the second interface.
    if (!object)
        return S_OK;
    return object->QueryInterface(To::iid, reinterpret_cast<void**>(out));
}

}  // namespace

// ---- One configuration -------------------------------------------------------------------------

rUVIRLineFiltering::~rUVIRLineFiltering() { releaseFilter(); }

// Takes over the caller's reference to the filter. `active` decides whether get_ShowPart asks the
// filter at all.
void rUVIRLineFiltering::attach(ComPtr<ILineFilter> filter, bool active)
{
    filter_ = std::move(filter);
    active_ = active;
}

HRESULT rUVIRLineFiltering::get_Name(BSTR* name)
{
    if (!name)
        return E_POINTER;
    *name = nullptr;
    if (!filter_)
        return E_POINTER;
    return filter_->get_title(name);
}

HRESULT rUVIRLineFiltering::get_PartTypes(IiSHOPNavSet** partTypes)
{
    if (!partTypes)
        return E_POINTER;
    *partTypes = nullptr;
    if (!filter_)
        return E_POINTER;
    ComPtr<IDataCollection> entries;
    if (HRESULT hr = filter_->get_partTypes(entries.out()); FAILED(hr))
        return hr;
    if (!entries)
        return E_POINTER;
    // The entry's value becomes the item's value, and catalogsForNavItem reads it back as the part
    // type, so the two must stay in step.
    return answerSet(entries.get(), "", partTypes,
                     [](rUVIRNavSet& set, LONG, const QueryEntry& entry) {
                         return set.addItem(entry.value, entry.text.ansi(), "");
                     });
}

HRESULT rUVIRLineFiltering::get_CatalogsForPartType(LONG partType, IiSHOPNavSet** catalogs)
{
    if (!catalogs)
        return E_POINTER;
    *catalogs = nullptr;
    if (!filter_)
        return E_POINTER;
    ComPtr<IDataCollection> entries;
    if (HRESULT hr = filter_->getCatalogsForPartType(partType, entries.out()); FAILED(hr))
        return hr;
    if (!entries)
        return E_POINTER;
    // The state travels as text in the item's third argument, where the part types leave an empty
    // string.
    return answerSet(entries.get(), "", catalogs,
                     [](rUVIRNavSet& set, LONG, const QueryEntry& entry) {
                         return set.addItem(entry.value, entry.text.ansi(),
                                            stateText(entry.extra));
                     });
}

HRESULT rUVIRLineFiltering::catalogsForNavItem(IiSHOPNavItem* item, IiSHOPNavSet** catalogs)
{
    if (!item)
        return E_POINTER;
    LONG partType = 0;
    if (HRESULT hr = item->get_Value(&partType); FAILED(hr))
        return hr;
    // The out pointer is checked and cleared in there, as is the presence of the filter.
    return get_CatalogsForPartType(partType, catalogs);
}

HRESULT rUVIRLineFiltering::put_CatalogState(LONG partType, LONG catalog, LONG state)
{
    // Anything but one of the three states is refused before the catalog is called. The check
    // comes first, so a bad state gives E_FAIL even when there is no filter.
    if (state != QSiSHOPLineFilteringAllow && state != QSiSHOPLineFilteringDeny &&
        state != QSiSHOPLineFilteringDenyAll)
        return E_FAIL;
    if (!filter_)
        return E_POINTER;
    return filter_->setCatalogState(partType, catalog, static_cast<QSLineFilterState>(state));
}

HRESULT rUVIRLineFiltering::get_ShowPart(IDispatch* items, VARIANT_BOOL* show)
{
    if (!show)
        return E_POINTER;
    *show = VARIANT_FALSE;
    // An inactive configuration hides nothing and does not look at `items`, so even null succeeds
    // here. Once active, each failure below leaves *show at VARIANT_FALSE beside the error code.
    if (!active_) {
        *show = VARIANT_TRUE;
        return S_OK;
    }
    if (!filter_)
        return E_POINTER;
    ComPtr<IQSiSHOPPartsLaborDataItemList> list;
    // Null, or an object that is not a parts and labor item list, gives E_INVALIDARG whatever the
    // query returned.
    if (!items ||
        FAILED(items->QueryInterface(IQSiSHOPPartsLaborDataItemList::iid, list.outVoid())) ||
        !list)
        return E_INVALIDARG;
    LONG partType = 0, catalog = 0;
    if (HRESULT hr = list->get_PartTypeId(&partType); FAILED(hr))
        return hr;
    if (HRESULT hr = list->get_CatalogId(&catalog); FAILED(hr))
        return hr;
    // Signed on purpose of the widening below: -1 stays -1, which is VARIANT_TRUE, and 0 stays
    // VARIANT_FALSE. An unsigned byte would turn the same bits into 255.
    signed char valid = 0;
    if (HRESULT hr = filter_->get_isCatalogValid(partType, catalog, &valid); FAILED(hr))
        return hr;
    *show = static_cast<VARIANT_BOOL>(valid);
    return S_OK;
}

HRESULT rUVIRLineFiltering::get_ReadOnly(VARIANT_BOOL* readOnly)
{
    if (!readOnly)
        return E_POINTER;
    if (!filter_)
        return E_POINTER;
    return filter_->get_readOnly(readOnly);
}

// ---- The store ---------------------------------------------------------------------------------

HRESULT rUVIRLineFilteringStore::configurations(ComPtr<ICatalogElement>& element)
{
    // S_OK from here means that both list_ and the element are there, so callers go on to use
    // either without a further check.
    if (!list_)
        return E_POINTER;
    if (HRESULT hr = list_->get_configurations(element.out()); FAILED(hr))
        return hr;
    return element ? S_OK : E_POINTER;
}

// Needs list_ to be set; callers check it themselves or through configurations(). *configuration
// is written only on success, so callers clear it beforehand.
HRESULT rUVIRLineFilteringStore::makeActive(IUnknown* chosen, IiSHOPLineFiltering** configuration)
{
    ComPtr<ILineFilter> filter;
    if (!chosen || FAILED(chosen->QueryInterface(ILineFilter::iid, filter.outVoid())) || !filter)
        return E_POINTER;
    Bstr name;
    if (HRESULT hr = filter->get_title(name.out()); FAILED(hr))
        return hr;
    // The catalog knows the active configuration by its title, so the title is read first, and a
    // failure up to here leaves enabled_ as it was. If the object cannot be made afterwards, the
    // configuration is nevertheless active and filtering on.
    if (HRESULT hr = list_->put_activeConfiguration(name.get()); FAILED(hr))
        return hr;
    enabled_ = true;
    rUVIRLineFiltering* made = nullptr;
    ComPtr<IiSHOPLineFiltering> answer =
        makeComObject<rUVIRLineFiltering, IiSHOPLineFiltering>(made);
    if (!answer)
        return E_OUTOFMEMORY;
    // Attached as active, so get_ShowPart of this object asks the filter.
    made->attach(std::move(filter), true);
    *configuration = answer.detach();
    return S_OK;
}

HRESULT rUVIRLineFilteringStore::get_Configurations(IiSHOPNavSet** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    ComPtr<ICatalogElement> element;
    if (HRESULT hr = configurations(element); FAILED(hr))
        return hr;
    ComPtr<IDataCollection> entries;
    if (HRESULT hr = element->get(entries.out()); FAILED(hr))
        return hr;
    if (!entries)
        return E_POINTER;
    // The item's value is the entry's position, not the entry's own value, because
    // get_Configuration fetches by position: the second configuration carries 2 and is read back
    // as item 2. The collection is fetched anew there, so an item fits only while the order is
    // unchanged.
    return answerSet(entries.get(), "Select a configuration", out,
                     [](rUVIRNavSet& set, LONG position, const QueryEntry& entry) {
                         return set.addItem(position, entry.text.ansi(), "");
                     });
}

HRESULT rUVIRLineFilteringStore::get_Configuration(IiSHOPNavItem* item,
                                                   IiSHOPLineFiltering** configuration)
{
    if (!configuration)
        return E_POINTER;
    *configuration = nullptr;
    if (!item)
        return E_POINTER;
    ComPtr<ICatalogElement> element;
    if (HRESULT hr = configurations(element); FAILED(hr))
        return hr;
    LONG position = 0;
    if (HRESULT hr = item->get_Value(&position); FAILED(hr))
        return hr;
    ComPtr<IDataCollection> entries;
    if (HRESULT hr = element->get(entries.out()); FAILED(hr))
        return hr;
    if (!entries)
        return E_POINTER;
    QueryEntry entry;
    ComPtr<IQSQuery> query;
    if (HRESULT hr = readEntry(entries.get(), position, entry, &query); FAILED(hr))
        return hr;
    ComPtr<ICatalogElement> chosen;
    // The element takes the entry's query and hands back the element chosen by it, which
    // makeActive asks for its filter.
    if (HRESULT hr = element->put(query.get(), chosen.out()); FAILED(hr))
        return hr;
    return makeActive(chosen.get(), configuration);
}

HRESULT rUVIRLineFilteringStore::put_ActiveConfiguration(IiSHOPLineFiltering* configuration)
{
    // Null is accepted and changes nothing; the configuration active so far stays so.
    if (!configuration)
        return S_OK;
    if (!list_)
        return E_POINTER;
    Bstr name;
    if (HRESULT hr = configuration->get_Name(name.out()); FAILED(hr))
        return hr;
    // Only the name reaches the catalog. Unlike makeActive, this leaves enabled_ alone.
    return list_->put_activeConfiguration(name.get());
}

// More than a read: a match goes through makeActive, which puts its name as active again and sets
// enabled_ to true.
HRESULT rUVIRLineFilteringStore::get_ActiveConfiguration(IiSHOPLineFiltering** configuration)
{
    if (!configuration)
        return E_POINTER;
    *configuration = nullptr;
    ComPtr<ICatalogElement> element;
    if (HRESULT hr = configurations(element); FAILED(hr))
        return hr;
    Bstr active;
    if (HRESULT hr = list_->get_activeConfiguration(active.out()); FAILED(hr))
        return hr;
    const std::string wanted = active.ansi();
    ComPtr<IDataCollection> entries;
    if (HRESULT hr = element->get(entries.out()); FAILED(hr))
        return hr;
    if (!entries)
        return E_POINTER;
    ComPtr<IQSQuery> match;
    // Stops at the first entry whose ANSI text equals the active name exactly, case included. With
    // the names A, B, B and B wanted, position 2 is taken.
    for (LONG position = 1; !match; ++position) {
        LONG count = 0;
        if (HRESULT hr = entries->get_Count(&count); FAILED(hr))
            return hr;
        // The out pointer is still null here, so a caller must test it as well as the result.
        if (position > count)
            return S_OK;  // no configuration of that name
        QueryEntry entry;
        ComPtr<IQSQuery> query;
        if (HRESULT hr = readEntry(entries.get(), position, entry, &query); FAILED(hr))
            return hr;
        if (entry.text.ansi() == wanted)
            match = query;
    }
    ComPtr<ICatalogElement> chosen;
    if (HRESULT hr = element->put(match.get(), chosen.out()); FAILED(hr))
        return hr;
    return makeActive(chosen.get(), configuration);
}

HRESULT rUVIRLineFilteringStore::NewConfiguration(BSTR name, IiSHOPLineFiltering** configuration)
{
    *configuration = nullptr;
    if (!list_)
        return E_POINTER;
    ComPtr<ICatalogElement> made;
    if (HRESULT hr = list_->newConfiguration(name, made.out()); FAILED(hr))
        return hr;
    // A new configuration becomes the active one at once and turns filtering on.
    return makeActive(made.get(), configuration);
}

HRESULT rUVIRLineFilteringStore::get_Enabled(VARIANT_BOOL* enabled)
{
    // Answers from this object's own flag; the catalog is not asked.
    if (!enabled)
        return E_POINTER;
    *enabled = enabled_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT rUVIRLineFilteringStore::put_Enabled(VARIANT_BOOL enabled)
{
    // Turning on sets just the flag and chooses no configuration. Only VARIANT_TRUE, which is -1,
    // counts as on; any other value takes the path below.
    if (enabled == VARIANT_TRUE) {
        enabled_ = true;
        return S_OK;
    }
    // Cleared before the catalog is involved, so get_Enabled answers false even if list_ is
    // missing or the call below fails.
    enabled_ = false;
    if (!list_)
        return E_POINTER;
    return list_->put_activeConfiguration(Bstr(u"").get());
}

HRESULT rUVIRLineFilteringStore::DeleteConfiguration(BSTR name)
{
    if (!list_)
        return E_POINTER;
    const HRESULT hr = list_->deleteConfiguration(name);
    if (FAILED(hr))
        return hr;
    // A success code other than S_OK, such as S_FALSE, is turned into E_POINTER, so callers that
    // test with SUCCEEDED do not take it for a deletion.
    return hr == S_OK ? S_OK : E_POINTER;
}

HRESULT rUVIRLineFilteringStore::get_Configuration(IiSHOPNavItem* item,
                                                   IQSiSHOPLineFiltering** configuration)
{
    if (!configuration)
        return E_POINTER;
    // Holds the first interface's reference only for the length of the call; the caller gets its
    // own from the query in handOutAs.
    ComPtr<IiSHOPLineFiltering> standard;
    if (HRESULT hr = get_Configuration(item, standard.out()); FAILED(hr)) {
        *configuration = nullptr;
        return hr;
    }
    return handOutAs(standard, configuration);
}

HRESULT rUVIRLineFilteringStore::put_ActiveConfiguration(IQSiSHOPLineFiltering* configuration)
{
    ComPtr<IiSHOPLineFiltering> standard;
    // Null passes on as null, which the other overload accepts without a change. An object that
    // lacks the first interface is refused with E_INVALIDARG.
    if (configuration &&
        FAILED(configuration->QueryInterface(IiSHOPLineFiltering::iid, standard.outVoid())))
        return E_INVALIDARG;
    return put_ActiveConfiguration(standard.get());
}

HRESULT rUVIRLineFilteringStore::get_ActiveConfiguration(IQSiSHOPLineFiltering** configuration)
{
    if (!configuration)
        return E_POINTER;
    ComPtr<IiSHOPLineFiltering> standard;
    if (HRESULT hr = get_ActiveConfiguration(standard.out()); FAILED(hr)) {
        *configuration = nullptr;
        return hr;
    }
    // With no matching configuration `standard` is null here, and the caller gets S_OK with a null
    // pointer.
    return handOutAs(standard, configuration);
}

HRESULT rUVIRLineFilteringStore::NewConfiguration(BSTR name, IQSiSHOPLineFiltering** configuration)
{
    ComPtr<IiSHOPLineFiltering> standard;
    if (HRESULT hr = NewConfiguration(name, standard.out()); FAILED(hr)) {
        *configuration = nullptr;
        return hr;
    }
    // The configuration already exists and is active at this point; a failing query for the second
    // interface does not undo that.
    return handOutAs(standard, configuration);
}

HRESULT rUVIRLineFilteringStore::CopyConfiguration(BSTR oldName, BSTR newName,
                                                   IQSiSHOPLineFiltering** configuration)
{
    *configuration = nullptr;
    if (!list_)
        return E_POINTER;
    ComPtr<ICatalogElement> copy;
    // The names in their order, first to first, whatever the catalog calls its arguments.
    if (HRESULT hr = list_->copyConfiguration(oldName, newName, copy.out()); FAILED(hr))
        return hr;
    ComPtr<IiSHOPLineFiltering> standard;
    // The copy, not the configuration it was made from, becomes active. If this step fails the
    // copy is not deleted again.
    if (HRESULT hr = makeActive(copy.get(), standard.out()); FAILED(hr))
        return hr;
    return handOutAs(standard, configuration);
}

}  // namespace kez::shop
