/*
 * Walks a COM collection through its enumerator and picks out the items a list can show. A new or
 * advanced iterator goes through settle(), which calls fetch() until the position has an item or
 * the source has run out. Copies keep their own position but read one shared buffer.
 */
#include "estimates/aftermarket/CollIterator.h"

#include "platform/com/ComError.h"

namespace kez {

using platform::com::ComPtr;
using platform::com::Variant;
using platform::com::checkResult;

namespace {

IUnknown* unknownOf(const VARIANT& item)
{
    if (item.vt == VT_DISPATCH)
        return item.pdispVal;
    if (item.vt == VT_UNKNOWN)
        return item.punkVal;
    return nullptr;
}

}  // namespace

void coll_iterator::Buffer::fetch()
{
    VARIANT chunk[kChunk];
    for (auto& v : chunk)
        VariantInit(&v);
    ULONG fetched = 0;
    HRESULT hr = source->Next(kChunk, chunk, &fetched);
    if (FAILED(hr))
        checkResult(hr, source.get(), IEnumVARIANT::iid);
    // A count above the chunk size is taken as 0, which keeps the loop inside the array and also
    // clears `more`, ending the walk.
    if (fetched > kChunk)
        fetched = 0;
    for (ULONG i = 0; i < fetched; ++i)
        items.push_back(Variant::attach(chunk[i]));
    more = fetched == kChunk;
}

coll_iterator::coll_iterator(IDataCollection* collection)
{
    if (!collection)
        return;
    ComPtr<IUnknown> unknown;
    checkResult(collection->get__NewEnum(unknown.out()), collection, IDataCollection::iid);
    ComPtr<IEnumVARIANT> source = unknown.as<IEnumVARIANT>();
    if (!source)
        return;
    buffer_ = std::make_shared<Buffer>();
    buffer_->source = std::move(source);
    settle();
}

// Must not be called at the end. The reference holds only until the next fetch, by this iterator
// or a copy, because push_back may move the items.
const Variant& coll_iterator::operator*() const { return buffer_->items[position_]; }

coll_iterator& coll_iterator::operator++()
{
    if (!atEnd()) {
        ++position_;
        settle();
    }
    return *this;
}

// Fetches the next chunk when the position has passed the fetched items and more may follow.
void coll_iterator::settle()
{
    // With exactly 64 items the first fetch fills its chunk, so position 64 needs a second fetch,
    // which brings none and clears `more`.
    while (buffer_ && position_ >= buffer_->items.size() && buffer_->more)
        buffer_->fetch();
}

bool isListItem(const VARIANT& item)
{
    ComPtr<IUnknown> unknown(unknownOf(item));
    return unknown && (unknown.as<IQSQuery>() || unknown.as<IQSPartLine>());
}

std::vector<ComPtr<IQSData>> listItems(IDataCollection* collection)
{
    std::vector<ComPtr<IQSData>> items;
    for (const Variant& item : coll_iterator(collection)) {
        if (!isListItem(item))
            continue;
        if (auto data = ComPtr<IUnknown>(unknownOf(item)).as<IQSData>())
            items.push_back(std::move(data));
    }
    return items;
}

}  // namespace kez
