/*
 * Fills the pick lists of the catalog walk and turns a client's choice into the next call on the
 * bridge. A fill takes the bridge, makes or reuses the list, and turns text rows into entries of a
 * text and a number. On `put`, `choose` reads the entry's value, text or both and passes them to
 * the matching bridge method, which answers with the next element. The first failing HRESULT ends
 * a step and is returned unchanged.
 */
#include "catalog/pennicor/CatalogElements.h"

#include <cwctype>

#include "catalog/pennicor/PartRecords.h"

using namespace platform::com;

HRESULT ICatalogElementImpl::takeBridge(IPennicorBridge* bridge)
{
    if (!bridge)
        return E_INVALIDARG;
    IPennicorBridge* shared = bridge->share();
    if (!shared)
        return E_OUTOFMEMORY;
    // The reference from share() is adopted as it is. A failure above leaves the bridge held
    // before in place.
    bridge_ = BRReusable::counted_ref<IPennicorBridge>::adopt(shared);
    return S_OK;
}

// The old list is let go only once the new one exists, and a client that was handed the old one
// keeps it alive through its own reference.
HRESULT ICatalogElementImpl::newCollection()
{
    auto collection = makeObject<CDataCollection>();
    if (!collection)
        return E_OUTOFMEMORY;
    collection_ = std::move(collection);
    return S_OK;
}

HRESULT ICatalogElementImpl::ensureCollection() { return collection_ ? S_OK : newCollection(); }

// collection_ is used untested, so newCollection or ensureCollection must have succeeded first.
HRESULT ICatalogElementImpl::addItem(const std::u16string& text, LONG value, QueryType type)
{
    Bstr copy(text);
    if (copy.isNull())
        return E_OUTOFMEMORY;
    return collection_->addItem(copy.get(), value, type);
}

HRESULT ICatalogElementImpl::handOutCollection(IDataCollection** out) const
{
    if (!out)
        return E_POINTER;
    // Elements with kCollectionFirst test this earlier, in `get`: with neither list nor
    // out-argument, `get` answers E_INVALIDARG for them and E_POINTER for the others.
    if (!collection_)
        return E_INVALIDARG;
    *out = collection_.get();
    (*out)->AddRef();
    return S_OK;
}

LONG qscatalog::numberOf(const std::u16string& text) { return integerPrefix(text); }

HRESULT entryValue(IQSQuery* entry, LONG& value) { return entry->get_value(&value); }

// `text` changes only when both reads succeed; `value` may already be set when reading the text
// fails.
HRESULT entryValueAndText(IQSQuery* entry, LONG& value, std::u16string& text)
{
    if (HRESULT hr = entry->get_value(&value); FAILED(hr))
        return hr;
    Bstr chosen;
    if (HRESULT hr = entry->get_text(chosen.out()); FAILED(hr))
        return hr;
    text = std::u16string(bstrView(chosen.get()));
    return S_OK;
}

namespace {

using qscatalog::numberOf;

// Takes the bridge, makes a new list and appends an entry per row, stopping at the first that
// fails.
template <class Element, class Rows, class Entry>
HRESULT fillRows(Element& element, IPennicorBridge* bridge, const Rows& rows, QueryType type,
                 Entry entry)
{
    if (HRESULT hr = element.takeBridge(bridge); FAILED(hr))
        return hr;
    if (HRESULT hr = element.newCollection(); FAILED(hr))
        return hr;
    for (const auto& row : rows) {
        auto [text, value] = entry(row);
        // Rows added before a failing one stay in the new list; nothing is rolled back.
        if (HRESULT hr = element.addItem(text, value, type); FAILED(hr))
            return hr;
    }
    return S_OK;
}

// A row {"Brakes", "12"} gives the text Brakes valued 12. The third column of Triples is not read.
auto firstNamesSecondValues = [](const auto& row) {
    return std::pair<std::u16string, LONG>(row[0], numberOf(row[1]));
};

std::u16string upperCase(std::u16string text)
{
    for (char16_t& c : text)
        c = static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
    return text;
}

// The value-and-text put steps.
template <class Step>
HRESULT chooseByValueAndText(IQSQuery* entry, Step step)
{
    LONG value = 0;
    std::u16string text;
    if (HRESULT hr = entryValueAndText(entry, value, text); FAILED(hr))
        return hr;
    return step(value, text);
}

template <class Step>
HRESULT chooseByValue(IQSQuery* entry, Step step)
{
    LONG value = 0;
    if (HRESULT hr = entryValue(entry, value); FAILED(hr))
        return hr;
    return step(value);
}

}  // namespace

// The number comes first and the text second here, so a row {"7", "2004"} lists 2004 valued 7.
HRESULT CVehicleYears::fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows)
{
    return fillRows(*this, bridge, rows, QueryVehicleYears, [](const auto& row) {
        return std::pair<std::u16string, LONG>(row[1], numberOf(row[0]));
    });
}

// Like the other choose methods here, uses `entry` and `bridge_` untested: `put` has checked them,
// and a direct call skips that.
HRESULT CVehicleYears::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValueAndText(entry, [&](LONG value, const std::u16string& text) {
        return bridge_->selectYear(value, text, out);
    });
}

HRESULT CVehicleMakes::fill(IPennicorBridge* bridge, const CPennicorDataSource::Triples& rows)
{
    return fillRows(*this, bridge, rows, QueryVehicleMfgs, firstNamesSecondValues);
}

HRESULT CVehicleMakes::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValueAndText(entry, [&](LONG value, const std::u16string& text) {
        return bridge_->selectMake(value, text, out);
    });
}

HRESULT CVehicleModels::fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows)
{
    return fillRows(*this, bridge, rows, QueryVehicleMfgs, firstNamesSecondValues);
}

HRESULT CVehicleModels::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValueAndText(entry, [&](LONG value, const std::u16string& text) {
        return bridge_->selectModel(value, text, out);
    });
}

HRESULT CVehicleEngines::fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows)
{
    return fillRows(*this, bridge, rows, QueryVehicleMfgs, firstNamesSecondValues);
}

HRESULT CVehicleEngines::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValueAndText(entry, [&](LONG value, const std::u16string& text) {
        return bridge_->selectEngine(value, text, out);
    });
}

HRESULT CVehicleMapping::fill(IPennicorBridge* bridge, LONG value, const std::u16string& text)
{
    const std::pair<std::u16string, LONG> rows[] = {{text, value}};
    return fillRows(*this, bridge, rows, QueryQSVehicleMapping, [](const auto& row) { return row; });
}

HRESULT CVehicleMapping::fillCandidates(IPennicorBridge* bridge,
                                        const std::vector<VehicleCandidate>& list)
{
    // The sequence number is the value because `choose` passes nothing else of the entry to
    // selectCandidate.
    return fillRows(*this, bridge, list, QueryQSVehicleMapping, [](const VehicleCandidate& c) {
        return std::pair<std::u16string, LONG>(c.text(), c.sequence);
    });
}

HRESULT CVehicleMapping::put(IQSQuery* entry, ICatalogElement** out)
{
    // Differs from the shared `put` in the order of tests: with `entry` and `out` both null this
    // answers E_INVALIDARG, the shared one E_POINTER.
    if (!entry || !bridge_)
        return E_INVALIDARG;
    if (!out)
        return E_POINTER;
    return choose(entry, out);
}

HRESULT CVehicleMapping::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValue(entry, [&](LONG value) { return bridge_->selectCandidate(value, out); });
}

// Takes no bridge, since this element's `put` ends the walk without one. Each further call appends
// to the same list, even one already handed out.
HRESULT CVehicleMappingAAIA::addVehicle(LONG value, const std::u16string& text)
{
    if (HRESULT hr = ensureCollection(); FAILED(hr))
        return hr;
    return addItem(text, value, QueryQSVehicleMapping);
}

HRESULT CVehicleMappingBR::fill(IPennicorBridge* bridge, std::vector<CVehicleInfo> vehicles)
{
    if (HRESULT hr = takeBridge(bridge); FAILED(hr))
        return hr;
    // Unlike fillRows, this keeps an existing list, so a second fill adds to it. Without vehicles
    // the list is still made, and `get` hands out an empty one.
    if (HRESULT hr = ensureCollection(); FAILED(hr))
        return hr;
    for (const CVehicleInfo& vehicle : vehicles)
        if (HRESULT hr = addItem(vehicle.text(), vehicle.carId(), QueryQSVehicleMapping);
            FAILED(hr))
            return hr;
    return S_OK;
}

HRESULT CPartCategories::fill(IPennicorBridge* bridge, const CPennicorDataSource::Pairs& rows)
{
    return fillRows(*this, bridge, rows, QueryPartCategories, firstNamesSecondValues);
}

HRESULT CPartCategories::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValue(entry, [&](LONG value) { return bridge_->selectCategory(value, out); });
}

HRESULT CPartGroups::fill(IPennicorBridge* bridge, const CPennicorDataSource::Triples& rows)
{
    return fillRows(*this, bridge, rows, QueryPartGroups, firstNamesSecondValues);
}

HRESULT CPartGroups::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValue(entry, [&](LONG value) { return bridge_->selectPartGroup(value, out); });
}

HRESULT CComponents::fill(IPennicorBridge* bridge, const CPennicorDataSource::Quads& rows)
{
    if (rows.empty()) {
        // `choose` does not look at the -1: putting this entry back sends its text to
        // selectComponent like a part type's name.
        const std::pair<std::u16string, LONG> none[] = {{kNoData, -1}};
        return fillRows(*this, bridge, none, QueryPartGroups, [](const auto& row) { return row; });
    }
    // A part type's row: its name second, its id third; the first and fourth are not read.
    return fillRows(*this, bridge, rows, QueryPartGroups, [](const auto& row) {
        // A row {"3", "Brake Pad", "1684", "0"} becomes BRAKE PAD valued 1684.
        return std::pair<std::u16string, LONG>(
            upperCase(row[1]), numberOf(row[CPennicorDataSource::kPartTypeIdColumn]));
    });
}

// Goes by the text alone, so the bridge gets the name in the capitals made by `fill`, and not the
// part type's id.
HRESULT CComponents::choose(IQSQuery* entry, ICatalogElement** out)
{
    Bstr text;
    if (HRESULT hr = entry->get_text(text.out()); FAILED(hr))
        return hr;
    return bridge_->selectComponent(std::u16string(bstrView(text.get())), out);
}

// Answers gather in one list over several calls, while the bridge reference is taken afresh each
// time. A `valueText` of "3" gives the value 3, one without digits 0.
HRESULT CConditions::addAnswer(IPennicorBridge* bridge, const std::u16string& text,
                               const std::u16string& valueText)
{
    if (HRESULT hr = takeBridge(bridge); FAILED(hr))
        return hr;
    if (HRESULT hr = ensureCollection(); FAILED(hr))
        return hr;
    return addItem(text, numberOf(valueText), QueryApplicationQuestions);
}

// Passes on just the number, so answers to one question need distinct values to be told apart.
HRESULT CConditions::choose(IQSQuery* entry, ICatalogElement** out)
{
    return chooseByValue(entry, [&](LONG value) { return bridge_->answerQuestion(value, out); });
}
