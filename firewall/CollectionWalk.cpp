/*
 * Drains a COM enumerator in rounds: a Batch owns the VARIANTs of one fetch, the interface
 * pointers among them go to the callback, and the round's end releases them, be it by return,
 * throw or the next fetch.
 */
#include "firewall/CollectionWalk.h"

#include "platform/com/ComError.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Variant.h"

namespace gatemoor {

namespace {

// One fetch of items, each released when the batch ends however the walk leaves it.
struct Batch {
    VARIANT items[kWalkBatch];
    ULONG fetched = 0;

    Batch()
    {
        // The destructor clears every slot, so those that Next leaves unfilled must already be
        // empty.
        for (auto& item : items)
            VariantInit(&item);
    }
    ~Batch()
    {
        for (auto& item : items)
            VariantClear(&item);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

}  // namespace

void forEachItem(IUnknown* enumerator, const std::function<bool(IDispatch*)>& visit)
{
    using platform::com::ComError;
    if (!enumerator)
        throw ComError(E_POINTER);
    platform::com::ComPtr<IEnumVARIANT> items;
    HRESULT hr =
        enumerator->QueryInterface(IEnumVARIANT::iid, reinterpret_cast<void**>(items.out()));
    if (FAILED(hr))
        throw ComError(hr);
    for (;;) {
        Batch batch;
        hr = items->Next(kWalkBatch, batch.items, &batch.fetched);
        if (FAILED(hr))
            throw ComError(hr);
        for (ULONG i = 0; i < batch.fetched; ++i) {
            const VARIANT& item = batch.items[i];
            // The pointer is borrowed: a visitor that keeps the item must take its own reference.
            if ((item.vt == VT_DISPATCH || item.vt == VT_UNKNOWN) && item.pdispVal &&
                visit(item.pdispVal))
                return;
        }
        // A short batch can still carry items, so the end is tested after visiting them: 130 items
        // come as 64, 64 and 2.
        if (hr == S_FALSE || batch.fetched < kWalkBatch)
            return;
    }
}

}  // namespace gatemoor
