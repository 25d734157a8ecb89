#pragma once
// A dual interface and a class implementing it, for the runtime's tests.

#include <string>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

namespace kez::test {

struct ITestShop : IDispatch {
    using Base = IDispatch;
    static constexpr IID iid = guid("6C1E0A41-2B7D-4F0E-9C55-0D2E7A9B1C01");
    static const platform::com::InterfaceDesc& description();

    virtual HRESULT Add(LONG a, LONG b, LONG* sum) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT Describe(BSTR text, double amount, VARIANT_BOOL flag, BSTR* result) = 0;
    virtual HRESULT Lookup(LONG key, LONG* found, BSTR* text) = 0;
    virtual HRESULT Fail(LONG code) = 0;
    virtual HRESULT get_Value(LONG* value) = 0;
    virtual HRESULT get_Price(CY* price) = 0;
    virtual HRESULT get_Self(ITestShop** self) = 0;
    virtual HRESULT Echo(VARIANT value, VARIANT* copy) = 0;
};

template <platform::com::DispatchRules Rules = platform::com::DispatchRules{}>
class TestShop : public platform::com::DispatchImpl<ITestShop, Rules>,
                 public platform::com::SupportErrorInfoImpl<ITestShop> {
public:
    using Interfaces = platform::com::InterfaceList<ITestShop, ISupportErrorInfo>;

    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        *sum = static_cast<LONG>(static_cast<ULONG>(a) + static_cast<ULONG>(b));  // wraps
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override
    {
        *name = name_.copy();
        return S_OK;
    }
    HRESULT put_Name(BSTR name) override
    {
        name_ = platform::com::Bstr::copyOf(name);
        return S_OK;
    }
    HRESULT Describe(BSTR text, double amount, VARIANT_BOOL flag, BSTR* result) override
    {
        std::string s = platform::com::bstrToAnsi(text) + "|" + std::to_string(amount) + "|" +
                        std::to_string(flag);
        *result = platform::com::bstrFromAnsi(s);
        return S_OK;
    }
    HRESULT Lookup(LONG key, LONG* found, BSTR* text) override
    {
        *found = static_cast<LONG>(static_cast<ULONG>(key) * 10u);  // wraps
        *text = platform::com::bstrFromAnsi("item " + std::to_string(key));
        return S_OK;
    }
    HRESULT Fail(LONG code) override
    {
        return platform::com::setErrorInfo(static_cast<HRESULT>(code), "Unable to select the car",
                                           "Test.Shop", ITestShop::iid);
    }
    HRESULT get_Value(LONG* value) override
    {
        *value = 42;
        return S_OK;
    }
    HRESULT get_Price(CY* price) override
    {
        price->int64 = -98759946;
        return S_OK;
    }
    HRESULT get_Self(ITestShop** self) override
    {
        *self = this;
        (*self)->AddRef();
        return S_OK;
    }
    HRESULT Echo(VARIANT value, VARIANT* copy) override { return VariantCopy(copy, &value); }

private:
    platform::com::Bstr name_;
};

}  // namespace kez::test
