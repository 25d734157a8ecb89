#include "platform/com/Dispatch.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/os/CodePage.h"
#include "platform/os/Text.h"

namespace platform::com {

namespace {

bool nameMatches(const char* name, std::u16string_view wanted, bool getPrefix)
{
    std::string ascii = utf16ToCp1252(wanted);
    if (equalsIgnoreCase(name, ascii))
        return true;
    return getPrefix && startsWithIgnoreCase(ascii, "get_") &&
           equalsIgnoreCase(name, std::string_view(ascii).substr(4));
}

const MemberDesc* memberNamed(const InterfaceDesc& description, const DispatchRules& rules,
                              std::u16string_view name)
{
    for (const InterfaceDesc* d = &description; d; d = rules.ownMembersOnly ? nullptr : d->base())
        for (const auto& m : d->members())
            if (m.call && nameMatches(m.name, name, rules.getPrefixNames))
                return &m;
    return nullptr;
}

int parameterPosition(const MemberDesc& member, std::u16string_view name)
{
    for (std::size_t i = 0; i < member.argumentCount(); ++i)
        if (nameMatches(member.params[i].name, name, false))
            return static_cast<int>(i);
    return -1;
}

// The frame of one call: the arguments in declaration order, the storage of [out] values that
// go to referenced VARIANTs or to the result, and what the frame must free afterwards. The usual
// handful of parameters lives on the stack, uninitialised until the frame sets it up.
class Frame {
public:
    static constexpr std::size_t kInline = 6;
    static constexpr std::uint8_t kLent = 0x1;      // the caller's value: not freed here
    static constexpr std::uint8_t kViaStore = 0x2;  // written to store, handed on after the call
    static constexpr std::uint8_t kStored = 0x4;    // store holds something to free

    explicit Frame(std::size_t n) : count_(n)
    {
        if (n > kInline) {
            heapArgs_.resize(n);
            heapStore_.resize(n);
            heapFlags_.resize(n);
            args_ = heapArgs_.data();
            store_ = heapStore_.data();
            flags_ = heapFlags_.data();
        }
        for (std::size_t i = 0; i < n; ++i) {
            args_[i].vt = VT_EMPTY;
            flags_[i] = 0;
        }
    }
    ~Frame()
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (!(flags_[i] & kLent))
                VariantClear(&args_[i]);
            if (flags_[i] & kStored)
                VariantClear(&store_[i]);
        }
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    VARIANT* args() { return args_; }
    VARIANT& arg(std::size_t i) { return args_[i]; }
    // The storage of parameter i, cleared and owned by the frame from now on.
    VARIANT& store(std::size_t i)
    {
        flags_[i] |= kStored;
        VariantInit(&store_[i]);
        store_[i].llVal = 0;
        return store_[i];
    }
    VARIANT& stored(std::size_t i) { return store_[i]; }
    std::uint8_t& flags(std::size_t i) { return flags_[i]; }

private:
    std::size_t count_;
    VARIANT inlineArgs_[kInline];
    VARIANT inlineStore_[kInline];
    std::uint8_t inlineFlags_[kInline];
    VARIANT* args_ = inlineArgs_;
    VARIANT* store_ = inlineStore_;
    std::uint8_t* flags_ = inlineFlags_;
    std::vector<VARIANT> heapArgs_;
    std::vector<VARIANT> heapStore_;
    std::vector<std::uint8_t> heapFlags_;
};

// Whether a value of tag vt can be handed to a parameter of the same tag as it is: plain values,
// and strings and interfaces lent for the call (the caller keeps them alive).
bool passesAsItIs(const ParamDesc& param, VARTYPE vt)
{
    if (vt != param.vt)
        return false;
    switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_I8:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL: case VT_ERROR: case VT_BSTR:
        return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return !param.iid || *param.iid == IID_IDispatch || *param.iid == IID_IUnknown;
    default:
        return false;
    }
}

// The value of an [in] argument, converted to the parameter's type, into frame entry `slot`.
HRESULT convertArgument(const ParamDesc& param, const VARIANT& argument, VARIANT& slot,
                        bool& lent)
{
    lent = false;
    if (passesAsItIs(param, argument.vt)) {
        slot = argument;
        lent = true;
        return S_OK;
    }
    if (param.vt == VT_VARIANT)
        return VariantCopyInd(&slot, &argument);
    if (param.vt & VT_ARRAY) {
        VARIANT value = argument;
        if ((argument.vt & VT_BYREF) && (argument.vt & ~VT_BYREF) == param.vt) {
            value.vt = param.vt;
            value.parray = *argument.pparray;
        }
        if (value.vt != param.vt)
            return DISP_E_TYPEMISMATCH;
        slot.vt = param.vt;
        slot.parray = value.parray;
        lent = true;
        return S_OK;
    }
    HRESULT hr = VariantChangeType(&slot, &argument, 0, param.vt);
    if (FAILED(hr))
        return hr == DISP_E_BADVARTYPE ? hr : DISP_E_TYPEMISMATCH;
    if ((param.vt == VT_DISPATCH || param.vt == VT_UNKNOWN) && param.iid && slot.punkVal &&
        *param.iid != IID_IDispatch && *param.iid != IID_IUnknown) {
        IUnknown* typed = nullptr;
        hr = slot.punkVal->QueryInterface(*param.iid, reinterpret_cast<void**>(&typed));
        slot.punkVal->Release();
        slot.punkVal = typed;
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Where an [out] argument is written: straight through a reference of the parameter's type, or
// into frame storage that is handed to a referenced VARIANT afterwards.
template <class Storage>
HRESULT bindOutArgument(const ParamDesc& param, const VARIANT& argument, VARIANT& slot,
                        Storage storageOf, bool& viaVariant)
{
    viaVariant = false;
    if (!(argument.vt & VT_BYREF) || !argument.byref)
        return DISP_E_TYPEMISMATCH;
    VARTYPE target = argument.vt & ~VT_BYREF;
    slot.vt = static_cast<VARTYPE>(VT_BYREF | param.vt);
    if (target == param.vt) {
        slot.byref = argument.byref;
        return S_OK;
    }
    if (target != VT_VARIANT)
        return DISP_E_TYPEMISMATCH;
    viaVariant = true;
    VARIANT& storage = storageOf();
    storage.vt = param.vt;
    slot.byref = &storage.llVal;
    return S_OK;
}

}  // namespace

HRESULT dispatchGetIDsOfNames(const InterfaceDesc& description, const DispatchRules& rules,
                              LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    if (!names[0])
        return DISP_E_UNKNOWNNAME;
    std::u16string_view first(names[0]);
    const MemberDesc* member = memberNamed(description, rules, first);
    if (!member && rules.parameterNamesAlone) {
        for (const InterfaceDesc* d = &description; d;
             d = rules.ownMembersOnly ? nullptr : d->base())
            for (const auto& m : d->members()) {
                int position = parameterPosition(m, first);
                if (position < 0 && m.retval() && nameMatches(m.retval()->name, first, false))
                    position = 0;
                if (position >= 0) {
                    ids[0] = position;
                    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
                }
            }
    }
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->dispid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < count; ++i) {
        int position = names[i] ? parameterPosition(*member, names[i]) : -1;
        ids[i] = position;
        if (position < 0)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT dispatchInvoke(const InterfaceDesc& description, const DispatchRules& rules, void* self,
                       DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError)
{
    if (!params)
        return rules.missingParameters;
    if (result)
        VariantInit(result);
    const MemberDesc* member = description.findMember(id, flags, rules.ownMembersOnly);
    if (!member || !member->call)
        return DISP_E_MEMBERNOTFOUND;
    if (params->cArgs > 0 && !params->rgvarg)
        return E_INVALIDARG;
    if (params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs))
        return E_INVALIDARG;

    const std::size_t argumentCount = member->argumentCount();
    std::size_t required = 0;
    for (std::size_t i = 0; i < argumentCount; ++i)
        if (!(member->params[i].flags & kParamOptional))
            required = i + 1;
    if (params->cArgs > argumentCount || params->cArgs < required)
        return DISP_E_BADPARAMCOUNT;

    // Which rgvarg entry feeds each parameter.
    constexpr int kNone = -1;
    std::array<int, 32> source;
    std::vector<int> bigSource;
    int* from = source.data();
    if (argumentCount > source.size()) {
        bigSource.resize(argumentCount);
        from = bigSource.data();
    }
    std::fill(from, from + argumentCount, kNone);
    const bool isPut = member->kind == MemberKind::PropertyPut ||
                       member->kind == MemberKind::PropertyPutRef;
    UINT positional = params->cArgs - params->cNamedArgs;
    for (UINT k = 0; k < params->cNamedArgs; ++k) {
        DISPID named = params->rgdispidNamedArgs[k];
        if (named == DISPID_PROPERTYPUT && isPut && argumentCount > 0) {
            named = static_cast<DISPID>(argumentCount - 1);
        } else if (!rules.namedArguments) {
            return DISP_E_NONAMEDARGS;
        }
        if (named < 0 || static_cast<std::size_t>(named) >= argumentCount || from[named] != kNone) {
            if (argumentError)
                *argumentError = k;
            return DISP_E_PARAMNOTFOUND;
        }
        from[named] = static_cast<int>(k);
    }
    for (UINT k = 0; k < positional; ++k) {
        std::size_t param = k;
        if (from[param] != kNone) {
            if (argumentError)
                *argumentError = params->cArgs - 1 - k;
            return DISP_E_PARAMNOTFOUND;
        }
        from[param] = static_cast<int>(params->cArgs - 1 - k);
    }

    Frame frame(member->params.size());
    for (std::size_t i = 0; i < member->params.size(); ++i) {
        const ParamDesc& p = member->params[i];
        VARIANT& slot = frame.arg(i);
        if (p.isRetval()) {
            VARIANT& storage = frame.store(i);
            slot.vt = static_cast<VARTYPE>(VT_BYREF | p.vt);
            if (p.vt == VT_VARIANT) {
                slot.byref = &storage;
            } else {
                storage.vt = p.vt;
                slot.byref = &storage.llVal;
            }
            frame.flags(i) |= Frame::kViaStore;
            continue;
        }
        int at = from[i];
        const VARIANT* argument = at == kNone ? nullptr : &params->rgvarg[at];
        bool missing = !argument || (argument->vt == VT_ERROR &&
                                     argument->scode == DISP_E_PARAMNOTFOUND);
        if (missing) {
            if (!(p.flags & kParamOptional) || p.vt != VT_VARIANT)
                return DISP_E_PARAMNOTOPTIONAL;
            slot.vt = VT_ERROR;
            slot.scode = DISP_E_PARAMNOTFOUND;
            continue;
        }
        HRESULT hr = S_OK;
        bool flag = false;
        if (p.isOut()) {
            hr = bindOutArgument(p, *argument, slot, [&]() -> VARIANT& { return frame.store(i); },
                                 flag);
            if (flag)
                frame.flags(i) |= Frame::kViaStore;
        } else {
            hr = convertArgument(p, *argument, slot, flag);
            if (flag)
                frame.flags(i) |= Frame::kLent;
        }
        if (FAILED(hr)) {
            if (argumentError)
                *argumentError = static_cast<UINT>(at);
            return hr;
        }
    }

    HRESULT hr = member->call(self, frame.args());
    if (FAILED(hr)) {
        for (std::size_t i = 0; i < member->params.size(); ++i)
            if (frame.flags(i) & Frame::kViaStore)
                frame.flags(i) &= ~Frame::kStored;  // nothing of a failed call is taken over
        if (exception) {
            fillExceptionInfo(exception, hr);
            return DISP_E_EXCEPTION;
        }
        return hr;
    }
    for (std::size_t i = 0; i < member->params.size(); ++i) {
        if (!(frame.flags(i) & Frame::kViaStore))
            continue;
        VARIANT* target = member->params[i].isRetval() ? result
                                                       : params->rgvarg[from[i]].pvarVal;
        if (!target)
            continue;  // the frame frees a result nobody asked for
        if (target != result)
            VariantClear(target);
        *target = frame.stored(i);
        frame.flags(i) &= ~Frame::kStored;
    }
    return hr;
}

HRESULT invokeByName(IDispatch* object, const char16_t* name, WORD flags,
                     std::initializer_list<VARIANT> arguments, VARIANT* result,
                     EXCEPINFO* exception)
{
    if (!object)
        return E_POINTER;
    DISPID id;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    if (HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed(arguments.begin(), arguments.end());
    std::reverse(reversed.begin(), reversed.end());
    DISPID put = DISPID_PROPERTYPUT;
    bool isPut = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS params{reversed.data(), isPut ? &put : nullptr, static_cast<UINT>(reversed.size()),
                      isPut ? 1u : 0u};
    UINT argumentError = 0;
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, exception,
                          &argumentError);
}

}  // namespace platform::com
