/*
 * Turns part records into the priced lines a client can list, and passes a chosen entry's value to
 * the bridge. fill copies each record into a CPartLine and asks that line for its price to decide
 * whether to keep it. The line's getters then answer from that copy or with a fixed value, mostly
 * through two shared helpers that check the output pointer. choose relies on the bridge that fill
 * took.
 */
#include "catalog/pennicor/PartLines.h"

using namespace platform::com;

namespace {

// The caller receives a newly allocated string and must free it; a null from the conversion is
// reported as out of memory.
HRESULT textOut(const std::u16string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = bstrFromUtf16(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT numberOut(LONG value, LONG* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

const CoclassDesc& CPartLine::coclass() { return *qscatalog::classNamed("CPartLine").coclass; }

// A CP of 129999 gives 12, and -129999 gives -12.
HRESULT CPartLine::get_CoreValue(LONG* pVal)
{
    // Currency holds ten-thousandths; the integer part, truncated toward zero.
    return numberOut(static_cast<LONG>(record_.CP.int64 / 10000), pVal);
}

HRESULT CPartLine::get_CatalogName(BSTR* pVal) { return textOut(record_.manufacturerName, pVal); }
HRESULT CPartLine::get_IsStockItem(LONG* pVal) { return numberOut(0, pVal); }
HRESULT CPartLine::get_PartNumber(BSTR* pVal) { return textOut(record_.partNumber, pVal); }
// The braces make an empty string, which takes the same path through textOut as real text, pointer
// check and allocation included.
HRESULT CPartLine::get_QuickNote(BSTR* pVal) { return textOut({}, pVal); }

HRESULT CPartLine::get_TechNote(BSTR* pVal) { return textOut(record_.TX, pVal); }

HRESULT CPartLine::get_Price(CY* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = record_.LP;
    return S_OK;
}

HRESULT CPartLine::get_Warranty(BSTR* pVal) { return textOut({}, pVal); }
HRESULT CPartLine::get_AlternativePartNumber(BSTR* pVal) { return textOut({}, pVal); }
HRESULT CPartLine::get_Item(LONG* pVal) { return numberOut(-50, pVal); }
HRESULT CPartLine::get_CatalogId(LONG* pVal) { return numberOut(0, pVal); }
HRESULT CPartLine::get_PartTypeId(LONG* pVal) { return numberOut(record_.PI, pVal); }
HRESULT CPartLine::get_CatalogCode(BSTR* pVal) { return textOut(record_.CC, pVal); }
HRESULT CPartLine::get_Availability(LONG* pVal) { return numberOut(0, pVal); }
HRESULT CPartLine::get_DisplayLocation(BSTR* pVal) { return textOut({}, pVal); }
HRESULT CPartLine::get_Callout(LONG* pVal) { return numberOut(record_.MT, pVal); }
HRESULT CPartLine::get_ExtendedDescription(BSTR* pVal) { return textOut(record_.XD, pVal); }
HRESULT CPartLine::get_Specification(BSTR* pVal) { return textOut(record_.specification, pVal); }

HRESULT CPartLine::get_LineType(LineTypes* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LineTypes>(record_.kind);
    return S_OK;
}

HRESULT CPartLines::fill(IPennicorBridge* bridge, const std::vector<PartRecord>& records)
{
    if (HRESULT hr = takeBridge(bridge); FAILED(hr))
        return hr;
    if (HRESULT hr = newCollection(); FAILED(hr))
        return hr;
    for (const PartRecord& record : records) {
        auto line = makeObject<CPartLine>();
        if (!line)
            return E_OUTOFMEMORY;
        line->setRecord(record);
        CY price{};
        // The result needs no check, because get_Price fails only on a null pointer.
        line->get_Price(&price);
        // The comparison is on the scaled integer, so a price of 0.0001 (int64 1) is kept and only
        // an exact zero is dropped. A dropped record does not reach the title step below either.
        if (price.int64 == 0)
            continue;
        // The collection adds its own reference, so the line outlives the local pointer. A failure
        // ends the loop with the earlier lines already in the collection.
        if (HRESULT hr = collection_->add(static_cast<IQSPartLine2*>(line.get())); FAILED(hr))
            return hr;
        // An empty GD leaves the title open for a later record: kept records with "", "Brakes" and
        // "Filters" give "Brakes".
        if (title_.empty())
            title_ = record.GD;
    }
    return S_OK;
}

HRESULT CPartLines::get_title(BSTR* out) { return textOut(title_.empty() ? u" " : title_, out); }

HRESULT CPartLines::choose(IQSQuery* entry, ICatalogElement** out)
{
    LONG value = 0;
    // An entry whose value cannot be read is refused here, before the bridge is asked to select
    // anything.
    if (HRESULT hr = entryValue(entry, value); FAILED(hr))
        return hr;
    return bridge_->selectPartGroup(value, out);
}

const CoclassDesc& CPBGData::coclass() { return *qscatalog::classNamed("CPBGData").coclass; }
