/*
 * Forwards the COM calls of four server classes to an implementation object that exists only once
 * a client has called Open(). Each class holds a ServerCore, which picks the implementation by
 * open type, keeps it in impl_ and lets go of it on Close(); the navigation, vehicle and data
 * methods reach it through core_.call(). Macros generate most of these methods, so servers with
 * the same interface share one definition. The client-list methods of the maker's repair server
 * need no implementation: they run under core_.gate() and work on a RegisteredClientList made for
 * the call.
 */
#include "shopserver/objects/ServerClasses.h"

#include <new>
#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Remote.h"
#include "platform/com/Variant.h"
#include "shopserver/objects/BrimoltServerImpl.h"
#include "shopserver/objects/QSServerImpl.h"
#include "shopserver/objects/RegisteredClientList.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::ComError;

// ---- The shared core ---------------------------------------------------------------------------

ServerCore::ServerCore(const CLSID& implementationClass, LONG openType, LoggedKind kind,
                       bool parentFirmRepair)
    : implementationClass_(implementationClass), openType_(openType),
      parentFirmRepair_(parentFirmRepair), lifetime_(kind)
{
}

ServerCore::~ServerCore() = default;

// Makes a new implementation on each call and opens it for the named client. The open type alone
// selects the class: the maker's two types get rUVIRBrimoltServerImpl, QSiSHOPPartsServer gets
// iSHOPQSServerImpl along with the repair flag, and any other value falls back to the base class
// rUVIRServerImpl.
HRESULT ServerCore::open(BSTR clientName)
{
    // The core gives up the previous implementation first, so opening again never carries over its
    // state, and if making the new one fails no old one is left behind.
    impl_.reset();
    return guarded([&] {
        // The maker's two servers read the maker's own data, the parent firm's its catalog.
        if (openType_ == BRiSHOPPartsServer || openType_ == BRiSHOPRepairServer)
            impl_ = std::make_shared<rUVIRBrimoltServerImpl>(implementationClass_);
        else if (openType_ == QSiSHOPPartsServer)
            impl_ = std::make_shared<iSHOPQSServerImpl>(implementationClass_, parentFirmRepair_);
        else
            impl_ = std::make_shared<rUVIRServerImpl>(implementationClass_);
        // The local copy keeps the object alive until Open() returns, even if impl_ is emptied or
        // replaced meanwhile, for example by a close() that arrives during the call.
        const std::shared_ptr<rUVIRServerImpl> impl = impl_;
        return impl->Open(openType_, clientName);
    });
}

// Closing is harmless when nothing is open: a second close() finds impl_ null, skips the call and
// answers S_OK. The result of the implementation's Close() is not passed on.
HRESULT ServerCore::close()
{
    // Moving empties impl_ before Close() runs, so a call that comes in during the closing no
    // longer finds the object here. The local pointer keeps it alive to the end of this statement;
    // it is destroyed then unless another holder remains.
    if (const std::shared_ptr<rUVIRServerImpl> impl = std::move(impl_))
        impl->Close();
    return S_OK;
}

// Turns the exception being handled into an HRESULT and records its text as COM error information
// under the implementation's class id. It may be called only from within a catch block, because it
// rethrows the current exception to learn its type.
HRESULT ServerCore::failure() const
{
    try {
        // With no exception in flight this statement would end the process through std::terminate.
        // The handlers below run from specific to general: std::bad_alloc derives from
        // std::exception, so placed after it, it would be reported as E_FAIL instead of
        // E_OUTOFMEMORY.
        throw;
    } catch (const ComError& e) {
        // The description carried by the error takes precedence; only when it is empty does the
        // general message for the error code fill in, so that the client gets some text where
        // there is one.
        std::string text = e.description();
        if (text.empty())
            text = e.errorMessage();
        return platform::com::setErrorInfo(e.error(), text, implementationClass_, IID_NULL);
    } catch (const std::bad_alloc&) {
        return platform::com::setErrorInfo(E_OUTOFMEMORY, "Out of memory", implementationClass_,
                                           IID_NULL);
    } catch (const std::exception& e) {
        return platform::com::setErrorInfo(E_FAIL, e.what(), implementationClass_, IID_NULL);
    } catch (...) {
        // Last resort for thrown values that are not std::exception, which offer no text to pass
        // on. Without this handler they would leave failure() as exceptions instead of a result.
        return platform::com::setErrorInfo(E_FAIL, "Unexpected failure", implementationClass_,
                                           IID_NULL);
    }
}

namespace {

// A member the server does not offer.
template <class T>
HRESULT notOffered(T* out)
{
    // The out value is blanked even though the call fails, so a client that ignores the result
    // finds null rather than an uninitialized pointer. A null out is tolerated and gets the same
    // E_NOTIMPL.
    if (out)
        *out = T{};
    return E_NOTIMPL;
}

// The implementation's component names as a VARIANT holding the collection.
HRESULT componentNames(rUVIRServerImpl& impl, VARIANT* names)
{
    if (!names)
        return E_POINTER;
    // The VARIANT starts as VT_EMPTY, so the client can clear it whatever happens next. It stays
    // empty when the implementation fails, and also when it succeeds without a collection; in that
    // case the result is a success with nothing in it.
    VariantInit(names);
    IiSHOPNavSet* collection = nullptr;
    const HRESULT hr = impl.get_ComponentNames(&collection);
    if (SUCCEEDED(hr) && collection) {
        // The reference received from get_ComponentNames() moves into the VARIANT without an extra
        // AddRef; the client releases it with VariantClear. Releasing collection here as well
        // would drop the reference twice.
        names->vt = VT_DISPATCH;
        names->pdispVal = collection;
    }
    return hr;
}

// Adapts a getter that returns a smart pointer to the COM out-parameter form. detach() passes the
// reference on to the client, who has to release it.
HRESULT maintenanceOf(rUVIRServerImpl& impl, IiSHOPMaintenanceData** data)
{
    if (!data)
        return E_POINTER;
    *data = impl.getMaintenanceData().detach();
    return S_OK;
}

// The user behind the call being served: the caller's across processes, else this process's.
uid_t callingUser()
{
    // Add() and Remove() check this user's right to change the lists. Using getuid() alone would
    // judge a caller in another process by the user the server runs as, and so give that caller
    // the server's rights.
    if (auto caller = platform::com::callerCredentials())
        return caller->uid;
    return ::getuid();
}

}  // namespace

// ---- Members shared by the repair servers ------------------------------------------------------

#define KEZ_SHOP_DEFINE_COMMON(Class)                                                            \
    HRESULT Class::get_NavigationKey(LONG* key)                                                 \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_NavigationKey(key); });        \
    }                                                                                            \
    HRESULT Class::put_NavigationKey(LONG key)                                                  \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.put_NavigationKey(key); });        \
    }                                                                                            \
    HRESULT Class::get_NavigationKeyValue(BSTR* value)                                          \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_NavigationKeyValue(value); }); \
    }                                                                                            \
    HRESULT Class::put_NavigationKeyValue(BSTR value)                                           \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.put_NavigationKeyValue(value); }); \
    }                                                                                            \
    HRESULT Class::get_ServerAdmin(IrOVEZIerverAdmin** admin)                                   \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.getAdmin(admin); });               \
    }                                                                                            \
    HRESULT Class::Open(BSTR clientName) { return core_.open(clientName); }                     \
    HRESULT Class::Close() { return core_.close(); }                                            \
    HRESULT Class::GetNavState(IiSHOPNavStateSet** states)                                      \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.GetNavState(states); });           \
    }                                                                                            \
    HRESULT Class::Navigate(IiSHOPNavSet** collection)                                          \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.Navigate(collection); });          \
    }                                                                                            \
    HRESULT Class::GetURL(BSTR* url)                                                            \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.GetURL(url); });                   \
    }                                                                                            \
    HRESULT Class::GetVehicle(IiSHOPVehicle** vehicle)                                          \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.GetVehicle(vehicle); });           \
    }                                                                                            \
    HRESULT Class::SetVehicle(IiSHOPVehicle* vehicle)                                           \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.SetVehicle(vehicle); });           \
    }                                                                                            \
    HRESULT Class::AddNavState(IiSHOPNavItem* item)                                             \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.AddNavState(item); });             \
    }                                                                                            \
    HRESULT Class::ClearNavState()                                                              \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.ClearNavState(); });               \
    }                                                                                            \
    HRESULT Class::RemoveNavState(LONG position)                                                \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.RemoveNavState(position); });      \
    }

// The repair servers' document type is the standard's; the parts servers' (slots 29 and 30 of
// IiSHOPPartsLaborServer2, and the DocumentType of IQSiSHOPPartsLaborServer) is the parts
// document type, which the maker's flavour does not offer.
#define KEZ_SHOP_DEFINE_DOCUMENT_TYPE(Class, get, put)                                           \
    HRESULT Class::get_DocumentType(LONG* type)                                                 \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get(type); });                     \
    }                                                                                            \
    HRESULT Class::put_DocumentType(LONG type)                                                  \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.put(type); });                     \
    }

// Defines the whole repair interface for a class that declares these methods and has a core_
// member. DocumentType goes to the implementation's get_DocumentType() and put_DocumentType(),
// unlike in the parts macro below. The three Reserved methods do not touch core_, so they answer
// E_NOTIMPL whether or not the server is open. The backslashes join the body into one line before
// comments are removed, so a comment starting with two slashes inside it would swallow everything
// after it.
#define KEZ_SHOP_DEFINE_REPAIR(Class)                                                            \
    KEZ_SHOP_DEFINE_COMMON(Class)                                                                \
    KEZ_SHOP_DEFINE_DOCUMENT_TYPE(Class, get_DocumentType, put_DocumentType)                     \
    HRESULT Class::Reserved19(BSTR* text) { return notOffered(text); }                          \
    HRESULT Class::Reserved20(BSTR* text) { return notOffered(text); }                          \
    HRESULT Class::Reserved21(BSTR* text) { return notOffered(text); }                          \
    HRESULT Class::get_MaintenanceData(IiSHOPMaintenanceData** data)                            \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return maintenanceOf(i, data); });          \
    }                                                                                            \
    HRESULT Class::GetSpecificationData(IDispatch** data)                                       \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.GetSpecificationData(data); });    \
    }

// Defines the parts interface. A class's get_DocumentType() here ends in the implementation's
// get_PartsDocumentType(), so the same client call reads a different setting than on a repair
// server. Reserved8 and Reserved14 take their text by value and have no out parameter to blank,
// hence the plain E_NOTIMPL. get_ComponentNames() goes through componentNames() because the
// implementation yields a collection while the client expects a VARIANT.
#define KEZ_SHOP_DEFINE_PARTS(Class)                                                             \
    KEZ_SHOP_DEFINE_COMMON(Class)                                                                \
    KEZ_SHOP_DEFINE_DOCUMENT_TYPE(Class, get_PartsDocumentType, put_PartsDocumentType)           \
    HRESULT Class::Reserved7(BSTR* text) { return notOffered(text); }                           \
    HRESULT Class::Reserved8(BSTR) { return E_NOTIMPL; }                                        \
    HRESULT Class::Reserved13(BSTR* text) { return notOffered(text); }                          \
    HRESULT Class::Reserved14(BSTR) { return E_NOTIMPL; }                                       \
    HRESULT Class::PartsLaborData(IDispatch** list)                                             \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.PartsLaborData(list); });          \
    }                                                                                            \
    HRESULT Class::get_NavType(LONG* type)                                                      \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_NavType(type); });             \
    }                                                                                            \
    HRESULT Class::put_NavType(LONG type)                                                       \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.put_NavType(type); });             \
    }                                                                                            \
    HRESULT Class::get_BuyersGuideData(IDispatch** data)                                        \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.GetBuyersGuideData(data); });      \
    }                                                                                            \
    HRESULT Class::get_LineFilteringStore(IDispatch** store)                                    \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_LineFilteringStore(store); }); \
    }                                                                                            \
    HRESULT Class::get_Photos(IDispatch** photos)                                               \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_Photos(photos); });            \
    }                                                                                            \
    HRESULT Class::get_VehicleDescription(BSTR* text)                                           \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_VehicleDescription(text); });  \
    }                                                                                            \
    HRESULT Class::get_ComponentNames(VARIANT* names)                                           \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return componentNames(i, names); });        \
    }

// Adds the store methods to the parent firm's two servers. Both give their core the open type
// QSiSHOPPartsServer, for which open() makes an iSHOPQSServerImpl, the class that reads the store
// slots. The lambdas see only rUVIRServerImpl, so that base has to declare all three methods.
#define KEZ_SHOP_DEFINE_CATALOG_CONFIG(Class)                                                    \
    HRESULT Class::get_Stores(IiSHOPNavSet** stores)                                            \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_Stores(stores); });            \
    }                                                                                            \
    HRESULT Class::put_Store(IiSHOPNavItem* store)                                              \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.put_Store(store); });              \
    }                                                                                            \
    HRESULT Class::get_CurrentStore(BSTR* text)                                                 \
    {                                                                                            \
        return core_.call([&](rUVIRServerImpl& i) { return i.get_CurrentStore(text); });        \
    }

// ---- The maker's repair server -----------------------------------------------------------------

rUVIRRepairServer::rUVIRRepairServer()
    : core_(CLSID_rUVIRRepairServer, BRiSHOPRepairServer, LoggedKind::RepairServer)
{
}

// The macro expands to complete function definitions and so takes no semicolon. The four
// client-list methods that follow are written out by hand, as no other server here has them.
KEZ_SHOP_DEFINE_REPAIR(rUVIRRepairServer)

HRESULT rUVIRRepairServer::Add(LONG serverType, BSTR clientName)
{
    // gate() hands the lambda no implementation, unlike call(): the client lists live in the
    // registry and do not depend on what open() made.
    return core_.gate([&] {
        // The right is checked before anything is loaded or written, so a refused caller leaves
        // the lists untouched.
        if (!RegisteredClientList::canChange(callingUser()))
            return E_ACCESSDENIED;
        // Made anew for each call, so nothing is cached between calls and changes made by other
        // processes are seen.
        RegisteredClientList lists;
        // An unknown server type is not refused: typeOf() maps it to 0, so type 7 adds the name to
        // the same list as type 0.
        if (!lists.add(Bstr::copyOf(clientName).ansi(), RegisteredClientList::typeOf(serverType)))
            return platform::com::setErrorInfo(HRESULT_FROM_WIN32(ERROR_CANTWRITE),
                                               "The client list could not be written",
                                               CLSID_rUVIRRepairServer, IID_NULL);
        return S_OK;
    });
}

HRESULT rUVIRRepairServer::Remove(LONG serverType, BSTR clientName)
{
    return core_.gate([&] {
        if (!RegisteredClientList::canChange(callingUser()))
            return E_ACCESSDENIED;
        RegisteredClientList lists;
        // The name has to match exactly, including case, and only its first entry goes; a name
        // that stands in the value twice needs two calls.
        if (!lists.remove(Bstr::copyOf(clientName).ansi(),
                          RegisteredClientList::typeOf(serverType)))
            return platform::com::setErrorInfo(HRESULT_FROM_WIN32(ERROR_CANTWRITE),
                                               "The client list could not be written",
                                               CLSID_rUVIRRepairServer, IID_NULL);
        return S_OK;
    });
}

// Reading the lists asks for no special right, here and in clientName(). The count includes empty
// names between separators, so a value "A;;B" counts as 3.
HRESULT rUVIRRepairServer::Count(LONG serverType, LONG* count)
{
    return core_.gate([&] {
        if (!count)
            return E_POINTER;
        RegisteredClientList lists;
        *count = static_cast<LONG>(lists.clients(RegisteredClientList::typeOf(serverType)).size());
        return S_OK;
    });
}

// Index runs from 0 to Count() - 1, unlike the positions of the stores collection, which start at
// 1. The list is read again on each call, so one that shrinks while a client walks it can turn a
// previously valid index into E_INVALIDARG.
HRESULT rUVIRRepairServer::clientName(LONG serverType, LONG index, BSTR* name)
{
    return core_.gate([&] {
        if (!name)
            return E_POINTER;
        *name = nullptr;
        RegisteredClientList lists;
        // names refers to a vector inside lists, so lists has to stay in scope until the name has
        // been copied out.
        const auto& names = lists.clients(RegisteredClientList::typeOf(serverType));
        // The comparison is made in signed LONG, before the cast below: -1 cast to size_t first
        // would become a huge index. An empty list refuses every index, 0 included.
        if (index < 0 || index >= static_cast<LONG>(names.size()))
            return E_INVALIDARG;
        *name = Bstr::fromAnsi(names[static_cast<std::size_t>(index)]).detach();
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

// ---- The maker's parts server ------------------------------------------------------------------

rUVIRPartsServer::rUVIRPartsServer()
    : core_(CLSID_rUVIRPartsServer, BRiSHOPPartsServer, LoggedKind::PartsServer)
{
}

// This server opens as BRiSHOPPartsServer, so the calls generated here end in a
// rUVIRBrimoltServerImpl. ComponentNames() below is a second entry to get_ComponentNames() and
// follows the same rules for the VARIANT.
KEZ_SHOP_DEFINE_PARTS(rUVIRPartsServer)

HRESULT rUVIRPartsServer::ComponentNames(VARIANT* names) { return get_ComponentNames(names); }

// ---- The parent firm's catalog server ----------------------------------------------------------

iSHOPQSCatalogServer::iSHOPQSCatalogServer()
    : core_(CLSID_rUVIRPartsServer, QSiSHOPPartsServer, LoggedKind::ParentFirmServer)
{
}

// Both macros are needed: the first gives the parts interface, the second the store methods. The
// core was given CLSID_rUVIRPartsServer, so error information set by failure() names that class as
// its source.
KEZ_SHOP_DEFINE_PARTS(iSHOPQSCatalogServer)
KEZ_SHOP_DEFINE_CATALOG_CONFIG(iSHOPQSCatalogServer)

HRESULT iSHOPQSCatalogServer::GetBuyersGuideData(IDispatch** data)
{
    // Goes through the generated getter, so both names take the same path through core_.
    return get_BuyersGuideData(data);
}

// ---- The parent firm's repair server -----------------------------------------------------------

iSHOPQSRepairServer::iSHOPQSRepairServer()
    : core_(CLSID_rUVIRPartsServer, QSiSHOPPartsServer, LoggedKind::ParentFirmServer, true)
{
}

// Offers the repair interface on top of the open type the catalog server uses. Since open()
// chooses by that type, both get an iSHOPQSServerImpl; the extra true given to this core reaches
// it as the repair flag. The macros differ too: DocumentType here means get_DocumentType(), on the
// catalog server get_PartsDocumentType().
KEZ_SHOP_DEFINE_REPAIR(iSHOPQSRepairServer)
KEZ_SHOP_DEFINE_CATALOG_CONFIG(iSHOPQSRepairServer)

}  // namespace kez::shop
