#include "platform/com/TypeDescription.h"

#include <atomic>
#include <map>
#include <mutex>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/os/Registry.h"
#include "platform/os/Text.h"

namespace platform::com {

const ParamDesc* MemberDesc::retval() const
{
    return !params.empty() && params.back().isRetval() ? &params.back() : nullptr;
}

std::size_t MemberDesc::argumentCount() const { return params.size() - (retval() ? 1 : 0); }

MemberDesc&& MemberDesc::withType(std::size_t param, VARTYPE vt) &&
{
    if (param < params.size())
        params[param].vt = vt;
    return std::move(*this);
}

MemberDesc&& MemberDesc::withHelp(const char* text) &&
{
    help = text;
    return std::move(*this);
}

MemberDesc&& MemberDesc::noRetval() &&
{
    if (!params.empty())
        params.back().flags &= static_cast<std::uint8_t>(~kParamRetval);
    return std::move(*this);
}

MemberDesc&& MemberDesc::optional(std::size_t param) &&
{
    if (param < params.size())
        params[param].flags |= kParamOptional;
    return std::move(*this);
}

InterfaceDesc::InterfaceDesc(const char* name, const IID& iid, const InterfaceDesc* base,
                             std::vector<MemberDesc> members, unsigned flags, const char* help)
    : name_(name), iid_(iid), base_(base), members_(std::move(members)), flags_(flags), help_(help)
{
}

int InterfaceDesc::slotCount() const
{
    return (base_ ? base_->slotCount() : 0) + static_cast<int>(members_.size());
}

namespace {

bool kindFits(MemberKind kind, WORD flags)
{
    switch (kind) {
    case MemberKind::Method: return flags & DISPATCH_METHOD;
    case MemberKind::PropertyGet: return flags & DISPATCH_PROPERTYGET;
    case MemberKind::PropertyPut: return flags & DISPATCH_PROPERTYPUT;
    case MemberKind::PropertyPutRef: return flags & DISPATCH_PROPERTYPUTREF;
    }
    return false;
}

// A member that is named and placed but not called through its description.
MemberDesc placedMember(const char* name, int slot)
{
    MemberDesc m;
    m.name = name;
    m.dispid = 0x60000000 + slot;
    m.slot = slot;
    return m;
}

struct Catalogue {
    std::mutex mutex;
    std::map<std::string, const InterfaceDesc*> byIid;
};

Catalogue& catalogue()
{
    static Catalogue c;
    return c;
}

// Shared by every thread of the process, so counted atomically; kept until the process ends.
class TypeInfo : public ITypeInfo {
public:
    explicit TypeInfo(const InterfaceDesc* interface) : interface_(interface) {}
    explicit TypeInfo(const CoclassDesc* coclass) : coclass_(coclass) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *object = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }  // kept for the process

    HRESULT GetTypeAttr(TYPEATTR** attributes) override
    {
        if (!attributes)
            return E_INVALIDARG;
        auto* a = new TYPEATTR{};
        if (interface_) {
            a->guid = interface_->iid();
            a->typekind = (interface_->flags() & kInterfaceDispatchOnly) ? TKIND_DISPATCH
                                                                         : TKIND_INTERFACE;
            a->cFuncs = static_cast<WORD>(interface_->members().size());
            a->cImplTypes = interface_->base() ? 1 : 0;
            a->cbSizeVft = static_cast<WORD>(interface_->slotCount() * sizeof(void*));
            if (interface_->flags() & kInterfaceDual)
                a->wTypeFlags = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE;
        } else {
            a->guid = coclass_->clsid;
            a->typekind = TKIND_COCLASS;
            a->cImplTypes = static_cast<WORD>(coclass_->interfaces.size() +
                                              coclass_->sourceInterfaces.size());
            a->wTypeFlags = TYPEFLAG_FCANCREATE;
        }
        *attributes = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }

    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count)
            return E_INVALIDARG;
        *count = 0;
        const MemberDesc* m = anyMember(id);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        if (maxNames > 0)
            names[(*count)++] = bstrFromAnsi(m->name);
        for (const auto& p : m->params)
            if (*count < maxNames && !p.isRetval())
                names[(*count)++] = bstrFromAnsi(p.name);
        return S_OK;
    }

    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* reference) override
    {
        if (!reference)
            return E_INVALIDARG;
        if (index >= implementedCount())
            return TYPE_E_ELEMENTNOTFOUND;
        *reference = index;
        return S_OK;
    }

    HRESULT GetImplTypeFlags(UINT index, INT* flags) override
    {
        if (!flags)
            return E_INVALIDARG;
        if (!coclass_ || index >= implementedCount())
            return TYPE_E_ELEMENTNOTFOUND;
        *flags = index == 0 ? IMPLTYPEFLAG_FDEFAULT : 0;
        if (index >= coclass_->interfaces.size())
            *flags = IMPLTYPEFLAG_FSOURCE | (index == coclass_->interfaces.size()
                                                 ? IMPLTYPEFLAG_FDEFAULT
                                                 : 0);
        return S_OK;
    }

    HRESULT GetRefTypeInfo(HREFTYPE reference, ITypeInfo** info) override
    {
        if (!info)
            return E_INVALIDARG;
        *info = nullptr;
        if (reference >= implementedCount())
            return TYPE_E_ELEMENTNOTFOUND;
        if (interface_)
            return getTypeInfo(*interface_->base(), info);
        std::size_t n = coclass_->interfaces.size();
        const InterfaceDesc* d = reference < n ? coclass_->interfaces[reference]
                                               : coclass_->sourceInterfaces[reference - n];
        return getTypeInfo(*d, info);
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        if (!interface_)
            return DISP_E_UNKNOWNNAME;
        return dispatchGetIDsOfNames(*interface_, {}, names, count, ids);
    }

    HRESULT Invoke(void* instance, MEMBERID id, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override
    {
        if (!interface_)
            return E_NOTIMPL;
        return dispatchInvoke(*interface_, {}, instance, id, flags, params, result, exception,
                              argumentError);
    }

    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString, DWORD* helpContext,
                             BSTR* helpFile) override
    {
        const char* n = nullptr;
        const char* doc = nullptr;
        if (id == -1) {
            n = interface_ ? interface_->name() : coclass_->name;
            doc = interface_ ? interface_->help() : coclass_->help;
        } else if (const MemberDesc* m = anyMember(id)) {
            n = m->name;
            doc = m->help;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        if (name)
            *name = bstrFromAnsi(n);
        if (docString)
            *docString = bstrFromAnsi(doc);
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }

private:
    UINT implementedCount() const
    {
        if (interface_)
            return interface_->base() ? 1 : 0;
        return static_cast<UINT>(coclass_->interfaces.size() + coclass_->sourceInterfaces.size());
    }
    const MemberDesc* anyMember(MEMBERID id) const
    {
        for (const InterfaceDesc* d = interface_; d; d = d->base())
            for (const auto& m : d->members())
                if (m.dispid == id)
                    return &m;
        return nullptr;
    }

    const InterfaceDesc* interface_ = nullptr;
    const CoclassDesc* coclass_ = nullptr;
    std::atomic<ULONG> refs_{1};
};

template <class D>
HRESULT cachedTypeInfo(const D& description, ITypeInfo** info)
{
    // Kept for the process and never destroyed, so objects released late still find it.
    static std::mutex& mutex = *new std::mutex;
    static auto& cache = *new std::map<const D*, TypeInfo*>;
    if (!info)
        return E_INVALIDARG;
    std::lock_guard lock(mutex);
    TypeInfo*& entry = cache[&description];
    if (!entry)
        entry = new TypeInfo(&description);
    entry->AddRef();
    *info = entry;
    return S_OK;
}

std::string versionText(const TypeLibraryDesc& library)
{
    return std::to_string(library.majorVersion) + "." + std::to_string(library.minorVersion);
}

const std::string kClasses = "HKEY_CLASSES_ROOT\\";

}  // namespace

const MemberDesc* InterfaceDesc::findMember(DISPID id, WORD invokeFlags, bool ownOnly) const
{
    for (const InterfaceDesc* d = this; d; d = ownOnly ? nullptr : d->base_)
        for (const auto& m : d->members_)
            if (m.dispid == id && kindFits(m.kind, invokeFlags))
                return &m;
    return nullptr;
}

bool InterfaceDesc::hasDispid(DISPID id, bool ownOnly) const
{
    for (const InterfaceDesc* d = this; d; d = ownOnly ? nullptr : d->base_)
        for (const auto& m : d->members_)
            if (m.dispid == id)
                return true;
    return false;
}

const MemberDesc* InterfaceDesc::memberAtSlot(int slot) const
{
    for (const InterfaceDesc* d = this; d; d = d->base_)
        for (const auto& m : d->members_)
            if (m.slot == slot)
                return &m;
    return nullptr;
}

namespace detail {

int vtableSlotOf(const void* memberPointer, std::size_t size)
{
    // A pointer to a virtual member is {1 + byte offset in the vtable, this adjustment} in the
    // Itanium C++ ABI; the ARM variant keeps the offset and marks virtual in the adjustment.
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } r{};
    if (size != sizeof r)
        return -1;
    std::memcpy(&r, memberPointer, sizeof r);
#if defined(__arm__) || defined(__aarch64__)
    if (!(r.adj & 1))
        return -1;
    return static_cast<int>(r.ptr / sizeof(void*));
#else
    if (!(r.ptr & 1))
        return -1;
    return static_cast<int>((r.ptr - 1) / sizeof(void*));
#endif
}

}  // namespace detail

const InterfaceDesc& unknownDescription()
{
    // The members of IUnknown are the runtime's own business: named and placed, not called.
    static const InterfaceDesc d("IUnknown", IID_IUnknown, nullptr,
                                 {placedMember("QueryInterface", 0), placedMember("AddRef", 1),
                                  placedMember("Release", 2)},
                                 0);
    return d;
}

const InterfaceDesc& dispatchDescription()
{
    // IDispatch's own members carry types late binding cannot express: named and placed only,
    // for the marshaller to carry by hand.
    static const InterfaceDesc d("IDispatch", IID_IDispatch, &unknownDescription(),
                                 {placedMember("GetTypeInfoCount", 3), placedMember("GetTypeInfo", 4),
                                  placedMember("GetIDsOfNames", 5), placedMember("Invoke", 6)},
                                 0);
    return d;
}

const InterfaceDesc& enumVariantDescription()
{
    static const InterfaceDesc d("IEnumVARIANT", IID_IEnumVARIANT, &unknownDescription(),
                                 {
                                     method<&IEnumVARIANT::Next>(1, "Next",
                                                                 {"celt", "rgVar", "pCeltFetched"})
                                         .noRetval(),
                                     method<&IEnumVARIANT::Skip>(2, "Skip", {"celt"}),
                                     method<&IEnumVARIANT::Reset>(3, "Reset"),
                                     method<&IEnumVARIANT::Clone>(4, "Clone", {"ppEnum"}),
                                 },
                                 0);
    return d;
}

const InterfaceDesc& classFactoryDescription()
{
    static const InterfaceDesc d("IClassFactory", IID_IClassFactory, &unknownDescription(),
                                 {placedMember("CreateInstance", 3), placedMember("LockServer", 4)},
                                 0);
    return d;
}

const InterfaceDesc& supportErrorInfoDescription()
{
    static const InterfaceDesc d("ISupportErrorInfo", IID_ISupportErrorInfo, &unknownDescription(),
                                 {placedMember("InterfaceSupportsErrorInfo", 3)}, 0);
    return d;
}

void addInterfaceDescription(const InterfaceDesc& description)
{
    auto& c = catalogue();
    std::lock_guard lock(c.mutex);
    c.byIid[guidText(description.iid())] = &description;
}

void addInterfaceDescriptions(const TypeLibraryDesc& library)
{
    for (const InterfaceDesc* d : library.interfaces)
        addInterfaceDescription(*d);
}

const InterfaceDesc* findInterfaceDescription(REFIID iid)
{
    if (iid == IID_IUnknown)
        return &unknownDescription();
    if (iid == IID_IDispatch)
        return &dispatchDescription();
    if (iid == IID_IEnumVARIANT)
        return &enumVariantDescription();
    if (iid == IID_IClassFactory)
        return &classFactoryDescription();
    if (iid == IID_ISupportErrorInfo)
        return &supportErrorInfoDescription();
    auto& c = catalogue();
    std::lock_guard lock(c.mutex);
    auto it = c.byIid.find(guidText(iid));
    return it == c.byIid.end() ? nullptr : it->second;
}

std::vector<const InterfaceDesc*> addedInterfaceDescriptions()
{
    auto& c = catalogue();
    std::lock_guard lock(c.mutex);
    std::vector<const InterfaceDesc*> all;
    all.reserve(c.byIid.size());
    for (const auto& [iid, description] : c.byIid)
        all.push_back(description);
    return all;
}

// ---- Type information ------------------------------------------------------------------------

HRESULT getTypeInfo(const InterfaceDesc& description, ITypeInfo** info)
{
    return cachedTypeInfo(description, info);
}

HRESULT getClassTypeInfo(const CoclassDesc& description, ITypeInfo** info)
{
    return cachedTypeInfo(description, info);
}

// ---- Registration ----------------------------------------------------------------------------

HRESULT registerTypeLibrary(const TypeLibraryDesc& library, const std::string& modulePath)
{
    std::string libid = guidText(library.libid);
    std::string key = kClasses + "TypeLib\\" + libid + "\\" + versionText(library);
    std::string folder = modulePath.substr(0, modulePath.find_last_of("/\\") + 1);
    char lcid[16];
    std::snprintf(lcid, sizeof lcid, "%x", static_cast<unsigned>(library.lcid));
    bool ok = Registry::writeString(key, "", library.help) &&
              Registry::writeString(key + "\\" + lcid + "\\win32", "", modulePath) &&
              Registry::writeString(key + "\\FLAGS", "", "0") &&
              Registry::writeString(key + "\\HELPDIR", "", folder);
    for (const InterfaceDesc* d : library.interfaces) {
        std::string ikey = kClasses + "Interface\\" + guidText(d->iid());
        ok = ok && Registry::writeString(ikey, "", d->name()) &&
             Registry::writeString(ikey + "\\ProxyStubClsid32", "",
                                   guidText(CLSID_AutomationMarshaler)) &&
             Registry::writeString(ikey + "\\TypeLib", "", libid) &&
             Registry::writeString(ikey + "\\TypeLib", "Version", versionText(library));
    }
    if (ok)
        addInterfaceDescriptions(library);
    return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT unregisterTypeLibrary(const TypeLibraryDesc& library)
{
    std::string libKey = kClasses + "TypeLib\\" + guidText(library.libid);
    Registry::deleteTree(libKey + "\\" + versionText(library));
    if (Registry::subKeys(libKey).empty())
        Registry::deleteTree(libKey);
    for (const InterfaceDesc* d : library.interfaces)
        Registry::deleteTree(kClasses + "Interface\\" + guidText(d->iid()));
    return S_OK;
}

}  // namespace platform::com
