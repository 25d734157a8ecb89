#pragma once
// Catalog entries and line-filter configurations for the tests: named configurations in order
// (names may repeat), each with two part types and their catalogs; they record what they are
// asked to do.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"

namespace kez::test {

struct FilterEntry {
    std::string text;
    LONG value = 0;
    LONG extra = 0;
};

// Builds a fresh collection on each call, in the order given; no entries give an empty collection,
// not a null one. The caller owns the reference that detach gives up.
inline HRESULT entriesOf(const std::vector<FilterEntry>& entries, IDataCollection** out)
{
    auto* list = new platform::com::ComObject<CDataCollection>();
    platform::com::ComPtr<IDataCollection> held(list);
    for (const FilterEntry& entry : entries) {
        auto* query = new platform::com::ComObject<CQuery>();
        platform::com::ComPtr<IQSQuery> made(query);
        query->set(platform::com::Bstr::fromAnsi(entry.text).get(), entry.value, QueryPartGroups,
                   entry.extra);
        list->add(made.get());
    }
    *out = held.detach();
    return S_OK;
}

struct FilterLog {
    std::vector<std::string> calls;  // "state 12 31 4", "copy NEW OLD", "delete NAME"
    // Filled in by the test, keyed by part type and catalog. The title is no part of the key, so
    // {12, 31} gets the same answer from each filter sharing this log.
    std::map<std::pair<LONG, LONG>, signed char> valid;
};

class TestLineFilter : public platform::com::DispatchImpl<ILineFilter> {
public:
    using Interfaces = platform::com::InterfaceList<ILineFilter>;
    std::string title;
    // Must be set before setCatalogState or get_isCatalogValid is called, since both use it
    // unchecked; lineFilter does this.
    FilterLog* log = nullptr;

    HRESULT get(IDataCollection** out) override { return get_partTypes(out); }
    HRESULT put(IQSQuery*, ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT get_title(BSTR* out) override
    {
        *out = platform::com::Bstr::fromAnsi(title).detach();
        return S_OK;
    }
    HRESULT start(IDataCollection** out) override { return get(out); }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        *out = LineFilterPartTypes;
        return S_OK;
    }
    HRESULT get_partTypes(IDataCollection** out) override
    {
        return entriesOf({{"Brake pads", 12}, {"Oil filters", 13}}, out);
    }
    HRESULT getCatalogsForPartType(LONG partType, IDataCollection** out) override
    {
        // Part type 13 is listed by get_partTypes yet refused here, with out left untouched.
        if (partType != 12)
            return E_INVALIDARG;
        return entriesOf({{"Brand A", 31, 5}, {"Brand B", 32, 6}, {"Brand C", 33, 0x102}}, out);
    }
    HRESULT setCatalogState(LONG partType, LONG catalog, QSLineFilterState state) override
    {
        log->calls.push_back("state " + std::to_string(partType) + " " + std::to_string(catalog) +
                             " " + std::to_string(state));
        return S_OK;
    }
    HRESULT get_isCatalogValid(LONG partType, LONG catalog, signed char* valid) override
    {
        // find rather than [], so that asking about an unknown pair answers 0 without adding it to
        // the map.
        auto found = log->valid.find({partType, catalog});
        *valid = found == log->valid.end() ? 0 : found->second;
        return S_OK;
    }
    // The comparison is case-sensitive: of the list's default names, both "Shop" entries are
    // read-only, "shop" and "Fleet" are not.
    HRESULT get_readOnly(VARIANT_BOOL* out) override
    {
        *out = title == "Shop" ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
};

// The title is copied, so a filter keeps its name after the configuration is deleted.
inline platform::com::ComPtr<ICatalogElement> lineFilter(const std::string& title, FilterLog& log)
{
    auto* made = new platform::com::ComObject<TestLineFilter>();
    made->title = title;
    made->log = &log;
    return platform::com::ComPtr<ICatalogElement>(static_cast<ILineFilter*>(made));
}

// The configurations element: its entries are the names, put makes the chosen one's filter.
class TestConfigurations : public platform::com::DispatchImpl<ILineFilterConfigurations> {
public:
    using Interfaces = platform::com::InterfaceList<ILineFilterConfigurations>;
    std::vector<std::string>* names = nullptr;
    FilterLog* log = nullptr;

    HRESULT get(IDataCollection** out) override
    {
        std::vector<FilterEntry> entries;
        // The value is the position counted from 1, which tells repeated names apart: the default
        // list gives Shop 1, shop 2, Fleet 3, Shop 4.
        for (const std::string& name : *names)
            entries.push_back({name, static_cast<LONG>(entries.size() + 1)});
        return entriesOf(entries, out);
    }
    HRESULT put(IQSQuery* chosen, ICatalogElement** out) override
    {
        LONG value = 0;
        chosen->get_value(&value);
        // Positions refer to the names as they are now. Once "Shop" is deleted two names remain,
        // so a Fleet entry read earlier with value 3 is refused, and value 1 now means "shop".
        if (value < 1 || value > static_cast<LONG>(names->size()))
            return E_INVALIDARG;
        *out = lineFilter((*names)[static_cast<size_t>(value - 1)], *log).detach();
        return S_OK;
    }
    HRESULT get_title(BSTR* out) override
    {
        *out = nullptr;
        return S_OK;
    }
    HRESULT start(IDataCollection** out) override { return get(out); }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        *out = LineFilterConfigurations;
        return S_OK;
    }
};

class TestConfigList : public platform::com::DispatchImpl<ILineFilterConfigList> {
public:
    using Interfaces = platform::com::InterfaceList<ILineFilterConfigList>;
    std::vector<std::string> names{"Shop", "shop", "Fleet", "Shop"};
    std::string active;
    FilterLog log;
    // Only what deleteConfiguration returns: the call is logged and the names are removed even
    // when this is a failure.
    HRESULT deleteResult = S_OK;

    HRESULT get_configurations(ICatalogElement** out) override
    {
        // A new object starts without a reference, so the AddRef below provides the one the caller
        // releases.
        auto* made = new platform::com::ComObject<TestConfigurations>();
        made->names = &names;
        made->log = &log;
        *out = static_cast<ICatalogElement*>(static_cast<ILineFilterConfigurations*>(made));
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT deleteConfiguration(BSTR name) override
    {
        const std::string text = platform::com::bstrToAnsi(name);
        log.calls.push_back("delete " + text);
        // Removes each exact match: deleting "Shop" takes the first and fourth default names and
        // leaves "shop". An unknown name removes nothing.
        std::erase(names, text);
        return deleteResult;
    }
    HRESULT newConfiguration(BSTR name, ICatalogElement** out) override
    {
        // Appended without a check for duplicates, and not logged.
        names.push_back(platform::com::bstrToAnsi(name));
        *out = lineFilter(names.back(), log).detach();
        return S_OK;
    }
    HRESULT get_activeConfiguration(BSTR* out) override
    {
        *out = platform::com::Bstr::fromAnsi(active).detach();
        return S_OK;
    }
    HRESULT put_activeConfiguration(BSTR name) override
    {
        // Any name is accepted, listed or not, and deleting a configuration does not reset it.
        active = platform::com::bstrToAnsi(name);
        return S_OK;
    }
    HRESULT copyConfiguration(BSTR first, BSTR second, ICatalogElement** out) override
    {
        // The new name comes first and the source second. The source is only logged, so it need
        // not exist.
        const std::string copy = platform::com::bstrToAnsi(first);
        log.calls.push_back("copy " + copy + " " + platform::com::bstrToAnsi(second));
        names.push_back(copy);
        *out = lineFilter(copy, log).detach();
        return S_OK;
    }
};

}  // namespace kez::test
