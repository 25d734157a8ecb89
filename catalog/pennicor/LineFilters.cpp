/*
 * Offers the bridge's supplier names as a numbered list and turns a chosen entry into the current
 * supplier plus a filter object. fill comes first, because it takes the bridge that start and
 * choose use. choose goes by the entry's text, not its number, and the same text becomes the
 * filter's title.
 */
#include "catalog/pennicor/LineFilters.h"

using namespace platform::com;

HRESULT CLineFilterConfigurations::fill(IPennicorBridge* bridge)
{
    if (HRESULT hr = takeBridge(bridge); FAILED(hr))
        return hr;
    if (HRESULT hr = newCollection(); FAILED(hr))
        return hr;
    std::vector<std::u16string> names;
    if (HRESULT hr = bridge_->getSuppliers(names); FAILED(hr))
        return hr;
    LONG position = 0;
    for (const std::u16string& name : names)
        if (HRESULT hr = addItem(name, ++position, QueryConfigurations); FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT CLineFilterConfigurations::start(IDataCollection** out)
{
    if (!out)
        return E_POINTER;
    // No bridge means that fill has not yet taken one, so there is no list to hand out.
    if (!bridge_)
        return E_INVALIDARG;
    return handOutCollection(out);
}

HRESULT CLineFilterConfigurations::choose(IQSQuery* entry, ICatalogElement** out)
{
    // Created before the bridge is touched, so that running out of memory here leaves the current
    // supplier unchanged.
    auto filter = makeObject<CLineFilter>();
    if (!filter)
        return E_OUTOFMEMORY;
    Bstr name;
    if (HRESULT hr = entry->get_text(name.out()); FAILED(hr))
        return hr;
    filter->setName(std::u16string(bstrView(name.get())));
    if (HRESULT hr = bridge_->setSupplier(std::u16string(bstrView(name.get()))); FAILED(hr))
        return hr;
    return handOutElement(filter, out);
}

const CoclassDesc& CLineFilter::coclass() { return *qscatalog::classNamed("CLineFilter").coclass; }

HRESULT CLineFilter::Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                            VARIANT* result, EXCEPINFO* exception, UINT* argumentError)
{
    constexpr DISPID kIsCatalogValid = 104;
    HRESULT hr = DispatchImpl::Invoke(id, riid, lcid, flags, params, result, exception,
                                      argumentError);
    // Only the type tag changes, since the signed and unsigned byte share storage in a VARIANT:
    // the -1 written by get_isCatalogValid is 0xFF and reads as 255. Callers that use the
    // interface directly still get -1.
    if (SUCCEEDED(hr) && id == kIsCatalogValid && result && result->vt == VT_I1)
        result->vt = VT_UI1;
    return hr;
}

HRESULT CLineFilter::put(IQSQuery* entry, ICatalogElement** out)
{
    if (!out)
        return E_POINTER;
    // A filter accepts no entry: a null one is an invalid argument, any other is not implemented.
    return entry ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT CLineFilter::get_title(BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = bstrFromUtf16(name_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Neither number is looked at; the answer is the constant -1, which has all bits set, as
// VARIANT_TRUE does.
HRESULT CLineFilter::get_isCatalogValid(LONG, LONG, signed char* isValid)
{
    if (!isValid)
        return E_POINTER;
    *isValid = -1;
    return S_OK;
}

HRESULT CLineFilter::get_readOnly(VARIANT_BOOL* pReadOnly)
{
    if (!pReadOnly)
        return E_POINTER;
    *pReadOnly = VARIANT_TRUE;
    return S_OK;
}
