/*
 * Implements the item list that clients read, its simple entry type and its enumerator. Items
 * enter through add, either ready-made or wrapped in a CQuery by addItem, and leave by 1-based
 * index or through the enumerator. The enumerator reads the collection's own vector instead of a
 * snapshot, so its cursor has to cope with a list that shrinks between calls.
 */
#include "catalog/pennicor/DataCollection.h"

#include <algorithm>

#include "platform/com/Variant.h"

using namespace platform::com;

namespace {

// Walks a collection's own list, so that items removed meanwhile are not handed out; each
// item goes out as VT_DISPATCH when it answers IDispatch, else as VT_UNKNOWN.
class CollectionEnumerator : public IEnumVARIANT {
public:
    using Interfaces = InterfaceList<IEnumVARIANT>;

    CollectionEnumerator(ComPtr<IDataCollection> holder, const CDataCollection* collection,
                         std::size_t position)
        : holder_(std::move(holder)), collection_(collection), position_(position)
    {
    }

    HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override
    {
        // Without fetched the caller could not tell how many of several slots were filled, so it
        // may be null only for a count of 0 or 1.
        if (count > 1 && !fetched)
            return E_POINTER;
        if (!items && count > 0)
            return E_POINTER;
        ULONG done = 0;
        const auto& list = collection_->items();
        // The cursor and the output index advance together. With 3 items and position_ at 2,
        // Next(5) stores one item, reports 1, leaves position_ at 3 and returns S_FALSE.
        for (; done < count && position_ < list.size(); ++done, ++position_) {
            VARIANT& v = items[done];
            // The slot is treated as uninitialised output: whatever it held is overwritten, not
            // released.
            VariantInit(&v);
            IDispatch* dispatch = nullptr;
            if (SUCCEEDED(list[position_]->QueryInterface(IID_IDispatch,
                                                          reinterpret_cast<void**>(&dispatch)))) {
                // QueryInterface has already added the reference that the VARIANT now carries, so
                // no AddRef is needed; the caller releases it with VariantClear.
                v.vt = VT_DISPATCH;
                v.pdispVal = dispatch;
                continue;
            }
            IUnknown* unknown = nullptr;
            HRESULT hr = list[position_]->QueryInterface(IID_IUnknown,
                                                         reinterpret_cast<void**>(&unknown));
            if (FAILED(hr)) {
                // A failed call hands out nothing: the references already placed in earlier slots
                // are released and the count is reported as 0.
                for (ULONG i = 0; i < done; ++i)
                    VariantClear(&items[i]);
                if (fetched)
                    *fetched = 0;
                return hr;
            }
            v.vt = VT_UNKNOWN;
            v.punkVal = unknown;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        std::size_t size = collection_->items().size();
        // Removals can leave position_ beyond the end, where the unsigned subtraction would wrap
        // to a huge number. With 5 items and position_ at 3, Skip(4) moves to 5 and returns
        // S_FALSE.
        std::size_t left = position_ < size ? size - position_ : 0;
        position_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumVARIANT** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = nullptr;
        // The copy starts at the current position and reads the same live list, but moves on
        // independently afterwards.
        auto clone = makeObject<CollectionEnumerator>(holder_, collection_, position_);
        if (!clone)
            return E_OUTOFMEMORY;
        return clone->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(copy));
    }

private:
    ComPtr<IDataCollection> holder_;  // keeps the collection alive
    // A bare pointer to the object that holder_ references, kept because items() is not reached
    // through the interface. It is valid only as long as holder_ is.
    const CDataCollection* collection_;
    std::size_t position_;
};

}  // namespace

const CoclassDesc& CQuery::coclass() { return *qscatalog::classNamed("CQuery").coclass; }

void CQuery::set(BSTR text, LONG value, QueryType type, LONG extraValue)
{
    text_ = Bstr::copyOf(text);
    value_ = value;
    queryType_ = type;
    extraValue_ = extraValue;
}

HRESULT CQuery::get_text(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = text_.copy();
    // A null text is a legitimate answer, so a null result means out of memory only when there was
    // text to copy.
    return text_.isNull() || *pVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQuery::get_value(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = value_;
    return S_OK;
}

HRESULT CQuery::get_extraValue(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = extraValue_;
    return S_OK;
}

HRESULT CQuery::get_QueryType(QueryType* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = queryType_;
    return S_OK;
}

const CoclassDesc& CDataCollection::coclass()
{
    return *qscatalog::classNamed("CDataCollection").coclass;
}

HRESULT CDataCollection::addItem(BSTR text, LONG value, QueryType type)
{
    auto query = makeObject<CQuery>();
    if (!query)
        return E_OUTOFMEMORY;
    query->set(text, value, type);
    // The list takes its own reference, which keeps the query alive after the local pointer goes.
    return add(query.get());
}

HRESULT CDataCollection::add(IQSData* item)
{
    if (!item)
        return E_POINTER;
    items_.emplace_back(item);
    return S_OK;
}

HRESULT CDataCollection::get_Count(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = static_cast<LONG>(items_.size());
    return S_OK;
}

HRESULT CDataCollection::get_Item(LONG index, IQSData** ppData)
{
    if (!ppData)
        return E_POINTER;
    // The two range errors differ: an index below 1 is E_INVALIDARG, one past the end E_FAIL. With
    // 3 items, index 3 reads items_[2] and index 4 fails.
    if (index < 1)
        return E_INVALIDARG;
    if (static_cast<std::size_t>(index) > items_.size())
        return E_FAIL;
    *ppData = items_[static_cast<std::size_t>(index) - 1].get();
    (*ppData)->AddRef();
    return S_OK;
}

HRESULT CDataCollection::get__NewEnum(IUnknown** ppUnk)
{
    if (!ppUnk)
        return E_POINTER;
    *ppUnk = nullptr;
    // The enumerator gets a counted reference to this collection, so a client may release the
    // collection and go on enumerating.
    auto enumerator = makeObject<CollectionEnumerator>(
        ComPtr<IDataCollection>(static_cast<IDataCollection*>(this)), this, 0);
    if (!enumerator)
        return E_OUTOFMEMORY;
    return enumerator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CDataCollection::Remove(LONG index)
{
    // The test for index < 1 comes first so that a negative index never reaches the unsigned cast.
    // Erasing drops the list's reference and moves later items down: after Remove(2) the former
    // item 3 is item 2.
    if (index < 1 || static_cast<std::size_t>(index) > items_.size())
        return E_INVALIDARG;
    items_.erase(items_.begin() + (index - 1));
    return S_OK;
}
