#include "shopserver/objects/ServerImpl.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>

#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Remote.h"
#include "platform/com/Variant.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/objects/RegisteredClientList.h"
#include "shopserver/objects/TraceLog.h"
#include "shopserver/pages/TemplateFile.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComError;
using platform::com::ComPtr;
using vehicleserver::IiSHOPVehicle;
using vehicleserver::IiSHOPVehicleQualifier;
using vehicleserver::IiSHOPVehicleQualifierSet;

namespace {

constexpr int kLevel = kBaseTraceLevel;
constexpr const char* kInstallationKey =
    "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";
constexpr const char* kCatalogKeyPath = "Software\\QSCommercial\\QSCatalog";
constexpr const char* kCatalogKey = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";
constexpr const char* kNoCarText =
    "Unable to select the new car.  Most likely, you do not have the correct data disc available.";
constexpr const char* kStoreSlots[] = {"HomeStore", "HubStore", "Sec1", "Sec2", "Sec3", "Sec4"};
constexpr LONG kFirstQuestionNumber = 30000;

long nextSerial = 1;
LONG nextQuestionNumber = kFirstQuestionNumber;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An HRESULT's 32 bits, for "0x%lx".
unsigned long bitsOf(HRESULT hr) { return static_cast<std::uint32_t>(hr); }

std::string ansiOf(BSTR text) { return platform::com::bstrToAnsi(text); }

template <class T>
HRESULT handOut(T value, T* out)
{
    if (!out)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// The text of a number "%d" reads (leading blanks, a sign, digits; 0 otherwise).
long decimal(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string computerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// An address as bytes, for comparison (IPv4-mapped IPv6 addresses as IPv4).
std::string addressBytes(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return std::string(reinterpret_cast<const char*>(&v4->sin_addr), sizeof v4->sin_addr);
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
            return std::string(reinterpret_cast<const char*>(&v6->sin6_addr) + 12, 4);
        return std::string(reinterpret_cast<const char*>(&v6->sin6_addr), sizeof v6->sin6_addr);
    }
    return {};
}

bool isLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    if (address->sa_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&a) ||
               (IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127);
    }
    return false;
}

// The addresses of this computer's interfaces.
std::set<std::string> localAddresses()
{
    std::set<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (ifaddrs* a = list; a; a = a->ifa_next)
        if (a->ifa_addr)
            if (std::string bytes = addressBytes(a->ifa_addr); !bytes.empty())
                addresses.insert(bytes);
    ::freeifaddrs(list);
    return addresses;
}

enum class NameCheck { Unresolvable, OtherComputer, ThisComputer };

// Whether a client name resolves to an address of the caller. Calls reach BRiShop over the
// runtime's Unix sockets (or in its own process), so every caller is on this computer: the name
// must resolve to one of its addresses.
NameCheck resolveToCaller(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return NameCheck::Unresolvable;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
    const std::set<std::string> local = localAddresses();
    for (addrinfo* a = found; a; a = a->ai_next)
        if (isLoopback(a->ai_addr) || local.count(addressBytes(a->ai_addr)))
            return NameCheck::ThisComputer;
    return NameCheck::OtherComputer;
}

bool catalogKeyExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCatalogKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A new object held through its interface I; hr tells whether it could be made.
template <class T, class I>
ComPtr<I> makeObject(HRESULT& hr)
{
    T* object = nullptr;
    ComPtr<I> made = makeComObject<T, I>(object);
    hr = made ? S_OK : E_OUTOFMEMORY;
    return made;
}

}  // namespace

// ---- Vehicle selection -------------------------------------------------------------------------

rUVIRVehicleImpl::rUVIRVehicleImpl(rUVIRServerImpl& server, std::string owner)
    : owner_(std::move(owner)), server_(server)
{
}

rUVIRVehicleImpl::~rUVIRVehicleImpl() { vehicle_.reset(); }

LONG rUVIRVehicleImpl::resolve(ComPtr<IiSHOPNavSet>& question)
{
    question.reset();
    return 0;
}

bool rUVIRVehicleImpl::addQualifier(const std::string& type, const std::string& value,
                                    const std::string& name, const std::string& description)
{
    if (!vehicle_)
        throw ComError(E_POINTER);
    ComPtr<IiSHOPVehicleQualifierSet> qualifiers;
    checkResult(vehicle_->get_Qualifiers(qualifiers.out()), vehicle_.get(), IiSHOPVehicle::iid);
    if (!qualifiers)
        throw ComError(E_POINTER);
    ComPtr<IiSHOPVehicleQualifier> added;
    checkResult(qualifiers->AddQualifier(Bstr::fromAnsi(type), Bstr::fromAnsi(value),
                                         Bstr::fromAnsi(name), Bstr::fromAnsi(description), 1,
                                         added.out()),
                qualifiers.get(), IiSHOPVehicleQualifierSet::iid);
    return true;
}

bool rUVIRVehicleImpl::takeChoice(ComPtr<IiSHOPNavItem>& item)
{
    if (!item)
        throw ComError(E_POINTER);
    Bstr owner;
    checkResult(item->get_Owner(owner.out()), item.get(), IiSHOPNavItem::iid);
    if (isOtherOwner(owner.ansi()))
        return false;
    Bstr type, description;
    LONG value = 0;
    checkResult(item->get_Type(type.out()), item.get(), IiSHOPNavItem::iid);
    checkResult(item->get_Value(&value), item.get(), IiSHOPNavItem::iid);
    checkResult(item->get_Description(description.out()), item.get(), IiSHOPNavItem::iid);
    addQualifier(type.ansi(), std::to_string(value), owner_, description.ansi());
    item.reset();
    return true;
}

void rUVIRVehicleImpl::releaseVehicle() { vehicle_.reset(); }

std::string rUVIRVehicleImpl::describe(LONG) { return {}; }

void rUVIRVehicleImpl::addVehicleQualifier(LONG) {}

void rUVIRVehicleImpl::setVehicle(IiSHOPVehicle* vehicle)
{
    releaseVehicle();
    vehicle_ = vehicle;
}

ComPtr<IiSHOPVehicleQualifier> rUVIRVehicleImpl::findQualifier(const std::string& name,
                                                               const std::string& type, bool last)
{
    if (!vehicle_)
        throw ComError(E_POINTER);
    ComPtr<IiSHOPVehicleQualifierSet> qualifiers;
    checkResult(vehicle_->get_Qualifiers(qualifiers.out()), vehicle_.get(), IiSHOPVehicle::iid);
    if (!qualifiers)
        throw ComError(E_POINTER);
    LONG count = 0;
    checkResult(qualifiers->get_Count(&count), qualifiers.get(), IiSHOPVehicleQualifierSet::iid);
    const std::string wantedName = lower(name), wantedType = lower(type);
    ComPtr<IiSHOPVehicleQualifier> found;
    for (LONG i = 1; i <= count; ++i) {
        VARIANT position;
        VariantInit(&position);
        position.vt = VT_I4;
        position.lVal = i;
        ComPtr<IDispatch> entry;
        checkResult(qualifiers->get_Item(position, entry.out()), qualifiers.get(),
                    IiSHOPVehicleQualifierSet::iid);
        ComPtr<IiSHOPVehicleQualifier> qualifier;
        if (!entry ||
            FAILED(entry->QueryInterface(IiSHOPVehicleQualifier::iid, qualifier.outVoid())))
            throw ComError(E_NOINTERFACE);
        Bstr qualifierName, qualifierType;
        checkResult(qualifier->get_Name(qualifierName.out()), qualifier.get(),
                    IiSHOPVehicleQualifier::iid);
        checkResult(qualifier->get_Type(qualifierType.out()), qualifier.get(),
                    IiSHOPVehicleQualifier::iid);
        if (lower(qualifierName.ansi()) == wantedName && lower(qualifierType.ansi()) == wantedType) {
            if (!last)
                return qualifier;
            found = std::move(qualifier);
        }
    }
    return found;
}

ComPtr<IiSHOPNavSet> rUVIRVehicleImpl::makeChoiceNavSet(const std::vector<ChoiceAnswer>& answers,
                                                        const std::string& questionName,
                                                        const std::string& prompt)
{
    if (answers.empty())
        return {};
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> question = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!question)
        throw ComError(E_OUTOFMEMORY);
    set->initialize(owner_, questionName, prompt, nextQuestionNumber++,
                         server_.getHTTPServer().getURL(&server_) + "NavCollection");
    for (const ChoiceAnswer& answer : answers)
        checkResult(set->addItem(answer.id, answer.text, questionName));
    return question;
}

// ---- Construction and the HTTP side ------------------------------------------------------------

rUVIRServerImpl::rUVIRServerImpl(const CLSID& clsid) : clsid_(clsid)
{
    TraceLog::instance().init();
    trace(kLevel, "rUVIRServerImpl::rUVIRServerImpl");
    http_ = &HTTPServerRegistry::instance();
    registered_ = http_->registerServer(this);
    installationFolder_ = platform::Registry::readString(kInstallationKey, "Path").value_or("");
    ownVehicleImpl_ = std::make_unique<rUVIRVehicleImpl>(*this, "rUVIRServerImpl");
    vehicleImpl_ = ownVehicleImpl_.get();
    trace(kLevel, "rUVIRServerImpl::rUVIRServerImpl done");
}

rUVIRServerImpl::~rUVIRServerImpl()
{
    http_->unregisterServer(this);
    Close();
}

HTTPServerRegistry& rUVIRServerImpl::getHTTPServer()
{
    trace(kLevel, "rUVIRServerImpl::getHTTPServer");
    return *http_;
}

std::string rUVIRServerImpl::HTTPCommand(const std::string& command)
{
    return HTTPAnswer(command).body;
}

HTTPPage rUVIRServerImpl::HTTPAnswer(const std::string& command)
{
    // Held for the whole request: a navigation calls the client's vehicle in another process,
    // and other requests and calls (a Close among them) come in meanwhile.
    const std::shared_ptr<rUVIRServerImpl> keep = weak_from_this().lock();
    if (!accepted_) {
        HTTPPage notFound;
        notFound.status = 404;
        return notFound;
    }
    return serveCommand(command);
}

HTTPPage rUVIRServerImpl::serveCommand(const std::string&)
{
    trace(kLevel, "rUVIRServerImpl::HTTPCommand (shouldn't be here)");
    HTTPPage notFound;
    notFound.status = 404;
    return notFound;
}

HRESULT rUVIRServerImpl::reportError(HRESULT hr, const std::string& text) const
{
    return platform::com::setErrorInfo(hr, text, clsid_, IID_NULL);
}

// ---- Simple properties -------------------------------------------------------------------------

HRESULT rUVIRServerImpl::get_NavigationKey(LONG* key)
{
    trace(kLevel, "rUVIRServerImpl::get_NavigationKey");
    return handOut(navigationKey_, key);
}

HRESULT rUVIRServerImpl::put_NavigationKey(LONG)
{
    trace(kLevel, "rUVIRServerImpl::put_NavigationKey");
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::get_NavigationKeyValue(BSTR* value)
{
    trace(kLevel, "rUVIRServerImpl::get_NavigationKeyValue");
    return handOutAnsi(navigationKeyValue_, value);
}

HRESULT rUVIRServerImpl::put_NavigationKeyValue(BSTR value)
{
    trace(kLevel, "rUVIRServerImpl::put_NavigationKeyValue");
    navigationKeyValue_ = ansiOf(value);
    return S_OK;
}

HRESULT rUVIRServerImpl::get_DocumentType(LONG* type)
{
    trace(kLevel, "rUVIRServerImpl::get_DocumentType");
    return handOut(documentType_, type);
}

HRESULT rUVIRServerImpl::put_DocumentType(LONG type)
{
    trace(kLevel, "rUVIRServerImpl::put_DocumentType");
    documentType_ = type;
    return ClearNavState();
}

HRESULT rUVIRServerImpl::get_NavType(LONG* type)
{
    trace(kLevel, "rUVIRServerImpl::get_NavType");
    return handOut(navType_, type);
}

HRESULT rUVIRServerImpl::put_NavType(LONG type)
{
    trace(kLevel, "rUVIRServerImpl::put_NavType");
    navType_ = type;
    return S_OK;
}

HRESULT rUVIRServerImpl::getAdmin(IrOVEZIerverAdmin** admin)
{
    if (!admin)
        return E_POINTER;
    *admin = nullptr;
    HRESULT hr = S_OK;
    ComPtr<IrOVEZIerverAdmin> made = makeObject<rUVIRServerAdmin, IrOVEZIerverAdmin>(hr);
    *admin = made.detach();
    traceInt(kLevel, "rUVIRServerImpl::getAdmin done (0x%lx)", bitsOf(hr));
    return hr;
}

// ---- Open and Close ----------------------------------------------------------------------------

HRESULT rUVIRServerImpl::Open(LONG serverType, BSTR clientName)
{
    traceInt(kLevel, "rUVIRServerImpl::Open (%ld)", serverType);
    serverType_ = serverType;
    clientName_ = ansiOf(clientName);
    accepted_ = false;
    if (HRESULT hr = checkClientName(); FAILED(hr)) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed checkClientName (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    HRESULT hr = S_OK;
    statesRef_ = makeComObject<rUVIRNavStateSet, IiSHOPNavStateSet>(states_);
    if (!statesRef_) {
        hr = E_OUTOFMEMORY;
        traceInt(kLevel, "rUVIRServerImpl::Open failed create NavStateSet (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    messages_ = makeObject<rUVIRMessageSet, IiSHOPMessageSet>(hr);
    if (!messages_) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed create Message (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    manufacturer_ = makeObject<rUVIRManufacturer, IiSHOPManufacturer>(hr);
    if (!manufacturer_) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed create Manufacturer (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    maintenance_ = makeComObject<rUVIRMaintenanceData, IiSHOPMaintenanceData>(maintenanceData_);
    hr = maintenance_ ? S_OK : E_OUTOFMEMORY;
    if (!maintenance_) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed create maintenance (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    accepted_ = true;
    trace(kLevel, "rUVIRServerImpl::Open done");
    return S_OK;
}

HRESULT rUVIRServerImpl::checkClientName()
{
    trace(kLevel, "rUVIRServerImpl::checkClientName");
    const std::string thisComputer = computerName();
    switch (resolveToCaller(clientName_)) {
    case NameCheck::Unresolvable:
        trace(kLevel, "rUVIRServerImpl::checkClientName Access Denied 2");
        return E_ACCESSDENIED;
    case NameCheck::OtherComputer:
        trace(kLevel, "rUVIRServerImpl::checkClientName Access denied 1");
        return E_ACCESSDENIED;
    case NameCheck::ThisComputer:
        break;
    }
    if (clientName_ != thisComputer) {
        RegisteredClientList lists;
        if (!lists.isRegistered(clientName_, RegisteredClientList::typeOf(serverType_))) {
            trace(kLevel, "rUVIRServerImpl::checkClientName Access denied 3");
            return E_ACCESSDENIED;
        }
    }
    trace(kLevel, "rUVIRServerImpl::checkClientName done");
    return S_OK;
}

HRESULT rUVIRServerImpl::Close()
{
    trace(kLevel, "rUVIRServerImpl::Close");
    statesRef_.reset();
    states_ = nullptr;
    current_.reset();
    messages_.reset();
    manufacturer_.reset();
    maintenance_.reset();
    maintenanceData_ = nullptr;
    stored_.clear();
    if (vehicleImpl_)
        vehicleImpl_->releaseVehicle();
    accepted_ = false;
    trace(kLevel, "rUVIRServerImpl::Close done");
    return S_OK;
}

// ---- Navigation --------------------------------------------------------------------------------

HRESULT rUVIRServerImpl::GetNavState(IiSHOPNavStateSet** states)
{
    trace(kLevel, "rUVIRServerImpl::GetNavState");
    if (!states)
        return E_POINTER;
    *states = statesRef_.get();
    if (*states)
        (*states)->AddRef();
    trace(kLevel, "rUVIRServerImpl::GetNavState done");
    return *states ? S_OK : E_UNEXPECTED;
}

HRESULT rUVIRServerImpl::Navigate(IiSHOPNavSet** collection)
{
    trace(kLevel, "rUVIRServerImpl::Navigate (one param)");
    bool questions = false;
    return Navigate(collection, &questions);
}

HRESULT rUVIRServerImpl::Navigate(IiSHOPNavSet** collection, bool* questionsStored)
{
    trace(kLevel, "rUVIRServerImpl::Navigate (two param)");
    if (!collection || !questionsStored)
        return E_POINTER;
    *collection = nullptr;
    *questionsStored = false;
    try {
        if (usesDefaultDocumentType()) {
            if (!vehicleImpl_ || !vehicleImpl_->hasVehicle()) {
                trace(kLevel, "rUVIRServerImpl::Navigate no vehicle error");
                return reportError(kNoVehicleSet, "Must set a vehicle object before navigation");
            }
            ComPtr<IiSHOPNavSet> question;
            LONG carId = vehicleImpl_->resolve(question);
            if (question) {
                storeNavCollection(question.get());
                *questionsStored = true;
            }
            if (carId == 0) {
                trace(kLevel, "rUVIRServerImpl::Navigate no vehicle return");
                *collection = question.get();
                if (*collection)
                    (*collection)->AddRef();
                return S_OK;
            }
            currentCarId_ = carId;
        }
        ComPtr<IiSHOPNavSet> result;
        if (HRESULT hr = navigateCheck(result.out()); FAILED(hr)) {
            traceInt(kLevel, "rUVIRServerImpl::Navigate navigateCheck... (0x%lx)",
                     bitsOf(hr));
            return hr;
        }
        if (!result)
            return reportError(kNoDataForVehicle, kNoCarText);
        storeNavCollection(result.get());
        *collection = result.get();
        (*collection)->AddRef();
        trace(kLevel, "rUVIRServerImpl::Navigate done");
        return S_OK;
    } catch (const ComError& e) {
        const HRESULT hr = e.error();
        const std::string text =
            (bitsOf(hr) & 0xF0000UL) ? e.description() : e.errorMessage();
        traceText(kLevel, "rUVIRServerImpl::Navigate navigateCheck... (%s)", text);
        if (*collection) {
            (*collection)->Release();
            *collection = nullptr;
        }
        return reportError(hr, text);
    }
}

HRESULT rUVIRServerImpl::get_ComponentNames(IiSHOPNavSet** names)
{
    if (names)
        *names = nullptr;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::renewNavStates()
{
    rUVIRNavStateSet* made = nullptr;
    ComPtr<IiSHOPNavStateSet> fresh = makeComObject<rUVIRNavStateSet, IiSHOPNavStateSet>(made);
    if (!fresh)
        return E_OUTOFMEMORY;
    statesRef_ = std::move(fresh);
    states_ = made;
    return S_OK;
}

HRESULT rUVIRServerImpl::navigateCheck(IiSHOPNavSet** collection)
{
    trace(kLevel, "rUVIRServerImpl::navigateCheck... (shouldn't be here)");
    if (collection)
        *collection = nullptr;
    return E_FAIL;
}

void rUVIRServerImpl::popNavState(bool) {}

void rUVIRServerImpl::storeNavCollection(IiSHOPNavSet* collection)
{
    trace(kLevel, "rUVIRServerImpl::storeNavCollection");
    current_ = collection;
    LONG number = 0;
    checkResult(collection->get_Number(&number), collection, IiSHOPNavSet::iid);
    stored_[number] = StoredCollection{nextSerial++, ComPtr<IiSHOPNavSet>(collection)};
}

HRESULT rUVIRServerImpl::GetURL(BSTR* url)
{
    trace(kLevel, "rUVIRServerImpl::GetURL");
    if (!url)
        return E_POINTER;
    *url = nullptr;
    if (!registered_)
        return reportError(E_FAIL, "The HTTP server of BRiShop is not listening");
    if (!current_) {
        ComPtr<IiSHOPNavSet> collection;
        if (HRESULT hr = Navigate(collection.out()); FAILED(hr))
            return hr;
        if (!current_)
            return reportError(kNoDataForVehicle, kNoCarText);
    }
    ComPtr<IBRiSHOPNavSet> own;
    if (FAILED(current_->QueryInterface(IBRiSHOPNavSet::iid, own.outVoid())) || !own)
        return E_NOINTERFACE;
    HRESULT hr = own->URL(url);
    trace(kLevel, "rUVIRServerImpl::GetURL done");
    return hr;
}

ComPtr<IiSHOPNavItem> rUVIRServerImpl::findNavItem(const std::string& key)
{
    traceText(kLevel, "rUVIRServerImpl::findNavItem (%s)", key);
    auto notFound = [] {
        trace(kLevel, "rUVIRServerImpl::findNavItem not found");
        return ComPtr<IiSHOPNavItem>();
    };
    std::size_t first = key.find('.');
    if (first == std::string::npos)
        return notFound();
    const std::string rest = key.substr(first + 1);
    auto stored = stored_.find(static_cast<LONG>(decimal(rest)));
    if (stored == stored_.end())
        return notFound();
    std::size_t second = rest.find('.');
    if (second == std::string::npos)
        return notFound();
    VARIANT item;
    VariantInit(&item);
    if (FAILED(stored->second.collection->get_Item(static_cast<LONG>(decimal(rest.substr(second + 1))),
                                                   &item)) ||
        item.vt != VT_DISPATCH || !item.pdispVal) {
        VariantClear(&item);
        return notFound();
    }
    ComPtr<IiSHOPNavItem> found;
    item.pdispVal->QueryInterface(IiSHOPNavItem::iid, found.outVoid());
    VariantClear(&item);
    if (!found)
        return notFound();
    AddNavState(found.get());
    trace(kLevel, "rUVIRServerImpl::findNavItem found");
    return found;
}

HRESULT rUVIRServerImpl::AddNavState(IiSHOPNavItem* item)
{
    trace(kLevel, "rUVIRServerImpl::AddNavState");
    if (!item)
        return E_POINTER;
    ComPtr<IiSHOPNavItem> offered(item);
    if (vehicleImpl_ && vehicleImpl_->hasVehicle() && vehicleImpl_->takeChoice(offered)) {
        trace(kLevel, "rUVIRServerImpl::AddNavState done");
        return S_OK;
    }
    if (!states_)
        return E_UNEXPECTED;
    states_->add(item);
    // A question of the parent firm's applications: its qualifier tells with a negative number
    // that the answer must be recorded.
    if (vehicleImpl_ && vehicleImpl_->hasVehicle()) {
        Bstr text;
        checkResult(item->get_Text(text.out()), item, IiSHOPNavItem::iid);
        if (auto qualifier = vehicleImpl_->findQualifier("QSCatalog", text.ansi())) {
            Bstr description;
            checkResult(qualifier->get_Description(description.out()), qualifier.get(),
                        IiSHOPVehicleQualifier::iid);
            long number = decimal(description.ansi());
            if (number < 0)
                vehicleImpl_->addQualifier(text.ansi(), "AppQuestion", "QSCatalog",
                                           std::to_string(-number));
        }
    }
    trace(kLevel, "rUVIRServerImpl::AddNavState done");
    return S_OK;
}

HRESULT rUVIRServerImpl::RemoveNavState(LONG position)
{
    trace(kLevel, "rUVIRServerImpl::RemoveNavState");
    if (!states_)
        return E_UNEXPECTED;
    if (position == -1)
        position = states_->count();
    if (position <= 0) {
        trace(kLevel, "rUVIRServerImpl::RemoveNavState no work return");
        return S_OK;
    }
    IiSHOPNavItem* state = states_->at(position);
    if (!state)
        return E_INVALIDARG;
    LONG parent = -1;
    if (rUVIRNavItem::parentNodeOf(state, parent) == E_NOINTERFACE)
        return E_POINTER;
    stored_.erase(parent);
    states_->remove(position);
    popNavState(false);
    trace(kLevel, "rUVIRServerImpl::RemoveNavState done");
    return S_OK;
}

HRESULT rUVIRServerImpl::ClearNavState()
{
    trace(kLevel, "rUVIRServerImpl::ClearNavState");
    if (!states_)
        return E_UNEXPECTED;
    while (states_->count() > 0)
        if (HRESULT hr = RemoveNavState(-1); FAILED(hr))
            return hr;
    popNavState(true);
    trace(kLevel, "rUVIRServerImpl::ClearNavState done");
    return S_OK;
}

HRESULT rUVIRServerImpl::SetVehicle(IiSHOPVehicle* vehicle)
{
    trace(kLevel, "rUVIRServerImpl::SetVehicle");
    vehicleImpl_->setVehicle(vehicle);
    return vehicle ? S_OK : E_POINTER;
}

HRESULT rUVIRServerImpl::GetVehicle(IiSHOPVehicle** vehicle)
{
    trace(kLevel, "rUVIRServerImpl::GetVehicle");
    if (!vehicle)
        return E_POINTER;
    *vehicle = vehicleImpl_->vehicle();
    if (*vehicle)
        (*vehicle)->AddRef();
    return S_OK;
}

HRESULT rUVIRServerImpl::get_VehicleDescription(BSTR* text)
{
    trace(kLevel, "rUVIRServerImpl::get_VehicleDescription");
    if (!text)
        return E_POINTER;
    return handOutAnsi(vehicleDescription(), text);
}

std::string rUVIRServerImpl::vehicleDescription()
{
    trace(kLevel, "rUVIRServerImpl::vehicleDescription");
    return vehicleImpl_ ? vehicleImpl_->describe(currentCarId_) : std::string();
}

HRESULT rUVIRServerImpl::PartsLaborData(IDispatch** list)
{
    trace(kLevel, "rUVIRServerImpl::PartsLaborData (shouldn't be here)");
    if (list)
        *list = nullptr;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::GetSpecificationData(IDispatch** data)
{
    trace(kLevel, "rUVIRServerImpl::GetSpecificationData");
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::GetBuyersGuideData(IDispatch** data)
{
    if (data)
        *data = nullptr;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::get_Photos(IDispatch** photos)
{
    if (photos)
        *photos = nullptr;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::get_LineFilteringStore(IDispatch** store)
{
    if (store)
        *store = nullptr;
    return E_NOTIMPL;
}

ComPtr<IiSHOPMaintenanceData> rUVIRServerImpl::getMaintenanceData()
{
    trace(kLevel, "rUVIRServerImpl::getMaintenanceData");
    if (!maintenance_) {
        trace(kLevel, "rUVIRServerImpl::getMaintenanceData no object");
        return {};
    }
    LONG count = 0;
    maintenance_->get_Count(&count);
    if (count > 0)
        ExternalLogClient::instance().logEvent(LoggedEvent::MaintenanceLines,
                                               std::to_string(count) + " data lines", clientName_);
    return maintenance_;
}

std::string rUVIRServerImpl::HTTPError(const std::string& where, HRESULT code)
{
    traceTextInt(kLevel, "rUVIRServerImpl::HTTPError: %s: 0x%lx", where,
                 static_cast<long>(bitsOf(code)));
    TemplateFile page;
    if (code == kNoDataForVehicle) {
        if (!page.load("html/HTTPError_NoDataTemplate.html"))
            return {};
        page.substituteString("<vehicle />", vehicleDescription());
    } else {
        if (!page.load("html/HTTPError_Template.html"))
            return {};
        char codeText[16];
        std::snprintf(codeText, sizeof codeText, "0x%lx", bitsOf(code));
        std::string text;
        if ((bitsOf(code) & 0xF0000UL) == 0) {
            text = platform::com::systemMessageText(code);
            if (text.empty()) {
                char unknown[40];
                std::snprintf(unknown, sizeof unknown, "Unknown error 0x%0lX",
                              bitsOf(code));
                text = unknown;
            }
        }
        page.substituteString("<where />", where);
        page.substituteString("<code />", codeText);
        page.substituteString("<text />", text);
    }
    trace(kLevel, "rUVIRServerImpl::HTTPError done");
    return page.text();
}

// ---- Stores of the parent firm -----------------------------------------------------------------

HRESULT rUVIRServerImpl::get_Stores(IiSHOPNavSet** stores)
{
    trace(kLevel, "rUVIRServerImpl::get_Stores");
    if (!stores)
        return E_POINTER;
    *stores = nullptr;
    if (!catalogKeyExists())
        return S_OK;
    rUVIRNavSet* collection = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(collection);
    if (!made)
        return E_OUTOFMEMORY;
    collection->initialize("QSCatalogStores", "QS Commercial Parts", "Select an entry", 0, "");
    for (const char* slot : kStoreSlots)
        fillInStoreInfo(*collection, slot);
    *stores = made.detach();
    trace(kLevel, "rUVIRServerImpl::get_Stores done");
    return S_OK;
}

void rUVIRServerImpl::fillInStoreInfo(rUVIRNavSet& collection, const std::string& slot)
{
    trace(kLevel, "rUVIRServerImpl::fillInStoreInfo");
    std::string text = platform::Registry::readString(kCatalogKey, slot + "Name").value_or("");
    if (text.empty()) {
        text = platform::Registry::readString(kCatalogKey, slot + "Label").value_or("");
        if (std::size_t mark = text.find('&'); mark != std::string::npos)
            text.erase(mark, 1);
    }
    if (auto number = platform::Registry::readString(kCatalogKey, slot + "Number"))
        checkResult(collection.addItem(static_cast<LONG>(decimal(*number)), text,
                                       "QS Catalog Stores"));
    trace(kLevel, "rUVIRServerImpl::fillInStoreInfo done");
}

HRESULT rUVIRServerImpl::put_Store(IiSHOPNavItem* store)
{
    trace(kLevel, "rUVIRServerImpl::put_Store");
    if (!store)
        return E_POINTER;
    LONG number = 0;
    checkResult(store->get_Value(&number), store, IiSHOPNavItem::iid);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCatalogKeyPath, 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        const std::string text = std::to_string(number);
        LONG written = RegSetValueExA(key, "CurrentStoreNumber", 0, REG_SZ,
                                      reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
        if (written != ERROR_SUCCESS)
            return reportError(HRESULT_FROM_WIN32(written),
                               "The chosen store could not be written to the registry");
    }
    traceInt(kLevel, "rUVIRServerImpl::put_Store done (%ld)", number);
    return S_OK;
}

HRESULT rUVIRServerImpl::get_CurrentStore(BSTR* text)
{
    trace(kLevel, "rUVIRServerImpl::get_CurrentStore");
    if (!text)
        return E_POINTER;
    *text = nullptr;
    std::string answer;
    long current = 0;
    if (catalogKeyExists()) {
        auto number = platform::Registry::readString(kCatalogKey, "CurrentStoreNumber");
        if (!number)
            number = platform::Registry::readString(kCatalogKey, "HomeStoreNumber");
        current = number ? decimal(*number) : 0;
        ComPtr<IiSHOPNavSet> stores;
        if (HRESULT hr = get_Stores(stores.out()); FAILED(hr))
            return hr;
        LONG count = 0;
        if (stores)
            checkResult(stores->get_Count(&count), stores.get(), IiSHOPNavSet::iid);
        for (LONG i = 1; i <= count; ++i) {
            VARIANT entry;
            VariantInit(&entry);
            checkResult(stores->get_Item(i, &entry), stores.get(), IiSHOPNavSet::iid);
            ComPtr<IiSHOPNavItem> item;
            if (entry.vt == VT_DISPATCH && entry.pdispVal)
                entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
            VariantClear(&entry);
            LONG value = 0;
            if (item && SUCCEEDED(item->get_Value(&value)) && value == current) {
                Bstr itemText;
                checkResult(item->get_Text(itemText.out()), item.get(), IiSHOPNavItem::iid);
                answer = itemText.ansi();
            }
        }
    }
    *text = Bstr::fromAnsi(answer).detach();
    traceInt(kLevel, "rUVIRServerImpl::get_CurrentStore done (%ld)", current);
    return *text ? S_OK : E_OUTOFMEMORY;
}

}  // namespace kez::shop
