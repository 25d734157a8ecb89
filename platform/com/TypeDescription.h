#pragma once
// Interface descriptions: one table per interface, written next to the interface in C++, that
// names its members, DISPIDs, vtable slots and parameters. The table drives late binding
// (GetIDsOfNames, Invoke with argument conversion), type information (ITypeInfo), type-library
// registration, and marshalling: each member carries `call`, which runs the member on an
// interface pointer with its arguments in a frame of VARIANTs, and `slot`, its vtable index.
//
// Writing one (members in vtable order, as the interface declares them):
//
//     const InterfaceDesc& IQSQuery::description()
//     {
//         static const InterfaceDesc d("IQSQuery", IQSQuery::iid, &IQSData::description(), {
//             propget<&IQSQuery::get_text>(1, "text", {"pVal"}),
//             propget<&IQSQuery::get_value>(2, "value", {"pVal"}),
//         });
//         return d;
//     }
//
// Parameter types come from the C++ signature: LONG and enums are VT_I4, VARIANT_BOOL (16-bit)
// VT_BOOL, signed char VT_I1, unsigned char VT_UI1, float VT_R4, double VT_R8, CY VT_CY, BSTR
// VT_BSTR, VARIANT VT_VARIANT, an interface derived from IDispatch VT_DISPATCH (others
// VT_UNKNOWN), SAFEARRAY* VT_ARRAY; a pointer to any of them is an [out] parameter, and the last
// [out] parameter of a method or property get is its [out, retval] (noRetval() says otherwise).
// Where C++ cannot tell (DATE is a double, an array's element type), withType(index, vt) names
// the type.
//
// The frame convention, shared by Invoke and the marshaller: frame[i] is parameter i in
// declaration order. An [in] parameter holds its value with the parameter's tag (an interface
// pointer already of the parameter's interface, not counted by the frame); an [out] parameter
// holds VT_BYREF | its tag and points at the storage the member writes.
//
// Each member also carries `proxyEntry`: a function with the member's own signature, which the
// out-of-process half places in the vtables of its proxies. It packs its arguments into a frame
// by the same convention (here the tags are not set: the description gives them) and hands it
// to proxyCall().

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

enum class MemberKind : std::uint8_t { Method, PropertyGet, PropertyPut, PropertyPutRef };

inline constexpr std::uint8_t kParamIn = 0x1;
inline constexpr std::uint8_t kParamOut = 0x2;
inline constexpr std::uint8_t kParamRetval = 0x8;
inline constexpr std::uint8_t kParamOptional = 0x10;
// A zero-terminated OLE string that is not a BSTR (LPCOLESTR): no length before it.
inline constexpr std::uint8_t kParamZeroTerminated = 0x20;

struct ParamDesc {
    const char* name = "";
    VARTYPE vt = VT_EMPTY;      // never VT_BYREF; VT_ARRAY | element type for arrays
    std::uint8_t flags = kParamIn;
    const IID* iid = nullptr;   // interface parameters: the interface they carry

    bool isOut() const { return flags & kParamOut; }
    bool isRetval() const { return flags & kParamRetval; }
};

using MemberCall = HRESULT (*)(void* self, VARIANT* frame);
// A vtable entry of a proxy: the member's signature, called through the vtable.
using ProxyEntry = void (*)();

struct MemberDesc {
    const char* name = "";
    DISPID dispid = DISPID_UNKNOWN;
    MemberKind kind = MemberKind::Method;
    int slot = -1;                  // vtable index (QueryInterface is 0)
    std::vector<ParamDesc> params;  // declaration order
    MemberCall call = nullptr;
    ProxyEntry proxyEntry = nullptr;
    const char* help = "";

    // The [out, retval] parameter, or null.
    const ParamDesc* retval() const;
    // Parameters a late-bound caller passes (all but the retval).
    std::size_t argumentCount() const;

    MemberDesc&& withType(std::size_t param, VARTYPE vt) &&;
    MemberDesc&& withHelp(const char* text) &&;
    MemberDesc&& noRetval() &&;
    MemberDesc&& optional(std::size_t param) &&;
};

inline constexpr unsigned kInterfaceDual = 0x1;
inline constexpr unsigned kInterfaceDispatchOnly = 0x2;  // a dispinterface: reached by Invoke
inline constexpr unsigned kInterfaceOleAutomation = 0x4;

class InterfaceDesc {
public:
    InterfaceDesc(const char* name, const IID& iid, const InterfaceDesc* base,
                  std::vector<MemberDesc> members, unsigned flags = kInterfaceDual,
                  const char* help = "");

    const char* name() const { return name_; }
    const IID& iid() const { return iid_; }
    const InterfaceDesc* base() const { return base_; }
    unsigned flags() const { return flags_; }
    const char* help() const { return help_; }
    // The members this interface declares itself, in vtable order.
    const std::vector<MemberDesc>& members() const { return members_; }
    // vtable slots including the bases' (IUnknown alone has 3).
    int slotCount() const;

    // The member with that DISPID whose kind fits the Invoke flags, searched from this interface
    // down its bases (or here only).
    const MemberDesc* findMember(DISPID id, WORD invokeFlags, bool ownOnly = false) const;
    // Whether any member (here or in a base) has that DISPID.
    bool hasDispid(DISPID id, bool ownOnly = false) const;
    // The member at a vtable slot, for the marshaller.
    const MemberDesc* memberAtSlot(int slot) const;

private:
    const char* name_;
    IID iid_;
    const InterfaceDesc* base_;
    std::vector<MemberDesc> members_;
    unsigned flags_;
    const char* help_;
};

// A class as the type library lists it: its interfaces, the first being the default.
struct CoclassDesc {
    const char* name = "";
    CLSID clsid{};
    std::vector<const InterfaceDesc*> interfaces;
    std::vector<const InterfaceDesc*> sourceInterfaces;  // outgoing (event) interfaces
    const char* help = "";
};

struct TypeLibraryDesc {
    const char* name = "";
    GUID libid{};
    WORD majorVersion = 1;
    WORD minorVersion = 0;
    LCID lcid = 0;
    const char* help = "";
    std::vector<const InterfaceDesc*> interfaces;
    std::vector<const CoclassDesc*> coclasses;
};

// The descriptions of the interfaces of the standard (IUnknown, IDispatch, IEnumVARIANT, ...).
// IClassFactory's and ISupportErrorInfo's members are named and placed only (they take IIDs,
// which descriptions do not carry); the marshaller handles them by hand, as it does IUnknown's,
// IDispatch's and IEnumVARIANT::Next.
const InterfaceDesc& unknownDescription();
const InterfaceDesc& dispatchDescription();
const InterfaceDesc& enumVariantDescription();
const InterfaceDesc& classFactoryDescription();
const InterfaceDesc& supportErrorInfoDescription();

// The process's catalogue of descriptions by IID, which the marshaller reads. Type libraries
// add theirs when a server module loads or a client registers them; the standard interfaces are
// always there.
void addInterfaceDescriptions(const TypeLibraryDesc& library);
void addInterfaceDescription(const InterfaceDesc& description);
const InterfaceDesc* findInterfaceDescription(REFIID iid);
// The descriptions type libraries have added (not the standard ones).
std::vector<const InterfaceDesc*> addedInterfaceDescriptions();

// Type information objects over descriptions (one per description, kept for the process).
HRESULT getTypeInfo(const InterfaceDesc& description, ITypeInfo** info);
HRESULT getClassTypeInfo(const CoclassDesc& description, ITypeInfo** info);

// Registration of a type library in HKEY_CLASSES_ROOT: "TypeLib\{libid}\<major.minor>" (help
// text, "0\win32" = the module's path, "FLAGS", "HELPDIR") and "Interface\{iid}" for each of its
// interfaces (name, "ProxyStubClsid32" = the automation marshaller, "TypeLib" with "Version").
HRESULT registerTypeLibrary(const TypeLibraryDesc& library, const std::string& modulePath);
HRESULT unregisterTypeLibrary(const TypeLibraryDesc& library);

// The class the "ProxyStubClsid32" keys name.
inline constexpr CLSID CLSID_AutomationMarshaler = guid("00020424-0000-0000-C000-000000000046");

// Runs a member on a remote object: `self` is the proxy whose vtable slot `slot` was called,
// `frame` its arguments by the frame convention. Defined by the out-of-process half.
HRESULT proxyCall(void* self, int slot, VARIANT* frame);

// ---- Building member descriptions from member pointers -------------------------------------

namespace detail {

template <class T>
inline constexpr bool isInterface = std::is_base_of_v<IUnknown, T>;

// The tag and interface of a C++ parameter type taken by value.
template <class T>
ParamDesc valueParam()
{
    ParamDesc p;
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, VARIANT>)
        p.vt = VT_VARIANT;
    else if constexpr (std::is_same_v<U, BSTR>)
        p.vt = VT_BSTR;
    else if constexpr (std::is_same_v<U, LPCOLESTR>) {
        p.vt = VT_BSTR;
        p.flags |= kParamZeroTerminated;
    }
    else if constexpr (std::is_same_v<U, CY>)
        p.vt = VT_CY;
    else if constexpr (std::is_same_v<U, SAFEARRAY*>)
        p.vt = VT_ARRAY | VT_VARIANT;
    else if constexpr (std::is_pointer_v<U> && isInterface<std::remove_pointer_t<U>>) {
        using I = std::remove_cv_t<std::remove_pointer_t<U>>;
        p.vt = std::is_base_of_v<IDispatch, I> ? VT_DISPATCH : VT_UNKNOWN;
        p.iid = &I::iid;
    } else if constexpr (std::is_enum_v<U>)
        p.vt = VT_I4;
    else if constexpr (std::is_same_v<U, std::int32_t>)
        p.vt = VT_I4;
    else if constexpr (std::is_same_v<U, std::uint32_t>)
        p.vt = VT_UI4;
    else if constexpr (std::is_same_v<U, std::int16_t>)
        p.vt = VT_BOOL;
    else if constexpr (std::is_same_v<U, std::uint16_t>)
        p.vt = VT_UI2;
    else if constexpr (std::is_same_v<U, signed char> || std::is_same_v<U, char>)
        p.vt = VT_I1;
    else if constexpr (std::is_same_v<U, unsigned char>)
        p.vt = VT_UI1;
    else if constexpr (std::is_same_v<U, float>)
        p.vt = VT_R4;
    else if constexpr (std::is_same_v<U, double>)
        p.vt = VT_R8;
    else if constexpr (std::is_same_v<U, std::int64_t>)
        p.vt = VT_I8;
    else
        static_assert(sizeof(U) == 0, "no automation type for this parameter");
    return p;
}

template <class T>
inline constexpr bool isValueType = std::is_same_v<std::remove_cv_t<T>, BSTR> ||
                                    std::is_same_v<std::remove_cv_t<T>, LPCOLESTR> ||
                                    std::is_same_v<std::remove_cv_t<T>, SAFEARRAY*> ||
                                    (std::is_pointer_v<T> && isInterface<std::remove_pointer_t<T>>);

template <class T>
ParamDesc paramOf()
{
    if constexpr (std::is_pointer_v<T> && !isValueType<T>) {
        ParamDesc p = valueParam<std::remove_pointer_t<T>>();
        p.flags = kParamOut;  // an out string is always a BSTR
        return p;
    } else {
        return valueParam<T>();
    }
}

// Reads parameter type T out of its frame entry.
template <class T>
T frameValue(VARIANT& v)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, VARIANT>)
        return v;
    else if constexpr (std::is_same_v<U, BSTR> || std::is_same_v<U, LPCOLESTR>)
        return v.bstrVal;
    else if constexpr (std::is_same_v<U, SAFEARRAY*>)
        return v.parray;
    else if constexpr (std::is_pointer_v<U> && isInterface<std::remove_pointer_t<U>>)
        return reinterpret_cast<U>(v.punkVal);
    else if constexpr (std::is_pointer_v<U>)
        return static_cast<U>(v.byref);
    else if constexpr (std::is_same_v<U, CY>)
        return v.cyVal;
    else {
        U value;
        std::memcpy(&value, &v.llVal, sizeof value);
        return value;
    }
}

// Puts an argument of parameter type T into its frame entry (the inverse of frameValue).
template <class T>
void putFrameValue(VARIANT& v, T value)
{
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, VARIANT>) {
        v = value;
    } else {
        v.vt = VT_EMPTY;
        v.llVal = 0;
        if constexpr (std::is_same_v<U, BSTR> || std::is_same_v<U, LPCOLESTR>)
            v.bstrVal = const_cast<BSTR>(value);
        else if constexpr (std::is_same_v<U, SAFEARRAY*>)
            v.parray = value;
        else if constexpr (std::is_pointer_v<U> && isInterface<std::remove_pointer_t<U>>)
            v.punkVal = reinterpret_cast<IUnknown*>(const_cast<std::remove_cv_t<
                std::remove_pointer_t<U>>*>(value));
        else if constexpr (std::is_pointer_v<U>)
            v.byref = const_cast<void*>(static_cast<const void*>(value));
        else if constexpr (std::is_same_v<U, CY>)
            v.cyVal = value;
        else
            std::memcpy(&v.llVal, &value, sizeof value);
    }
}

int vtableSlotOf(const void* memberPointer, std::size_t size);

template <auto Member>
struct MemberTraits;

template <class I, class... A, HRESULT (I::*Member)(A...)>
struct MemberTraits<Member> {
    using Interface = I;

    static HRESULT call(void* self, VARIANT* frame)
    {
        return invoke(static_cast<I*>(self), frame, std::index_sequence_for<A...>{});
    }
    template <std::size_t... N>
    static HRESULT invoke(I* object, VARIANT* frame, std::index_sequence<N...>)
    {
        return (object->*Member)(frameValue<A>(frame[N])...);
    }
    static std::vector<ParamDesc> params() { return {paramOf<A>()...}; }

    // Called through a proxy's vtable as the member itself: `self` is the proxy.
    static HRESULT proxyEntry(void* self, A... args)
    {
        VARIANT frame[sizeof...(A) + 1];
        std::size_t n = 0;
        (putFrameValue<A>(frame[n++], args), ...);
        static const int slot = [] {
            auto member = Member;
            return vtableSlotOf(&member, sizeof member);
        }();
        return proxyCall(self, slot, frame);
    }
};

template <auto Member>
MemberDesc describeMember(MemberKind kind, DISPID dispid, const char* name,
                          std::initializer_list<const char*> paramNames)
{
    using Traits = MemberTraits<Member>;
    MemberDesc m;
    m.name = name;
    m.dispid = dispid;
    m.kind = kind;
    auto member = Member;
    m.slot = vtableSlotOf(&member, sizeof member);
    m.params = Traits::params();
    m.call = &Traits::call;
    m.proxyEntry = reinterpret_cast<ProxyEntry>(&Traits::proxyEntry);
    std::size_t i = 0;
    for (const char* n : paramNames)
        if (i < m.params.size())
            m.params[i++].name = n;
    if (kind != MemberKind::PropertyPut && kind != MemberKind::PropertyPutRef &&
        !m.params.empty() && m.params.back().isOut())
        m.params.back().flags |= kParamRetval;
    return m;
}

}  // namespace detail

template <auto Member>
MemberDesc method(DISPID dispid, const char* name, std::initializer_list<const char*> params = {})
{
    return detail::describeMember<Member>(MemberKind::Method, dispid, name, params);
}
template <auto Member>
MemberDesc propget(DISPID dispid, const char* name, std::initializer_list<const char*> params = {})
{
    return detail::describeMember<Member>(MemberKind::PropertyGet, dispid, name, params);
}
template <auto Member>
MemberDesc propput(DISPID dispid, const char* name, std::initializer_list<const char*> params = {})
{
    return detail::describeMember<Member>(MemberKind::PropertyPut, dispid, name, params);
}
template <auto Member>
MemberDesc propputref(DISPID dispid, const char* name,
                      std::initializer_list<const char*> params = {})
{
    return detail::describeMember<Member>(MemberKind::PropertyPutRef, dispid, name, params);
}

}  // namespace platform::com
