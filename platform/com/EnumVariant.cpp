#include "platform/com/EnumVariant.h"

#include <memory>

#include "platform/com/ComObject.h"

namespace platform::com {

namespace {

using Items = std::vector<Variant>;

class EnumVariant : public IEnumVARIANT {
public:
    using Interfaces = InterfaceList<IEnumVARIANT>;

    EnumVariant(std::shared_ptr<const Items> items, ComPtr<IUnknown> owner, std::size_t position,
                EmptyNext emptyNext)
        : items_(std::move(items)), owner_(std::move(owner)), position_(position),
          emptyNext_(emptyNext)
    {
    }

    HRESULT Next(ULONG count, VARIANT* out, ULONG* fetched) override
    {
        if (count == 0 && emptyNext_ == EmptyNext::Refused)
            return E_INVALIDARG;
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG done = 0;
        while (done < count && position_ < items_->size()) {
            VariantInit(&out[done]);
            HRESULT hr = VariantCopy(&out[done], &(*items_)[position_]);
            if (FAILED(hr)) {
                for (ULONG i = 0; i < done; ++i)
                    VariantClear(&out[i]);
                if (fetched)
                    *fetched = 0;
                return hr;
            }
            ++done;
            ++position_;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        std::size_t left = items_->size() - position_;
        if (count > left) {
            position_ = items_->size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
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
        auto* clone = new (std::nothrow) ComObject<EnumVariant, false>(items_, owner_, position_,
                                                                 emptyNext_);
        if (!clone) {
            *copy = nullptr;
            return E_OUTOFMEMORY;
        }
        return clone->QueryInterface(IEnumVARIANT::iid, reinterpret_cast<void**>(copy));
    }

private:
    std::shared_ptr<const Items> items_;
    ComPtr<IUnknown> owner_;
    std::size_t position_;
    EmptyNext emptyNext_;
};

}  // namespace

ComPtr<IEnumVARIANT> createEnumVariant(std::vector<Variant> items, IUnknown* owner,
                                       EmptyNext emptyNext)
{
    auto shared = std::make_shared<const Items>(std::move(items));
    return ComPtr<IEnumVARIANT>(new (std::nothrow) ComObject<EnumVariant, false>(
        shared, ComPtr<IUnknown>(owner), 0, emptyNext));
}

Variant interfaceVariant(IUnknown* item)
{
    ComPtr<IDispatch> dispatch;
    if (item && SUCCEEDED(item->QueryInterface(IID_IDispatch, dispatch.outVoid())))
        return Variant(dispatch.get());
    return Variant(item);
}

}  // namespace platform::com
