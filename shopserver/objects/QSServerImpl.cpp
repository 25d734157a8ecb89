/*
 * Turns a parts catalog, which remembers its selected vehicle and is walked one choice at a time,
 * into a navigation whose levels can be revisited by address. The vehicle class settles a vehicle
 * from recorded answers, a car id or an AAIA code, or asks the next question. The server keeps
 * elementStack_ in step with the navigation states and records in way_ the catalog calls made.
 * Levels reached are kept with their calls under page numbers; serveCommand shows them, and
 * following an entry first replays those calls, as the catalog may have moved on.
 */
#include "shopserver/objects/QSServerImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <cstdlib>
#include <string_view>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/Property.h"
#include "platform/com/SafeArray.h"
#include "platform/os/Registry.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/http/WebFiles.h"
#include "shopserver/objects/CatalogKey.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/LineFiltering.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/objects/TraceLog.h"
#include "shopserver/pages/PageBuilder.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::textProperty;
using platform::com::valueProperty;

namespace {

constexpr const char* kOwner = "QSVehicle";
constexpr const char* kVehicleIdText = "Quelsand Vehicle ID";
constexpr const char* kProgId = "QSCatalogLibrary.QSCatalog";
// Marks an entry that is text to show, not a choice: levelCollection hands it out as
// "QSPartGroupData" and choosableItem refuses it.
constexpr LONG kDataEntry = -1;

// A setting's decimal text: leading blanks and a sign, digits up to the first other character;
// 0 without digits or without the value.
LONG decimalSetting(const char* name)
{
    const std::optional<std::string> text = platform::Registry::readString(kCatalogKey, name);
    return text ? static_cast<LONG>(std::strtol(text->c_str(), nullptr, 10)) : 0;
}

// An answer's id: the value, with the extra value as two more digits when it is positive.
LONG answerId(IQSQuery* query)
{
    // Value 1234 with extra 5 gives 123405; with extra 0 it stays 1234. An extra value has to stay
    // below 100 to fit its two digits. findChoice uses the same calculation, so an answer recorded
    // from a question finds its entry again.
    LONG value = 0, extra = 0;
    checkResult(query->get_value(&value));
    checkResult(query->get_extraValue(&extra));
    return extra > 0 ? value * 100 + extra : value;
}

// The QueryInterface result is not needed: a null pointer tells the caller that the object is
// missing or lacks the interface.
template <class I>
ComPtr<I> as(IUnknown* object)
{
    ComPtr<I> wanted;
    if (object)
        object->QueryInterface(I::iid, wanted.outVoid());
    return wanted;
}

// Gives a collection or throws, so callers use the result without a null check.
ComPtr<IDataCollection> entriesOf(ICatalogElement* element)
{
    ComPtr<IDataCollection> entries;
    checkResult(element->get(entries.out()));
    if (!entries)
        throw ComError(E_POINTER);
    return entries;
}

LONG countOf(IDataCollection* entries)
{
    LONG count = 0;
    checkResult(entries->get_Count(&count));
    return count;
}

// Positions count from 1. An entry that is no query comes back null, and the callers differ on it:
// choicesFromElement fails, while findChoice and levelCollection pass over it.
ComPtr<IQSQuery> queryAt(IDataCollection* entries, LONG position)
{
    ComPtr<IQSData> entry;
    checkResult(entries->get_Item(position, entry.out()));
    return as<IQSQuery>(entry.get());
}

constexpr int kLevel = kFlavourTraceLevel;
constexpr const char* kPhotoMark = "##";
constexpr const char* kComponentMark = "___Mark___";

ComPtr<IQSData> entryAt(IDataCollection* entries, LONG position)
{
    ComPtr<IQSData> entry;
    checkResult(entries->get_Item(position, entry.out()));
    return entry;
}

CatalogElementType typeOf(ICatalogElement* element)
{
    CatalogElementType type{};
    checkResult(element->get_elementType(&type));
    return type;
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The result is a view into the caller's text, so that text has to outlive it.
std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A photo path names a file below the working folder: no drive, no root, no ".." step.
bool isRelativeInside(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Each part between separators is compared as a whole: "a/../b.jpg" is refused, "a..b/c.jpg"
    // passes. Both kinds of slash separate, because readPhoto turns backslashes into slashes
    // afterwards. The test with <= also looks at the empty part after a trailing separator and
    // then ends the loop.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool isPicture(const std::string& bytes)
{
    // The length is tested first, so a file shorter than a mark does not match it.
    auto startsWith = [&](std::string_view mark) {
        return bytes.size() >= mark.size() && bytes.compare(0, mark.size(), mark) == 0;
    };
    return startsWith("\xFF\xD8\xFF") || startsWith("GIF87a") || startsWith("GIF89a") ||
           startsWith("\x89PNG\r\n\x1A\n");
}

}  // namespace

// ---- Vehicle selection -------------------------------------------------------------------------

iSHOPQSVehicleImpl::iSHOPQSVehicleImpl(rUVIRServerImpl& server, ICatalog* catalog)
    : rUVIRVehicleImpl(server, kOwner), catalog_(catalog)
{
}

iSHOPQSVehicleImpl::~iSHOPQSVehicleImpl() = default;

ICatalog& iSHOPQSVehicleImpl::catalog()
{
    // The server builds this object even when its catalog could not be opened; the lack then shows
    // as E_POINTER at the first use.
    if (!catalog_)
        throw ComError(E_POINTER);
    return *catalog_;
}

std::optional<LONG> iSHOPQSVehicleImpl::answerOf(const std::string& type)
{
    return qualifierValue(kOwner, type, true);
}

// The id passed in is not used. The text belongs to the vehicle the catalog has selected at this
// moment, and vehicleId_ is overwritten with that vehicle's id, so the catalog's selection has to
// be made before the call.
std::string iSHOPQSVehicleImpl::describe(LONG)
{
    Bstr text;
    checkResult(catalog().getQSVehicleInfo(&vehicleId_, text.out()), catalog_.get(),
                ICatalog::iid);
    description_ = text.ansi();
    return description_;
}

// Recorded under this owner and type, the id is what resolve looks for first, so the next
// resolution ends there.
void iSHOPQSVehicleImpl::addVehicleQualifier(LONG vehicleId)
{
    addQualifier("VehicleID", std::to_string(vehicleId), kOwner, kVehicleIdText);
}

void iSHOPQSVehicleImpl::recordAndReport(LONG vehicleId)
{
    addVehicleQualifier(vehicleId);
    ExternalLogClient::instance().logVehicle(describe(vehicleId), {});
}

// Tries its sources in a fixed order: a recorded vehicle id, a pick among several matches, the
// client's car id, the AAIA code, then year, make and model. The first that yields an id or a
// question ends the search. A question comes with 0 and has to be answered and recorded before
// resolve is called again.
LONG iSHOPQSVehicleImpl::resolve(ComPtr<IiSHOPNavSet>& question)
{
    question.reset();
    if (auto recorded = answerOf("VehicleID")) {
        vehicleId_ = *recorded;
        return vehicleId_;
    }
    if (auto picked = answerOf("MultipleMatches")) {
        recordAndReport(*picked);
        return *picked;
    }
    if (auto carId = qualifierValue("BRIMOLTVehicle", "VehicleID")) {
        if (LONG id = matchCarId(*carId, question); id > 0) {
            recordAndReport(id);
            return id;
        }
        // A question means the car id was recognised but is ambiguous. Going on would replace it
        // with one from a later source, so only a source with neither id nor question is passed
        // over.
        if (question)
            return 0;
    }
    LONG code = 0;
    if (vehicle())
        checkResult(vehicle()->get_AAIAVehicleID(&code), vehicle(),
                    vehicleserver::IiSHOPVehicle::iid);
    if (code > 0) {
        if (LONG id = matchAAIAVehicle(code, question); id > 0) {
            recordAndReport(id);
            return id;
        }
        if (question)
            return 0;
    }
    ComPtr<ICatalogElement> years;
    checkResult(catalog().get_QSVehicle(0, years.out()), catalog_.get(), ICatalog::iid);
    if (!years)
        throw ComError(E_POINTER);
    return walkYears(years.get(), "Select the correct year", question);
}

// Goes as far as the recorded answers reach. With a year and a make recorded but no model, the
// first two rounds put those choices to the catalog and the third returns 0 with "Select the
// correct model". The years may come from the whole catalog or from a car's or code's own list,
// hence the prompt as a parameter.
LONG iSHOPQSVehicleImpl::walkYears(ICatalogElement* years, const char* yearPrompt,
                                   ComPtr<IiSHOPNavSet>& question)
{
    struct Level {
        const char* type;
        const char* prompt;
    };
    const Level levels[] = {{"YearID", yearPrompt},
                            {"MakeID", "Select the correct make"},
                            {"ModelID", "Select the correct model"}};
    // Each recorded answer leads to the next list; an answer the list no longer holds is
    // asked again.
    ComPtr<ICatalogElement> element(years);
    for (const Level& level : levels) {
        ComPtr<ICatalogElement> next = chooseRecorded(element.get(), level.type);
        if (!next) {
            question = choicesFromElement(element.get(), level.type, level.prompt);
            return 0;
        }
        element = std::move(next);
    }
    // The model's entry selected the vehicle in the catalog.
    entriesOf(element.get());
    // describe sets vehicleId_ from the catalog's selection, so it has to run before the id is
    // recorded and returned.
    describe(0);
    addVehicleQualifier(vehicleId_);
    return vehicleId_;
}

// Null means that the answer is missing or no longer in the list, which callers treat as a
// question to ask or a walk to give up. A choice the catalog accepts without giving a next list is
// an error instead.
ComPtr<ICatalogElement> iSHOPQSVehicleImpl::chooseRecorded(ICatalogElement* list,
                                                            const char* type)
{
    const std::optional<LONG> answer = answerOf(type);
    ComPtr<IQSQuery> entry = answer ? findChoice(list, *answer) : ComPtr<IQSQuery>();
    if (!entry)
        return {};
    ComPtr<ICatalogElement> next;
    checkResult(list->put(entry.get(), next.out()));
    if (!next)
        throw ComError(E_POINTER);
    return next;
}

// Repeats the catalog calls by which the vehicle was found, without asking or recording anything.
// False means there is no vehicle or the recorded answers no longer lead to one; replay ignores
// this and goes on to select by id.
bool iSHOPQSVehicleImpl::selectRecordedVehicle()
{
    if (!hasVehicle())
        return false;
    // The list the vehicle was found in, as resolve() reached it: the car's, the AAIA code's,
    // else the catalog's years. Walking it again sets the catalog's year, make and model anew,
    // which forgets an engine chosen since.
    ComPtr<ICatalogElement> element;
    // The sources are asked in the order resolve uses, and one that gives an element keeps the
    // later ones from being asked.
    if (auto carId = qualifierValue("BRIMOLTVehicle", "VehicleID"); carId && *carId != 0)
        checkResult(catalog().get_Vehicle(*carId, element.out()), catalog_.get(), ICatalog::iid);
    LONG code = 0;
    if (!element && vehicle())
        checkResult(vehicle()->get_AAIAVehicleID(&code), vehicle(),
                    vehicleserver::IiSHOPVehicle::iid);
    if (!element && code > 0)
        checkResult(catalog().get_AAIAVehicle(code, element.out()), catalog_.get(), ICatalog::iid);
    if (!element)
        checkResult(catalog().get_QSVehicle(0, element.out()), catalog_.get(), ICatalog::iid);
    if (!element)
        return false;
    CatalogElementType type{};
    checkResult(element->get_elementType(&type));
    // A list of years needs the three recorded choices again. What is left below is taken as a
    // mapping, where a choice is needed only if it has more than one entry.
    if (type == VehicleYears) {
        for (const char* answer : {"YearID", "MakeID", "ModelID"}) {
            element = chooseRecorded(element.get(), answer);
            if (!element)
                return false;
        }
        return true;
    }
    // A mapping of several vehicles: the one picked.
    if (countOf(entriesOf(element.get()).get()) > 1) {
        const std::optional<LONG> picked = answerOf("MultipleMatches");
        ComPtr<IQSQuery> entry = picked ? findChoice(element.get(), *picked) : ComPtr<IQSQuery>();
        if (!entry)
            return false;
        ComPtr<ICatalogElement> chosen;
        // The put is made for the selection it leaves in the catalog; the element it hands out is
        // dropped.
        checkResult(element->put(entry.get(), chosen.out()));
    }
    return true;
}

LONG iSHOPQSVehicleImpl::matchCarId(LONG carId, ComPtr<IiSHOPNavSet>& question)
{
    return matchVehicle(Source::CarId, carId, question);
}

LONG iSHOPQSVehicleImpl::matchAAIAVehicle(LONG code, ComPtr<IiSHOPNavSet>& question)
{
    return matchVehicle(Source::AaiaCode, code, question);
}

LONG iSHOPQSVehicleImpl::matchVehicle(Source source, LONG key, ComPtr<IiSHOPNavSet>& question)
{
    // The caller reads the outcome from two values: a positive id is a match, 0 with a question
    // needs an answer, and 0 without one means this source leads nowhere. Key 0 stands for no key
    // and takes the last way without asking the catalog.
    question.reset();
    if (key == 0)
        return 0;
    try {
        ComPtr<ICatalogElement> found;
        checkResult(source == Source::CarId ? catalog().get_Vehicle(key, found.out())
                                            : catalog().get_AAIAVehicle(key, found.out()));
        if (!found)
            return 0;
        CatalogElementType type{};
        checkResult(found->get_elementType(&type));
        if (type == VehicleYears) {
            // A year chosen from this list goes on with the make of that year.
            if (answerOf("YearID"))
                return walkYears(found.get(), "Select the proper year", question);
            question = choicesFromElement(found.get(), "YearID", "Select the proper year");
            return 0;
        }
        // A car id is accepted with the first mapping interface only; an AAIA code may answer with
        // either.
        ComPtr<ICatalogElement> mapping = as<IVehicleMapping>(found.get());
        if (!mapping && source == Source::AaiaCode)
            mapping = as<IQSAAIAVehicleMapping>(found.get());
        if (!mapping)
            return 0;
        ComPtr<IDataCollection> entries = entriesOf(mapping.get());
        if (countOf(entries.get()) == 1) {
            ComPtr<IQSQuery> only = queryAt(entries.get(), 1);
            if (!only)
                return 0;
            LONG value = 0, extra = 0;
            checkResult(only->get_value(&value));
            checkResult(only->get_extraValue(&extra));
            return value * 100 + extra;
        }
        question = choicesFromElement(mapping.get(), "MultipleMatches", "Select the proper vehicle");
        return 0;
    } catch (const ComError&) {
        // A COM failure counts as no match, so that resolve goes on to its next source and does
        // not fail as a whole.
        question.reset();
        return 0;
    }
}

ComPtr<IiSHOPNavSet> iSHOPQSVehicleImpl::choicesFromElement(ICatalogElement* element,
                                                            const std::string& questionName,
                                                            const std::string& prompt)
{
    // An entry that is no query fails the whole question, so the client is not shown a list with
    // answers missing.
    ComPtr<IDataCollection> entries = entriesOf(element);
    std::vector<ChoiceAnswer> answers;
    const LONG count = countOf(entries.get());
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IQSQuery> query = queryAt(entries.get(), i);
        if (!query)
            throw ComError(E_POINTER);
        Bstr text;
        checkResult(query->get_text(text.out()));
        answers.push_back({answerId(query.get()), text.ansi()});
    }
    return makeChoiceNavSet(answers, questionName, prompt);
}

// The first entry with the answer's id wins. Null tells chooseRecorded that the list does not hold
// the answer.
ComPtr<IQSQuery> iSHOPQSVehicleImpl::findChoice(ICatalogElement* element, LONG value)
{
    ComPtr<IDataCollection> entries = entriesOf(element);
    const LONG count = countOf(entries.get());
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IQSQuery> query = queryAt(entries.get(), i);
        if (!query)
            continue;
        // Answers of entries with an extra value carry it in their last two digits.
        if (answerId(query.get()) == value)
            return query;
    }
    return {};
}

// ---- The server --------------------------------------------------------------------------------

iSHOPQSServerImpl::iSHOPQSServerImpl(const CLSID& clsid, bool isRepair, CatalogFactory factory)
    : rUVIRServerImpl(clsid), factory_(std::move(factory)), isRepair_(isRepair)
{
    // Has to come first, because the vehicle object is given the catalog's pointer. The result is
    // not looked at: a server without a catalog can still be created, and its root lists then
    // answer E_POINTER.
    openCatalog();
    vehicle_ = std::make_unique<iSHOPQSVehicleImpl>(*this, catalog_.get());
    setVehicleImpl(vehicle_.get());
}

iSHOPQSServerImpl::~iSHOPQSServerImpl()
{
    // The members are destroyed after this body and the base class after them, so without this the
    // base would be left with a pointer to a vehicle object already gone.
    setVehicleImpl(nullptr);
}

// A factory given to the constructor takes the place of COM activation. A failure before the
// catalog exists leaves catalog_ empty; one from initialize is returned, but the catalog is kept.
HRESULT iSHOPQSServerImpl::openCatalog()
{
    catalog_.reset();
    ComPtr<ICatalog> made;
    HRESULT hr = S_OK;
    if (factory_) {
        hr = factory_(made);
    } else {
        CLSID clsid{};
        hr = CLSIDFromProgID(Bstr::fromAnsi(kProgId).get(), &clsid);
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, ICatalog::iid, made.outVoid());
    }
    if (FAILED(hr))
        return hr;
    if (!made)
        return E_POINTER;
    catalog_ = made;
    std::string path = platform::Registry::readString(kCatalogKey, "DataLocation").value_or(".");
    // The presence of the current store's value decides, not its content: if it is there without
    // digits the store is 0, and the home store's number is not tried.
    const bool hasCurrent =
        platform::Registry::readString(kCatalogKey, "CurrentStoreNumber").has_value();
    const LONG store = decimalSetting(hasCurrent ? "CurrentStoreNumber" : "HomeStoreNumber");
    hr = catalog_->initialize(Bstr::fromAnsi(path).get(), store, decimalSetting("StockingID"));
    catalog_->put_AllowImages(1);
    return hr;
}

HRESULT iSHOPQSServerImpl::get_DocumentType(LONG* type)
{
    if (!type)
        return E_POINTER;
    *type = repairDocumentType_;
    return S_OK;
}

HRESULT iSHOPQSServerImpl::put_DocumentType(LONG type)
{
    repairDocumentType_ = type;
    return ClearNavState();
}

HRESULT iSHOPQSServerImpl::get_PartsDocumentType(LONG* type)
{
    if (!type)
        return E_POINTER;
    *type = partsDocumentType_;
    return S_OK;
}

// The type selects which list rootElement asks for, so a navigation below the old root cannot go
// on. The levels themselves are forgotten later, when currentElement builds the next root and
// finds its RootList changed.
HRESULT iSHOPQSServerImpl::put_PartsDocumentType(LONG type)
{
    partsDocumentType_ = type;
    ClearNavState();
    return S_OK;
}

void iSHOPQSServerImpl::resetQuestions()
{
    if (catalog_)
        catalog_->ResetAppQuestionStore();
}

// way_ is not shortened. A later choice names its holder by the index of the holder's call, so the
// calls of a branch left behind may stay in the way without changing what the index means.
void iSHOPQSServerImpl::popNavState(bool all)
{
    // The levels reached keep their pages, and the current collection its level's.
    if (all)
        elementStack_.clear();
    else if (!elementStack_.empty())
        elementStack_.pop_back();
}

// ---- Numbers -----------------------------------------------------------------------------------

LONG iSHOPQSServerImpl::navigationNumber(const std::vector<LONG>& positions)
{
    // Below zero, where no vehicle question's number lies (they count up from 30000): the
    // positions as three-digit groups, negated, -2 for the second entry of the root, -2001 for
    // the first entry below it. A deeper way or a position above 999 takes a number of its own,
    // kept for the object's life: the collections handed out keep naming their levels.
    constexpr LONG kGroup = 1000;
    constexpr std::size_t kDigitGroups = 3;
    if (positions.size() <= kDigitGroups &&
        std::all_of(positions.begin(), positions.end(),
                    [](LONG v) { return v >= 1 && v < kGroup; })) {
        // No positions, the root itself, give 0; the positions 12, 3 and 45 give -12003045. Three
        // full groups reach 999999999, which still fits a 32-bit LONG.
        LONG number = 0;
        for (LONG position : positions)
            number = number * kGroup + position;
        return -number;
    }
    // The same positions find their number again and do not take another. forgetLevels leaves this
    // map and its counter alone.
    auto [spare, added] = spareNumbers_.try_emplace(positions, 0);
    if (added)
        spare->second = -(kFirstSpareNumber + sparesTaken_++);
    return spare->second;
}

std::size_t iSHOPQSServerImpl::stackEntryNumbered(LONG number) const
{
    // Searches from the top of the stack down; k-- > 0 lets the unsigned index stop after 0
    // without wrapping. Entries without an element are passed over, since nothing can be chosen
    // from them.
    for (std::size_t k = elementStack_.size(); k-- > 0;)
        if (elementStack_[k].element && elementStack_[k].navigation == number)
            return k;
    throw ComError(E_INVALIDARG);
}

// ---- Ways and levels ---------------------------------------------------------------------------

std::string iSHOPQSServerImpl::keyOf(const std::vector<CatalogCall>& calls)
{
    // Two ways are the same level exactly when their keys match. Vehicle 7, the root of type 0
    // without a search text and its second entry give "V7;R0,0:;C1.2;", the 1 being the root's
    // index among the calls. The search text is preceded by its length, so a text containing
    // ";C1.2;" cannot pass for a further call, and a nested way stands in braces for the same
    // reason.
    std::string key;
    for (const CatalogCall& call : calls) {
        switch (call.kind) {
        case CatalogCall::Kind::ClientVehicle:
            key += "V" + std::to_string(call.vehicle);
            break;
        case CatalogCall::Kind::ChosenVehicle:
            key += "W{" + call.way->key + "}";
            break;
        case CatalogCall::Kind::Vehicle:
            key += "S" + std::to_string(call.vehicle);
            break;
        case CatalogCall::Kind::Root:
            key += "R" + std::to_string(call.list.documentType) + "," +
                   std::to_string(call.list.keyValue.size()) + ":" + call.list.keyValue;
            break;
        case CatalogCall::Kind::Choose:
            key += "C" + std::to_string(call.from) + "." + std::to_string(call.position);
            break;
        }
        key += ";";
    }
    return key;
}

iSHOPQSServerImpl::CatalogCall iSHOPQSServerImpl::vehicleCall() const
{
    CatalogCall call;
    // The way counts only while the session still has the vehicle it led to. Replaying it brings
    // back an engine chosen inside the catalog, which walking the client's vehicle would forget.
    if (vehicleWay_.way && vehicleWay_.id == currentCarId()) {
        call.kind = CatalogCall::Kind::ChosenVehicle;
        call.way = vehicleWay_.way;
    } else {
        call.kind = CatalogCall::Kind::ClientVehicle;
        call.vehicle = currentCarId();
    }
    return call;
}

std::vector<ComPtr<ICatalogElement>> iSHOPQSServerImpl::replay(
    const std::vector<CatalogCall>& calls)
{
    // Runs parallel to the calls: a choice finds its holder by index, and a vehicle call leaves
    // its place null. Callers that want just the catalog's selection back drop the result.
    std::vector<ComPtr<ICatalogElement>> made(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const CatalogCall& call = calls[i];
        switch (call.kind) {
        case CatalogCall::Kind::ClientVehicle:
            // The client's vehicle walked again as it was found sets the catalog's year, make
            // and model anew, which forgets an engine chosen since.
            vehicle_->selectRecordedVehicle();
            selectVehicle(call.vehicle);
            break;
        case CatalogCall::Kind::ChosenVehicle:
            replay(call.way->calls);
            break;
        case CatalogCall::Kind::Vehicle:
            selectVehicle(call.vehicle);
            break;
        case CatalogCall::Kind::Root:
            made[i] = rootElement(call.list);
            break;
        case CatalogCall::Kind::Choose:
            // A choice may refer only to a call before it that made an element; a vehicle call or
            // a later index is refused.
            if (call.from >= i || !made[call.from])
                throw ComError(E_INVALIDARG);
            made[i] = choose(made[call.from].get(), call.position);
            break;
        }
        // Relies on the order of the enumerators: the kinds from Root on make elements and those
        // before it select vehicles. A new kind has to be placed accordingly.
        if (call.kind >= CatalogCall::Kind::Root && !made[i])
            throw ComError(E_POINTER);
    }
    return made;
}

bool iSHOPQSServerImpl::isFirstRootWay(const std::vector<CatalogCall>& calls)
{
    const auto root = std::find_if(calls.begin(), calls.end(), [](const CatalogCall& call) {
        return call.kind == CatalogCall::Kind::Root;
    });
    if (root == calls.end())
        return false;
    // The calls before the root, as a key, tell which vehicle the root was made for. Comparing the
    // text also covers a vehicle that was chosen by a way of its own.
    const std::string start = keyOf({calls.begin(), root});
    if (!firstRootStart_) {
        // Only a way that ends at its root can set the start. A deeper way that comes first is
        // told no and gets a page number of its own.
        if (root + 1 != calls.end())
            return false;
        firstRootStart_ = start;
    }
    if (start != *firstRootStart_)
        return false;
    // Each entry chosen from the level reached last; the session's vehicle may have been
    // selected again in between (a coded vehicle's id is not the catalog's until a choice).
    auto above = static_cast<std::size_t>(root - calls.begin());
    for (auto call = root + 1; call != calls.end(); ++call) {
        if (call->kind == CatalogCall::Kind::Vehicle)
            continue;
        // With the root at call 1, choices from 1 and then from 2 run straight down. If the second
        // were from 1 again, it would be a sibling branch and the positions 2, 1 would no longer
        // describe the level.
        if (call->kind != CatalogCall::Kind::Choose || call->from != above)
            return false;
        above = static_cast<std::size_t>(call - calls.begin());
    }
    return true;
}

LONG iSHOPQSServerImpl::newPageNumber(const std::vector<CatalogCall>& calls)
{
    // A straight way down from the first root's vehicle is numbered as a navigation numbers
    // it, so that an address names the same level in every session; any other way, and one
    // whose number another way took first, takes a page number of its own.
    if (isFirstRootWay(calls)) {
        std::vector<LONG> positions;
        for (const CatalogCall& call : calls)
            if (call.kind == CatalogCall::Kind::Choose)
                positions.push_back(call.position);
        // Two ways that differ just by a vehicle selected in between have the same positions but
        // different keys, so the second finds the number taken.
        const LONG number = navigationNumber(positions);
        if (!levels_.count(number))
            return number;
    }
    return -(kFirstOwnPageNumber + ownPagesTaken_++);
}

std::pair<LONG, std::shared_ptr<const iSHOPQSServerImpl::Level>> iSHOPQSServerImpl::keepLevel(
    const std::vector<CatalogCall>& calls, ComPtr<ICatalogElement> element)
{
    std::string key = keyOf(calls);
    // A level reached again by the same calls keeps its first page number and its first element,
    // so addresses already handed out go on naming it; the element made this time is not kept in
    // the level.
    if (auto known = pageNumbers_.find(key); known != pageNumbers_.end())
        return {known->second, levels_.at(known->second)};
    auto level = std::make_shared<Level>();
    level->element = std::move(element);
    // Read now, while the catalog still has the level's vehicle selected. serveCommand shows this
    // text later, when another vehicle may be current.
    const LONG vehicle = catalogVehicle(&level->vehicleText);
    // The way is stored with the level only if it led to the vehicle the catalog has; otherwise
    // the id stands alone. standAt hands this value to adoptCatalogVehicle.
    level->vehicle =
        vehicleWay_.id == vehicle ? vehicleWay_ : VehicleWay{vehicle, std::shared_ptr<const Way>()};
    level->way = std::make_shared<Way>(Way{calls, std::move(key)});
    const LONG page = newPageNumber(calls);
    // The key was moved into the way above, so the way's copy is the one to use from here on.
    pageNumbers_.emplace(level->way->key, page);
    levels_.emplace(page, level);
    return {page, level};
}

// The calls have to end with the one that made the element and agree with way_ up to there,
// because entry.call becomes the holder's index when a later choice is added to way_.
void iSHOPQSServerImpl::pushReached(ComPtr<ICatalogElement> element, std::vector<LONG> positions,
                                    const std::vector<CatalogCall>& calls)
{
    StackEntry entry;
    // An element the catalog did not make is no level: its entry answers E_POINTER.
    if (element) {
        auto [page, level] = keepLevel(calls, element);
        entry.element = std::move(element);
        entry.level = std::move(level);
        entry.call = calls.size() - 1;
        entry.navigation = navigationNumber(positions);
        entry.positions = std::move(positions);
        entry.page = page;
    }
    elementStack_.push_back(std::move(entry));
}

void iSHOPQSServerImpl::forgetLevels()
{
    levels_.clear();
    pageNumbers_.clear();
    ownPagesTaken_ = 0;
    firstRootStart_.reset();
    // The levels the navigation stands on keep pages, numbered anew (the current collection's
    // among them, when it is one of them).
    for (StackEntry& entry : elementStack_) {
        // The stack is walked from the root up, so newPageNumber meets the root's way first and
        // can take its vehicle as the new start; deeper levels then get their position numbers.
        // Entries without an element have no level to number.
        if (!entry.level)
            continue;
        auto [known, added] = pageNumbers_.try_emplace(entry.level->way->key, 0);
        if (added) {
            known->second = newPageNumber(entry.level->way->calls);
            levels_.emplace(known->second, entry.level);
        }
        entry.page = known->second;
    }
}

// ---- The catalog's vehicle ---------------------------------------------------------------------

LONG iSHOPQSServerImpl::catalogVehicle(std::string* text)
{
    // Stays 0 without a catalog, which the callers read as no vehicle.
    LONG id = 0;
    if (catalog_) {
        Bstr description;
        checkResult(catalog_->getQSVehicleInfo(&id, description.out()), catalog_.get(),
                    ICatalog::iid);
        if (text)
            *text = description.ansi();
    }
    return id;
}

void iSHOPQSServerImpl::selectVehicle(LONG id)
{
    // The catalog is left alone when there is nothing to select or it already has the vehicle. Id
    // 0 must not get through, because get_QSVehicle answers it with the list of years.
    if (id != 0 && catalog_ && catalogVehicle() != id)
        startVehicle(id);
}

void iSHOPQSServerImpl::startVehicle(LONG id)
{
    ComPtr<ICatalogElement> vehicle;
    checkResult(catalog_->get_QSVehicle(id, vehicle.out()), catalog_.get(), ICatalog::iid);
    if (vehicle) {
        ComPtr<IDataCollection> started;
        // Made for the selection it leaves in the catalog; the entries it hands out are dropped.
        checkResult(vehicle->start(started.out()));
    }
}

void iSHOPQSServerImpl::syncCatalogVehicle()
{
    const LONG id = currentCarId();
    // Another catalog user or an earlier replay may have left a different vehicle selected; when
    // the ids agree nothing is called and way_ does not grow.
    if (id == 0 || !catalog_ || catalogVehicle() == id)
        return;
    startVehicle(id);
    // Below a root the selection is one of the way's calls; a root selects afresh anyway.
    if (!elementStack_.empty()) {
        CatalogCall call;
        call.kind = CatalogCall::Kind::Vehicle;
        call.vehicle = id;
        way_.push_back(std::move(call));
    }
}

void iSHOPQSServerImpl::adoptCatalogVehicle(const VehicleWay& known)
{
    // As after a choice that changed it: the catalog's vehicle is recorded on the client's
    // vehicle, whose next resolution then answers it. Buyers-guide lists may run without one.
    const LONG id = catalogVehicle();
    // When the catalog ends on another vehicle than the known one, its id is kept without a way,
    // and vehicleCall then falls back to walking the client's vehicle.
    vehicleWay_ = id == known.id ? known : VehicleWay{id, std::shared_ptr<const Way>()};
    if (id == 0 || id == currentCarId())
        return;
    setCurrentCarId(id);
    if (vehicle_->hasVehicle())
        vehicle_->addVehicleQualifier(id);
}

// ---- Navigation --------------------------------------------------------------------------------

iSHOPQSServerImpl::RootList iSHOPQSServerImpl::rootList()
{
    return RootList{partsDocumentType_, navigationKeyValue()};
}

// A repair server has one root and ignores the document type and the search text. For parts, type
// 0 gives a search when there is a text and the part groups otherwise. Types 1 to 3 need the
// buyers-guide interface, but a catalog without it still serves type 0. Type 3 passes the text on
// even when it is empty.
ComPtr<ICatalogElement> iSHOPQSServerImpl::rootElement(const RootList& list)
{
    if (!catalog_)
        throw ComError(E_POINTER);
    ComPtr<ICatalogElement> root;
    if (isRepair_) {
        checkResult(catalog_->getSpecifications(root.out()), catalog_.get(), ICatalog::iid);
        return root;
    }
    ComPtr<IPartsBuyersGuide> guide = as<IPartsBuyersGuide>(catalog_.get());
    if (!guide && list.documentType != 0)
        throw ComError(E_NOTIMPL);
    const Bstr key = Bstr::fromAnsi(list.keyValue);
    switch (list.documentType) {
    case 0:
        if (!list.keyValue.empty())
            checkResult(catalog_->getPartTypeBySearch(key.get(), root.out()), catalog_.get(),
                        ICatalog::iid);
        else
            checkResult(catalog_->getPartGroups(root.out()), catalog_.get(), ICatalog::iid);
        break;
    case 1:
        checkResult(guide->getPBGPartTypes(root.out()), guide.get(), IPartsBuyersGuide::iid);
        break;
    case 2:
        checkResult(guide->getPBGCatalogs(root.out()), guide.get(), IPartsBuyersGuide::iid);
        break;
    case 3:
        checkResult(guide->getPBGPartNumbers(key.get(), root.out()), guide.get(),
                    IPartsBuyersGuide::iid);
        break;
    default:
        throw ComError(E_POINTER);
    }
    return root;
}

ComPtr<ICatalogElement> iSHOPQSServerImpl::choose(ICatalogElement* holder, LONG position)
{
    ComPtr<IDataCollection> entries = entriesOf(holder);
    // Positions count from 1: with five entries 0 and 6 are refused. The position is the place in
    // the catalog's own list, which is also what levelCollection stores as an item's value.
    if (position < 1 || position > countOf(entries.get()))
        throw ComError(E_INVALIDARG);
    ComPtr<IQSQuery> entry = queryAt(entries.get(), position);
    if (!entry)
        throw ComError(E_INVALIDARG);
    ComPtr<ICatalogElement> chosen;
    checkResult(holder->put(entry.get(), chosen.out()));
    return chosen;
}

ComPtr<ICatalogElement> iSHOPQSServerImpl::currentElement()
{
    // The stack holds the root and one entry per state, so after a navigation with two states it
    // has three. The sizes tell what happened since: equal to n means one state was added and is
    // chosen now, above n + 1 means states were removed and the stack is cut, and below n means
    // several were added at once, which gives null.
    rUVIRNavStateSet* states = navStates();
    const std::size_t n = states ? static_cast<std::size_t>(states->count()) : 0;
    if (elementStack_.empty()) {
        // Another list at the root (a document type, a search text) makes the levels below it
        // other levels.
        const RootList list = rootList();
        if (rootList_ != list) {
            forgetLevels();
            rootList_ = list;
        }
        // Every root starts its way with the session's vehicle selected afresh, as it was
        // found or as it was chosen inside the catalog (an engine stays chosen): its levels
        // can be reached again by their way alone. Buyers-guide lists need no vehicle.
        way_.clear();
        if (partsDocumentType_ == 0) {
            way_.push_back(vehicleCall());
            // The vehicle has to be selected before the root is asked for, since the catalog makes
            // its lists for the vehicle it has selected.
            replay({way_.back()});
        }
        ComPtr<ICatalogElement> root = rootElement(list);
        CatalogCall made;
        made.kind = CatalogCall::Kind::Root;
        made.list = list;
        way_.push_back(std::move(made));
        pushReached(root, {}, std::vector<CatalogCall>(way_));
        return root;
    }
    if (elementStack_.size() == n + 1)
        return elementStack_.back().element;
    if (elementStack_.size() == n) {
        // Only an item of this server's collections names an entry: its parent node is the
        // number of a level on the stack and its value a position of that level's entries.
        IiSHOPNavItem* state = states->at(static_cast<LONG>(n));
        LONG parent = -1, value = 0;
        // An item without a parent node did not come from a level, and without its holder the
        // value would name no entry.
        if (FAILED(rUVIRNavItem::parentNodeOf(state, parent)))
            throw ComError(E_INVALIDARG);
        Bstr owner;
        checkResult(state->get_Owner(owner.out()), state, IiSHOPNavItem::iid);
        checkResult(state->get_Value(&value), state, IiSHOPNavItem::iid);
        if (owner.ansi() != "QSPartGroup")
            throw ComError(E_INVALIDARG);
        // The element the stack holds chooses, with the catalog as the navigation left it.
        // (Copied: a request served while the catalog waits on its supplier may change the
        // stack.)
        const StackEntry holder = elementStack_[stackEntryNumbered(parent)];
        ComPtr<ICatalogElement> chosen = choose(holder.element.get(), value);
        // The holder's positions [2] and the value 1 give [2, 1], which navigationNumber turns
        // into -2001.
        std::vector<LONG> positions = holder.positions;
        positions.push_back(value);
        CatalogCall made;
        made.kind = CatalogCall::Kind::Choose;
        // The holder's own call, not the last one in way_: the two differ after the navigation
        // went back and chose again, or when a vehicle was selected in between.
        made.from = holder.call;
        made.position = value;
        way_.push_back(std::move(made));
        // Copied for the same reason as the holder: the catalog is called again before the level
        // is kept, and the level needs the calls that led to it, whatever way_ holds by then.
        const std::vector<CatalogCall> reached = way_;
        // A vehicle chosen inside the catalog (an engine) becomes the session's, chosen by
        // this way. Buyers-guide lists run without a vehicle: nothing to record on then.
        if (catalog_) {
            const LONG id = catalogVehicle();
            if (id != currentCarId()) {
                setCurrentCarId(id);
                vehicleWay_ = {id, std::make_shared<Way>(Way{reached, keyOf(reached)})};
                if (vehicle_->hasVehicle())
                    vehicle_->addVehicleQualifier(id);
            }
        }
        // Has to follow the vehicle's update, because keepLevel stores vehicleWay_ with the level
        // if its id is the catalog's.
        pushReached(chosen, std::move(positions), reached);
        return chosen;
    }
    if (elementStack_.size() > n + 1) {
        // Drops the entries above the remaining states. Their levels stay in levels_, so their
        // pages can still be shown.
        elementStack_.resize(n + 1);
        return elementStack_.back().element;
    }
    // Several states added without a navigation in between name no element.
    elementStack_.emplace_back();
    return {};
}

ICatalogElement& iSHOPQSServerImpl::topElement() const
{
    // Expects a stack that is not empty; the data requests test for that before they come here.
    ICatalogElement* top = elementStack_.back().element.get();
    if (!top)
        throw ComError(E_POINTER);
    return *top;
}

HRESULT iSHOPQSServerImpl::navigateCheck(IiSHOPNavSet** collection)
{
    *collection = nullptr;
    // Only the ordinary parts lists depend on the session's vehicle; the buyers-guide lists run
    // without one.
    if (partsDocumentType_ == 0)
        syncCatalogVehicle();
    ComPtr<ICatalogElement> element = currentElement();
    if (!element)
        throw ComError(E_POINTER);
    // Numbered by the positions chosen from the root; the address is the level's page.
    const StackEntry& top = elementStack_.back();
    const HRESULT hr = levelCollection(element.get(), top.navigation, top.page, collection);
    // Set on success only, so currentPage goes on showing the last level that was really answered.
    if (SUCCEEDED(hr))
        answeredLevel_ = top.level;
    return hr;
}

// The number is what the items report as their parent and what their links name, while the page
// goes into the collection's own address. navigateCheck passes two different numbers, pageNamed
// the same one twice.
HRESULT iSHOPQSServerImpl::levelCollection(ICatalogElement* element, LONG number, LONG page,
                                           IiSHOPNavSet** collection)
{
    ComPtr<IDataCollection> entries = entriesOf(element);
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!made)
        return E_OUTOFMEMORY;
    set->initialize("QSPartGroup", "QS Commercial Parts", "Select an entry", number,
                    collectionURL(page));
    const LONG count = countOf(entries.get());
    for (LONG m = 1; m <= count; ++m) {
        ComPtr<IQSQuery> query = queryAt(entries.get(), m);
        // A skipped entry leaves a gap in the values: with a query, another kind and a query, the
        // collection has two items with the values 1 and 3. An item's index and its value are
        // therefore not interchangeable.
        if (!query)
            continue;
        LONG value = 0;
        Bstr text;
        checkResult(query->get_value(&value));
        checkResult(query->get_text(text.out()));
        // An ordinary item carries its position, not the catalog's value, because choose takes
        // positions. A data entry keeps -1 and so cannot be chosen.
        if (value == kDataEntry)
            set->addItem(kDataEntry, text.ansi(), "QSPartGroupData");
        else
            set->addItem(m, text.ansi(), "QSPartGroupQuery");
    }
    *collection = made.detach();
    return S_OK;
}

HRESULT iSHOPQSServerImpl::SetVehicle(vehicleserver::IiSHOPVehicle* vehicle)
{
    // The levels reached are lists of the vehicle they were reached for, and their ways walk
    // it again: another vehicle's levels are numbered anew, and no vehicle it was not given
    // is chosen for it.
    if (vehicle != vehicle_->vehicle()) {
        // Done before the base class is given the new vehicle, while the old one can still be
        // compared. Giving the same vehicle object again keeps the pages and the chosen engine.
        forgetLevels();
        vehicleWay_ = {};
    }
    return rUVIRServerImpl::SetVehicle(vehicle);
}

// ---- Pages -------------------------------------------------------------------------------------

HTTPPage iSHOPQSServerImpl::serveCommand(const std::string& path)
{
    auto failed = [this](const char* where, HRESULT code) {
        HTTPPage page;
        page.status = 500;
        page.body = HTTPError(where, code);
        return page;
    };
    try {
        const std::optional<PageAddress> address = PageAddress::parse(path);
        if (!address || address->word != "NAVCOLLECTION")
            return notFoundPage();
        // A level's page lists the element the navigation got and asks the catalog nothing.
        std::optional<Shown> shown =
            address->collection ? pageNamed(*address->collection) : currentPage();
        if (!shown)
            return notFoundPage();
        ComPtr<IiSHOPNavItem> item = findNavItem(path, [&] {
            return address->item ? choosableItem(shown->collection.get(), *address->item)
                                 : ComPtr<IiSHOPNavItem>();
        });
        ComPtr<IiSHOPPartsLaborDataItemList> lines;
        if (address->item) {
            if (!item)
                return notFoundPage();
            // An entry followed is a step of the navigation; a vehicle question's answer too.
            ComPtr<IiSHOPNavSet> reached;
            HRESULT hr = S_OK;
            // A level's entry is followed from that level, wherever the navigation stands now. A
            // vehicle question has no level to return to, so its answer is added to the navigation
            // as it is.
            if (shown->level) {
                // The value is taken from the item because the index in the address can differ
                // from the entry's position.
                LONG value = 0;
                checkResult(item->get_Value(&value), item.get(), IiSHOPNavItem::iid);
                hr = followEntry(*address->collection, value, reached);
            } else {
                hr = AddNavState(item.get());
                if (SUCCEEDED(hr))
                    hr = Navigate(reached.out());
            }
            if (FAILED(hr))
                return failed("Building NavCollection", hr);
            ComPtr<IDispatch> list;
            // Reads the top of the stack, so it has to come after the step that reached the new
            // level.
            if (HRESULT read = PartsLaborData(list.out()); FAILED(read))
                return failed("Reading the part lines", read);
            if (list)
                list->QueryInterface(IiSHOPPartsLaborDataItemList::iid, lines.outVoid());
            // From here on the page shows what was reached, not the collection the address named.
            shown = currentPage();
            if (!shown)
                return notFoundPage();
        }
        markupPage_.setNavSet(shown->collection.get());
        PageBuilder builder(&markupPage_);
        LONG count = 0;
        // The part lines go first, on a cleared root. The collection is then added without
        // clearing, so both share one page, and the root ends with the collection's name.
        if (lines && SUCCEEDED(lines->get_Count(&count)) && count > 0)
            builder.addPartsLaborData(lines.get(), "QSParts", true);
        builder.addNavCollection(shown->collection.get(), "QSiSHOPData", false);
        // finishPage asks for the vehicle description while the pointer is set. The destructor
        // resets it on an exception too, and since named is declared after shown, it does so
        // before the level that owns the text can go.
        struct NamedVehicle {
            const std::string*& text;
            ~NamedVehicle() { text = nullptr; }
        } named{pageVehicleText_};
        if (shown->level)
            pageVehicleText_ = &shown->level->vehicleText;
        HTTPPage page;
        page.body = builder.finishPage(*this, nullptr);
        return page;
    } catch (const ComError& e) {
        return failed("Building page", e.error());
    }
}

std::string iSHOPQSServerImpl::vehicleDescription()
{
    // A level's page describes the vehicle it was reached for; outside serveCommand the pointer is
    // null and the session's vehicle is described.
    return pageVehicleText_ ? *pageVehicleText_ : rUVIRServerImpl::vehicleDescription();
}

std::optional<iSHOPQSServerImpl::Shown> iSHOPQSServerImpl::pageNamed(LONG number)
{
    // A level reached: its entries numbered by its page, so that its links name it. A vehicle
    // question as it was asked. A navigation's collection of the catalog kept under its number
    // names no page: its address is its level's.
    if (auto level = levels_.find(number); level != levels_.end()) {
        Shown shown;
        shown.level = level->second;
        // With the page as the collection's number, its third entry links to
        // "NavCollection.<page>.3", and following that link comes back to this level.
        checkResult(levelCollection(level->second->element.get(), number, number,
                                    shown.collection.out()));
        return shown;
    }
    auto stored = storedCollections().find(number);
    if (stored == storedCollections().end() ||
        isCatalogCollection(stored->second.collection.get()))
        return std::nullopt;
    return Shown{stored->second.collection, nullptr};
}

std::optional<iSHOPQSServerImpl::Shown> iSHOPQSServerImpl::currentPage()
{
    ComPtr<IiSHOPNavSet> current = currentNavCollection();
    if (!current)
        return std::nullopt;
    if (!isCatalogCollection(current.get()))
        return Shown{current, nullptr};
    // A level's collection is shown as its page shows it; a level forgotten with its vehicle
    // has none.
    if (!answeredLevel_)
        return std::nullopt;
    // Looked up by key, not by a remembered number, because forgetLevels may have numbered the
    // level anew or dropped it.
    auto known = pageNumbers_.find(answeredLevel_->way->key);
    if (known == pageNumbers_.end())
        return std::nullopt;
    return pageNamed(known->second);
}

void iSHOPQSServerImpl::standAt(const Level& level)
{
    rUVIRNavStateSet* states = navStates();
    if (!states)
        throw ComError(E_UNEXPECTED);
    const std::vector<CatalogCall>& calls = level.way->calls;
    // Replayed before the states, the stack and way_ are touched, so a refusal by the catalog
    // leaves these three as they were.
    std::vector<ComPtr<ICatalogElement>> made = replay(calls);
    // The calls of the levels from the root down to this one.
    std::vector<std::size_t> chain{calls.size() - 1};
    // Follows the holders from the level up to its root. For a vehicle call, a root, a choice from
    // 1 and a choice from 2, the chain is 3, 2, 1 and is reversed below. Vehicle calls and
    // branches left behind are passed over.
    while (calls[chain.back()].kind == CatalogCall::Kind::Choose)
        chain.push_back(calls[chain.back()].from);
    if (calls[chain.back()].kind != CatalogCall::Kind::Root)
        throw ComError(E_INVALIDARG);
    std::reverse(chain.begin(), chain.end());
    // Set before the levels are pushed, because their call indexes refer to it.
    way_ = calls;
    states->clear();
    elementStack_.clear();
    for (std::size_t call : chain) {
        std::vector<LONG> positions;
        if (!elementStack_.empty()) {
            // The state the entry was chosen by, from the collection of the level above.
            const StackEntry& above = elementStack_.back();
            positions = above.positions;
            positions.push_back(calls[call].position);
            ComPtr<IiSHOPNavItem> chosen = stateChoosing(above, calls[call].position);
            if (!chosen)
                throw ComError(E_INVALIDARG);
            states->add(chosen.get());
        }
        // Each level gets the calls up to its own, so its key is the one it was first reached by
        // and keepLevel finds its existing page.
        pushReached(made[call], std::move(positions),
                    {calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(call) + 1});
    }
    // Comes last, when the replay has left the catalog on the level's vehicle and the session can
    // take it over.
    adoptCatalogVehicle(level.vehicle);
}

HRESULT iSHOPQSServerImpl::followEntry(LONG page, LONG value, ComPtr<IiSHOPNavSet>& collection)
{
    // A shared reference, so the level lives on even if the navigation below forgets the levels.
    const std::shared_ptr<const Level> level = levels_.at(page);
    rUVIRNavStateSet* states = navStates();
    if (!states)
        return E_UNEXPECTED;
    // What the choice replaces, put back when the catalog refuses it.
    std::vector<ComPtr<IiSHOPNavItem>> statesBefore;
    // Held by reference, because standAt clears the state set and would otherwise release the
    // items.
    for (LONG i = 1; i <= states->count(); ++i)
        statesBefore.emplace_back(states->at(i));
    const std::vector<StackEntry> stackBefore = elementStack_;
    const std::vector<CatalogCall> wayBefore = way_;
    const VehicleWay vehicleBefore = vehicleWay_;
    const LONG carIdBefore = currentCarId();
    // The entry leads where it led when its level was reached, whatever the navigation did
    // since: the level's way is made again even where the navigation stands at it.
    HRESULT hr = S_OK;
    try {
        // Once the states and the stack stand at the level, the chosen item makes one state more
        // than the stack accounts for, which is how currentElement recognises a single new choice.
        standAt(*level);
        ComPtr<IiSHOPNavItem> item = stateChoosing(elementStack_.back(), value);
        hr = item ? AddNavState(item.get()) : E_INVALIDARG;
        if (SUCCEEDED(hr))
            hr = Navigate(collection.out());
    } catch (const ComError& e) {
        hr = e.error();
    }
    if (SUCCEEDED(hr))
        return hr;
    // The states and the stack go back together, since currentElement compares their sizes. way_
    // and vehicleWay_ follow, because the replay at the end uses the restored way to bring the
    // catalog back.
    states->clear();
    for (const auto& state : statesBefore)
        states->add(state.get());
    elementStack_ = stackBefore;
    way_ = wayBefore;
    vehicleWay_ = vehicleBefore;
    // The failed step may have recorded another vehicle; recording the earlier id again makes the
    // next resolution answer it.
    if (currentCarId() != carIdBefore) {
        setCurrentCarId(carIdBefore);
        if (vehicle_->hasVehicle() && carIdBefore != 0)
            vehicle_->addVehicleQualifier(carIdBefore);
    }
    // The catalog where the navigation left it.
    replay(std::vector<CatalogCall>(way_));
    return hr;
}

ComPtr<IiSHOPNavItem> iSHOPQSServerImpl::stateChoosing(const StackEntry& holder, LONG position)
{
    ComPtr<IiSHOPNavSet> entries;
    // Made with the navigation number, not for display: currentElement finds the holder on the
    // stack by the parent node the item reports.
    checkResult(levelCollection(holder.element.get(), holder.navigation, holder.page,
                                entries.out()));
    return itemValued(entries.get(), position);
}

ComPtr<IiSHOPNavItem> iSHOPQSServerImpl::choosableItem(IiSHOPNavSet* collection, LONG index)
{
    ComPtr<IiSHOPNavItem> item = NavigationState::itemAt(collection, index);
    if (!item)
        return {};
    // A question's own text is shown, not chosen.
    LONG value = 0;
    checkResult(item->get_Value(&value), item.get(), IiSHOPNavItem::iid);
    return value == kDataEntry ? ComPtr<IiSHOPNavItem>() : item;
}

ComPtr<IiSHOPNavItem> iSHOPQSServerImpl::itemValued(IiSHOPNavSet* collection, LONG value)
{
    LONG count = 0;
    checkResult(collection->get_Count(&count), collection, IiSHOPNavSet::iid);
    // Compares values, not indexes, as the two part ways once levelCollection has skipped an
    // entry. An item whose value cannot be read is passed over.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IiSHOPNavItem> item = NavigationState::itemAt(collection, i);
        LONG itemValue = 0;
        if (item && SUCCEEDED(item->get_Value(&itemValue)) && itemValue == value)
            return item;
    }
    return {};
}

bool iSHOPQSServerImpl::isCatalogCollection(IiSHOPNavSet* collection)
{
    Bstr owner;
    checkResult(collection->get_Owner(owner.out()), collection, IiSHOPNavSet::iid);
    // The owner is what levelCollection writes into its collections, so the two texts have to stay
    // the same.
    return owner.ansi() == "QSPartGroup";
}

// ---- Data requests -----------------------------------------------------------------------------

HRESULT iSHOPQSServerImpl::PartsLaborData(IDispatch** list)
{
    trace(kLevel, "iSHOPQSServerImpl::PartsLaborData");
    if (!list)
        return E_POINTER;
    *list = nullptr;
    // The list is rebuilt by this call and read by get_Photos, so photos are available only after
    // the part lines of the same level were asked for.
    photoList_.clear();
    if (elementStack_.empty())
        return S_OK;
    rUVIRPartsLaborDataItemList* items = nullptr;
    ComPtr<IiSHOPPartsLaborDataItemList> made =
        makeComObject<rUVIRPartsLaborDataItemList, IiSHOPPartsLaborDataItemList>(items);
    if (!made)
        return E_OUTOFMEMORY;
    ComPtr<IDataCollection> entries = entriesOf(&topElement());
    const LONG count = countOf(entries.get());
    for (LONG m = 1; m <= count; ++m) {
        // An entry that is no part line becomes null here, and addPartLine leaves it out without
        // failing.
        ComPtr<IQSPartLine> line = as<IQSPartLine>(entryAt(entries.get(), m).get());
        if (HRESULT hr = addPartLine(*items, line.get()); FAILED(hr))
            return hr;
    }
    // QueryInterface takes a reference for the caller, and made gives up its own on return.
    return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(list));
}

HRESULT iSHOPQSServerImpl::addPartLine(rUVIRPartsLaborDataItemList& list, IQSPartLine* line)
{
    if (!line)
        return S_OK;
    const Bstr partNumber = textProperty(line, &IQSPartLine::get_PartNumber);
    // Such a line carries a photo's path in its part number and the caption in its catalog name.
    // It is set aside for get_Photos and adds no item to the list.
    if (partNumber.ansi().find(kPhotoMark) != std::string::npos) {
        photoList_.push_back({partNumber.ansi(), textProperty(line, &IQSPartLine::get_CatalogName).ansi()});
        return S_OK;
    }
    rUVIRPrice* price = nullptr;
    ComPtr<IiSHOPPrice> priceRef = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
    rUVIRManufacturer* maker = nullptr;
    ComPtr<IiSHOPManufacturer> makerRef =
        makeComObject<rUVIRManufacturer, IiSHOPManufacturer>(maker);
    if (!priceRef || !makerRef)
        return E_OUTOFMEMORY;
    CY cost{};
    checkResult(line->get_Price(&cost));
    price->setMSRPCurrency(cost);
    maker->setValues(textProperty(line, &IQSPartLine::get_CatalogName), Bstr(),
                     textProperty(line, &IQSPartLine::get_CatalogCode));

    // Callout 3 at the location "Left front" gives "3;Left front".
    std::u16string callout(
        Bstr::fromAnsi(std::to_string(valueProperty(line, &IQSPartLine::get_Callout)) + ";").view());
    callout += textProperty(line, &IQSPartLine::get_DisplayLocation).view();
    Bstr description;
    // The part's description is the title of the list it stands in, so the parts of one level
    // share it.
    if (!elementStack_.empty())
        checkResult(topElement().get_title(description.out()));
    list.addPart(description.view(), 1.0f, u"Each", partNumber.view(),
                 valueProperty(line, &IQSPartLine::get_PartTypeId),
                 valueProperty(line, &IQSPartLine::get_CatalogId),
                 valueProperty(line, &IQSPartLine::get_Availability), makerRef.get(), priceRef.get(),
                 callout, valueProperty(line, &IQSPartLine::get_Item), 1);

    const Bstr alternative = textProperty(line, &IQSPartLine::get_AlternativePartNumber);
    if (!alternative.view().empty())
        list.addMessage(u"Alternative Part Number: " + std::u16string(alternative.view()), 1, 2);
    const Bstr quickNote = textProperty(line, &IQSPartLine::get_QuickNote);
    if (!quickNote.view().empty())
        list.addMessage(quickNote.view(), 1, 2);
    // The tech note's paragraphs are set apart by two blanks or more.
    const Bstr techNote = textProperty(line, &IQSPartLine::get_TechNote);
    std::u16string_view rest = trimmed(techNote.view());
    // "Check seal  Torque twice   Done" gives three messages. The first cut is at 10, after "Check
    // seal"; the rest is trimmed to "Torque twice   Done" and cut again, and "Done" is added after
    // the loop. Because the rest is trimmed before each search, a cut is never at 0, so no empty
    // message arises and the text gets shorter each round.
    for (size_t cut = rest.find(u"  "); cut != std::u16string_view::npos; cut = rest.find(u"  ")) {
        list.addMessage(rest.substr(0, cut), 1, 2);
        rest = trimmed(rest.substr(cut));
    }
    if (!rest.empty())
        list.addMessage(rest, 1, 2);
    list.endItem();
    return S_OK;
}

std::optional<std::string> iSHOPQSServerImpl::readPhoto(const std::string& path)
{
    // Tests the path's text before the file system is asked; where the opened file really lies is
    // tested again below.
    if (!isRelativeInside(path))
        return std::nullopt;
    std::string hostName = path;
    for (char& c : hostName)
        if (c == '\\')
            c = '/';
    const int file = ::open(hostName.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    struct stat status {};
    // Judged by the file opened: a link may not lead out of the folder.
    const std::string folder = realPath(".");
    // The status comes from the descriptor, so the file measured is the one that is read. The size
    // limit is tested before the buffer of that size is made.
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        status.st_size <= kMaxPhotoSize && !folder.empty() && isBelow(openedPath(file), folder)) {
        std::string read(static_cast<size_t>(status.st_size), '\0');
        size_t done = 0;
        // One read may give fewer bytes than asked for, so it is repeated until the size is
        // reached. The end of the file or an error stops it.
        while (done < read.size()) {
            const ssize_t n = ::read(file, read.data() + done, read.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // If the file gave less than its size promised, the unfilled zeros at the end are cut off.
        read.resize(done);
        if (!read.empty() && isPicture(read))
            bytes = std::move(read);
    }
    ::close(file);
    return bytes;
}

HRESULT iSHOPQSServerImpl::get_Photos(IDispatch** photos)
{
    trace(kLevel, "iSHOPQSServerImpl::get_Photos");
    if (!photos)
        return E_POINTER;
    *photos = nullptr;
    rUVIRPhotoSet* set = nullptr;
    ComPtr<IiSHOPPhotoSet> made = makeComObject<rUVIRPhotoSet, IiSHOPPhotoSet>(set);
    if (!made)
        return E_OUTOFMEMORY;
    for (const PhotoEntry& entry : photoList_) {
        // "##photos/seal.jpg" becomes "photos/seal.jpg". An entry gets into the list only if it
        // contains the mark, so it is long enough for the cut.
        const std::string path = entry.path.substr(std::string(kPhotoMark).size());
        std::optional<std::string> bytes = readPhoto(path);
        if (!bytes) {
            // A photo that cannot be read is left out, and the others are still handed out.
            traceText(kLevel, "iSHOPQSServerImpl::get_Photos skipped %s", path);
            continue;
        }
        SAFEARRAY* image = SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(bytes->size()));
        if (!image)
            return E_OUTOFMEMORY;
        void* data = nullptr;
        SafeArrayAccessData(image, &data);
        std::copy(bytes->begin(), bytes->end(), static_cast<char*>(data));
        SafeArrayUnaccessData(image);
        ComPtr<IiSHOPPhoto> photo;
        // The result is tested only after the array is destroyed, so a failing Add does not leave
        // the array behind.
        const HRESULT hr = set->Add(Bstr::fromAnsi(entry.caption), image, photo.out());
        SafeArrayDestroy(image);  // the photo holds its own copy
        if (FAILED(hr))
            return hr;
    }
    return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(photos));
}

HRESULT iSHOPQSServerImpl::GetSpecificationData(IDispatch** data)
{
    trace(kLevel, "iSHOPQSServerImpl::GetSpecificationData");
    if (!data)
        return E_POINTER;
    *data = nullptr;
    if (elementStack_.empty())
        return S_OK;
    QSrOvezIpecificationData* rows = nullptr;
    ComPtr<IrOVEZIpecificationData> made =
        makeComObject<QSrOvezIpecificationData, IrOVEZIpecificationData>(rows);
    if (!made)
        return E_OUTOFMEMORY;
    ICatalogElement* top = &topElement();
    // For another kind of list the caller gets an object without rows, not null; null is kept for
    // a server that has not navigated yet.
    if (typeOf(top) == ::SpecificationData) {
        ComPtr<IDataCollection> entries = entriesOf(top);
        const LONG count = countOf(entries.get());
        for (LONG m = 1; m <= count; ++m) {
            ComPtr<IQSPartLine> line = as<IQSPartLine>(entryAt(entries.get(), m).get());
            // Unlike in PartsLaborData, an entry that is no part line is an error here and is not
            // skipped.
            if (!line)
                throw ComError(E_POINTER);
            rows->addRow(textProperty(line.get(), &IQSPartLine::get_PartNumber),
                         textProperty(line.get(), &IQSPartLine::get_QuickNote),
                         textProperty(line.get(), &IQSPartLine::get_TechNote));
        }
    }
    return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(data));
}

HRESULT iSHOPQSServerImpl::GetBuyersGuideData(IDispatch** data)
{
    trace(kLevel, "iSHOPQSServerImpl::GetBuyersGuideData");
    if (!data)
        return E_POINTER;
    *data = nullptr;
    if (elementStack_.empty())
        return S_OK;
    rUVIRBuyersGuideData* rows = nullptr;
    ComPtr<IQSiSHOPBuyersGuideData> made =
        makeComObject<rUVIRBuyersGuideData, IQSiSHOPBuyersGuideData>(rows);
    if (!made)
        return E_OUTOFMEMORY;
    ICatalogElement* top = &topElement();
    const CatalogElementType type = typeOf(top);
    // Of the buyers-guide lists just these two kinds hold rows; for the others the object is
    // handed out empty.
    if (type == PBG_Parts || type == PBG_CatalogPartType) {
        ComPtr<IDataCollection> entries = entriesOf(top);
        const LONG count = countOf(entries.get());
        for (LONG m = 1; m <= count; ++m) {
            ComPtr<IQSPBGData> entry = as<IQSPBGData>(entryAt(entries.get(), m).get());
            if (HRESULT hr = addBuyersGuideRow(*rows, entry.get()); FAILED(hr))
                return hr;
        }
    }
    return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(data));
}

HRESULT iSHOPQSServerImpl::addBuyersGuideRow(rUVIRBuyersGuideData& data, IQSPBGData* entry)
{
    // An entry of another kind is left out and does not end the listing.
    if (!entry)
        return S_OK;
    rUVIRPrice* price = nullptr;
    ComPtr<IiSHOPPrice> priceRef = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
    if (!priceRef)
        return E_OUTOFMEMORY;
    CY cost{};
    checkResult(entry->get_Price(&cost));
    price->setMSRPCurrency(cost);
    data.addRow(textProperty(entry, &IQSPBGData::get_ApplicationNote),
                textProperty(entry, &IQSPBGData::get_catalog), textProperty(entry, &IQSPBGData::get_partType),
                textProperty(entry, &IQSPBGData::get_EngineName),
                textProperty(entry, &IQSPBGData::get_ManufacturerName),
                textProperty(entry, &IQSPBGData::get_ModelName),
                textProperty(entry, &IQSPBGData::get_PartNumber),
                textProperty(entry, &IQSPBGData::get_POPCode), priceRef.get(),
                textProperty(entry, &IQSPBGData::get_YearRange));
    return S_OK;
}

HRESULT iSHOPQSServerImpl::get_LineFilteringStore(IDispatch** store)
{
    trace(kLevel, "iSHOPQSServerImpl::get_LineFilteringStore");
    if (!store)
        return E_POINTER;
    *store = nullptr;
    rUVIRLineFilteringStore* made = nullptr;
    ComPtr<IQSiSHOPLineFilteringStore> answer =
        makeComObject<rUVIRLineFilteringStore, IQSiSHOPLineFilteringStore>(made);
    if (!answer)
        return E_OUTOFMEMORY;
    if (catalog_) {
        ComPtr<ILineFilterConfigList> list;
        const HRESULT hr = catalog_->QueryInterface(ILineFilterConfigList::iid, list.outVoid());
        // A catalog without line filters is no failure: the store is then handed out with no
        // configuration list, as it is without a catalog. Other errors are raised.
        if (FAILED(hr) && hr != E_NOINTERFACE)
            checkResult(hr, catalog_.get(), ICatalog::iid);
        made->setConfigList(list.get());
    }
    *store = answer.detach();
    return S_OK;
}

HRESULT iSHOPQSServerImpl::get_ComponentNames(IiSHOPNavSet** names)
{
    trace(kLevel, "iSHOPQSServerImpl::get_ComponentNames");
    if (!names)
        return E_POINTER;
    *names = nullptr;
    ComPtr<IDispatch> answer;
    if (HRESULT hr = get_LineFilteringStore(answer.out()); FAILED(hr))
        return hr;
    ComPtr<IQSiSHOPLineFilteringStore> store = as<IQSiSHOPLineFilteringStore>(answer.get());
    if (!store)
        return E_POINTER;
    // The part types can be had only from a configuration, so one is created under this name for
    // the length of the call.
    const Bstr mark = Bstr::fromAnsi(kComponentMark);
    ComPtr<IQSiSHOPLineFiltering> configuration;
    if (HRESULT hr = store->NewConfiguration(mark.get(), configuration.out()); FAILED(hr))
        return hr;
    // The result is kept until the configuration is deleted, so that a failed listing removes it
    // as well.
    const HRESULT hr = configuration ? configuration->get_PartTypes(names) : E_POINTER;
    // The configuration only served to list the part types.
    store->DeleteConfiguration(mark.get());
    return hr;
}

}  // namespace kez::shop
