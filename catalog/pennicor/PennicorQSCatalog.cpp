/*
 * Answers a COM client's calls on the catalog by passing them to one CPennicorBridge.
 * finalConstruct makes that bridge, and the forwarding members use it without a test, so
 * finalConstruct must have succeeded before they are called. Catalog elements go from the bridge
 * straight into the caller's pointer, while texts pass through bridgeText, which turns a
 * std::u16string into a BSTR. Members without a bridge operation return E_NOTIMPL or the constant
 * 0.
 */
#include "catalog/pennicor/PennicorQSCatalog.h"

#include <new>

#include "platform/com/HandOut.h"

using namespace platform::com;

namespace {

// The text `read` has the bridge fill in, as a new BSTR for the caller; the bridge is not asked
// when there is nowhere to put the text.
template <class Read>
HRESULT bridgeText(BSTR* out, Read read)
{
    if (!out)
        return E_POINTER;
    std::u16string text;
    const HRESULT hr = read(text);
    // A failing read ends here with its own code, and *out keeps the value it had.
    if (FAILED(hr))
        return hr;
    const HRESULT handed = handOutWide(text, out);
    // The read's own success code, S_FALSE for example, reaches the caller once the text is handed
    // over; a failed hand-over replaces it.
    return FAILED(handed) ? handed : hr;
}

}  // namespace

// The members with an element out-argument hand it straight to the bridge, which answers
// E_POINTER for a null one before it does anything.

const CoclassDesc& CPennicorQSCatalog::coclass()
{
    // classNamed throws std::logic_error for a name it does not find, so this literal and the
    // row's name in classRows must change together.
    return *qscatalog::classNamed("CPennicorQSCatalog").coclass;
}

HRESULT CPennicorQSCatalog::finalConstruct()
{
    // A repeated call keeps the existing bridge, and with it whatever state the bridge holds.
    if (bridge_)
        return S_OK;
    // With std::nothrow a failed allocation gives a null pointer that can be returned as an
    // HRESULT; plain new would throw std::bad_alloc.
    auto* bridge = new (std::nothrow) CPennicorBridge();
    if (!bridge)
        return E_OUTOFMEMORY;
    bridge_ = BRReusable::counted_ref<IPennicorBridge>(bridge);
    return S_OK;
}

HRESULT CPennicorQSCatalog::get_Vehicle(LONG brimoltId, ICatalogElement** ppitfVal)
{
    return bridge_->Vehicle(brimoltId, ppitfVal);
}

// Path, store number and chain pin are ignored; the result is that of the bridge's own initialize.
HRESULT CPennicorQSCatalog::initialize(BSTR, LONG, LONG) { return bridge_->initialize(); }

HRESULT CPennicorQSCatalog::getQSVehicleInfo(LONG* qsId, BSTR* qsText)
{
    // Both pointers are tested before the bridge is asked, so a null qsText leaves *qsId
    // unwritten.
    if (!qsId || !qsText)
        return E_POINTER;
    // The id is read into a local so that *qsId changes only after the bridge has succeeded.
    std::int32_t id = 0;
    if (HRESULT hr = bridge_->getVehicleId(&id); FAILED(hr))
        return hr;
    *qsId = id;
    // *qsId is already set here and stays set if fetching the text fails.
    return bridgeText(qsText, [this](std::u16string& text) { return bridge_->getVehicleText(text); });
}

HRESULT CPennicorQSCatalog::getPartGroups(ICatalogElement** ppitfPartGroups)
{
    return bridge_->getPartGroups(ppitfPartGroups);
}

HRESULT CPennicorQSCatalog::getPartTypes(BSTR searchTerm, ICatalogElement** ppitfPartTypes)
{
    return bridge_->getPartTypes(std::u16string(bstrView(searchTerm)), ppitfPartTypes);
}

HRESULT CPennicorQSCatalog::getPartTypeBySearch(BSTR searchTerm,
                                                ICatalogElement** ppitfNewCatalogELement)
{
    return getPartTypes(searchTerm, ppitfNewCatalogELement);
}

HRESULT CPennicorQSCatalog::getBRIMOLTId(ICatalogElement** ppitfMappings)
{
    return bridge_->getBRIMOLTId(ppitfMappings);
}

HRESULT CPennicorQSCatalog::get_stockIndicatorFlag(LONG* pbVal)
{
    return handOutValue(LONG{0}, pbVal);
}

HRESULT CPennicorQSCatalog::get_ReleaseDate(BSTR* pbstrVal)
{
    return bridgeText(pbstrVal, [this](std::u16string& text) { return bridge_->ReleaseDate(text); });
}

HRESULT CPennicorQSCatalog::get_ReleaseVersion(LONG* pVal) { return pVal ? E_NOTIMPL : E_POINTER; }

// The id is ignored: the bridge is asked for AAIA vehicle 0, the same request as get_AAIAVehicle
// with 0.
HRESULT CPennicorQSCatalog::get_QSVehicle(LONG, ICatalogElement** ppitfVal)
{
    return bridge_->AAIAVehicle(0, ppitfVal);
}

// The store number cannot be set, which is why get_storeNumber below answers with a constant 0.
HRESULT CPennicorQSCatalog::put_storeNumber(LONG) { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::get_storeNumber(LONG* pStoreNumber)
{
    return handOutValue(LONG{0}, pStoreNumber);
}

HRESULT CPennicorQSCatalog::get_AAIAVehicle(LONG AAIAId, ICatalogElement** ppitfVal)
{
    return bridge_->AAIAVehicle(AAIAId, ppitfVal);
}

HRESULT CPennicorQSCatalog::getSpecifications(ICatalogElement** ppitfSpecifications)
{
    return ppitfSpecifications ? E_NOTIMPL : E_POINTER;
}

HRESULT CPennicorQSCatalog::get_AllowImages(signed char* pbImages)
{
    return pbImages ? E_NOTIMPL : E_POINTER;
}

HRESULT CPennicorQSCatalog::put_AllowImages(signed char) { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::ResetAppQuestionStore() { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::get_CatalogPickList(BSTR, IDataCollection** ppitfCatalogList)
{
    return ppitfCatalogList ? E_NOTIMPL : E_POINTER;
}

HRESULT CPennicorQSCatalog::CheckStoreID(LONG, LONG* pbVal) { return pbVal ? E_NOTIMPL : E_POINTER; }

HRESULT CPennicorQSCatalog::get_configurations(ICatalogElement** ppitfReturnedConfigurations)
{
    return bridge_->configurations(ppitfReturnedConfigurations);
}

HRESULT CPennicorQSCatalog::deleteConfiguration(BSTR) { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::newConfiguration(BSTR, ICatalogElement** ppitfReturnedConfiguration)
{
    return ppitfReturnedConfiguration ? E_NOTIMPL : E_POINTER;
}

// The active configuration is the bridge's supplier: this reads its name, and
// put_activeConfiguration sets it.
HRESULT CPennicorQSCatalog::get_activeConfiguration(BSTR* pbstrName)
{
    return bridgeText(pbstrName, [this](std::u16string& name) { return bridge_->getSupplier(name); });
}

HRESULT CPennicorQSCatalog::put_activeConfiguration(BSTR name)
{
    return bridge_->setSupplier(std::u16string(bstrView(name)));
}

HRESULT CPennicorQSCatalog::copyConfiguration(BSTR, BSTR, ICatalogElement**) { return E_NOTIMPL; }

// The three guide members answer E_NOTIMPL without looking at their arguments, so a null pointer
// gets the same answer.
HRESULT CPennicorQSCatalog::getPBGPartTypes(ICatalogElement**) { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::getPBGCatalogs(ICatalogElement**) { return E_NOTIMPL; }

HRESULT CPennicorQSCatalog::getPBGPartNumbers(BSTR, ICatalogElement**) { return E_NOTIMPL; }
