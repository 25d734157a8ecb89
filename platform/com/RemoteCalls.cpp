// Stubs: a call that arrived from another process, run on the object. The arguments are
// unmarshalled into a frame (interface pointers and strings stay alive for the whole call, as
// the members may keep them lent), [out] arguments point at storage of the stub's own, so no
// member ever gets a null [out] pointer, and the reply carries the HRESULT, the error object of
// a failed call, and the results.

#include <algorithm>

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteApartment.h"
#include "platform/com/Variant.h"

namespace platform::com::remote {

namespace {

// Limits on the counts a request may carry. Each count is checked before it sizes a vector, so a
// peer cannot make the stub allocate without bound; a count equal to its limit still passes.
constexpr std::uint32_t kMaxNames = 4096;
constexpr std::uint32_t kMaxArguments = 1024;
constexpr std::uint32_t kMaxEnumChunk = 1024;

// VARIANTs the stub owns for one call, cleared when it ends.
class Values {
public:
    explicit Values(std::size_t n) : values_(n)
    {
        // Every element must be a valid VARIANT from the start, because the destructor clears all
        // of them even when reading the arguments stops half way.
        for (auto& v : values_)
            VariantInit(&v);
    }
    ~Values()
    {
        for (auto& v : values_)
            VariantClear(&v);
    }
    // A copy would hold the same BSTRs and interface pointers, and both destructors would free
    // them.
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    VARIANT& operator[](std::size_t i) { return values_[i]; }
    VARIANT* data() { return values_.data(); }

private:
    std::vector<VARIANT> values_;
};

// Writes the error-information part of a reply: the thread's error object after a failed call.
void writeCallOutcome(WireWriter& out, HRESULT hr)
{
    ComPtr<IErrorInfo> info;
    // GetErrorInfo hands over the thread's error object and empties the slot. It answers S_FALSE
    // when there is none, so a failed call without an error object writes the 0 byte just like a
    // successful one.
    if (FAILED(hr) && GetErrorInfo(0, info.out()) == S_OK && info) {
        out.put(std::uint8_t{1});
        writeErrorInfo(out, info.get());
        return;
    }
    out.put(std::uint8_t{0});
}

// Runs a described member through its MemberDesc. The request holds only the [in] values, in
// parameter order, and the reply only the [out] values, in the same order. outcomeAt is where the
// error-information part starts in the reply, so that a result that cannot be written can be taken
// back together with everything after that point.
HRESULT serveGenericMember(const MemberDesc& member, ExportedInterface& target, WireReader& in,
                           WireWriter& out, InterfaceMarshaller& m, std::size_t outcomeAt)
{
    const auto& params = member.params;
    Values frame(params.size());
    Values results(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDesc& p = params[i];
        if (p.isOut()) {
            VARIANT& storage = results[i];
            storage.vt = p.vt;
            // Zeroing the value means that a member which fails or leaves the parameter alone
            // still leaves a null pointer or zero to write or clear.
            storage.llVal = 0;
            // For an [out] BSTR (VT_BSTR is 8) the frame entry gets type 0x4008 and points at the
            // value inside results[i]. An [out] VARIANT gets 0x400C and points at the whole of
            // results[i], since the member fills in the type as well.
            frame[i].vt = static_cast<VARTYPE>(VT_BYREF | p.vt);
            frame[i].byref = p.vt == VT_VARIANT ? static_cast<void*>(&storage)
                                                : static_cast<void*>(&storage.llVal);
            // VT_VARIANT is not a type a VARIANT can hold by value, so the member gets an empty
            // one to fill.
            if (p.vt == VT_VARIANT)
                storage.vt = VT_EMPTY;
        } else if (HRESULT hr = readValue(in, p.vt, frame[i], m, p.iid); FAILED(hr)) {
            return hr;
        }
    }
    // Clears what earlier work on this thread left behind; otherwise writeCallOutcome could send
    // an old error object as this call's.
    SetErrorInfo(0, nullptr);
    HRESULT hr = member.call(target.pointer.get(), frame.data());
    // The by-reference entries point into `results`, which the frame must not clear.
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].isOut())
            VariantInit(&frame[i]);
    writeCallOutcome(out, hr);
    if (FAILED(hr))
        return hr;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].isOut())
            if (HRESULT w = writeValue(out, params[i].vt, results[i], m, params[i].iid); FAILED(w)) {
                // The outcome and some results may already be in the reply. They are cut off and
                // replaced by an outcome without error information, as the failure is the
                // marshaller's and not the object's.
                out.truncate(outcomeAt);
                writeCallOutcome(out, S_OK);
                return w;
            }
    // Returns the member's own code rather than S_OK, so that success codes such as S_FALSE
    // survive.
    return hr;
}

// Runs IDispatch::Invoke with arguments rebuilt from the request. By-reference arguments get
// storage here and are sent back after the call, along with the result, the exception and the
// argument error, whether or not the call succeeded.
HRESULT serveInvoke(IDispatch* object, WireReader& in, WireWriter& out, InterfaceMarshaller& m,
                    std::size_t outcomeAt)
{
    DISPID id = 0;
    IID riid{};
    std::uint32_t lcid = 0;
    WORD flags = 0;
    std::uint8_t hasParams = 0;
    std::uint32_t argumentCount = 0, namedCount = 0;
    if (!in.get(id) || !in.get(riid) || !in.get(lcid) || !in.get(flags) || !in.get(hasParams))
        return RPC_X_BAD_STUB_DATA;
    // Without parameters both counts stay 0 and the object gets a null DISPPARAMS. Otherwise the
    // counts must be within bounds and the ids must fit in what is left of the request, which is
    // why the loop below reads them without checking.
    if (hasParams && (!in.get(argumentCount) || !in.get(namedCount) ||
                      argumentCount > kMaxArguments || namedCount > argumentCount ||
                      !in.canHold(namedCount, sizeof(DISPID))))
        return RPC_X_BAD_STUB_DATA;
    std::vector<DISPID> named(namedCount);
    for (auto& n : named)
        in.get(n);
    Values arguments(argumentCount);
    Values referenced(argumentCount);  // what by-reference arguments point to
    std::vector<VARTYPE> byRef(argumentCount, VT_EMPTY);
    for (std::uint32_t i = 0; i < argumentCount; ++i) {
        if (!in.get(byRef[i]))
            return RPC_X_BAD_STUB_DATA;
        // Each argument is preceded by a type: VT_EMPTY announces a plain VARIANT, anything else a
        // by-reference argument of that type. With VT_I4 (3), the value goes to referenced[i] and
        // arguments[i] becomes type 0x4003 pointing at it.
        if (byRef[i] == VT_EMPTY) {
            if (HRESULT hr = readVariant(in, arguments[i], m); FAILED(hr))
                return hr;
            continue;
        }
        // The type must be the bare one, since VT_BYREF is added below. VT_VARIANT is let through
        // separately.
        if ((byRef[i] & VT_BYREF) || (byRef[i] != VT_VARIANT && !isValidVariantType(byRef[i])))
            return RPC_X_BAD_STUB_DATA;
        VARIANT& value = referenced[i];
        if (HRESULT hr = readValue(in, byRef[i], value, m); FAILED(hr))
            return hr;
        arguments[i].vt = static_cast<VARTYPE>(VT_BYREF | byRef[i]);
        arguments[i].byref = byRef[i] == VT_VARIANT ? static_cast<void*>(&value)
                                                    : static_cast<void*>(&value.llVal);
    }
    std::uint8_t wantResult = 0, wantException = 0;
    if (!in.get(wantResult) || !in.get(wantException))
        return RPC_X_BAD_STUB_DATA;

    DISPPARAMS params{arguments.data(), named.data(), argumentCount, namedCount};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    SetErrorInfo(0, nullptr);
    HRESULT hr = object->Invoke(id, riid, lcid, flags, hasParams ? &params : nullptr,
                                wantResult ? &result : nullptr,
                                wantException ? &exception : nullptr, &argumentError);
    // Detaches the by-reference entries without freeing anything: the values belong to
    // `referenced`, which is still to be written to the reply and clears them itself.
    for (std::uint32_t i = 0; i < argumentCount; ++i)
        if (byRef[i] != VT_EMPTY)
            VariantInit(&arguments[i]);
    // The callback is an address in this process and means nothing to the caller, so the details
    // are filled in here, before the strings are copied into the reply.
    if (exception.pfnDeferredFillIn) {
        exception.pfnDeferredFillIn(&exception);
        exception.pfnDeferredFillIn = nullptr;
    }
    // Takes ownership of the result, so it is freed on both ways out below.
    Variant ownedResult = Variant::attach(result);
    writeCallOutcome(out, hr);
    // A failure to write is remembered rather than returned at once, because the exception's
    // strings must still be freed. What is put after it does no harm: the reply is cut back to
    // outcomeAt at the end.
    HRESULT written = S_OK;
    if (wantResult)
        written = writeVariant(out, ownedResult, m);
    for (std::uint32_t i = 0; i < argumentCount && SUCCEEDED(written); ++i)
        if (byRef[i] != VT_EMPTY)
            written = writeValue(out, byRef[i], referenced[i], m);
    // The flag byte is written either way, so the reader knows whether the exception fields come
    // before the argument error.
    bool sendException = wantException && hr == DISP_E_EXCEPTION;
    out.put(static_cast<std::uint8_t>(sendException));
    if (sendException) {
        out.put(exception.wCode);
        out.bstr(exception.bstrSource);
        out.bstr(exception.bstrDescription);
        out.bstr(exception.bstrHelpFile);
        out.put(exception.dwHelpContext);
        out.put(exception.scode);
    }
    clearExceptionInfo(&exception);
    out.put(static_cast<std::uint32_t>(argumentError));
    if (FAILED(written)) {
        out.truncate(outcomeAt);
        writeCallOutcome(out, S_OK);
        return written;
    }
    return hr;
}

HRESULT serveGetIDsOfNames(IDispatch* object, WireReader& in, WireWriter& out)
{
    IID riid{};
    std::uint32_t count = 0;
    // Each name needs at least four bytes, so a count of 4096 is accepted only when 16384 bytes
    // are left to read.
    if (!in.get(riid) || !in.get(count) || count > kMaxNames || !in.canHold(count, 4))
        return RPC_X_BAD_STUB_DATA;
    std::vector<Bstr> names(count);
    std::vector<LPOLESTR> pointers(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        BSTR name = nullptr;
        if (!in.bstr(name))
            return RPC_X_BAD_STUB_DATA;
        // The Bstr takes ownership at once, so the names read so far are freed if a later one is
        // malformed; `pointers` only borrows them.
        names[i] = Bstr::attach(name);
        pointers[i] = name;
    }
    std::uint32_t lcid = 0;
    if (!in.get(lcid))
        return RPC_X_BAD_STUB_DATA;
    // Preset so that entries the object leaves untouched go back as DISPID_UNKNOWN.
    std::vector<DISPID> ids(count, DISPID_UNKNOWN);
    SetErrorInfo(0, nullptr);
    HRESULT hr = object->GetIDsOfNames(riid, pointers.data(), count, lcid, ids.data());
    writeCallOutcome(out, hr);
    // The ids are sent on failure too: with DISP_E_UNKNOWNNAME the object may have resolved some
    // of the names.
    for (DISPID id : ids)
        out.put(id);
    return hr;
}

HRESULT serveEnumNext(IEnumVARIANT* object, WireReader& in, WireWriter& out,
                      InterfaceMarshaller& m, std::size_t outcomeAt)
{
    std::uint32_t count = 0;
    if (!in.get(count) || count > kMaxEnumChunk)
        return RPC_X_BAD_STUB_DATA;
    Values items(count);
    ULONG fetched = 0;
    SetErrorInfo(0, nullptr);
    HRESULT hr = object->Next(count, items.data(), &fetched);
    writeCallOutcome(out, hr);
    if (FAILED(hr))
        return hr;
    // The count comes from the object; going beyond the requested number would read past the end
    // of `items`.
    fetched = std::min<ULONG>(fetched, count);
    out.put(static_cast<std::uint32_t>(fetched));
    for (ULONG i = 0; i < fetched; ++i)
        if (HRESULT w = writeVariant(out, items[i], m); FAILED(w)) {
            out.truncate(outcomeAt);
            writeCallOutcome(out, S_OK);
            return w;
        }
    // S_FALSE must reach the caller, as it marks the end of the enumeration: when 10 items are
    // asked for and 3 are left, the reply carries 3 items and S_FALSE.
    return hr;
}

}  // namespace

HRESULT serveMemberCall(Apartment& apartment, Channel& channel, ExportedInterface& target,
                        int slot, WireReader& in, WireWriter& out)
{
    ChannelMarshaller m(apartment, channel);
    const std::size_t outcomeAt = out.size();
    IUnknown* object = target.pointer.get();
    HRESULT hr = E_NOTIMPL;
    // The casts below from IUnknown are valid only because the case is chosen from the description
    // of the very interface `target` points to.
    switch (specialMember(*target.description, slot)) {
    case SpecialMember::GetTypeInfoCount: {
        UINT count = 0;
        SetErrorInfo(0, nullptr);
        hr = static_cast<IDispatch*>(object)->GetTypeInfoCount(&count);
        writeCallOutcome(out, hr);
        out.put(static_cast<std::uint32_t>(count));
        return hr;
    }
    case SpecialMember::GetTypeInfo: {
        std::uint32_t index = 0, lcid = 0;
        if (!in.get(index) || !in.get(lcid))
            return RPC_X_BAD_STUB_DATA;
        ComPtr<ITypeInfo> info;
        SetErrorInfo(0, nullptr);
        hr = static_cast<IDispatch*>(object)->GetTypeInfo(index, lcid, info.out());
        TYPEATTR* attributes = nullptr;
        // Only the type's GUID crosses the connection, so type information that cannot give its
        // attributes counts as a failure. The code is changed before the outcome is written, so
        // both agree.
        if (SUCCEEDED(hr) && (!info || FAILED(info->GetTypeAttr(&attributes))))
            hr = TYPE_E_ELEMENTNOTFOUND;
        writeCallOutcome(out, hr);
        if (attributes) {
            out.put(attributes->guid);
            info->ReleaseTypeAttr(attributes);
        }
        return hr;
    }
    case SpecialMember::GetIDsOfNames:
        return serveGetIDsOfNames(static_cast<IDispatch*>(object), in, out);
    case SpecialMember::Invoke:
        return serveInvoke(static_cast<IDispatch*>(object), in, out, m, outcomeAt);
    case SpecialMember::CreateInstance: {
        IID iid{};
        if (!in.get(iid))
            return RPC_X_BAD_STUB_DATA;
        ComPtr<IUnknown> made;
        SetErrorInfo(0, nullptr);
        // The outer object is always null: aggregation does not work across processes.
        hr = static_cast<IClassFactory*>(object)->CreateInstance(nullptr, iid, made.outVoid());
        writeCallOutcome(out, hr);
        if (FAILED(hr))
            return hr;
        if (HRESULT w = m.marshal(out, made.get(), iid); FAILED(w)) {
            out.truncate(outcomeAt);
            writeCallOutcome(out, S_OK);
            return w;
        }
        return hr;
    }
    case SpecialMember::LockServer: {
        std::int32_t lock = 0;
        if (!in.get(lock))
            return RPC_X_BAD_STUB_DATA;
        SetErrorInfo(0, nullptr);
        hr = static_cast<IClassFactory*>(object)->LockServer(lock);
        writeCallOutcome(out, hr);
        return hr;
    }
    case SpecialMember::InterfaceSupportsErrorInfo: {
        IID iid{};
        if (!in.get(iid))
            return RPC_X_BAD_STUB_DATA;
        SetErrorInfo(0, nullptr);
        hr = static_cast<ISupportErrorInfo*>(object)->InterfaceSupportsErrorInfo(iid);
        writeCallOutcome(out, hr);
        return hr;
    }
    case SpecialMember::EnumNext:
        return serveEnumNext(static_cast<IEnumVARIANT*>(object), in, out, m, outcomeAt);
    case SpecialMember::None:
        break;
    }
    const MemberDesc* member = target.description->memberAtSlot(slot);
    // Slots 0 to 2 are IUnknown's. References and interface queries have frame types of their own
    // and must not be reached through a Call.
    if (!member || !member->call || slot < 3)
        return E_NOTIMPL;
    hr = serveGenericMember(*member, target, in, out, m, outcomeAt);
    // A request that ran short gets one uniform answer, whatever the member's handler returned or
    // had already written.
    if (in.failed()) {
        out.truncate(outcomeAt);
        return RPC_X_BAD_STUB_DATA;
    }
    return hr;
}

}  // namespace platform::com::remote
