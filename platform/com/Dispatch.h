#pragma once
// Late binding from interface descriptions. dispatchGetIDsOfNames and dispatchInvoke implement
// IDispatch for any described interface:
// - names resolve without regard to case; further names after the member's are its parameter
//   names, which give their position; an unknown name gives DISPID_UNKNOWN and
//   DISP_E_UNKNOWNNAME;
// - Invoke finds the member by DISPID and call kind (DISP_E_MEMBERNOTFOUND), checks the count
//   (DISP_E_BADPARAMCOUNT) and the named arguments (by position: DISP_E_PARAMNOTFOUND for one
//   that names no parameter; the property-put value is named DISPID_PROPERTYPUT), converts each
//   argument to its parameter's type (DISP_E_TYPEMISMATCH with the argument's index in
//   rgvarg in *argumentError; DISP_E_BADVARTYPE for a tag that does not exist;
//   DISP_E_PARAMNOTOPTIONAL for a missing required one), fills [out] arguments through their
//   references (a reference to a VARIANT is cleared and given the parameter's type), returns the
//   [out, retval] value in *result, and reports a failing member as DISP_E_EXCEPTION with the
//   EXCEPINFO filled from the thread's error object (the member's own HRESULT when the caller
//   passes no EXCEPINFO).
//
// DispatchRules holds what a class may do differently; DispatchImpl<I, Rules> makes an
// interface's IDispatch members from its description.

#include "platform/com/TypeDescription.h"

namespace platform::com {

struct DispatchRules {
    // Named arguments other than the property-put value: matched to parameters by position, or
    // refused with DISP_E_NONAMEDARGS.
    bool namedArguments = true;
    // Only the members the interface declares itself are reached, not those of its bases.
    bool ownMembersOnly = false;
    // "get_Name" resolves as the member "Name".
    bool getPrefixNames = false;
    // A name that is no member but a parameter of one resolves to the parameter's position.
    bool parameterNamesAlone = false;
    // The answer when Invoke gets no DISPPARAMS.
    HRESULT missingParameters = E_INVALIDARG;
};

HRESULT dispatchGetIDsOfNames(const InterfaceDesc& description, const DispatchRules& rules,
                              LPOLESTR* names, UINT count, DISPID* ids);
// self: the interface pointer the description describes.
HRESULT dispatchInvoke(const InterfaceDesc& description, const DispatchRules& rules, void* self,
                       DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError);

// The IDispatch members of a dual interface I, from the description of D (I itself unless a
// class dispatches one interface with another's description).
template <class I, DispatchRules Rules = DispatchRules{}, class D = I>
class DispatchImpl : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        return getTypeInfo(D::description(), info);
    }
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return dispatchGetIDsOfNames(D::description(), Rules, names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        if (riid != IID_NULL)
            return DISP_E_UNKNOWNINTERFACE;
        return dispatchInvoke(D::description(), Rules, static_cast<I*>(this), id, flags, params,
                              result, exception, argumentError);
    }
};

// IProvideClassInfo from the class's coclass description (static member `coclass()`).
template <class T>
class ProvideClassInfoImpl : public IProvideClassInfo {
public:
    HRESULT GetClassInfo(ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        return getClassTypeInfo(T::coclass(), info);
    }
};

// ISupportErrorInfo answering S_OK for exactly the listed interfaces.
template <class... Is>
class SupportErrorInfoImpl : public ISupportErrorInfo {
public:
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override
    {
        return ((riid == Is::iid) || ...) ? S_OK : S_FALSE;
    }
};

// Calls a dispatch member from C++: arguments in the order of the parameters (they are reversed
// into rgvarg here). For tests, clients and VariantChangeType's default values.
HRESULT invokeByName(IDispatch* object, const char16_t* name, WORD flags,
                     std::initializer_list<VARIANT> arguments, VARIANT* result,
                     EXCEPINFO* exception = nullptr);

}  // namespace platform::com
