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
    LONG value = 0, extra = 0;
    checkResult(query->get_value(&value));
    checkResult(query->get_extraValue(&extra));
    return extra > 0 ? value * 100 + extra : value;
}

template <class I>
ComPtr<I> as(IUnknown* object)
{
    ComPtr<I> wanted;
    if (object)
        object->QueryInterface(I::iid, wanted.outVoid());
    return wanted;
}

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
    if (!catalog_)
        throw ComError(E_POINTER);
    return *catalog_;
}

std::optional<LONG> iSHOPQSVehicleImpl::answerOf(const std::string& type)
{
    return qualifierValue(kOwner, type, true);
}

std::string iSHOPQSVehicleImpl::describe(LONG)
{
    Bstr text;
    checkResult(catalog().getQSVehicleInfo(&vehicleId_, text.out()), catalog_.get(),
                ICatalog::iid);
    description_ = text.ansi();
    return description_;
}

void iSHOPQSVehicleImpl::addVehicleQualifier(LONG vehicleId)
{
    addQualifier("VehicleID", std::to_string(vehicleId), kOwner, kVehicleIdText);
}

void iSHOPQSVehicleImpl::recordAndReport(LONG vehicleId)
{
    addVehicleQualifier(vehicleId);
    ExternalLogClient::instance().logVehicle(describe(vehicleId), {});
}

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
    describe(0);
    addVehicleQualifier(vehicleId_);
    return vehicleId_;
}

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

bool iSHOPQSVehicleImpl::selectRecordedVehicle()
{
    if (!hasVehicle())
        return false;
    // The list the vehicle was found in, as resolve() reached it: the car's, the AAIA code's,
    // else the catalog's years. Walking it again sets the catalog's year, make and model anew,
    // which forgets an engine chosen since.
    ComPtr<ICatalogElement> element;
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
        question.reset();
        return 0;
    }
}

ComPtr<IiSHOPNavSet> iSHOPQSVehicleImpl::choicesFromElement(ICatalogElement* element,
                                                            const std::string& questionName,
                                                            const std::string& prompt)
{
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
    openCatalog();
    vehicle_ = std::make_unique<iSHOPQSVehicleImpl>(*this, catalog_.get());
    setVehicleImpl(vehicle_.get());
}

iSHOPQSServerImpl::~iSHOPQSServerImpl()
{
    setVehicleImpl(nullptr);
}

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

void iSHOPQSServerImpl::popNavState(bool all)
{
    if (all) {
        elementStack_.clear();
        stackNumbers_.clear();
        // The levels reached keep their numbers, which pages already show: the next root
        // forgets them only when it is another list (currentElement). The current collection
        // stays the one last answered, and its page its level's.
        catalogAt_.reset();
    } else if (!elementStack_.empty()) {
        elementStack_.pop_back();
        stackNumbers_.pop_back();
    }
}

LONG iSHOPQSServerImpl::levelNumber(LONG root, const std::vector<LONG>& path)
{
    // Below zero, where no vehicle question's number lies (they count up from 30000): below
    // the first root the positions as three-digit groups, negated, -2 for the second entry of
    // the root, -2001 for the first entry below it. A deeper path, a position above 999, or a
    // level of another root takes a number of its own from -kFirstSpareNumber down, kept while
    // the roots show the same list.
    constexpr LONG kGroup = 1000;
    constexpr std::size_t kDigitGroups = 3;
    if (path.empty())
        return root;
    if (root == 0 && path.size() <= kDigitGroups &&
        std::all_of(path.begin(), path.end(), [](LONG v) { return v >= 1 && v < kGroup; })) {
        LONG number = 0;
        for (LONG position : path)
            number = number * kGroup + position;
        return -number;
    }
    auto [spare, added] = spareNumbers_.try_emplace({root, path}, 0);
    if (added)
        spare->second = takeSpareNumber();
    return spare->second;
}

LONG iSHOPQSServerImpl::rootNumber(LONG vehicle)
{
    auto [root, added] = rootNumbers_.try_emplace(vehicle, 0);
    if (added && rootNumbers_.size() > 1)
        root->second = takeSpareNumber();
    return root->second;
}

LONG iSHOPQSServerImpl::takeSpareNumber() { return -(kFirstSpareNumber + sparesTaken_++); }

std::vector<LONG> iSHOPQSServerImpl::positionsOf(const std::vector<LONG>& path)
{
    std::vector<LONG> positions;
    std::copy_if(path.begin(), path.end(), std::back_inserter(positions),
                 [](LONG step) { return step > 0; });
    return positions;
}

LONG iSHOPQSServerImpl::navigationNumber(const Level& level)
{
    return levelNumber(0, positionsOf(level.path));
}

std::size_t iSHOPQSServerImpl::stackEntryNumbered(LONG number) const
{
    for (std::size_t k = elementStack_.size(); k-- > 0;)
        if (elementStack_[k] && stackNumbers_[k].navigation == number)
            return k;
    throw ComError(E_INVALIDARG);
}

iSHOPQSServerImpl::RootList iSHOPQSServerImpl::rootList()
{
    return RootList{partsDocumentType_, navigationKeyValue()};
}

void iSHOPQSServerImpl::pushLevel(ComPtr<ICatalogElement> element, LONG number)
{
    StackNumbers numbers;
    if (auto level = levels_.find(number); element && level != levels_.end())
        numbers = StackNumbers{number, navigationNumber(level->second)};
    elementStack_.push_back(std::move(element));
    stackNumbers_.push_back(numbers);
}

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

ComPtr<ICatalogElement> iSHOPQSServerImpl::chosenElement(IiSHOPNavItem* state, LONG& number)
{
    // Only an item of this server's collections names an entry: its parent node is the number
    // of a level reached and its value a position of that level's entries.
    LONG parent = -1, value = 0;
    if (FAILED(rUVIRNavItem::parentNodeOf(state, parent)))
        throw ComError(E_INVALIDARG);
    Bstr owner;
    checkResult(state->get_Owner(owner.out()), state, IiSHOPNavItem::iid);
    checkResult(state->get_Value(&value), state, IiSHOPNavItem::iid);
    if (owner.ansi() != "QSPartGroup")
        throw ComError(E_INVALIDARG);
    LONG from = parent;
    ComPtr<ICatalogElement> holder;
    if (servingPage_) {
        // What an entry leads to depends on what the catalog was last asked (the part type
        // chosen, the answers given, an engine picked): the catalog is brought to the state
        // the page's level was reached in first.
        auto level = levels_.find(parent);
        if (level == levels_.end())
            throw ComError(E_INVALIDARG);
        bringCatalogTo(parent);
        pageMovedCatalog_ = true;
        holder = level->second.element;
    } else {
        // The navigation's own element chooses, with the catalog as the navigation left it: an
        // engine chosen below a level stays chosen after a step back to it. A page that moved
        // the catalog since has the level's way walked again for the vehicle the session holds.
        const std::size_t entry = stackEntryNumbered(parent);
        from = stackNumbers_[entry].page;
        holder = elementStack_[entry];
        if (pageMovedCatalog_) {
            walkAgainForSession(from);
            pageMovedCatalog_ = false;
        }
    }
    auto level = levels_.find(from);
    if (level == levels_.end() || !holder)
        throw ComError(E_INVALIDARG);
    const LONG root = level->second.root;
    std::vector<LONG> path = level->second.path;
    // A navigation's choice made after the catalog was given another vehicle than the level
    // was reached with (an engine chosen below it, then a step back) keeps that vehicle in
    // its way, so that its page is made again the same.
    const LONG vehicleBefore = catalogVehicle();
    if (!servingPage_ && partsDocumentType_ == 0 && vehicleBefore != 0 &&
        vehicleBefore != level->second.vehicle)
        path.push_back(-vehicleBefore);
    ComPtr<ICatalogElement> chosen = choose(holder.get(), value);
    path.push_back(value);
    number = levelNumber(root, path);
    catalogAt_ = number;
    catalogVehicleAt_ = catalogVehicle();
    if (catalogVehicleAt_ != vehicleBefore)
        rememberWay(catalogVehicleAt_, root, path);
    levels_[number] = Level{chosen, std::move(path), catalogVehicleAt_, 0, root};
    return chosen;
}

ComPtr<ICatalogElement> iSHOPQSServerImpl::choose(ICatalogElement* holder, LONG position)
{
    ComPtr<IDataCollection> entries = entriesOf(holder);
    if (position < 1 || position > countOf(entries.get()))
        throw ComError(E_INVALIDARG);
    ComPtr<IQSQuery> entry = queryAt(entries.get(), position);
    if (!entry)
        throw ComError(E_INVALIDARG);
    ComPtr<ICatalogElement> chosen;
    checkResult(holder->put(entry.get(), chosen.out()));
    return chosen;
}

void iSHOPQSServerImpl::walkAgainForSession(LONG number)
{
    // What a choice lists depends on what the catalog was last asked (the part group, the part
    // type, the answers): the way from the root to the level is asked again. The vehicle is
    // the session's, so the way's own vehicle steps are left out.
    auto level = levels_.find(number);
    if (level == levels_.end() || !rootList_)
        throw ComError(E_INVALIDARG);
    const std::vector<LONG> positions = positionsOf(level->second.path);
    catalogAt_.reset();
    selectRootVehicle(currentCarId());
    followPath(rootElement(*rootList_), positions, vehicleWays_.size());
}

void iSHOPQSServerImpl::bringCatalogTo(LONG number)
{
    if (catalogAt_ == number && catalogVehicle() == catalogVehicleAt_)
        return;
    // The level's root made again for the vehicle it was made for, then the way down made
    // again; the levels passed take the elements made now.
    const Level& level = levels_.at(number);
    auto root = levels_.find(level.root);
    if (root == levels_.end() || !rootList_)
        throw ComError(E_INVALIDARG);
    selectRootVehicle(root->second.carId);
    ComPtr<ICatalogElement> element = rootElement(*rootList_);
    root->second.element = element;
    const LONG rootNumber = level.root;
    followPath(element, level.path, vehicleWays_.size(),
               [&](const std::vector<LONG>& way, ICatalogElement* reached) {
                   auto passed = levels_.find(levelNumber(rootNumber, way));
                   if (passed != levels_.end())
                       passed->second.element = ComPtr<ICatalogElement>(reached);
               });
    catalogAt_ = number;
    catalogVehicleAt_ = catalogVehicle();
    pageMovedCatalog_ = true;
}

ComPtr<ICatalogElement> iSHOPQSServerImpl::followPath(
    ComPtr<ICatalogElement> element, const std::vector<LONG>& path, std::size_t before,
    const std::function<void(const std::vector<LONG>&, ICatalogElement*)>& passed)
{
    std::vector<LONG> way;
    for (LONG step : path) {
        way.push_back(step);
        if (step < 0) {
            selectChosenVehicle(-step, before);
            continue;
        }
        element = choose(element.get(), step);
        if (!element)
            throw ComError(E_POINTER);
        if (passed)
            passed(way, element.get());
    }
    return element;
}

void iSHOPQSServerImpl::rememberWay(LONG vehicle, LONG root, const std::vector<LONG>& path)
{
    if (partsDocumentType_ != 0 || vehicle == 0 || !rootList_ || vehicleWays_.count(vehicle))
        return;
    const LONG rootCarId = levels_.at(root).carId;
    if (rootCarId == vehicle)
        return;
    vehicleWays_.emplace(vehicle, VehicleWay{*rootList_, rootCarId, path, vehicleWays_.size()});
}

void iSHOPQSServerImpl::followWay(const VehicleWay& way)
{
    selectChosenVehicle(way.rootCarId, way.order);
    followPath(rootElement(way.list), way.path, way.order);
}

void iSHOPQSServerImpl::selectChosenVehicle(LONG id, std::size_t before)
{
    if (auto way = vehicleWays_.find(id); way != vehicleWays_.end() && way->second.order < before) {
        followWay(way->second);
        return;
    }
    vehicle_->selectRecordedVehicle();
    selectVehicle(id);
}

ComPtr<ICatalogElement> iSHOPQSServerImpl::currentElement()
{
    rUVIRNavStateSet* states = navStates();
    const std::size_t n = states ? static_cast<std::size_t>(states->count()) : 0;
    if (elementStack_.empty()) {
        // Another list at the root (a document type, a search text) makes the levels below it
        // other levels.
        const RootList list = rootList();
        if (rootList_ != list) {
            levels_.clear();
            spareNumbers_.clear();
            rootNumbers_.clear();
            sparesTaken_ = 0;
            rootList_ = list;
            answeredPage_.reset();
        }
        // The root is made for the car id the navigation selected, which a vehicle chosen
        // inside the catalog (an engine) has become: it stays chosen. A catalog that holds
        // another vehicle since (the page of another level was shown) is set to it again.
        const LONG carId = currentCarId();
        if (partsDocumentType_ == 0 && catalogVehicle() != carId)
            selectRootVehicle(carId);
        ComPtr<ICatalogElement> root = rootElement(list);
        catalogVehicleAt_ = catalogVehicle();
        pageMovedCatalog_ = false;
        // The root of the catalog's vehicle: made again after a clear, it keeps its page number
        // and the car id it was first made for. A root of another vehicle has pages of numbers
        // of their own, so that an address still names the list it named; a navigation answers
        // every root as 0. Buyers-guide lists need no vehicle: one root.
        const LONG number = rootNumber(partsDocumentType_ == 0 ? catalogVehicleAt_ : 0);
        catalogAt_ = number;
        Level& level = levels_.try_emplace(number, Level{{}, {}, 0, carId, number}).first->second;
        level.element = root;
        level.vehicle = catalogVehicleAt_;
        pushLevel(root, number);
        return root;
    }
    if (elementStack_.size() == n + 1)
        return elementStack_.back();
    if (elementStack_.size() == n) {
        LONG number = 0;
        ComPtr<ICatalogElement> chosen =
            chosenElement(states->at(static_cast<LONG>(n)), number);
        if (catalog_) {
            LONG id = 0;
            Bstr text;
            checkResult(catalog_->getQSVehicleInfo(&id, text.out()), catalog_.get(),
                        ICatalog::iid);
            // Buyers-guide lists run without a vehicle: nothing to record on then.
            if (id != currentCarId()) {
                setCurrentCarId(id);
                if (vehicle_->hasVehicle())
                    vehicle_->addVehicleQualifier(id);
            }
        }
        pushLevel(chosen, number);
        return chosen;
    }
    if (elementStack_.size() > n + 1) {
        elementStack_.resize(n + 1);
        stackNumbers_.resize(n + 1);
        return elementStack_.back();
    }
    // Several states added without a navigation in between name no element.
    pushLevel(ComPtr<ICatalogElement>(), -1);
    return {};
}

void iSHOPQSServerImpl::selectRootVehicle(LONG carId)
{
    // A vehicle chosen inside the catalog is chosen again the way it was (the catalog selects
    // no such vehicle by its id). Any other: the client's vehicle selected again as it was
    // found, which unchooses an engine chosen inside the catalog since, then the car id
    // selected as a navigation selects it. A root is made again from the state it was made in.
    if (partsDocumentType_ != 0)
        return;
    selectChosenVehicle(carId, vehicleWays_.size());
}

ICatalogElement& iSHOPQSServerImpl::topElement() const
{
    ICatalogElement* top = elementStack_.back().get();
    if (!top)
        throw ComError(E_POINTER);
    return *top;
}

void iSHOPQSServerImpl::syncCatalogVehicle() { selectVehicle(currentCarId()); }

LONG iSHOPQSServerImpl::catalogVehicle()
{
    LONG id = 0;
    if (catalog_) {
        Bstr text;
        checkResult(catalog_->getQSVehicleInfo(&id, text.out()), catalog_.get(), ICatalog::iid);
    }
    return id;
}

void iSHOPQSServerImpl::selectVehicle(LONG id)
{
    if (id == 0 || !catalog_ || catalogVehicle() == id)
        return;
    if (servingPage_)
        pageMovedCatalog_ = true;
    ComPtr<ICatalogElement> vehicle;
    checkResult(catalog_->get_QSVehicle(id, vehicle.out()), catalog_.get(), ICatalog::iid);
    if (vehicle) {
        ComPtr<IDataCollection> started;
        checkResult(vehicle->start(started.out()));
    }
}

HRESULT iSHOPQSServerImpl::navigateCheck(IiSHOPNavSet** collection)
{
    *collection = nullptr;
    if (partsDocumentType_ == 0) {
        // A page's level brings the vehicle it was reached with, whatever the client's
        // vehicle has recorded since.
        if (pageVehicle_)
            setCurrentCarId(*pageVehicle_);
        syncCatalogVehicle();
    }
    ComPtr<ICatalogElement> element = currentElement();
    if (!element)
        throw ComError(E_POINTER);
    // A page's collection is numbered by the address of its level, a navigation's by the
    // positions chosen from its root; both carry the page's address.
    const StackNumbers numbers = stackNumbers_.back();
    const HRESULT hr = levelCollection(
        element.get(), servingPage_ ? numbers.page : numbers.navigation, numbers.page, collection);
    if (SUCCEEDED(hr))
        answeredPage_ = numbers.page;
    return hr;
}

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
        if (!query)
            continue;
        LONG value = 0;
        Bstr text;
        checkResult(query->get_value(&value));
        checkResult(query->get_text(text.out()));
        if (value == kDataEntry)
            set->addItem(kDataEntry, text.ansi(), "QSPartGroupData");
        else
            set->addItem(m, text.ansi(), "QSPartGroupQuery");
    }
    *collection = made.detach();
    return S_OK;
}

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
        servingPage_ = true;
        struct PageServed {
            bool& flag;
            ~PageServed() { flag = false; }
        } served{servingPage_};
        syncCatalogVehicle();
        ComPtr<IiSHOPNavSet> collection;
        ComPtr<IiSHOPPartsLaborDataItemList> lines;
        if (!address->collection) {
            // The current collection, a level's as its page shows it.
            collection = currentNavCollection();
            if (collection && answeredPage_ && isCatalogCollection(collection.get()))
                collection = collectionNamed(*answeredPage_);
        } else {
            collection = collectionNamed(*address->collection);
            if (!collection)
                return notFoundPage();
        }
        ComPtr<IiSHOPNavItem> item = findNavItem(path, [&] {
            return address->item ? choosableItem(collection.get(), *address->item)
                                 : ComPtr<IiSHOPNavItem>();
        });
        if (address->item) {
            if (!item)
                return notFoundPage();
            ComPtr<IiSHOPNavSet> level = std::move(collection);
            if (HRESULT hr = navigateTo(item.get(), level.get(), collection); FAILED(hr))
                return failed("Building NavCollection", hr);
            ComPtr<IDispatch> list;
            if (HRESULT hr = PartsLaborData(list.out()); FAILED(hr))
                return failed("Reading the part lines", hr);
            if (list)
                list->QueryInterface(IiSHOPPartsLaborDataItemList::iid, lines.outVoid());
        }
        if (!collection)
            return notFoundPage();
        markupPage_.setNavSet(collection.get());
        PageBuilder builder(&markupPage_);
        LONG count = 0;
        if (lines && SUCCEEDED(lines->get_Count(&count)) && count > 0)
            builder.addPartsLaborData(lines.get(), "QSParts", true);
        builder.addNavCollection(collection.get(), "QSiSHOPData", false);
        HTTPPage page;
        page.body = builder.finishPage(*this, nullptr);
        return page;
    } catch (const ComError& e) {
        return failed("Building page", e.error());
    }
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

ComPtr<IiSHOPNavSet> iSHOPQSServerImpl::collectionNamed(LONG number)
{
    // A vehicle question as it was asked; a level of the catalog made again from its element,
    // so that its page is the same whatever was chosen since. A navigation's collection of the
    // catalog kept under its number names no page: its address is its level's.
    auto level = levels_.find(number);
    if (level == levels_.end()) {
        auto stored = storedCollections().find(number);
        if (stored == storedCollections().end() ||
            isCatalogCollection(stored->second.collection.get()))
            return {};
        return stored->second.collection;
    }
    // Listed with the catalog as the level was reached (its vehicle, an engine chosen on the
    // way), which the page's vehicle text shows.
    bringCatalogTo(number);
    if (!level->second.element)
        return {};
    ComPtr<IiSHOPNavSet> collection;
    checkResult(levelCollection(level->second.element.get(), number, number, collection.out()));
    return collection;
}

HRESULT iSHOPQSServerImpl::navigateTo(IiSHOPNavItem* item, IiSHOPNavSet* level,
                                      ComPtr<IiSHOPNavSet>& collection)
{
    // An entry of a level leads one level below it, whatever the navigation did since (a
    // clear, a step back, a walk elsewhere): the navigation moves to the level first, the
    // collections kept for the states it leaves staying for the pages that name them.
    LONG from = 0;
    checkResult(level->get_Number(&from), level, IiSHOPNavSet::iid);
    auto reached = levels_.find(from);
    // What the choice replaces, for putting back when the catalog refuses it.
    std::vector<ComPtr<IiSHOPNavItem>> statesBefore;
    if (rUVIRNavStateSet* states = navStates())
        for (LONG i = 1; i <= states->count(); ++i)
            statesBefore.emplace_back(states->at(i));
    const auto stackBefore = elementStack_;
    const auto numbersBefore = stackNumbers_;
    if (isCatalogLevel(item) && reached != levels_.end())
        standAt(from);
    if (HRESULT hr = AddNavState(item); FAILED(hr)) {
        restoreNavigation(statesBefore, stackBefore, numbersBefore);
        return hr;
    }
    if (reached != levels_.end() && reached->second.vehicle != 0)
        pageVehicle_ = reached->second.vehicle;
    const HRESULT hr = Navigate(collection.out());
    pageVehicle_.reset();
    // A choice the catalog refuses leaves the states and the stack as they were, and the
    // collections kept for the pages that name them. A choice made leaves the catalog where
    // the navigation now stands.
    if (FAILED(hr))
        restoreNavigation(statesBefore, stackBefore, numbersBefore);
    else
        pageMovedCatalog_ = false;
    return hr;
}

void iSHOPQSServerImpl::standAt(LONG number)
{
    rUVIRNavStateSet* states = navStates();
    if (!states)
        throw ComError(E_UNEXPECTED);
    // The levels from the root down to this one, each with the position chosen above it.
    const Level& target = levels_.at(number);
    std::vector<std::pair<LONG, LONG>> way{{target.root, 0}};
    std::vector<LONG> steps;
    for (LONG step : target.path) {
        steps.push_back(step);
        if (step > 0)
            way.emplace_back(levelNumber(target.root, steps), step);
    }
    std::vector<ComPtr<IiSHOPNavItem>> chosen;
    for (std::size_t k = 1; k < way.size(); ++k) {
        auto above = levels_.find(way[k - 1].first);
        if (above == levels_.end() || !above->second.element)
            throw ComError(E_INVALIDARG);
        ComPtr<IiSHOPNavSet> entries;
        checkResult(levelCollection(above->second.element.get(), navigationNumber(above->second),
                                    above->first, entries.out()));
        chosen.push_back(itemValued(entries.get(), way[k].second));
        if (!chosen.back())
            throw ComError(E_INVALIDARG);
    }
    states->clear();
    elementStack_.clear();
    stackNumbers_.clear();
    for (std::size_t k = 0; k < way.size(); ++k) {
        if (k > 0)
            states->add(chosen[k - 1].get());
        pushLevel(levels_.at(way[k].first).element, way[k].first);
    }
}

ComPtr<IiSHOPNavItem> iSHOPQSServerImpl::itemValued(IiSHOPNavSet* collection, LONG value)
{
    LONG count = 0;
    checkResult(collection->get_Count(&count), collection, IiSHOPNavSet::iid);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IiSHOPNavItem> item = NavigationState::itemAt(collection, i);
        LONG itemValue = 0;
        if (item && SUCCEEDED(item->get_Value(&itemValue)) && itemValue == value)
            return item;
    }
    return {};
}

void iSHOPQSServerImpl::restoreNavigation(
    const std::vector<ComPtr<IiSHOPNavItem>>& states,
    const std::vector<ComPtr<ICatalogElement>>& stack, const std::vector<StackNumbers>& numbers)
{
    if (rUVIRNavStateSet* now = navStates()) {
        now->clear();
        for (const auto& state : states)
            now->add(state.get());
    }
    elementStack_ = stack;
    stackNumbers_ = numbers;
}

HRESULT iSHOPQSServerImpl::SetVehicle(vehicleserver::IiSHOPVehicle* vehicle)
{
    // The levels reached, and their numbers, are lists of the vehicle they were reached for:
    // another vehicle's root is made for it and its levels numbered anew.
    if (vehicle != vehicle_->vehicle()) {
        levels_.clear();
        spareNumbers_.clear();
        rootNumbers_.clear();
        sparesTaken_ = 0;
        rootList_.reset();
        vehicleWays_.clear();
        catalogAt_.reset();
        answeredPage_.reset();
    }
    return rUVIRServerImpl::SetVehicle(vehicle);
}

bool iSHOPQSServerImpl::isCatalogCollection(IiSHOPNavSet* collection)
{
    Bstr owner;
    checkResult(collection->get_Owner(owner.out()), collection, IiSHOPNavSet::iid);
    return owner.ansi() == "QSPartGroup";
}

bool iSHOPQSServerImpl::isCatalogLevel(IiSHOPNavItem* item)
{
    Bstr owner;
    checkResult(item->get_Owner(owner.out()), item, IiSHOPNavItem::iid);
    return owner.ansi() == "QSPartGroup";
}

// ---- Data requests -----------------------------------------------------------------------------

HRESULT iSHOPQSServerImpl::PartsLaborData(IDispatch** list)
{
    trace(kLevel, "iSHOPQSServerImpl::PartsLaborData");
    if (!list)
        return E_POINTER;
    *list = nullptr;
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
        ComPtr<IQSPartLine> line = as<IQSPartLine>(entryAt(entries.get(), m).get());
        if (HRESULT hr = addPartLine(*items, line.get()); FAILED(hr))
            return hr;
    }
    return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(list));
}

HRESULT iSHOPQSServerImpl::addPartLine(rUVIRPartsLaborDataItemList& list, IQSPartLine* line)
{
    if (!line)
        return S_OK;
    const Bstr partNumber = textProperty(line, &IQSPartLine::get_PartNumber);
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

    std::u16string callout(
        Bstr::fromAnsi(std::to_string(valueProperty(line, &IQSPartLine::get_Callout)) + ";").view());
    callout += textProperty(line, &IQSPartLine::get_DisplayLocation).view();
    Bstr description;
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
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        status.st_size <= kMaxPhotoSize && !folder.empty() && isBelow(openedPath(file), folder)) {
        std::string read(static_cast<size_t>(status.st_size), '\0');
        size_t done = 0;
        while (done < read.size()) {
            const ssize_t n = ::read(file, read.data() + done, read.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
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
        const std::string path = entry.path.substr(std::string(kPhotoMark).size());
        std::optional<std::string> bytes = readPhoto(path);
        if (!bytes) {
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
    if (typeOf(top) == ::SpecificationData) {
        ComPtr<IDataCollection> entries = entriesOf(top);
        const LONG count = countOf(entries.get());
        for (LONG m = 1; m <= count; ++m) {
            ComPtr<IQSPartLine> line = as<IQSPartLine>(entryAt(entries.get(), m).get());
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
    const Bstr mark = Bstr::fromAnsi(kComponentMark);
    ComPtr<IQSiSHOPLineFiltering> configuration;
    if (HRESULT hr = store->NewConfiguration(mark.get(), configuration.out()); FAILED(hr))
        return hr;
    const HRESULT hr = configuration ? configuration->get_PartTypes(names) : E_POINTER;
    // The configuration only served to list the part types.
    store->DeleteConfiguration(mark.get());
    return hr;
}

}  // namespace kez::shop
