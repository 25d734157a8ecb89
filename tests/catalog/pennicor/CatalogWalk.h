/*
 * Turns catalog elements into text a test can compare, and steps from one element to the next. The
 * text is built from the element's type, title and list, and each entry is asked through
 * QueryInterface which kind it is. Choosing takes an entry from that same list and puts it back to
 * the element as a query, which yields the next element, so a test can alternate the two to walk
 * down the catalog.
 */
#pragma once
// A catalog element as one readable line, "[type] title: entry; entry", where a choice reads
// "text=value" and a part line "number catalog-name price"; and choosing an entry by number.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"

namespace kez::test {

inline std::string shownItem(IQSData* item)
{
    using platform::com::Bstr;
    platform::com::ComPtr<IQSPartLine> line;
    if (SUCCEEDED(item->QueryInterface(IQSPartLine::iid, line.outVoid()))) {
        Bstr number, name;
        CY price{};
        line->get_PartNumber(number.out());
        line->get_CatalogName(name.out());
        line->get_Price(&price);
        char amount[40];
        // CY counts ten-thousandths, so an int64 of 125000 prints as "12.5000"; the %04 keeps
        // leading zeros of the fraction.
        std::snprintf(amount, sizeof amount, "%" PRId64 ".%04" PRId64, price.int64 / 10000,
                      price.int64 % 10000);
        return number.utf8() + " " + name.utf8() + " " + amount;
    }
    platform::com::ComPtr<IQSQuery> query;
    if (FAILED(item->QueryInterface(IQSQuery::iid, query.outVoid())))
        return "?";
    Bstr text;
    LONG value = 0;
    query->get_text(text.out());
    query->get_value(&value);
    return text.utf8() + "=" + std::to_string(value);
}

inline std::string shown(ICatalogElement* element)
{
    if (!element)
        return "";
    using platform::com::Bstr;
    CatalogElementType type{};
    Bstr title;
    element->get_elementType(&type);
    element->get_title(title.out());
    std::string out = "[" + std::to_string(type) + "] " + title.utf8() + ":";
    platform::com::ComPtr<IDataCollection> list;
    if (FAILED(element->get(list.out())))
        return out + " (no list)";
    LONG count = 0;
    list->get_Count(&count);
    // The collection counts from 1, so the loop runs up to and including count.
    for (LONG i = 1; i <= count; ++i) {
        platform::com::ComPtr<IQSData> item;
        list->get_Item(i, item.out());
        out += (i > 1 ? "; " : " ") + shownItem(item.get());
    }
    return out;
}

// Hands back entry n (from 1) of the element's list.
inline HRESULT choose(ICatalogElement* element, LONG n, ICatalogElement** next)
{
    platform::com::ComPtr<IDataCollection> list;
    platform::com::ComPtr<IQSData> item;
    platform::com::ComPtr<IQSQuery> query;
    if (HRESULT hr = element->get(list.out()); FAILED(hr))
        return hr;
    if (HRESULT hr = list->get_Item(n, item.out()); FAILED(hr))
        return hr;
    // An entry that is no IQSQuery ends here with the error, before put is called, and next stays
    // as the caller left it.
    if (HRESULT hr = item->QueryInterface(IQSQuery::iid, query.outVoid()); FAILED(hr))
        return hr;
    return element->put(query.get(), next);
}

}  // namespace kez::test
