/*
 * Runs one client's session with a shop server: Open checks the client's name and makes the
 * session's objects, SetVehicle hands in the car, Navigate turns it into a collection of choices,
 * and GetURL gives the address of that collection's page. The client's answers come back through
 * AddNavState, either as qualifiers on the vehicle or as navigation states that can be removed
 * again. Page requests arrive through HTTPAnswer, which serves nothing unless accepted_ is set.
 * Several methods are plain defaults that answer nothing or E_NOTIMPL, and the helper behind
 * vehicleImpl_ decides which car is meant.
 */
#include "shopserver/objects/ServerImpl.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <string_view>
#include <sys/socket.h>

#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Remote.h"
#include "platform/com/Variant.h"
#include "platform/os/HostName.h"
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
// Goes out with kNoDataForVehicle, from Navigate when it ends without a collection and from GetURL
// when there is still no current one.
constexpr const char* kNoCarText =
    "Unable to select the new car.  Most likely, you do not have the correct data disc available.";
constexpr LONG kFirstQuestionNumber = 30000;

// One counter for the whole process, so questions made for different servers get different
// numbers: the first is 30000, the next 30001.
LONG nextQuestionNumber = kFirstQuestionNumber;

std::string lower(std::string text)
{
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An HRESULT's 32 bits, for "0x%lx".
unsigned long bitsOf(HRESULT hr) { return static_cast<std::uint32_t>(hr); }

std::string ansiOf(BSTR text) { return platform::com::bstrToAnsi(text); }

// The text of a number "%d" reads (leading blanks, a sign, digits; 0 otherwise).
long decimal(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

std::string computerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    // On success size has become the length without the closing zero. A failure gives an empty
    // string, which checkClientName must not take for a match.
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// Whether a client name resolves as a host name (the addresses found are not used).
bool resolves(const std::string& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The empty name is refused before the lookup. The list is freed below only on the path where
    // one was returned.
    if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    ::freeaddrinfo(found);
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

// ---- Page addresses ----------------------------------------------------------------------------

std::optional<PageAddress> PageAddress::parse(const std::string& path)
{
    // Takes one leading slash, one leading dot, a word and up to two numbers.
    // "/NavCollection.30000.2" gives the word NAVCOLLECTION, collection 30000 and item 2;
    // "/NavCollection" alone gives the word and leaves both numbers unset.
    std::string_view rest = path;
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    if (rest.starts_with('.'))
        rest.remove_prefix(1);
    const size_t dot = rest.find('.');
    PageAddress address;
    address.word = std::string(rest.substr(0, dot));
    // The word is kept in capitals, so addresses that differ only in case parse alike.
    std::transform(address.word.begin(), address.word.end(), address.word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (address.word.empty())
        return std::nullopt;
    // From here on rest is either empty or starts with the dot before the next number, which is
    // what the remove_prefix(1) in the loop relies on.
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    for (std::optional<LONG>* number : {&address.collection, &address.item}) {
        if (rest.empty())
            break;
        rest.remove_prefix(1);
        // Without a further dot find gives npos, and min turns that into the end of the text.
        const size_t end = std::min(rest.find('.'), rest.size());
        std::string_view digits = rest.substr(0, end);
        // A collection's number may be below zero; an item's position may not.
        const bool negative = number == &address.collection && digits.starts_with('-');
        if (negative)
            digits.remove_prefix(1);
        // An empty number refuses addresses with a trailing dot, such as "X." or "X.5.". Ten
        // digits are enough for any LONG and keep stoll from overflowing; 4294967295 passes here
        // and is refused by the range check below.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const long long value = std::stoll(std::string(digits)) * (negative ? -1 : 1);
        if (value > INT32_MAX || value < INT32_MIN)
            return std::nullopt;
        *number = static_cast<LONG>(value);
        rest.remove_prefix(end);
    }
    // Whatever is left after two numbers, such as ".3" in "X.1.2.3", makes the whole address
    // invalid.
    if (!rest.empty())
        return std::nullopt;
    return address;
}

// ---- Vehicle selection -------------------------------------------------------------------------

rUVIRVehicleImpl::rUVIRVehicleImpl(rUVIRServerImpl& server, std::string owner)
    : owner_(std::move(owner)), server_(server)
{
}

rUVIRVehicleImpl::~rUVIRVehicleImpl() { vehicle_.reset(); }

// This default knows no car and asks nothing. Navigate reads 0 as "no car yet" and, with no
// question either, returns S_OK and a null collection.
LONG rUVIRVehicleImpl::resolve(ComPtr<IiSHOPNavSet>& question)
{
    question.reset();
    return 0;
}

// Writes one qualifier into the client's own vehicle object, where findQualifier can read it back.
// Needs a vehicle: without one, or when the vehicle has no qualifier set, it throws E_POINTER. The
// type comes first here, while findQualifier takes the name first.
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

// Records the client's answer to one of this helper's questions. An item of another owner is left
// untouched and gives false, so the caller can treat it as a navigation state. Otherwise the
// item's type, number and description become a qualifier named owner_, and the caller's pointer is
// emptied to show that the item is used up.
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
    // The number is stored as text, for example 7 as "7"; qualifierValue reads a qualifier's
    // number back as a LONG.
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

// Looks for a qualifier by name and type, both without regard to case. Gives the first match, or
// with `last` the final one, which matters when the same question was answered more than once. No
// match gives an empty pointer; a missing vehicle or a failing call throws.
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
    // Positions in the set start at 1, so a count of 3 reads 1, 2 and 3. The VT_I4 variant owns no
    // memory and needs no clearing.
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
            // Keeps searching with this match in hand; a later one replaces it.
            found = std::move(qualifier);
        }
    }
    return found;
}

// An empty optional means that there is no such qualifier, which keeps that case apart from a
// stored value of 0.
std::optional<LONG> rUVIRVehicleImpl::qualifierValue(const std::string& name,
                                                     const std::string& type, bool last)
{
    ComPtr<IiSHOPVehicleQualifier> qualifier = findQualifier(name, type, last);
    if (!qualifier)
        return std::nullopt;
    LONG value = 0;
    checkResult(qualifier->get_Value(&value), qualifier.get(), IiSHOPVehicleQualifier::iid);
    return value;
}

// Builds the collection that puts a question to the client, one item for each answer. Without
// answers there is nothing to ask and the result is empty. The items' owner is what takeChoice
// later checks when the client hands one back through AddNavState.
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
    // The number is taken once and used both for the set and for its address, so the two agree:
    // question 30000 gets an address ending in "NavCollection.30000".
    const LONG number = nextQuestionNumber++;
    set->initialize(owner_, questionName, prompt, number, server_.collectionURL(number));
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
    // A failed registration does not stop construction. The result is kept, and GetURL refuses to
    // give an address when it is false.
    registered_ = http_->registerServer(this);
    installationFolder_ = platform::Registry::readString(kInstallationKey, "Path").value_or("");
    ownVehicleImpl_ = std::make_unique<rUVIRVehicleImpl>(*this, "rUVIRServerImpl");
    // The methods work through this plain pointer; ownVehicleImpl_ holds the ownership and must
    // live as long as the pointer is used.
    vehicleImpl_ = ownVehicleImpl_.get();
    trace(kLevel, "rUVIRServerImpl::rUVIRServerImpl done");
}

rUVIRServerImpl::~rUVIRServerImpl()
{
    // Leaves the HTTP registry first, so that the object is no longer listed there while Close
    // takes its state apart.
    http_->unregisterServer(this);
    Close();
}

HTTPServerRegistry& rUVIRServerImpl::getHTTPServer()
{
    trace(kLevel, "rUVIRServerImpl::getHTTPServer");
    return *http_;
}

// Gives only the body of the answer. The status is lost, so a refused request shows up as an empty
// string.
std::string rUVIRServerImpl::HTTPCommand(const std::string& command)
{
    return HTTPAnswer(command).body;
}

HTTPPage rUVIRServerImpl::HTTPAnswer(const std::string& command)
{
    // Held for the whole request: a navigation calls the client's vehicle in another process,
    // and other requests and calls (a Close among them) come in meanwhile.
    const std::shared_ptr<rUVIRServerImpl> keep = weak_from_this().lock();
    // Close does not take the server out of the HTTP registry, so requests can still arrive after
    // it, or before a successful Open. They get a bare 404 here and never reach serveCommand.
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

// Stores the text as COM error information under this implementation's class identifier and gives
// back the HRESULT, so a method can return the call directly.
HRESULT rUVIRServerImpl::reportError(HRESULT hr, const std::string& text) const
{
    return platform::com::setErrorInfo(hr, text, clsid_, IID_NULL);
}

// ---- Simple properties -------------------------------------------------------------------------

HRESULT rUVIRServerImpl::get_NavigationKey(LONG* key)
{
    trace(kLevel, "rUVIRServerImpl::get_NavigationKey");
    return handOutValue(navigationKey_, key);
}

// The key can be read but not set; the value given is ignored.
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
    return handOutValue(documentType_, type);
}

HRESULT rUVIRServerImpl::put_DocumentType(LONG type)
{
    trace(kLevel, "rUVIRServerImpl::put_DocumentType");
    // The type is stored before the states chosen under the old type are cleared. Without a state
    // set, ClearNavState answers E_UNEXPECTED although the new type is already in place.
    documentType_ = type;
    return ClearNavState();
}

HRESULT rUVIRServerImpl::get_PartsDocumentType(LONG* type)
{
    if (type)
        *type = 0;
    return E_NOTIMPL;
}

HRESULT rUVIRServerImpl::put_PartsDocumentType(LONG) { return E_NOTIMPL; }

HRESULT rUVIRServerImpl::get_NavType(LONG* type)
{
    trace(kLevel, "rUVIRServerImpl::get_NavType");
    return handOutValue(navType_, type);
}

// Unlike put_DocumentType, this keeps the navigation states.
HRESULT rUVIRServerImpl::put_NavType(LONG type)
{
    trace(kLevel, "rUVIRServerImpl::put_NavType");
    navType_ = type;
    return S_OK;
}

// Makes a new admin object at each call and passes its only reference to the caller. When it can't
// be made, the caller gets null and E_OUTOFMEMORY.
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
    // Type and name are stored before the check because checkClientName reads both from the
    // members.
    serverType_ = serverType;
    clientName_ = ansiOf(clientName);
    // Stays false until the last step, so every early return below leaves a server that refuses
    // its members and its page requests.
    accepted_ = false;
    if (HRESULT hr = checkClientName(); FAILED(hr)) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed checkClientName (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    HRESULT hr = S_OK;
    if (FAILED(navigation_.renewStates())) {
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
    // maintenance_ holds the reference; maintenanceData_ is a plain pointer to the same object,
    // for use by its class, and is valid only as long as maintenance_ is. Close drops both
    // together.
    maintenance_ = makeComObject<rUVIRMaintenanceData, IiSHOPMaintenanceData>(maintenanceData_);
    hr = maintenance_ ? S_OK : E_OUTOFMEMORY;
    if (!maintenance_) {
        traceInt(kLevel, "rUVIRServerImpl::Open failed create maintenance (0x%lx)",
                 bitsOf(hr));
        return hr;
    }
    // Set only now that the state set, messages, manufacturer and maintenance objects all exist,
    // since an accepted server may be asked for any of them.
    accepted_ = true;
    trace(kLevel, "rUVIRServerImpl::Open done");
    return S_OK;
}

// Lets this computer in by name alone. Any other client must both resolve as a host and be in the
// registered list for the opened server type; failing either gives E_ACCESSDENIED, and the trace
// text tells which.
HRESULT rUVIRServerImpl::checkClientName()
{
    trace(kLevel, "rUVIRServerImpl::checkClientName");
    // This computer by its name, compared exactly: the computer name, or the whole host name
    // the platform cuts it from, which a shop system may pass instead and which the cut name
    // of a long host name would not resolve as.
    const bool thisComputer =
        !clientName_.empty() &&
        (clientName_ == computerName() || clientName_ == platform::hostName());
    // An empty name never counts as this computer, even when computerName() fails and is empty
    // too. It falls through to resolves(), which refuses it.
    if (!thisComputer) {
        if (!resolves(clientName_)) {
            trace(kLevel, "rUVIRServerImpl::checkClientName Access Denied 2");
            return E_ACCESSDENIED;
        }
        RegisteredClientList lists;
        if (!lists.isRegistered(clientName_, RegisteredClientList::typeOf(serverType_))) {
            trace(kLevel, "rUVIRServerImpl::checkClientName Access denied 3");
            return E_ACCESSDENIED;
        }
    }
    trace(kLevel, "rUVIRServerImpl::checkClientName done");
    return S_OK;
}

// Drops what Open made and the client's vehicle, but keeps the vehicle helper, the document type
// and the HTTP registration. Calling it twice, or without an Open, does no harm to the pointers:
// they are simply empty. The destructor relies on that.
HRESULT rUVIRServerImpl::Close()
{
    trace(kLevel, "rUVIRServerImpl::Close");
    navigation_.clear();
    messages_.reset();
    manufacturer_.reset();
    maintenance_.reset();
    maintenanceData_ = nullptr;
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
    *states = navigation_.stateSet();
    // The caller gets a reference of its own, to the live set and not to a copy.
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

// Takes the client one step further. With the default document type the vehicle must first lead to
// a car; other types go straight to navigateCheck. On success the collection is stored and handed
// out with its own reference, and a ComError on the way becomes an HRESULT with error information.
// questionsStored tells whether a question about the vehicle was stored.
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
            // Three outcomes follow. A question without a car is returned as the result. A car,
            // with or without a question, goes on to navigateCheck. Neither gives S_OK and a null
            // collection, so callers must test the pointer as well as the HRESULT.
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
            // Kept for vehicleDescription, which describes the car of the latest navigation.
            currentCarId_ = carId;
        }
        ComPtr<IiSHOPNavSet> result;
        if (HRESULT hr = navigateCheck(result.out()); FAILED(hr)) {
            traceInt(kLevel, "rUVIRServerImpl::Navigate navigateCheck... (0x%lx)",
                     bitsOf(hr));
            return hr;
        }
        // navigateCheck may succeed and still find nothing; that counts as missing data for the
        // vehicle.
        if (!result)
            return reportError(kNoDataForVehicle, kNoCarText);
        storeNavCollection(result.get());
        *collection = result.get();
        (*collection)->AddRef();
        trace(kLevel, "rUVIRServerImpl::Navigate done");
        return S_OK;
    } catch (const ComError& e) {
        const HRESULT hr = e.error();
        // The mask tests the low four bits of the facility. 0x80004005 gives 0 and uses the
        // error's general message; 0x80070002 gives 0x70000 and uses its own description.
        const std::string text =
            (bitsOf(hr) & 0xF0000UL) ? e.description() : e.errorMessage();
        traceText(kLevel, "rUVIRServerImpl::Navigate navigateCheck... (%s)", text);
        // A failing call must leave no collection behind, so a reference already handed out is
        // taken back.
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

HRESULT rUVIRServerImpl::renewNavStates() { return navigation_.renewStates(); }

// Navigate calls this for the actual collection. This default has none and fails, which Navigate
// passes on unchanged.
HRESULT rUVIRServerImpl::navigateCheck(IiSHOPNavSet** collection)
{
    trace(kLevel, "rUVIRServerImpl::navigateCheck... (shouldn't be here)");
    if (collection)
        *collection = nullptr;
    return E_FAIL;
}

// Called after navigation states are removed: with false after each single removal, with true once
// at the end of ClearNavState. Clearing two states therefore calls it with false, false and true.
// Here it has nothing to do.
void rUVIRServerImpl::popNavState(bool) {}

// Gives the page address of the current collection and navigates first only if there is none, so
// repeated calls don't move the client on.
HRESULT rUVIRServerImpl::GetURL(BSTR* url)
{
    trace(kLevel, "rUVIRServerImpl::GetURL");
    if (!url)
        return E_POINTER;
    *url = nullptr;
    if (!registered_)
        return reportError(E_FAIL, "The HTTP server of BRiShop is not listening");
    if (!navigation_.current()) {
        ComPtr<IiSHOPNavSet> collection;
        if (HRESULT hr = Navigate(collection.out()); FAILED(hr))
            return hr;
        // Needed although Navigate succeeded, because it also returns S_OK when it found neither a
        // car nor a question.
        if (!navigation_.current())
            return reportError(kNoDataForVehicle, kNoCarText);
    }
    // The address is read through IBRiSHOPNavSet, so a collection without that interface gives
    // E_NOINTERFACE.
    ComPtr<IBRiSHOPNavSet> own;
    if (FAILED(navigation_.current()->QueryInterface(IBRiSHOPNavSet::iid, own.outVoid())) || !own)
        return E_NOINTERFACE;
    HRESULT hr = own->URL(url);
    trace(kLevel, "rUVIRServerImpl::GetURL done");
    return hr;
}

ComPtr<IiSHOPNavItem> rUVIRServerImpl::findNavItem(
    const std::string& path, const std::function<ComPtr<IiSHOPNavItem>()>& lookup)
{
    traceText(kLevel, "rUVIRServerImpl::findNavItem (%s)", path);
    ComPtr<IiSHOPNavItem> item = lookup();
    trace(kLevel, item ? "rUVIRServerImpl::findNavItem found" : "rUVIRServerImpl::findNavItem not found");
    return item;
}

HRESULT rUVIRServerImpl::AddNavState(IiSHOPNavItem* item)
{
    trace(kLevel, "rUVIRServerImpl::AddNavState");
    if (!item)
        return E_POINTER;
    // takeChoice empties the pointer it is given, so it works on this second one and the caller's
    // item stays usable below.
    ComPtr<IiSHOPNavItem> offered(item);
    // An answer to a question about the vehicle ends here as a qualifier and never becomes a
    // navigation state.
    if (vehicleImpl_ && vehicleImpl_->hasVehicle() && vehicleImpl_->takeChoice(offered)) {
        trace(kLevel, "rUVIRServerImpl::AddNavState done");
        return S_OK;
    }
    rUVIRNavStateSet* states = navigation_.states();
    if (!states)
        return E_UNEXPECTED;
    states->add(item);
    // A question of the parent firm's applications: its qualifier tells with a negative number
    // that the answer must be recorded.
    if (vehicleImpl_ && vehicleImpl_->hasVehicle()) {
        Bstr text;
        checkResult(item->get_Text(text.out()), item, IiSHOPNavItem::iid);
        if (auto qualifier = vehicleImpl_->findQualifier("QSCatalog", text.ansi())) {
            Bstr description;
            checkResult(qualifier->get_Description(description.out()), qualifier.get(),
                        IiSHOPVehicleQualifier::iid);
            // A description of "-12" adds a qualifier with the item's text as type, the value
            // "AppQuestion" and the description "12". Positive numbers, and text that reads as 0,
            // add nothing.
            long number = decimal(description.ansi());
            if (number < 0)
                vehicleImpl_->addQualifier(text.ansi(), "AppQuestion", "QSCatalog",
                                           std::to_string(-number));
        }
    }
    trace(kLevel, "rUVIRServerImpl::AddNavState done");
    return S_OK;
}

// Removes the state at a position counted from 1, or the last one for -1. With three states, -1
// becomes 3.
HRESULT rUVIRServerImpl::RemoveNavState(LONG position)
{
    trace(kLevel, "rUVIRServerImpl::RemoveNavState");
    rUVIRNavStateSet* states = navigation_.states();
    if (!states)
        return E_UNEXPECTED;
    if (position == -1)
        position = states->count();
    // Covers -1 on an empty set, which has become 0, as well as other positions below 1. Nothing
    // to remove counts as success.
    if (position <= 0) {
        trace(kLevel, "rUVIRServerImpl::RemoveNavState no work return");
        return S_OK;
    }
    IiSHOPNavItem* state = states->at(position);
    // A position past the end arrives here as null.
    if (!state)
        return E_INVALIDARG;
    // The parent is read while the state is still in the set: state is a plain pointer without a
    // reference of its own and may not outlive the removal.
    LONG parent = -1;
    if (rUVIRNavItem::parentNodeOf(state, parent) == E_NOINTERFACE)
        return E_POINTER;
    navigation_.forget(parent);
    states->remove(position);
    popNavState(false);
    trace(kLevel, "rUVIRServerImpl::RemoveNavState done");
    return S_OK;
}

HRESULT rUVIRServerImpl::ClearNavState()
{
    trace(kLevel, "rUVIRServerImpl::ClearNavState");
    rUVIRNavStateSet* states = navigation_.states();
    if (!states)
        return E_UNEXPECTED;
    // Goes from the last state to the first through RemoveNavState, so the collections that hang
    // on each state are forgotten too. A failure stops the loop, with the earlier states still in
    // place and the final popNavState(true) not called.
    while (states->count() > 0)
        if (HRESULT hr = RemoveNavState(-1); FAILED(hr))
            return hr;
    popNavState(true);
    trace(kLevel, "rUVIRServerImpl::ClearNavState done");
    return S_OK;
}

HRESULT rUVIRServerImpl::SetVehicle(IiSHOPVehicle* vehicle)
{
    trace(kLevel, "rUVIRServerImpl::SetVehicle");
    // Null is passed on as well: it releases the vehicle held so far, and the call still answers
    // E_POINTER.
    vehicleImpl_->setVehicle(vehicle);
    return vehicle ? S_OK : E_POINTER;
}

// Having no vehicle is not an error here: the caller gets S_OK and a null pointer.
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

// Describes the car found by the last Navigate. The text is empty when the helper has none to
// give, as with the default describe().
std::string rUVIRServerImpl::vehicleDescription()
{
    trace(kLevel, "rUVIRServerImpl::vehicleDescription");
    return vehicleImpl_ ? vehicleImpl_->describe(currentCarId_) : std::string();
}

// Like the other defaults below, clears the caller's pointer before it answers E_NOTIMPL, so that
// no stale value is left to be used or released.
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

// Gives the maintenance object made by Open, or an empty pointer before Open and after Close. Each
// call that finds data also reports the number of lines to the external log under the client's
// name, for example "12 data lines", so it is more than a plain getter.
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

std::string rUVIRServerImpl::collectionURL(LONG number)
{
    // Nothing is put between the two parts, so the server's address must already end in its
    // separator. PageAddress::parse reads the last part back as the word NAVCOLLECTION and the
    // collection number.
    return getHTTPServer().getURL(this) + "NavCollection." + std::to_string(number);
}

// Pairs the 404 status with a readable body, unlike the empty one HTTPAnswer gives when no client
// is accepted.
HTTPPage rUVIRServerImpl::notFoundPage()
{
    HTTPPage page;
    page.status = 404;
    page.body = HTTPError("Finding the page", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    return page;
}

// Fills an error page and returns its text; the HTTP status is left to the caller. Missing data
// for the vehicle has a template of its own that names the car, and other codes show place, code
// and message. If the template can't be loaded the body is empty.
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
        // Room enough for "0x", eight digits and the closing zero, since bitsOf keeps the value to
        // 32 bits.
        char codeText[16];
        std::snprintf(codeText, sizeof codeText, "0x%lx", bitsOf(code));
        std::string text;
        // Only codes with these facility bits clear get a message. For notFoundPage's 0x80070002
        // the mask gives 0x70000, so the page shows the code with an empty text.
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

// ---- Stores: the parent firm's flavour offers them ----------------------------------------------

HRESULT rUVIRServerImpl::get_Stores(IiSHOPNavSet** stores)
{
    if (stores)
        *stores = nullptr;
    return E_NOTIMPL;
}

// The store is ignored, and get_Stores and get_CurrentStore likewise offer none.
HRESULT rUVIRServerImpl::put_Store(IiSHOPNavItem*) { return E_NOTIMPL; }

HRESULT rUVIRServerImpl::get_CurrentStore(BSTR* text)
{
    if (text)
        *text = nullptr;
    return E_NOTIMPL;
}

}  // namespace kez::shop
