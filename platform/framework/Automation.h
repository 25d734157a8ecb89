#pragma once
// Automation of command targets: a CCmdTarget that called EnableAutomation answers IDispatch,
// and Invoke calls the member its dispatch map names for the DISPID:
//
//     class WindowEventsSink : public CCmdTarget {
//         void OnBeforePrint();
//         DECLARE_DISPATCH_MAP()
//     };
//
//     BEGIN_DISPATCH_MAP(WindowEventsSink, CCmdTarget)
//         DISP_FUNCTION_ID(WindowEventsSink, "OnBeforePrint", 1024, OnBeforePrint)
//     END_DISPATCH_MAP()
//
// The handler's arguments are taken from the call's arguments by position, each converted to
// the parameter's type (see fw::callWithArguments); calls to DISPIDs the map does not name
// answer DISP_E_MEMBERNOTFOUND. The dispatch object also answers the interface id
// GetDispatchIID gives, so that it can be advised on an event interface's connection point.
//
// The object's COM references are counted apart from the C++ object: when the last goes,
// OnFinalRelease runs. Deleting the C++ object first leaves the IDispatch answering nothing.

#include <tuple>
#include <type_traits>

#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"
#include "platform/framework/CmdTarget.h"

namespace fw {

// One argument of a call, converted to the parameter type T. By-reference arguments
// (VARIANT*, VARIANT_BOOL*, LONG*, BSTR*) point into the caller's variant, so the handler's
// writes reach the caller; values (LONG, int, short, VARIANT_BOOL, BOOL, bool, double, BSTR,
// IDispatch*, IUnknown*) are converted through `scratch`, which holds them for the call.
template <class T>
T argumentAs(VARIANT& arg, platform::com::Variant& scratch, HRESULT& hr)
{
    VARIANT* value = (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal) ? arg.pvarVal : &arg;
    auto byRef = [&](VARTYPE vt) -> void* {
        if (value->vt == (VT_BYREF | vt))
            return value->byref;
        if (value->vt == vt)
            return &value->lVal;  // the value's own storage in the union
        hr = DISP_E_TYPEMISMATCH;
        return nullptr;
    };
    auto converted = [&](VARTYPE vt) -> bool {
        HRESULT changed = VariantChangeType(&scratch, value, 0, vt);
        if (FAILED(changed))
            hr = changed;
        return SUCCEEDED(changed);
    };
    if constexpr (std::is_same_v<T, VARIANT*>) {
        return value;
    } else if constexpr (std::is_same_v<T, VARIANT_BOOL*>) {
        // VARIANT_BOOL is a 16-bit integer: a VT_I2 by reference is taken too.
        if (value->vt == (VT_BYREF | VT_I2))
            return value->piVal;
        return static_cast<VARIANT_BOOL*>(byRef(VT_BOOL));
    } else if constexpr (std::is_same_v<T, LONG*>) {
        return static_cast<LONG*>(byRef(VT_I4));
    } else if constexpr (std::is_same_v<T, BSTR*>) {
        return static_cast<BSTR*>(byRef(VT_BSTR));
    } else if constexpr (std::is_same_v<T, IDispatch*>) {
        return converted(VT_DISPATCH) ? scratch.pdispVal : nullptr;
    } else if constexpr (std::is_same_v<T, IUnknown*>) {
        return converted(VT_UNKNOWN) ? scratch.punkVal : nullptr;
    } else if constexpr (std::is_same_v<T, BSTR>) {
        return converted(VT_BSTR) ? scratch.bstrVal : nullptr;
    } else if constexpr (std::is_same_v<T, double>) {
        return converted(VT_R8) ? scratch.dblVal : 0.0;
    } else if constexpr (std::is_integral_v<T>) {
        // Integers, BOOL and VARIANT_BOOL (a 16-bit integer): true arrives as -1.
        return converted(VT_I4) ? static_cast<T>(scratch.lVal) : T{};
    } else {
        static_assert(sizeof(T) == 0, "no conversion from a call argument to this type");
    }
}

// Calls `handler` on `self` with the arguments of `params` (rgvarg holds them last first).
// Fewer arguments than parameters: DISP_E_BADPARAMCOUNT; an argument that does not convert:
// its error. A handler returning BOOL or bool that answers false declines the call
// (S_FALSE); void handlers take it.
template <class T, class C, class R, class... A>
HRESULT callWithArguments(T* self, R (C::*handler)(A...), DISPPARAMS* params)
{
    constexpr UINT count = sizeof...(A);
    UINT given = params ? params->cArgs : 0;
    if (given < count)
        return DISP_E_BADPARAMCOUNT;
    platform::com::Variant scratch[count > 0 ? count : 1];
    HRESULT hr = S_OK;
    auto call = [&]<std::size_t... I>(std::index_sequence<I...>) -> HRESULT {
        std::tuple<A...> arguments{
            argumentAs<A>(params->rgvarg[given - 1 - I], scratch[I], hr)...};
        if (FAILED(hr))
            return hr;
        C* target = self;
        if constexpr (std::is_void_v<R>) {
            std::apply([&](auto&&... a) { (target->*handler)(a...); }, arguments);
            return S_OK;
        } else {
            bool taken = std::apply([&](auto&&... a) { return (target->*handler)(a...); },
                                    arguments);
            return taken ? S_OK : S_FALSE;
        }
    };
    return call(std::index_sequence_for<A...>{});
}

}  // namespace fw

// A dispatch map entry: `name` is the member's name in the interface, `dispid` its DISPID; the
// handler's parameter types give the conversions.
#define DISP_FUNCTION_ID(theClass, name, dispid, fn)                                 \
    fw::MessageMapEntry{fw::kDispatchEntry, static_cast<int>(dispid), 0, 0, nullptr, \
                        FW_AUTOMATION_THUNK_(theClass, fn)},

// The thunk of a dispatch or event entry: the handler with the call's arguments.
#define FW_AUTOMATION_THUNK_(theClass, fn)                                            \
    FW_THUNK_(auto* a = static_cast<fw::AutomationCall*>(c.extra);                    \
              a->result = fw::callWithArguments(self, &theClass::fn, a->params);      \
              return a->result == S_OK;)

namespace fw {

// An IDispatch without type information or names: calls come by DISPID only.
class DispatchByIdOnly : public IDispatch {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
};

}  // namespace fw

// Connects `sink` to the connection point of `source` for the interface `iid`. Without
// `refCount`, the connection does not keep the sink alive (its owner deletes it, and must
// unadvise first).
BOOL AfxConnectionAdvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount,
                         DWORD* cookie);
BOOL AfxConnectionUnadvise(IUnknown* source, REFIID iid, IUnknown* sink, BOOL refCount,
                           DWORD cookie);
