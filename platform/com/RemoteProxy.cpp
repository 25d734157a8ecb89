// Proxies: the objects a client holds for remote objects. Their vtables are built from the
// interface descriptions (each member's proxyEntry packs its arguments into a frame and calls
// proxyCall); the members the descriptions cannot carry are written here by hand.

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/RemoteApartment.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace platform::com::remote {

namespace {

constexpr UINT kMaxNames = 4096;
constexpr UINT kMaxArguments = 1024;
constexpr ULONG kEnumChunk = 1024;

InterfaceProxy* proxyOf(void* self) { return static_cast<InterfaceProxy*>(self); }

// ---- One call on a proxy ---------------------------------------------------------------------

class OutgoingCall {
public:
    // Checks that the proxy can be used from this thread, then starts the frame with the object's
    // id, the interface and the slot. A constructor cannot return an HRESULT, so callers must look
    // at status() first: after a failure marshaller_ is empty and marshaller() must not be called.
    OutgoingCall(void* self, int slot) : proxy_(proxyOf(self))
    {
        ProxyManager* manager = proxy_->manager;
        apartment_ = manager->apartment;
        channel_ = manager->channel;
        if (!apartment_ || !channel_ || channel_->closed) {
            // With the manager's apartment gone, a thread inside some apartment gets
            // RPC_E_DISCONNECTED and a thread inside none gets CO_E_NOTINITIALIZED.
            status_ = apartment_ || platform::com::inApartment() ? RPC_E_DISCONNECTED : CO_E_NOTINITIALIZED;
            return;
        }
        if (apartment_ != Apartment::existing()) {
            status_ = RPC_E_WRONG_THREAD;
            return;
        }
        marshaller_.emplace(*apartment_, *channel_);
        Apartment::beginFrame(args_);
        args_.put(manager->id);
        args_.put(proxy_->iid);
        args_.put(static_cast<std::uint16_t>(slot));
    }

    HRESULT status() const { return status_; }
    WireWriter& args() { return args_; }
    InterfaceMarshaller& marshaller() { return *marshaller_; }
    WireReader& results() { return results_; }

    // Sends the call and waits: the member's HRESULT, the thread's error object set from the
    // reply when it failed; the reader then holds the member's results.
    HRESULT invoke()
    {
        // When the call itself fails, results_ keeps its initial empty state. proxyInvoke and
        // proxyGetIDsOfNames rely on that to tell a lost call from a member that failed but still
        // sent data. Clearing the error object keeps the caller from reading one left by an
        // earlier call.
        HRESULT hr = apartment_->call(*channel_, FrameType::Call, args_, reply_);
        if (FAILED(hr)) {
            SetErrorInfo(0, nullptr);
            return hr;
        }
        results_ = WireReader(reply_.data(), reply_.size());
        HRESULT answer = RPC_X_BAD_STUB_DATA;
        std::uint8_t hasErrorInfo = 0;
        if (!results_.get(answer))
            return RPC_X_BAD_STUB_DATA;
        // Error information sits between the HRESULT and the member's results, so it is read even
        // when the member succeeded, to move the reader past it; the thread's error object then
        // stays as it was. If it cannot be read, info is null and a failed call clears the error
        // object.
        if (results_.get(hasErrorInfo) && hasErrorInfo) {
            ComPtr<IErrorInfo> info = readErrorInfo(results_);
            if (FAILED(answer))
                SetErrorInfo(0, info.get());
        } else if (FAILED(answer)) {
            SetErrorInfo(0, nullptr);
        }
        return answer;
    }

private:
    InterfaceProxy* proxy_;
    Apartment* apartment_ = nullptr;
    // Shared ownership keeps the channel alive through the call even if the manager lets go of it
    // meanwhile; marshaller_, which is built on it, is declared later and so destroyed first.
    std::shared_ptr<Channel> channel_;
    std::optional<ChannelMarshaller> marshaller_;
    HRESULT status_ = S_OK;
    WireWriter args_;
    std::vector<char> reply_;
    WireReader results_{nullptr, 0};
};

// The bytes an [out] argument of tag vt takes in the caller's storage.
std::size_t outSize(VARTYPE vt)
{
    if ((vt & VT_ARRAY) || vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN)
        return sizeof(void*);
    if (vt == VT_VARIANT)
        return sizeof(VARIANT);
    return scalarSize(vt);
}

void zeroOut(const ParamDesc& p, void* target)
{
    if (p.vt == VT_VARIANT)
        VariantInit(static_cast<VARIANT*>(target));
    else
        std::memset(target, 0, outSize(p.vt));
}

// Moves the value into the caller's storage. The members of a VARIANT's union share one address,
// so copying outSize bytes from llVal fits each type: 2 bytes for VT_BOOL, a pointer for VT_BSTR.
// Resetting value afterwards leaves the caller as the one owner.
void storeOut(const ParamDesc& p, VARIANT& value, void* target)
{
    if (p.vt == VT_VARIANT)
        *static_cast<VARIANT*>(target) = value;
    else
        std::memcpy(target, &value.llVal, outSize(p.vt));
    VariantInit(&value);
}

// Replaces what a by-reference argument points to with a value read from the reply.
void storeByRef(VARIANT& argument, VARIANT& value)
{
    // The old string, array, object or variant is freed before it is overwritten, as an [in, out]
    // argument requires, and value is reset at the end because its ownership has moved. Scalars
    // own nothing and are just copied over.
    VARTYPE base = argument.vt & ~VT_BYREF;
    if (base == VT_VARIANT) {
        VariantClear(argument.pvarVal);
        *argument.pvarVal = value;
    } else if (base & VT_ARRAY) {
        SafeArrayDestroy(*argument.pparray);
        *argument.pparray = value.parray;
    } else if (base == VT_BSTR) {
        SysFreeString(*argument.pbstrVal);
        *argument.pbstrVal = value.bstrVal;
    } else if (base == VT_DISPATCH || base == VT_UNKNOWN) {
        if (*argument.ppunkVal)
            (*argument.ppunkVal)->Release();
        *argument.ppunkVal = value.punkVal;
    } else {
        std::memcpy(argument.byref, &value.llVal, scalarSize(base));
    }
    VariantInit(&value);
}

void clearAll(std::vector<VARIANT>& values)
{
    for (auto& v : values)
        VariantClear(&v);
}

// ---- IUnknown ----------------------------------------------------------------------------------

HRESULT proxyQueryInterface(void* self, REFIID riid, void** object)
{
    return proxyOf(self)->manager->queryInterface(riid, object);
}

// One count serves all interfaces of the object: references taken through different proxies add up
// in the manager.
ULONG proxyAddRef(void* self) { return ++proxyOf(self)->manager->refs; }

ULONG proxyRelease(void* self) { return proxyOf(self)->manager->release(); }

// Fills the table slots that get no entry, so that calling one returns an error in place of
// jumping through a null pointer.
HRESULT notImplemented() { return E_NOTIMPL; }

// ---- IDispatch -------------------------------------------------------------------------------

HRESULT proxyGetTypeInfoCount(void* self, UINT* count)
{
    if (!count)
        return E_POINTER;
    *count = 0;
    OutgoingCall call(self, 3);
    if (FAILED(call.status()))
        return call.status();
    HRESULT hr = call.invoke();
    std::uint32_t n = 0;
    if (SUCCEEDED(hr) && !call.results().get(n))
        return RPC_X_BAD_STUB_DATA;
    *count = n;
    return hr;
}

HRESULT proxyGetTypeInfo(void* self, UINT index, LCID lcid, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    OutgoingCall call(self, 4);
    if (FAILED(call.status()))
        return call.status();
    call.args().put(static_cast<std::uint32_t>(index));
    call.args().put(static_cast<std::uint32_t>(lcid));
    HRESULT hr = call.invoke();
    if (FAILED(hr))
        return hr;
    // The server names the interface; the information is this process's own description of it.
    IID described{};
    if (!call.results().get(described))
        return RPC_X_BAD_STUB_DATA;
    const InterfaceDesc* description = findInterfaceDescription(described);
    return description ? getTypeInfo(*description, info) : TYPE_E_LIBNOTREGISTERED;
}

HRESULT proxyGetIDsOfNames(void* self, REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                           DISPID* ids)
{
    if (!names || !ids)
        return E_POINTER;
    if (count > kMaxNames)
        return E_INVALIDARG;
    OutgoingCall call(self, 5);
    if (FAILED(call.status()))
        return call.status();
    call.args().put(riid);
    call.args().put(static_cast<std::uint32_t>(count));
    for (UINT i = 0; i < count; ++i)
        call.args().oleString(names[i]);
    call.args().put(static_cast<std::uint32_t>(lcid));
    HRESULT hr = call.invoke();
    // A failed lookup can still carry ids, so they are stored whatever hr says, provided all of
    // them arrived: 3 names need 12 bytes. With fewer, ids stays untouched and a failure is
    // returned.
    if (call.results().remaining() < count * sizeof(DISPID))
        return FAILED(hr) ? hr : RPC_X_BAD_STUB_DATA;
    for (UINT i = 0; i < count; ++i)
        call.results().get(ids[i]);
    return hr;
}

// Packs the arguments, sends the call, reads the whole reply into temporaries and only then stores
// into the caller's variables. A malformed reply therefore leaves by-reference arguments as they
// were, with result empty and exception zeroed.
HRESULT proxyInvoke(void* self, DISPID id, REFIID riid, LCID lcid, WORD flags,
                    DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                    UINT* argumentError)
{
    // The counts and arrays are checked here because the loops below index them directly. A null
    // params is allowed and goes out as a flag byte of 0.
    if (params && ((params->cArgs && !params->rgvarg) || params->cArgs > kMaxArguments ||
                   params->cNamedArgs > params->cArgs ||
                   (params->cNamedArgs && !params->rgdispidNamedArgs)))
        return E_INVALIDARG;
    if (result)
        VariantInit(result);
    if (exception)
        *exception = EXCEPINFO{};
    OutgoingCall call(self, 6);
    if (FAILED(call.status()))
        return call.status();
    WireWriter& out = call.args();
    out.put(id);
    out.put(riid);
    out.put(static_cast<std::uint32_t>(lcid));
    out.put(flags);
    out.put(static_cast<std::uint8_t>(params != nullptr));
    UINT argumentCount = params ? params->cArgs : 0;
    if (params) {
        out.put(static_cast<std::uint32_t>(params->cArgs));
        out.put(static_cast<std::uint32_t>(params->cNamedArgs));
        for (UINT i = 0; i < params->cNamedArgs; ++i)
            out.put(params->rgdispidNamedArgs[i]);
        for (UINT i = 0; i < params->cArgs; ++i) {
            const VARIANT& argument = params->rgvarg[i];
            // A reference is an [in, out] argument: its value goes, and comes back.
            VARTYPE base = (argument.vt & VT_BYREF) ? argument.vt & ~VT_BYREF : VT_EMPTY;
            // VT_EMPTY announces an argument passed by value, sent as a variant with its own tag.
            // A reference sends its base tag first: VT_I4 | VT_BYREF becomes VT_I4 and the 4 bytes
            // it points to, while VT_VARIANT | VT_BYREF is followed by a complete tagged variant.
            out.put(base);
            HRESULT hr = S_OK;
            if (base == VT_EMPTY)
                hr = writeVariant(out, argument, call.marshaller());
            else if (!argument.byref)
                hr = E_POINTER;
            else if (base == VT_VARIANT)
                hr = writeVariant(out, *argument.pvarVal, call.marshaller());
            else {
                // This is a borrowed, shallow copy: strings, arrays and objects still belong to
                // the argument, so plain must not be cleared.
                VARIANT plain = argument;
                plain.vt = base;
                std::memcpy(&plain.llVal, argument.byref, outSize(base));
                hr = writeValue(out, base, plain, call.marshaller());
            }
            // Returning here drops the half-written frame unsent. The index counts within rgvarg,
            // where IDispatch keeps the arguments in reverse order.
            if (FAILED(hr)) {
                if (argumentError)
                    *argumentError = i;
                return hr;
            }
        }
    }
    out.put(static_cast<std::uint8_t>(result != nullptr));
    out.put(static_cast<std::uint8_t>(exception != nullptr));
    HRESULT hr = call.invoke();
    WireReader& in = call.results();
    // A failed Invoke may still send outputs, such as exception details, so only an empty
    // remainder ends the call here. Success with nothing left is malformed, because an exception
    // flag and an error index are expected at the least.
    if (in.remaining() == 0)
        return FAILED(hr) ? hr : RPC_X_BAD_STUB_DATA;

    std::vector<VARIANT> values;  // the result first, then each reference's new value
    // readValue sets the tag only once a value is complete, so the entry being read when an error
    // occurs stays VT_EMPTY and clearAll can run over the whole vector.
    auto readOne = [&](VARTYPE vt) {
        values.emplace_back();
        return readValue(in, vt, values.back(), call.marshaller());
    };
    HRESULT read = S_OK;
    if (result)
        read = readOne(VT_VARIANT);
    for (UINT i = 0; i < argumentCount && SUCCEEDED(read); ++i)
        if (params->rgvarg[i].vt & VT_BYREF)
            read = readOne(params->rgvarg[i].vt & ~VT_BYREF);
    std::uint8_t hasException = 0;
    EXCEPINFO received{};
    std::uint32_t errorIndex = 0;
    if (SUCCEEDED(read) && in.get(hasException) && hasException) {
        BSTR texts[3] = {};
        bool ok = in.get(received.wCode) && in.bstr(texts[0]) && in.bstr(texts[1]) &&
                  in.bstr(texts[2]) && in.get(received.dwHelpContext) && in.get(received.scode);
        // The strings are handed to received before ok is tested, so that clearExceptionInfo can
        // free those that did arrive when a later field is missing.
        received.bstrSource = texts[0];
        received.bstrDescription = texts[1];
        received.bstrHelpFile = texts[2];
        if (!ok)
            read = RPC_X_BAD_STUB_DATA;
    }
    if (SUCCEEDED(read) && !in.get(errorIndex))
        read = RPC_X_BAD_STUB_DATA;
    if (FAILED(read)) {
        clearAll(values);
        clearExceptionInfo(&received);
        return RPC_X_BAD_STUB_DATA;
    }
    // Values must be taken in the order they were read: with a result and references at rgvarg[0]
    // and rgvarg[2], the vector holds the result, [0], [2]. It does not clear its VARIANTs when
    // destroyed, so a plain assignment passes ownership of the result on.
    std::size_t next = 0;
    if (result)
        *result = values[next++];
    for (UINT i = 0; i < argumentCount; ++i)
        if (params->rgvarg[i].vt & VT_BYREF)
            storeByRef(params->rgvarg[i], values[next++]);
    if (exception)
        *exception = received;
    else
        clearExceptionInfo(&received);
    if (argumentError && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND))
        *argumentError = errorIndex;
    return hr;
}

// ---- IClassFactory, ISupportErrorInfo, IEnumVARIANT::Next ------------------------------------

HRESULT proxyCreateInstance(void* self, IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;  // aggregation does not cross processes
    OutgoingCall call(self, 3);
    if (FAILED(call.status()))
        return call.status();
    call.args().put(riid);
    HRESULT hr = call.invoke();
    if (FAILED(hr))
        return hr;
    if (HRESULT read = call.marshaller().unmarshal(call.results(), riid, object); FAILED(read))
        return read;
    return hr;
}

HRESULT proxyLockServer(void* self, BOOL lock)
{
    OutgoingCall call(self, 4);
    if (FAILED(call.status()))
        return call.status();
    call.args().put(static_cast<std::int32_t>(lock));
    return call.invoke();
}

HRESULT proxyInterfaceSupportsErrorInfo(void* self, REFIID riid)
{
    OutgoingCall call(self, 3);
    if (FAILED(call.status()))
        return call.status();
    call.args().put(riid);
    return call.invoke();
}

// Fetches count items in requests of at most kEnumChunk: 2500 go as 1024, 1024 and 452. A short
// chunk ends the loop, so if the second brought 600, fetched becomes 1624 and the result is
// S_FALSE. A count of 0 still makes one call, asking for none.
HRESULT proxyEnumNext(void* self, ULONG count, VARIANT* items, ULONG* fetched)
{
    if (fetched)
        *fetched = 0;
    if (count && !items)
        return E_INVALIDARG;
    // Without fetched the caller learns the number only from S_OK or S_FALSE, which is enough for
    // one item but not for several.
    if (!fetched && count > 1)
        return E_POINTER;
    // Long requests go in chunks; the enumerator's answer is the same.
    ULONG done = 0;
    HRESULT hr = S_OK;
    do {
        ULONG asked = std::min(count - done, kEnumChunk);
        OutgoingCall call(self, 3);
        if (FAILED(call.status())) {
            hr = call.status();
            break;
        }
        call.args().put(static_cast<std::uint32_t>(asked));
        hr = call.invoke();
        if (FAILED(hr))
            break;
        std::uint32_t got = 0;
        WireReader& in = call.results();
        if (!in.get(got) || got > asked) {
            hr = RPC_X_BAD_STUB_DATA;
            break;
        }
        for (std::uint32_t i = 0; i < got && SUCCEEDED(hr); ++i) {
            hr = readVariant(in, items[done], call.marshaller());
            if (SUCCEEDED(hr))
                ++done;
        }
        if (FAILED(hr) || got < asked)
            break;
    } while (done < count);
    // Items from earlier chunks are released as well, so a failed call leaves the caller nothing
    // to clear, and fetched stays 0.
    if (FAILED(hr)) {
        for (ULONG i = 0; i < done; ++i)
            VariantClear(&items[i]);
        return hr;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

// Descriptions are compared by address, so this relies on each interface having a single
// description object. An interface counts as derived from itself.
bool derivesFrom(const InterfaceDesc& description, const InterfaceDesc& base)
{
    for (const InterfaceDesc* d = &description; d; d = d->base())
        if (d == &base)
            return true;
    return false;
}

}  // namespace

SpecialMember specialMember(const InterfaceDesc& description, int slot)
{
    // The arithmetic needs the four dispatch enumerators to be consecutive and in slot order: slot
    // 6 gives GetTypeInfoCount + 3, which must be Invoke. Interfaces derived from IDispatch match
    // too, while the checks below accept only the exact interface.
    if (slot >= 3 && slot <= 6 &&
        (derivesFrom(description, dispatchDescription()) ||
         (description.flags() & kInterfaceDispatchOnly)))
        return static_cast<SpecialMember>(static_cast<int>(SpecialMember::GetTypeInfoCount) +
                                          slot - 3);
    if (&description == &classFactoryDescription())
        return slot == 3 ? SpecialMember::CreateInstance
               : slot == 4 ? SpecialMember::LockServer
                           : SpecialMember::None;
    if (&description == &supportErrorInfoDescription() && slot == 3)
        return SpecialMember::InterfaceSupportsErrorInfo;
    if (&description == &enumVariantDescription() && slot == 3)
        return SpecialMember::EnumNext;
    return SpecialMember::None;
}

const ProxyTable& proxyTable(const InterfaceDesc& description)
{
    // Built once per interface and kept for the process (proxies of every thread share them).
    static std::mutex& mutex = *new std::mutex;
    // Neither the map nor the mutex is destroyed, so no static destructor takes the tables away
    // from proxies still in use while the process exits.
    static auto& tables = *new std::map<const InterfaceDesc*, std::unique_ptr<ProxyTable>>;
    std::lock_guard lock(mutex);
    auto& table = tables[&description];
    if (table)
        return *table;
    table = std::make_unique<ProxyTable>();
    table->description = &description;
    // A dispatch-only interface has just the three IUnknown and four IDispatch slots; its own
    // members are reached through Invoke.
    int slots = (description.flags() & kInterfaceDispatchOnly) ? 7 : description.slotCount();
    table->vtable.resize(static_cast<std::size_t>(slots), reinterpret_cast<const void*>(&notImplemented));
    table->members.resize(static_cast<std::size_t>(slots), nullptr);
    table->special.resize(static_cast<std::size_t>(slots), SpecialMember::None);
    auto place = [&](int slot, auto function) {
        if (slot < slots)
            table->vtable[static_cast<std::size_t>(slot)] = reinterpret_cast<const void*>(function);
    };
    place(0, &proxyQueryInterface);
    place(1, &proxyAddRef);
    place(2, &proxyRelease);
    for (int slot = 3; slot < slots; ++slot) {
        SpecialMember special = specialMember(description, slot);
        table->special[static_cast<std::size_t>(slot)] = special;
        switch (special) {
        case SpecialMember::GetTypeInfoCount: place(slot, &proxyGetTypeInfoCount); break;
        case SpecialMember::GetTypeInfo: place(slot, &proxyGetTypeInfo); break;
        case SpecialMember::GetIDsOfNames: place(slot, &proxyGetIDsOfNames); break;
        case SpecialMember::Invoke: place(slot, &proxyInvoke); break;
        case SpecialMember::CreateInstance: place(slot, &proxyCreateInstance); break;
        case SpecialMember::LockServer: place(slot, &proxyLockServer); break;
        case SpecialMember::InterfaceSupportsErrorInfo:
            place(slot, &proxyInterfaceSupportsErrorInfo);
            break;
        case SpecialMember::EnumNext: place(slot, &proxyEnumNext); break;
        case SpecialMember::None:
            // members and the vtable are filled together: proxyCall finds a member only where its
            // entry was placed, and a member without proxyEntry keeps notImplemented.
            if (const MemberDesc* m = description.memberAtSlot(slot); m && m->proxyEntry) {
                table->members[static_cast<std::size_t>(slot)] = m;
                place(slot, m->proxyEntry);
            }
            break;
        }
    }
    return *table;
}

// Tells proxies from other objects by the function in vtable slot 0. object must not be null, as
// its vtable pointer is read at once, and no reference is added for the manager returned.
ProxyManager* proxyManagerOf(IUnknown* object)
{
    auto* proxy = reinterpret_cast<InterfaceProxy*>(object);
    if (proxy->vtable[0] != reinterpret_cast<const void*>(&proxyQueryInterface))
        return nullptr;
    return proxy->manager;
}

// Finds or creates the proxy for iid without adding a reference. The server is not asked, so the
// caller must already know that the object supports iid. Each proxy has its own allocation because
// clients hold its address, which must survive growth of the vector.
InterfaceProxy* ProxyManager::knownInterface(const InterfaceDesc& description, REFIID iid)
{
    if (iid == IID_IUnknown)
        return &identity;
    for (auto& p : interfaces)
        if (p->iid == iid)
            return p.get();
    const ProxyTable& table = proxyTable(description);
    interfaces.push_back(
        std::make_unique<InterfaceProxy>(InterfaceProxy{table.vtable.data(), this, &table, iid}));
    return interfaces.back().get();
}

// Answers from what is already known if it can, and asks the server only about a new interface.
// IID_IUnknown yields the same identity pointer each time, which COM clients compare to learn
// whether two pointers mean one object. Interfaces obtained earlier are handed out even after the
// channel closes.
HRESULT ProxyManager::queryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    InterfaceProxy* found = nullptr;
    if (riid == IID_IUnknown)
        found = &identity;
    for (auto& p : interfaces)
        if (!found && p->iid == riid)
            found = p.get();
    if (!found) {
        // COM wants a refusal to be permanent, so remembering it saves a round trip. Only
        // E_NOINTERFACE is stored below; after other failures the server is asked again.
        if (std::find(refused.begin(), refused.end(), riid) != refused.end())
            return E_NOINTERFACE;
        const InterfaceDesc* description = findInterfaceDescription(riid);
        if (!description)
            return E_NOINTERFACE;  // calls could not reach it
        if (!apartment || !channel || channel->closed)
            return RPC_E_DISCONNECTED;
        if (apartment != Apartment::existing())
            return RPC_E_WRONG_THREAD;
        WireWriter request;
        Apartment::beginFrame(request);
        request.put(id);
        request.put(riid);
        std::vector<char> reply;
        std::shared_ptr<Channel> keep = channel;
        ++refs;  // the question may take a while; nothing releases the proxy under it
        HRESULT hr = apartment ? apartment->call(*keep, FrameType::QueryInterface, request, reply)
                               : RPC_E_DISCONNECTED;
        WireReader in(reply.data(), reply.size());
        HRESULT answer = RPC_X_BAD_STUB_DATA;
        if (SUCCEEDED(hr) && !in.get(answer))
            hr = RPC_X_BAD_STUB_DATA;
        if (SUCCEEDED(hr) && answer == E_NOINTERFACE)
            refused.push_back(riid);
        // knownInterface searches before it creates, so a proxy for the same interface added while
        // this call waited is reused.
        if (SUCCEEDED(hr) && SUCCEEDED(answer))
            found = knownInterface(*description, riid);
        release();
        if (FAILED(hr))
            return hr;
        if (FAILED(answer))
            return answer;
    }
    ++refs;
    *object = found;
    return S_OK;
}

ULONG ProxyManager::release()
{
    ULONG left = --refs;
    if (left)
        return left;
    // The apartment must drop its record of the manager before the memory goes away.
    if (apartment)
        apartment->forgetProxy(*this);
    delete this;
    return 0;
}

}  // namespace platform::com::remote

namespace platform::com {

using namespace remote;

// Called from a member's proxyEntry with one VARIANT per parameter; for an [out] parameter, byref
// is the caller's storage. Inputs are written in declaration order, and outputs are read back in
// that order.
HRESULT proxyCall(void* self, int slot, VARIANT* frame)
{
    InterfaceProxy* proxy = proxyOf(self);
    const ProxyTable& table = *proxy->table;
    const MemberDesc* member = slot >= 0 && static_cast<std::size_t>(slot) < table.members.size()
                                   ? table.members[static_cast<std::size_t>(slot)]
                                   : nullptr;
    if (!member)
        return E_NOTIMPL;
    const auto& params = member->params;
    // All output pointers are checked before the first is written, so a null one is reported with
    // nothing changed. They are then zeroed before the call, and the failures below return with
    // them still empty.
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].isOut() && !frame[i].byref)
            return RPC_X_NULL_REF_POINTER;
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].isOut())
            zeroOut(params[i], frame[i].byref);

    OutgoingCall call(self, slot);
    if (FAILED(call.status()))
        return call.status();
    for (std::size_t i = 0; i < params.size(); ++i) {
        const ParamDesc& p = params[i];
        if (p.isOut())
            continue;
        // Such a string has no BSTR length prefix, so its end must be found by scanning; bstrVal
        // only carries the pointer.
        if (p.flags & kParamZeroTerminated) {
            call.args().oleString(frame[i].bstrVal);
            continue;
        }
        if (HRESULT hr = writeValue(call.args(), p.vt, frame[i], call.marshaller(), p.iid);
            FAILED(hr))
            return hr;
    }
    HRESULT hr = call.invoke();
    if (FAILED(hr))
        return hr;
    // Outputs are collected here first, so a bad value in the middle releases those already read
    // and stores none.
    std::vector<VARIANT> values(params.size());
    for (auto& v : values)
        VariantInit(&v);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!params[i].isOut())
            continue;
        if (HRESULT read = readValue(call.results(), params[i].vt, values[i], call.marshaller(),
                                     params[i].iid);
            FAILED(read)) {
            clearAll(values);
            return read;
        }
    }
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].isOut())
            storeOut(params[i], values[i], frame[i].byref);
    return hr;
}

}  // namespace platform::com
