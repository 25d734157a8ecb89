/*
 * Finds the car a client means, opens that car's data base and answers navigation, parts-and-labor
 * and page requests from its nodes. The vehicle object works from stored qualifiers to a car id,
 * or gives back the next question to ask. checkDatabase() then makes connection_ fit the car, and
 * the collections are built from nodes read through it. A collection's number derives from its
 * node's offset, so a page address is enough to build it again. The place index is made from the
 * connection and is dropped before it. Page requests enter at serveCommand(), which turns
 * exceptions into error pages.
 */
#include "shopserver/objects/BrimoltServerImpl.h"

#include <algorithm>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "data/AtoZList.h"
#include "data/BlockType.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "data/PlainError.h"
#include "data/Vocabulary.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Activation.h"
#include "platform/os/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Property.h"
#include "shopserver/http/HTTPServerRegistry.h"
#include "shopserver/objects/CatalogKey.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ExternalLogClient.h"
#include "shopserver/objects/NodePlaces.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/objects/TraceLog.h"

namespace kez::shop {

using platform::com::Bstr;
using platform::com::checkResult;
using platform::com::ComError;
using platform::com::ComPtr;

namespace {

constexpr int kLevel = kFlavourTraceLevel;
// Qualifiers are stored and looked up under this owner. The page code compares an entry's owner
// with the same text to recognise vehicle questions, so the two must agree.
constexpr const char* kOwner = "BRIMOLTVehicle";
constexpr const char* kVehicleIdText = "BRIMOLT Vehicle ID";
// Marks collections that can be made again from their node. collectionNamed() and answerPage()
// test for it, so vehicle questions and search results must carry another owner.
constexpr const char* kNavigationOwner = "BRIMOLTNavigation";
constexpr const char* kSearchOwner = "BRIMOLTSearch";
constexpr const char* kSelectText = "Select an entry";
constexpr const char* kNoDiscText =
    "Unable to select the new car.  Most likely, you do not have the correct data disc "
    "available.";

// Node types and the IT ids of the parts and labor groups.
enum NodeType : int {
    // These values are also positions in the page's filler table, where 32 is the service interval
    // as well.
    Contents = 1,
    InfoType = 2,
    Article = 4,
    PartNode = 8,
    LaborNode = 9,
    ServiceInterval = 32
};

std::string ownerOf(IiSHOPNavSet* collection)
{
    return platform::com::textProperty(collection, &IiSHOPNavSet::get_Owner).ansi();
}

// The type is tested first, so the IT id is read from information types and from no other node.
bool isPartsOrLaborGroup(const DbNode& node)
{
    if (node.type() != InfoType)
        return false;
    const std::int32_t it = node.IT_ID();
    return it == kItParts || it == kItLabor;
}

std::u16string wide(const std::string& text) { return std::u16string(Bstr::fromAnsi(text).view()); }

// The characters pass through unsigned char because toupper() is undefined for negative values,
// which bytes above 0x7F would be where char is signed.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// A decimal number of a qualifier's value; nothing for any other text.
std::optional<LONG> numberOf(const std::string& text)
{
    // Without this test an empty text would pass as the number 0: strtol() would stop at once, and
    // the end test below would find the closing zero.
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must have been used: "12" gives 12, while "12a" stops at the "a" and gives
    // nothing.
    if (*end != '\0')
        return std::nullopt;
    return static_cast<LONG>(value);
}

// The entries of a catalog element's data collection as answers (value and text).
std::vector<ChoiceAnswer> catalogAnswers(ICatalogElement* element)
{
    // A missing collection counts as an empty one, but any failing call throws, so callers get the
    // complete list or none.
    std::vector<ChoiceAnswer> answers;
    ComPtr<IDataCollection> data;
    checkResult(element->get(data.out()));
    LONG count = 0;
    if (data)
        checkResult(data->get_Count(&count));
    // Items are numbered from 1, so the last one is number count itself.
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IQSData> entry;
        checkResult(data->get_Item(i, entry.out()));
        ComPtr<IQSQuery> query;
        if (entry)
            checkResult(entry->QueryInterface(IQSQuery::iid, query.outVoid()));
        // A null entry leaves the query empty and ends the whole list with E_POINTER; it is not
        // skipped.
        if (!query)
            checkResult(E_POINTER);
        LONG value = 0;
        Bstr text;
        checkResult(query->get_value(&value));
        checkResult(query->get_text(text.out()));
        answers.push_back({value, text.ansi()});
    }
    return answers;
}

// A number of the catalog's settings, written as decimal text; 0 without one.
LONG catalogSetting(const char* name)
{
    const std::string text =
        platform::Registry::readString(kCatalogKey, name).value_or(std::string());
    return numberOf(text).value_or(0);
}

}  // namespace

// ---- Text functions ----------------------------------------------------------------------------

std::string stripMarkup(const std::string& text)
{
    constexpr unsigned char kControl = 0x9B;
    // Text without the control byte is returned unchanged, without building a second string.
    if (text.find(static_cast<char>(kControl)) == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) != kControl) {
            out += text[i];
            continue;
        }
        // Drop up to and including the final letter; a sequence without one runs to the end.
        while (++i < text.size()) {
            // The high bit is ignored, so a byte such as 0xC1 counts as "A" and ends the sequence.
            // With "A", the control byte, "1m" and "B", the result is "AB": the break stops on the
            // "m" and the outer loop steps past it.
            const unsigned char low = static_cast<unsigned char>(text[i]) & 0x7F;
            if ((low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z'))
                break;
        }
    }
    return out;
}

// A negative count is taken as 0; cast to size_t it would ask for an enormous string.
std::string indentText(int count, const std::string& text)
{
    return std::string(static_cast<std::size_t>(count > 0 ? count : 0), '\t') + text;
}

// ---- Vehicle selection -------------------------------------------------------------------------

rUVIRBrimoltVehicleImpl::rUVIRBrimoltVehicleImpl(rUVIRServerImpl& server)
    : rUVIRVehicleImpl(server, kOwner)
{
    // The outcome is not looked at here; matchAAIAVehicle() asks the map whether it is open before
    // using it.
    map_.open(ApaaMap::kFileName, false);
    try {
        // The years are asked for and dropped, so that a CarDbErr they raise is met here and not
        // at the client's first question.
        carDb_ = std::make_unique<CarDb>("brimolt.car");
        carDb_->years();
    } catch (const CarDbErr& e) {
        traceText(kLevel, "rUVIRBrimoltVehicleImpl::rUVIRBrimoltVehicleImpl CarDbErr %s",
                  e.text());
        // A null carDb_ is how the other methods know there is no vehicle file. The object stays
        // usable: cars recorded earlier or matched by the catalog are still answered, but no year,
        // make, model or engine is asked.
        carDb_.reset();
    }
}

rUVIRBrimoltVehicleImpl::~rUVIRBrimoltVehicleImpl() = default;

// Without a vehicle file the record is a default one, not an error.
Car rUVIRBrimoltVehicleImpl::carRecord(LONG carId)
{
    return carDb_ ? carDb_->find(carId, true) : Car{};
}

std::string rUVIRBrimoltVehicleImpl::describe(LONG carId)
{
    return carDb_ ? carDb_->find(carId, true).description : std::string();
}

// Stores the car as the "VehicleID" qualifier, which ends resolveCar() at its first step from then
// on. The description goes with the qualifier; the log gets the vehicle file's own text for the
// car.
void rUVIRBrimoltVehicleImpl::recordCar(LONG carId, const std::string& description)
{
    addQualifier("VehicleID", std::to_string(carId), kOwner, description);
    ExternalLogClient::instance().logVehicle(this->describe(carId), {});
}

// Runs resolveCar() and turns data errors into a ComError with kCarDataError. The question is
// emptied on those failures, so a caller that catches the error does not find one left over.
LONG rUVIRBrimoltVehicleImpl::resolve(ComPtr<IiSHOPNavSet>& question)
{
    trace(kLevel, "rUVIRBrimoltVehicleImpl::resolve");
    question.reset();
    try {
        return resolveCar(question);
    } catch (const PlainError& e) {
        // An answer the vehicle file no longer holds (a stale "EngineID", say): the car's data
        // cannot be found. The caller's navigation reports it.
        question.reset();
        throw dataError(e.text());
    } catch (const KezException& e) {
        question.reset();
        throw dataError(e.what());
    }
}

// The text is set as the current error information and fetched back at once, because the ComError
// carries it as an IErrorInfo object.
ComError rUVIRBrimoltVehicleImpl::dataError(const std::string& text)
{
    platform::com::setErrorInfo(kCarDataError, text, std::string_view(kOwner), IID_NULL);
    ComPtr<IErrorInfo> info;
    GetErrorInfo(0, info.out());
    return ComError(kCarDataError, std::move(info));
}

// Tries the sources from the most certain to the least: the recorded car, a choice among several
// matches, the catalog's vehicle, the AAIA code, and last the questions for year, make, model and
// engine. A positive result is the car. 0 with a question means the client must answer and resolve
// again, and 0 without one means no car can be found.
LONG rUVIRBrimoltVehicleImpl::resolveCar(ComPtr<IiSHOPNavSet>& question)
{
    if (auto carId = qualifierValue(kOwner, "VehicleID"))
        return *carId;
    // The pick from a list of matches already is a car id. Recording it saves going through the
    // matching again.
    if (auto carId = qualifierValue(kOwner, "MultipleMatches")) {
        recordCar(*carId, kVehicleIdText);
        return *carId;
    }
    if (auto catalogId = qualifierValue("QSVehicle", "VehicleID")) {
        if (LONG carId = matchCatalogVehicle(*catalogId, question); carId > 0) {
            recordCar(carId, "VehicleID");
            return carId;
        }
        // A question means the catalog knows several cars, and the client has to choose before
        // another source is tried. Without one, the search goes on with the AAIA code.
        if (question)
            return 0;
    }
    // The code is asked of the client's vehicle object; a failing call throws and ends the search.
    // Codes of 0 or less count as none.
    LONG code = 0;
    checkResult(vehicle()->get_AAIAVehicleID(&code), vehicle(), vehicleserver::IiSHOPVehicle::iid);
    if (code > 0) {
        if (LONG carId = matchAAIAVehicle(code, question); carId > 0) {
            recordCar(carId, kVehicleIdText);
            return carId;
        }
        if (question)
            return 0;
    }
    // What follows needs the vehicle file, so without it the search ends with neither car nor
    // question.
    if (!carDb_)
        return 0;
    // Each answer narrows the next list: with a year and a make stored but no model, the call asks
    // for the models of that year and make and returns 0. One question is asked per call, and its
    // answer must come back as the qualifier it names.
    const auto year = qualifierValue(kOwner, "YearID");
    if (!year) {
        // The years keep the order of the vehicle file; the later lists are sorted by name.
        question = choicesFromRows(carDb_->years(), "YearID", "Select the correct year", false);
        return 0;
    }
    const auto make = qualifierValue(kOwner, "MakeID");
    if (!make) {
        question = choicesFromRows(carDb_->makes(*year), "MakeID", "Select the correct make", true);
        return 0;
    }
    const auto model = qualifierValue(kOwner, "ModelID");
    if (!model) {
        question = choicesFromRows(carDb_->models(*year, *make), "ModelID",
                                   "Select the correct model", true);
        return 0;
    }
    const auto engine = qualifierValue(kOwner, "EngineID");
    if (!engine) {
        question = choicesFromRows(carDb_->engines(*year, *make, *model), "EngineID",
                                   "Select the correct engine", true);
        return 0;
    }
    // The four answers together lead to one car id. It is recorded, so the next call returns at
    // once.
    const LONG carId = carDb_->engineName(*year, *make, *model, *engine);
    recordCar(carId, kVehicleIdText);
    return carId;
}

// Looks up the cars of an AAIA code. Ids 0, 41 and 57 lead to a question with two entries and the
// result 0, while ids 0 and 41 give 41 directly, as zeros are left out.
LONG rUVIRBrimoltVehicleImpl::matchAAIAVehicle(LONG code, ComPtr<IiSHOPNavSet>& question)
{
    question.reset();
    if (code == 0 || !carDb_ || !map_.isOpen())
        return 0;
    std::vector<ChoiceAnswer> answers;
    try {
        for (std::int32_t carId : map_.carsOfCode(code)) {
            if (carId != 0)
                answers.push_back({carId, carDb_->find(carId, true).description});
        }
    } catch (const KezException&) {
        // A partial list must not survive: if the second lookup failed, the first car alone would
        // pass for the only match and be returned.
        answers.clear();
    }
    if (answers.size() == 1)
        return answers.front().id;
    question = makeChoiceNavSet(answers, "MultipleMatches", "Select the correct vehicle");
    return 0;
}

// Asks the catalog's COM server which car its vehicle id stands for. A single car is returned;
// several become a "MultipleMatches" question, whose answer resolveCar() reads on the next call.
LONG rUVIRBrimoltVehicleImpl::matchCatalogVehicle(LONG catalogId, ComPtr<IiSHOPNavSet>& question)
{
    trace(kLevel, "rUVIRBrimoltVehicleImpl::matchCatalogVehicle");
    question.reset();
    if (catalogId == 0)
        return 0;
    CLSID clsid{};
    ComPtr<ICatalog> catalog;
    // The steps depend on each other in this order: the class id comes from the program id, and
    // the object from the class id. A computer without the catalog ends here with no car, and
    // resolveCar() goes on.
    if (FAILED(CLSIDFromProgID(Bstr::fromAnsi("QSCatalogLibrary.QSCatalog").get(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, ICatalog::iid,
                                catalog.outVoid())) ||
        !catalog)
        return 0;
    std::string path = platform::Registry::readString(kCatalogKey, "DataLocation").value_or("");
    // A missing path, or one of more than 259 characters, is replaced by the working folder.
    if (path.empty() || path.size() > 259)
        path = ".";
    // Whatever the catalog fails at gives no car and no question.
    try {
        checkResult(catalog->initialize(Bstr::fromAnsi(path).get(),
                                        catalogSetting("HomeStoreNumber"),
                                        catalogSetting("StockingID")));
        ComPtr<ICatalogElement> vehicle;
        checkResult(catalog->get_QSVehicle(catalogId, vehicle.out()));
        if (!vehicle)
            return 0;
        CatalogElementType type{};
        checkResult(vehicle->get_elementType(&type));
        if (type == VehicleYears)
            return 0;
        ComPtr<IVehicleMapping> mapping;
        checkResult(vehicle->QueryInterface(IVehicleMapping::iid, mapping.outVoid()));
        // The vehicle must map to exactly one entry. With none or several the search gives up
        // here, before the car ids are asked for.
        if (!mapping || catalogAnswers(mapping.get()).size() != 1)
            return 0;
        ComPtr<ICatalogElement> cars;
        checkResult(catalog->getBRIMOLTId(cars.out()));
        if (!cars)
            return 0;
        std::vector<ChoiceAnswer> answers = catalogAnswers(cars.get());
        if (answers.size() == 1)
            return answers.front().id;
        question = makeChoiceNavSet(answers, "MultipleMatches", "Select the proper vehicle");
        return 0;
    } catch (const std::exception&) {
        question.reset();
        return 0;
    }
}

// Turns rows of the vehicle file into a question. The sort compares bytes, so in plain text
// capitals come before small letters, and rows with equal names keep the file's order.
ComPtr<IiSHOPNavSet> rUVIRBrimoltVehicleImpl::choicesFromRows(const std::vector<CarRow>& rows,
                                                              const std::string& questionName,
                                                              const std::string& prompt,
                                                              bool sorted)
{
    std::vector<ChoiceAnswer> answers;
    for (const CarRow& row : rows)
        answers.push_back({row.id, row.name});
    if (sorted)
        std::stable_sort(answers.begin(), answers.end(),
                         [](const ChoiceAnswer& a, const ChoiceAnswer& b) { return a.text < b.text; });
    return makeChoiceNavSet(answers, questionName, prompt);
}

// ---- The server --------------------------------------------------------------------------------

rUVIRBrimoltServerImpl::rUVIRBrimoltServerImpl(const CLSID& clsid) : rUVIRServerImpl(clsid)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::rUVIRBrimoltServerImpl");
    // This object owns the vehicle part and the base class is given a plain pointer to it, so the
    // pointer has to be taken back before the part is freed.
    vehicle_ = std::make_unique<rUVIRBrimoltVehicleImpl>(*this);
    setVehicleImpl(vehicle_.get());
}

rUVIRBrimoltServerImpl::~rUVIRBrimoltServerImpl()
{
    trace(kLevel, "rUVIRBrimoltServerImpl::~rUVIRBrimoltServerImpl");
    // The order matters: the base class lets go of the vehicle before it is destroyed, and the
    // place index goes before the connection it was made from.
    setVehicleImpl(nullptr);
    vehicle_.reset();
    places_.reset();
    connection_.reset();
}

// Runs a step and turns the two kinds of data error into kCarDataError with the error's text. The
// step's own result passes through unchanged, and other exceptions are not caught here. The name
// given as where appears in the trace alone.
template <class Step>
HRESULT rUVIRBrimoltServerImpl::guardedDataStep(const char* where, Step&& step)
{
    try {
        return step();
    } catch (const KezException& e) {
        traceTextInt(kLevel, "%s: data error %ld", where, static_cast<long>(e.code()));
        return reportError(kCarDataError, e.what());
    } catch (const PlainError& e) {
        traceText(kLevel, "%s: vehicle file error", where);
        return reportError(kCarDataError, e.text());
    }
}

// Makes connection_ belong to the given car. The same car costs nothing; for another one the old
// data base and the navigation made on it are given up first. After a failure no data base is
// open.
HRESULT rUVIRBrimoltServerImpl::checkDatabase(LONG carId)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::checkDatabase");
    // Car 0 is not accepted as already open, and neither is a car whose connection was dropped
    // after an error, so both run through the opening again.
    if (carId == openCarId() && carId != 0 && connection_) {
        trace(kLevel, "rUVIRBrimoltServerImpl::checkDatabase done");
        return S_OK;
    }
    // The navigation states hold items of the data base being closed, so they are renewed with it.
    // Otherwise the next navigation would start from a node of the previous car.
    if (openCarId() != 0) {
        places_.reset();
        connection_.reset();
        if (HRESULT hr = renewNavStates(); FAILED(hr))
            return hr;
    }
    try {
        Car car = vehicle_->carRecord(carId);
        // The new connection stays local until its header has been read. Only then do connection_
        // and the open car id change, so a data base that cannot be read is not adopted.
        auto connection = std::make_unique<KezDbConnection>(0, &car);
        connection->readHeader();
        places_.reset();
        connection_ = std::move(connection);
        setOpenCarId(carId);
    } catch (const KezException& e) {
        traceInt(kLevel, "rUVIRBrimoltServerImpl::checkDatabase::KezDbConnection exception: %d",
                 static_cast<long>(e.code()));
        // With connection_ empty, the test at the top cannot take a later call for finished, and
        // the next request tries to open the data base again.
        places_.reset();
        connection_.reset();
        return reportError(kCarDataError, kNoDiscText);
    }
    trace(kLevel, "rUVIRBrimoltServerImpl::checkDatabase done");
    return S_OK;
}

// Gives the node of the latest navigation state. No states at all is a success with an empty node,
// which callers take as the beginning; an item without a usable node is a failure.
HRESULT rUVIRBrimoltServerImpl::lastStateNode(DbNodePtr& node)
{
    node.reset();
    rUVIRNavStateSet* states = navStates();
    if (!states || states->count() == 0)
        return S_OK;
    // Only an item of this process's data-base collections names a node.
    return rUVIRNavItem::nodeOf(states->at(states->count()), node);
}

// Builds the collection of the entries below a node. A given start is used as it is; otherwise the
// last navigation state, then a pending search, then the root is taken. Success with a null
// collection is possible, for a parts or labor group and for an empty root, so callers must test
// the pointer as well as the result.
HRESULT rUVIRBrimoltServerImpl::generateNavigationCollection(IiSHOPNavSet** collection,
                                                             DbNodePtr start)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::generateNavigationCollection");
    *collection = nullptr;
    if (!connection_)
        return E_FAIL;
    if (!start || start->empty()) {
        if (HRESULT hr = lastStateNode(start); FAILED(hr))
            return reportError(hr, "The navigation state is not an item of this server");
        // The search runs just as long as nothing has been chosen. Once an entry of its results is
        // a navigation state, that node wins over the search text.
        if (!start && !navigationKeyValue().empty())
            return searchComponents(collection);
        if (!start) {
            // The parts server starts at root 1 and any other server at root 0. nodeAtOffset()
            // makes the same choice, and the two must stay alike for addresses to find the same
            // nodes.
            DbNode root = connection_->rootNode(serverType() == BRiSHOPPartsServer ? 1 : 0);
            if (root.empty()) {
                // With -1 noted as the open car, the next checkDatabase() finds a different car
                // and opens the data base again.
                setOpenCarId(-1);
                return S_OK;
            }
            start = std::make_shared<DbNode>(root);
        }
    }
    // These groups have no collection of their own; what they hold reaches clients through
    // PartsLaborData().
    if (isPartsOrLaborGroup(*start)) {
        trace(kLevel, "rUVIRBrimoltServerImpl::generateNavigationCollection::P&L data return");
        return S_OK;
    }
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!made) {
        trace(kLevel,
              "rUVIRBrimoltServerImpl::generateNavigationCollection::collection Initialize failed");
        return E_OUTOFMEMORY;
    }
    // Numbered by the node's offset, unique in the data base: the number names the collection
    // in the addresses of its pages whatever was visited before.
    const LONG number = collectionNumberOf(start->offset());
    set->initialize(kNavigationOwner, start->name(true), kSelectText, number,
                    collectionURL(number));
    // The service intervals belong to the node being listed. Without clearing, those of the node
    // visited before would stay among them.
    if (rUVIRMaintenanceData* maintenance = maintenanceData())
        maintenance->clear();
    // Children go three ways: service intervals to the maintenance data, parts and labor groups
    // nowhere, and the rest into the collection. A node with nothing but the first two kinds gives
    // an empty collection, not a null one.
    for (DbNode child = start->firstChild(); !child.empty(); child = child.sibling(0)) {
        if (child.type() == ServiceInterval) {
            if (rUVIRMaintenanceData* maintenance = maintenanceData())
                maintenance->addServiceInterval(std::make_shared<DbNode>(child));
            continue;
        }
        if (isPartsOrLaborGroup(child))
            continue;
        set->addItem(std::make_shared<DbNode>(child), child.name(true), "DbNode");
    }
    *collection = made.detach();
    trace(kLevel, "rUVIRBrimoltServerImpl::generateNavigationCollection done");
    return S_OK;
}

// Lists the components whose name contains the search text, whatever the case. An empty text is
// found in every name, which is how get_ComponentNames() gets the full list.
HRESULT rUVIRBrimoltServerImpl::searchComponents(IiSHOPNavSet** collection)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::searchComponents");
    *collection = nullptr;
    if (!connection_)
        return E_FAIL;
    AtoZList list(*connection_, serverType() == BRiSHOPPartsServer ? AtoZList::EstimateIndex
                                                                   : AtoZList::RepairIndex);
    std::vector<DbNodePtr> found;
    // If the index cannot be loaded, the result is an empty collection and still a success.
    if (list.loadMap(openCarId()) == 1) {
        const std::string wanted = upper(navigationKeyValue());
        std::vector<std::string> taken;
        for (const CComNames& entry : list.entries()) {
            if (upper(entry.name).find(wanted) == std::string::npos)
                continue;
            // Names that differ just in case count as one, and the first stays. For "brake", the
            // entries "Brake", "BRAKE" and "Brake Pads" give at most two results, the first and
            // the third.
            const std::string key = upper(entry.name);
            if (std::find(taken.begin(), taken.end(), key) != taken.end())
                continue;
            taken.push_back(key);
            if (DbNodePtr node = list.nodeForEntry(entry))
                found.push_back(std::move(node));
        }
    }
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!made)
        return E_OUTOFMEMORY;
    set->initialize(kSearchOwner, "Search results for " + navigationKeyValue(), kSelectText, 0,
                    collectionURL(0));
    for (const DbNodePtr& node : found)
        set->addItem(node, node->name(true), node->typeName());
    // Number 0 leads to no node, so this collection cannot be made again from its address. It has
    // to be stored for collectionNamed() to find it.
    storeNavCollection(made.get());
    *collection = made.detach();
    trace(kLevel, "rUVIRBrimoltServerImpl::searchComponents done");
    return S_OK;
}

// Opens the data base, then builds the collection, and writes to the log last, so a navigation
// that failed is not logged as a choice.
HRESULT rUVIRBrimoltServerImpl::navigateCheck(IiSHOPNavSet** collection)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::navigateCheckAndGatherNodes");
    *collection = nullptr;
    return guardedDataStep("rUVIRBrimoltServerImpl::navigateCheckAndGatherNodes", [&] {
        if (HRESULT hr = checkDatabase(currentCarId()); FAILED(hr)) {
            trace(kLevel,
                  "rUVIRBrimoltServerImpl::navigateCheckAndGatherNodes::checkDatabase failed");
            return hr;
        }
        if (HRESULT hr = generateNavigationCollection(collection, {}); FAILED(hr)) {
            trace(kLevel, "rUVIRBrimoltServerImpl::navigateCheckAndGatherNodes::"
                          "generateNavigationCollection failed");
            return hr;
        }
        // Before any entry is chosen the step is logged as "Vehicle", afterwards under the text of
        // the latest state.
        std::string step = "Vehicle";
        if (rUVIRNavStateSet* states = navStates(); states && states->count() > 0) {
            Bstr text;
            states->at(states->count())->get_Text(text.out());
            step = text.ansi();
        }
        ExternalLogClient::instance().logEvent(serverType() == BRiSHOPPartsServer
                                                   ? LoggedEvent::PartsChoice
                                                   : LoggedEvent::RepairChoice,
                                               step, clientName());
        trace(kLevel, "rUVIRBrimoltServerImpl::navigateCheckAndGatherNodes done");
        return S_OK;
    });
}

HRESULT rUVIRBrimoltServerImpl::PartsLaborData(IDispatch** list)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::PartsLaborData");
    if (!list)
        return E_POINTER;
    *list = nullptr;
    DbNodePtr subject;
    // An empty node is no failure here: before anything is chosen the client gets an empty list.
    if (HRESULT state = lastStateNode(subject); FAILED(state))
        return reportError(state, "The navigation state is not an item of this server");
    ComPtr<IiSHOPPartsLaborDataItemList> made;
    if (HRESULT hr = partsAndLaborOf(subject, made); FAILED(hr))
        return hr;
    *list = made.detach();
    trace(kLevel, "rUVIRBrimoltServerImpl::PartsLaborData done");
    return S_OK;
}

// Collects the parts and labor lines of a node. The caller's list is set on success and left
// untouched on failure, and a null subject gives an empty list.
HRESULT rUVIRBrimoltServerImpl::partsAndLaborOf(const DbNodePtr& subject,
                                                ComPtr<IiSHOPPartsLaborDataItemList>& list)
{
    rUVIRPartsLaborDataItemList* items = nullptr;
    ComPtr<IiSHOPPartsLaborDataItemList> made =
        makeComObject<rUVIRPartsLaborDataItemList, IiSHOPPartsLaborDataItemList>(items);
    if (!made)
        return E_OUTOFMEMORY;
    HRESULT hr = guardedDataStep("rUVIRBrimoltServerImpl::PartsLaborData", [&]() -> HRESULT {
        if (!subject)
            return S_OK;
        struct Pass {
            bool wanted;
            std::int32_t itId;
            const char* failure;
        };
        // Navigation type 0 asks for parts, 1 for labor and 2 for both; any other value selects
        // neither and leaves the list empty. With 2, the parts come before the labor whatever
        // their order in the data base.
        const Pass passes[] = {
            {navType() == 0 || navType() == 2, kItParts,
             "rUVIRBrimoltServerImpl::PartsLaborData::gatherPartsOrLaborNodes(parts) failed: 0x%x"},
            {navType() == 1 || navType() == 2, kItLabor,
             "rUVIRBrimoltServerImpl::PartsLaborData::gatherPartsOrLaborNodes(labor) failed: 0x%x"},
        };
        for (const Pass& pass : passes) {
            if (!pass.wanted)
                continue;
            // Looks at the groups directly below the subject and goes on after a match, since
            // several may carry the same id.
            for (DbNode group = subject->firstChildOfType(InfoType); !group.empty();
                 group = group.siblingOfType(InfoType, 0)) {
                if (group.IT_ID() != pass.itId)
                    continue;
                if (HRESULT step = gatherPartsOrLaborNodes(*items, group, 0); FAILED(step)) {
                    traceInt(kLevel, pass.failure, static_cast<long>(step));
                    return step;
                }
            }
        }
        // Logged when there is something to show; visiting a node without parts or labor leaves no
        // event.
        if (!items->items().empty())
            ExternalLogClient::instance().logEvent(LoggedEvent::PartsLaborLines,
                                                   subject->name(true), clientName());
        return S_OK;
    });
    if (FAILED(hr))
        return hr;
    list = std::move(made);
    return S_OK;
}

// Walks the tree below a group and adds its lines in data base order. Depth is the indentation,
// counted in tabs, and grows where a heading line has been written.
HRESULT rUVIRBrimoltServerImpl::gatherPartsOrLaborNodes(rUVIRPartsLaborDataItemList& list,
                                                        const DbNode& group, int depth)
{
    HRESULT hr = S_OK;
    for (DbNode child = group.firstChild(); !child.empty() && SUCCEEDED(hr);
         child = child.sibling(0)) {
        const int type = child.type();
        if (type == Contents || type == InfoType || type == Article) {
            // A container with parts or labor directly inside gets no heading, and its lines stay
            // at the current depth. Any other container gets a line of its own and its content
            // moves one step in. So below a heading at depth 0, a container holding parts shows
            // them at depth 1 without being named.
            if (child.nChildrenOfType(PartNode) != 0 || child.nChildrenOfType(LaborNode) != 0) {
                hr = gatherPartsOrLaborNodes(list, child, depth);
            } else {
                hr = createPartsAndLaborDataRecords(list, child, depth);
                if (SUCCEEDED(hr))
                    gatherPartsOrLaborNodes(list, child, depth + 1);
            }
        } else if (type == PartNode || type == LaborNode) {
            hr = createPartsAndLaborDataRecords(list, child, depth);
        }
    }
    traceInt(kLevel, "rUVIRBrimoltServerImpl::gatherPartsOrLaborNodes (0x%x)",
             static_cast<long>(hr));
    return hr;
}

// Adds the lines of one node and closes them with endItem(), so a part or labor line and its
// description form one item. The node's type decides the kind of line; types not listed show their
// name as a message.
HRESULT rUVIRBrimoltServerImpl::createPartsAndLaborDataRecords(rUVIRPartsLaborDataItemList& list,
                                                               const DbNode& node, int depth)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::createPartsAndLaborDataRecords");
    const auto addDescription = [&] {
        // The description follows its line one tab further in, while the depth passed with it
        // stays that of the line: at depth 1 the text starts with two tabs. An empty description
        // adds nothing.
        const std::string description = node.description();
        if (!description.empty())
            list.addMessage(wide(indentText(depth + 1, stripMarkup(description))), 1, depth);
    };
    switch (node.type()) {
    case Contents:
    case InfoType:
        list.addText(wide(indentText(depth, stripMarkup(node.name(true)))));
        break;
    case PartNode: {
        rUVIRPrice* price = nullptr;
        // The plain pointer is for setting the price; the reference beside it keeps the object
        // alive until the part has been added.
        ComPtr<IiSHOPPrice> priceRef = makeComObject<rUVIRPrice, IiSHOPPrice>(price);
        if (!priceRef)
            return E_OUTOFMEMORY;
        // A part without a price keeps the no-price value, which clients know as unset.
        if (const std::string text = node.price(); text.find_first_not_of(" \t") != std::string::npos)
            price->setMSRP(std::atof(text.c_str()));
        list.addPart(wide(indentText(depth, node.name(true))), 1.0f, u"Each", wide(node.number()),
                     0, 0, 0, manufacturer(), priceRef.get(), u"", 0, depth);
        addDescription();
        break;
    }
    case LaborNode: {
        // Level 0 must become an empty text, because a string made from it would hold one zero
        // character and not count as empty. A level "B" is passed for both skill fields.
        const char level = static_cast<char>(node.skillLevel());
        const std::string skill = level ? std::string(1, level) : std::string();  // none: 0
        list.addLabor(wide(indentText(depth, node.name(true))), u"", wide(skill), wide(skill),
                      wide(node.regularTime()), wide(node.warrantyTime()), depth);
        addDescription();
        break;
    }
    case Article:
        // An article shows its full text, where the other types show their name.
        list.addMessage(wide(indentText(depth, node.text())), 0, depth);
        break;
    default:
        list.addMessage(wide(indentText(depth, stripMarkup(node.name(true)))), 0, depth);
        break;
    }
    list.endItem();
    trace(kLevel, "rUVIRBrimoltServerImpl::createPartsAndLaborDataRecords done");
    return S_OK;
}

HRESULT rUVIRBrimoltServerImpl::get_ComponentNames(IiSHOPNavSet** names)
{
    if (!names)
        return E_POINTER;
    *names = nullptr;
    if (HRESULT hr = checkDatabase(currentCarId()); FAILED(hr))
        return hr;
    // The empty text makes the search match every name. It stays empty afterwards, so a navigation
    // with nothing chosen starts at the root and does not repeat an earlier search.
    setNavigationKeyValue({});
    return guardedDataStep("rUVIRBrimoltServerImpl::get_ComponentNames",
                           [&] { return searchComponents(names); });
}

// ---- Pages -------------------------------------------------------------------------------------

HTTPPage rUVIRBrimoltServerImpl::errorAnswer(const std::string& where, HRESULT code)
{
    HTTPPage page;
    // 503 tells the browser that the car's data is unavailable at present; any other failure is a
    // plain 500.
    page.status = code == kCarDataError ? 503 : 500;
    page.body = HTTPError(where, code);
    return page;
}

HTTPPage rUVIRBrimoltServerImpl::generatePageHtml(PageBuilder& builder)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::generatePageHtml");
    HTTPPage page;
    page.body = builder.finishPage(*this, connection_.get());
    return page;
}

// Answers three address words: "DBNODE" for a single node or picture, "NAVCOLLECTION" and "PLDATA"
// for pages. Any other word, or an address that cannot be parsed, is not found.
HTTPPage rUVIRBrimoltServerImpl::serveCommand(const std::string& path)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand");
    // Whatever fails while a page is built ends this request only.
    try {
        const std::optional<PageAddress> address = PageAddress::parse(path);
        if (!address)
            return notFoundPage();
        if (address->word == "DBNODE") {
            // After this word the number is a node's offset and not a collection, so it is
            // required, and an entry number behind it makes no sense.
            if (!address->collection || address->item)
                return notFoundPage();
            HTTPPage page;
            HTTPCommandNodeData(page, *address->collection);
            trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand no data return");
            return page;
        }
        if (address->word != "NAVCOLLECTION" && address->word != "PLDATA")
            return notFoundPage();
        return answerPage(*address, path);
    } catch (const ComError& e) {
        // A COM error keeps its own code in the answer. Data errors all become kCarDataError and
        // so status 503, and anything else ends as E_FAIL with status 500.
        traceInt(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand COM error 0x%x",
                 static_cast<long>(e.error()));
        return errorAnswer("Building page", e.error());
    } catch (const KezException& e) {
        traceInt(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand data error %d",
                 static_cast<long>(e.code()));
        return errorAnswer("Building page", kCarDataError);
    } catch (const std::exception&) {
        trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand failed");
        return errorAnswer("Building page", E_FAIL);
    }
}

// Finds the node at an offset taken from an address. The place index is asked first because it
// knows the node's place below the root. The result is null without a data base, for offsets of 0
// or less, and for places that hold no readable node.
DbNodePtr rUVIRBrimoltServerImpl::nodeAtOffset(LONG offset)
{
    if (!connection_ || offset <= 0)
        return {};
    try {
        // Made at the first request that needs it and kept until checkDatabase() changes the data
        // base.
        if (!places_)
            places_ = std::make_unique<NodePlaces>(
                *connection_, connection_->rootNode(serverType() == BRiSHOPPartsServer ? 1 : 0));
        DbNode node = places_->find(static_cast<std::int32_t>(offset));
        if (node.empty()) {
            // Not below this server's root: the node alone. Bytes inside a block may read as
            // a node of some type; one whose name or children cannot be read is none.
            std::shared_ptr<RealNode> real = connection_->nodeAt(static_cast<std::int32_t>(offset));
            if (!real)
                return {};
            // The node is built without anything above it. The name and the child count are read
            // for their exceptions alone: a place that is no node fails here and is caught below,
            // not later in the middle of a page.
            node = DbNode(DbPath::make(std::move(real), nullptr));
            node.name(true);
            node.nChildren();
        }
        return std::make_shared<DbNode>(std::move(node));
    } catch (const KezDbException&) {
        return {};
    }
}

// A node's collection carries the negated offset, so -4096 leads to the node at 4096. 0 and
// positive numbers belong to collections without a node. The smallest LONG is refused because its
// negation does not fit.
DbNodePtr rUVIRBrimoltServerImpl::nodeOfCollection(LONG number)
{
    return number < 0 && number != INT32_MIN ? nodeAtOffset(-number) : DbNodePtr();
}

// Finds the collection an address names. Making it again from the node also refills the
// maintenance data, which answerPage() reads afterwards. Null means the number names nothing that
// has a collection, and callers decide what to show then.
ComPtr<IiSHOPNavSet> rUVIRBrimoltServerImpl::collectionNamed(LONG number)
{
    // A vehicle question or the search results are what was stored; a node's collection is made
    // again from the node, so that its page and its service intervals are the node's own.
    auto stored = storedCollections().find(number);
    if (stored != storedCollections().end() &&
        ownerOf(stored->second.collection.get()) != kNavigationOwner)
        return stored->second.collection;
    DbNodePtr node = nodeOfCollection(number);
    // A picture has no collection; HTTPCommandNodeData() answers it as an image before coming
    // here.
    if (!node || node->type() == ImageRecordBlock)
        return {};
    ComPtr<IiSHOPNavSet> collection;
    checkResult(generateNavigationCollection(collection.out(), node));
    if (!collection)
        return {};
    LONG count = 0;
    checkResult(collection->get_Count(&count), collection.get(), IiSHOPNavSet::iid);
    // An article or a table has nothing to list, so the collection shows the node itself as its
    // one entry.
    return count > 0 ? collection : nodeItself(*node);
}

// Makes a collection with the node as its single entry. It has the same number as the node's
// ordinary collection, so both answer to one address. Failures are thrown and become an error page
// in serveCommand().
ComPtr<IiSHOPNavSet> rUVIRBrimoltServerImpl::nodeItself(const DbNode& node)
{
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    if (!made)
        throw ComError(E_OUTOFMEMORY);
    const LONG number = collectionNumberOf(node.offset());
    set->initialize(kNavigationOwner, node.name(true), kSelectText, number, collectionURL(number));
    checkResult(set->addItem(std::make_shared<DbNode>(node), node.name(true), "DbNode"));
    return made;
}

// Answers an address that names a node by its offset: a picture is sent as GIF data, any other
// node as the page of its collection.
void rUVIRBrimoltServerImpl::HTTPCommandNodeData(HTTPPage& page, LONG offset)
{
    trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommandNodeData");
    page = HTTPPage{};
    if (!connection_) {
        page = errorAnswer("Reading node", kCarDataError);
        return;
    }
    // Only a node block of the open data base is read; anything else is not found.
    DbNodePtr node = nodeAtOffset(offset);
    if (!node) {
        page = notFoundPage();
        return;
    }
    if (node->type() == ImageRecordBlock) {
        trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommandNodeData image return");
        std::vector<std::uint8_t> gif = PageBuilder::imageGif(*node);
        if (gif.empty()) {
            page = errorAnswer("Writing image", E_FAIL);
            return;
        }
        page.contentType = "image/gif";
        page.body.assign(gif.begin(), gif.end());
        return;
    }
    PageBuilder builder(&markup_);
    // The offset is turned into a collection number, so the page is the one the node's collection
    // address gives. A parts or labor group has no collection, and its page is finished without
    // entries.
    if (ComPtr<IiSHOPNavSet> collection = collectionNamed(collectionNumberOf(node->offset()))) {
        storeNavCollection(collection.get());
        markup_.setNavSet(collection.get());
        markup_.setShowPartsAndLabor(false);
        builder.addNavCollection(collection.get(), "BRIMOLTiSHOPData", true);
    }
    trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommandNodeData navSet return");
    page = generatePageHtml(builder);
}

// Builds the page of a collection, a chosen entry or a parts-and-labor list. The steps depend on
// their order: the chosen entry must be a navigation state before parts and labor are gathered and
// before Navigate() runs, as both start from the latest state.
HTTPPage rUVIRBrimoltServerImpl::answerPage(const PageAddress& address, const std::string& path)
{
    PageBuilder builder(&markup_);
    // The collection and the item the address names; references held for the whole request: a
    // navigation may call the client's vehicle in another process, and other requests come in
    // meanwhile.
    ComPtr<IiSHOPNavSet> named;
    if (address.collection) {
        named = collectionNamed(*address.collection);
        if (!named)
            return notFoundPage();
    }
    // The function passed in fetches the entry by its number from the collection held above; it
    // gives none when the address lacks either number.
    ComPtr<IiSHOPNavItem> item = findNavItem(path, [&] {
        return named && address.item ? NavigationState::itemAt(named.get(), *address.item)
                                     : ComPtr<IiSHOPNavItem>();
    });
    if (address.item) {
        if (!item)
            return notFoundPage();
        // A page request for an entry changes the navigation: the entry becomes the latest state,
        // and requests by the bare word start from it.
        if (HRESULT hr = AddNavState(item.get()); FAILED(hr))
            return errorAnswer("Choosing the entry", hr);
    }
    // The parts and labor of what the address names: the item chosen, the collection's node,
    // or (the bare word) the last navigation state.
    ComPtr<IiSHOPPartsLaborDataItemList> list;
    // A collection's address is answered from its own node and leaves the navigation states aside,
    // so the page is the same whatever was visited before.
    if (address.collection && !address.item) {
        if (HRESULT hr = partsAndLaborOf(nodeOfCollection(*address.collection), list); FAILED(hr))
            return errorAnswer("Gathering parts and labor", hr);
    } else {
        ComPtr<IDispatch> answer;
        // A failure here does not end the request; the list stays empty and counts as having no
        // lines.
        if (SUCCEEDED(PartsLaborData(answer.out())) && answer)
            answer->QueryInterface(IiSHOPPartsLaborDataItemList::iid, list.outVoid());
    }
    LONG lines = 0;
    if (list)
        list->get_Count(&lines);

    if (address.word == "NAVCOLLECTION") {
        ComPtr<IiSHOPNavSet> collection;
        // The collection has three sources: navigating from the entry just chosen, the collection
        // named in the address, or, for the bare word, the current collection after the states
        // have been cleared.
        if (item) {
            if (HRESULT hr = Navigate(collection.out()); FAILED(hr)) {
                // The entry was already added as a state, so it is cleared away with the others;
                // otherwise the next navigation would start from the choice that failed.
                if (navStates())
                    navStates()->clear();
                traceInt(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand::navigate failed: 0x%x",
                         static_cast<long>(hr));
                return errorAnswer("Building NavCollection", hr);
            }
        } else if (named) {
            collection = named;
        } else {
            if (navStates())
                navStates()->clear();
            collection = currentNavCollection();
        }
        LONG entries = 0;
        if (collection)
            collection->get_Count(&entries);
        // The page shows the first of these that has content: the entries, the parts and labor
        // lines, the service intervals, or the node itself. With 4 entries and 6 lines it lists
        // the entries and adds a link to parts and labor; with 0 entries and 6 lines it shows the
        // lines.
        if (entries > 0) {
            markup_.setNavSet(collection.get());
            markup_.setShowPartsAndLabor(lines > 0);
            builder.addNavCollection(collection.get(), "BRIMOLTiSHOPData", true);
        } else if (lines > 0) {
            builder.addPartsLaborData(list.get(), "BRIMOLTParts", true);
        } else {
            // Building a node's collection has filled this with the service intervals found below
            // that node, so it must not be read before the collection is made.
            ComPtr<IiSHOPMaintenanceData> maintenance = getMaintenanceData();
            LONG intervals = 0;
            if (maintenance && SUCCEEDED(maintenance->get_Count(&intervals)) && intervals > 0) {
                builder.addServiceIntervals(maintenance.get(), true);
            } else if (collection && ownerOf(collection.get()) == kNavigationOwner) {
                // A node with nothing below it (an article, a table): its page shows the node.
                LONG number = 0;
                checkResult(collection->get_Number(&number), collection.get(), IiSHOPNavSet::iid);
                if (DbNodePtr node = nodeOfCollection(number)) {
                    ComPtr<IiSHOPNavSet> itself = nodeItself(*node);
                    markup_.setNavSet(itself.get());
                    markup_.setShowPartsAndLabor(false);
                    builder.addNavCollection(itself.get(), "BRIMOLTiSHOPData", true);
                }
            }
        }
    } else {
        // "PLDATA" shows the list alone; the collection served to find the entry or the node.
        builder.addPartsLaborData(list.get(), "BRIMOLTParts", true);
    }
    trace(kLevel, "rUVIRBrimoltServerImpl::HTTPCommand done");
    return generatePageHtml(builder);
}

HRESULT rUVIRBrimoltServerImpl::GetSpecificationData(IDispatch** data)
{
    if (!data)
        return E_POINTER;
    *data = nullptr;
    return E_NOTIMPL;
}

}  // namespace kez::shop
