// Calls IDispatch::Invoke on the test dual interface with arguments made from arbitrary bytes:
// any member, call kind, argument count, named arguments, and arguments of any tag (by value,
// by reference, as arrays, and tags that do not exist). Invoke must answer without crashing or
// leaking, write only through references it was given, and leave the caller's arguments as
// they were.
//
// Input: member, flags, argument count, named count, then per named argument one byte (its
// DISPID), then per argument two bytes of tag and eight bytes of value.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/com/SafeArray.h"
#include "tests/platform/com/TestShop.h"

namespace {

using namespace platform::com;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::uint64_t bits()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

constexpr DISPID kMembers[] = {1, 2, 3, 4, 5, 6, 7, 8, DISPID_VALUE, DISPID_NEWENUM, 99};
constexpr VARTYPE kElementTypes[] = {VT_I1, VT_UI1, VT_I4, VT_R8, VT_BSTR, VT_VARIANT};

// One argument: the VARIANT handed to Invoke and, for a reference, the storage it points to.
struct Argument {
    VARIANT value;
    VARIANT target;  // what a by-reference value points into
};

// A value of a plain tag in v, owned by v.
void makeValue(VARIANT& v, VARTYPE vt, std::uint64_t bits, IUnknown* object)
{
    VariantInit(&v);
    v.vt = vt;
    v.llVal = 0;
    switch (vt) {
    case VT_BSTR:
        if ((bits & 0xFF) == 0xFF)
            v.bstrVal = nullptr;
        else
            v.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(&bits), bits & 7);
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        v.punkVal = (bits & 1) ? object : nullptr;
        if (v.punkVal)
            v.punkVal->AddRef();
        break;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_ERROR: case VT_EMPTY: case VT_NULL:
        std::memcpy(&v.llVal, &bits, sizeof bits);
        break;
    default:
        break;  // a tag that carries nothing here (or does not exist): no value
    }
}

void makeArgument(Argument& a, VARTYPE vt, std::uint64_t bits, IUnknown* object)
{
    VariantInit(&a.target);
    VARTYPE base = vt & ~VT_BYREF;
    if (base & VT_ARRAY) {
        VARTYPE element = kElementTypes[(base & VT_TYPEMASK) % std::size(kElementTypes)];
        SAFEARRAY* array = SafeArrayCreateVector(element, 0, static_cast<ULONG>(bits & 3));
        a.target.vt = static_cast<VARTYPE>(VT_ARRAY | element);
        a.target.parray = array;
    } else if (base != VT_VARIANT) {
        makeValue(a.target, base, bits, object);
    } else {
        makeValue(a.target, static_cast<VARTYPE>((bits >> 8) & 0x1F), bits >> 16, object);
    }
    VariantInit(&a.value);
    if (vt & VT_BYREF) {
        a.value.vt = static_cast<VARTYPE>(VT_BYREF | a.target.vt);
        if (base == VT_VARIANT) {
            a.value.vt = VT_BYREF | VT_VARIANT;
            a.value.pvarVal = &a.target;
        } else {
            a.value.byref = (bits >> 63) ? nullptr : static_cast<void*>(&a.target.llVal);
        }
    } else {
        a.value = a.target;  // owned by target; Invoke must not free it
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in(data, size);
    ComPtr<kez::test::ITestShop> shop = makeObject<kez::test::TestShop<>>();
    DISPID member = kMembers[in.byte() % std::size(kMembers)];
    WORD flags = in.byte() & 0xF;
    UINT count = in.byte() % 6;
    UINT named = in.byte() % (count + 1);
    std::vector<DISPID> names(named);
    for (auto& n : names) {
        std::uint8_t b = in.byte();
        n = b == 0xFF ? DISPID_PROPERTYPUT : static_cast<std::int8_t>(b) % 6;
    }
    std::vector<Argument> arguments(count);
    for (auto& a : arguments) {
        VARTYPE vt = static_cast<VARTYPE>(in.byte() | (in.byte() << 8));
        makeArgument(a, vt, in.bits(), shop.get());
    }
    std::vector<VARIANT> rgvarg(count);
    for (UINT i = 0; i < count; ++i)
        rgvarg[i] = arguments[i].value;

    DISPPARAMS params{rgvarg.data(), names.data(), count, named};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    std::vector<VARIANT> before(count);
    for (UINT i = 0; i < count; ++i)
        before[i] = arguments[i].target;
    HRESULT hr = shop->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result,
                              &exception, &argumentError);
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) {
        if (argumentError >= count)
            __builtin_trap();
    }
    for (UINT i = 0; i < count; ++i)
        if (std::memcmp(&rgvarg[i], &arguments[i].value, sizeof(VARIANT)) != 0)
            __builtin_trap();  // the caller's arguments stay as they were
    VariantClear(&result);
    clearExceptionInfo(&exception);
    for (UINT i = 0; i < count; ++i) {
        // An [out] BSTR written through a reference replaces the caller's string without freeing
        // it, as [out] arguments do: the caller frees what it held.
        Argument& a = arguments[i];
        if (a.target.vt == VT_BSTR && (a.value.vt & VT_BYREF) &&
            (a.value.vt & ~VT_BYREF) != VT_VARIANT && a.target.bstrVal != before[i].bstrVal)
            SysFreeString(before[i].bstrVal);
        VariantClear(&a.target);
    }
    return 0;
}
