/*
 * Drives a catalog dialogue in which the caller makes a choice and gets back an element with the
 * next list to choose from. The path leads from year, make, model and engine to category, part
 * group and part type, and ends in part lines or in questions that narrow them down. Where a
 * vehicle query gives exactly one row, that row is selected at once, so one call may pass through
 * several steps. Choices are kept in vehicle_, category_, partGroup_, partType_ and answers_,
 * which later queries read, so a step must store its choice before it goes on. candidates_ and
 * pendingSearch_ hold work that waits for the caller's next choice.
 */
#include "catalog/pennicor/PennicorBridge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <new>

#include "catalog/pennicor/CatalogElements.h"
#include "catalog/pennicor/LineFilters.h"
#include "catalog/pennicor/PartLines.h"
#include "catalog/pennicor/PartRecords.h"
#include "data/CarDb.h"
#include "data/DataHost.h"
#include "platform/os/CodePage.h"
#include "platform/os/Paths.h"

using namespace platform::com;

// Either way the caller gets a pointer that carries a reference to be released. An object with a
// count of zero hands out a counted copy instead of itself, so later changes to one do not show in
// the other.
IPennicorBridge* IPennicorBridge::share()
{
    if (count() > 0) {
        addRef();
        return this;
    }
    return clone();
}

// The members are listed by hand: one added to the class must be added here too, or the copy
// starts with its default value.
CPennicorBridge::CPennicorBridge(const CPennicorBridge& other)
    : IPennicorBridge(other),
      candidates_(other.candidates_),
      dataSource_(other.dataSource_),
      category_(other.category_),
      partGroup_(other.partGroup_),
      partType_(other.partType_),
      pendingSearch_(other.pendingSearch_),
      answers_(other.answers_)
{
}

IPennicorBridge* CPennicorBridge::clone()
{
    // A failed allocation gives null, not an exception, so the caller must check the result. The
    // reference taken here belongs to the caller.
    auto* copy = new (std::nothrow) CPennicorBridge(*this);
    if (copy)
        copy->addRef();
    return copy;
}

HRESULT CPennicorBridge::initialize() { return dataSource_.Open(); }

HRESULT CPennicorBridge::ReleaseDate(std::u16string& text) { return dataSource_.ReleaseDate(text); }

HRESULT CPennicorBridge::getSuppliers(std::vector<std::u16string>& names)
{
    return dataSource_.Suppliers(names);
}

HRESULT CPennicorBridge::getSupplier(std::u16string& name) { return dataSource_.GetSupplier(name); }

HRESULT CPennicorBridge::setSupplier(const std::u16string& name)
{
    return dataSource_.SetSupplier(name);
}

HRESULT CPennicorBridge::getVehicleId(std::int32_t* id)
{
    if (!id)
        return E_POINTER;
    *id = vehicle_.vehicleId();
    return S_OK;
}

HRESULT CPennicorBridge::getVehicleText(std::u16string& text)
{
    text = vehicle_.text();
    return S_OK;
}

HRESULT CPennicorBridge::hasEngine(bool* result)
{
    if (!result)
        return E_POINTER;
    *result = vehicle_.hasEngine();
    return S_OK;
}

HRESULT CPennicorBridge::notImplemented(void*) { return E_NOTIMPL; }

namespace {

using qscatalog::numberOf;

// A new element of class T, or E_OUTOFMEMORY.
template <class T>
HRESULT create(ComPtr<ComObject<T>>& element)
{
    element = makeObject<T>();
    return element ? S_OK : E_OUTOFMEMORY;
}

// Creates an element, fills it and hands it out; a failure of either step hands out nothing.
template <class T, class Fill>
HRESULT fillAndHandOut(ICatalogElement** out, Fill fill)
{
    // The smart pointer owns the element until it is handed out, so an early return on a failed
    // fill releases it and leaves the caller's pointer as it was.
    ComPtr<ComObject<T>> element;
    if (HRESULT hr = create(element); FAILED(hr))
        return hr;
    if (HRESULT hr = fill(*element); FAILED(hr))
        return hr;
    return handOutElement(element, out);
}

std::string lowerTrimmed(std::string text)
{
    // The cast to unsigned char is needed because std::isspace is undefined for negative values,
    // which accented characters have where char is signed.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(static_cast<unsigned char>(text[first])))
        ++first;
    text.erase(0, first);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

HRESULT CPennicorBridge::AAIAVehicle(std::int32_t id, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // Only 0 to count - 1 names a pending candidate; any other value is an AAIA id.
    if (id >= 0 && static_cast<std::size_t>(id) < candidates_.count()) {
        // The candidate already carries year, make, model and engine, so the year-to-engine
        // questions are skipped. If a search was waiting for a vehicle, it is resumed; otherwise
        // the part categories come next.
        const VehicleCandidate& c = candidates_[static_cast<std::size_t>(id)];
        vehicle_.setAaiaCode(c.aaiaCode);
        vehicle_.setYear(c.year, c.yearText);
        vehicle_.setMake(c.make, c.makeText);
        vehicle_.setModel(c.model, c.modelText);
        vehicle_.setEngine(c.engine, c.engineText);
        return pendingSearch_.empty() ? getPartGroups(element)
                                      : getPartTypes(pendingSearch_, element);
    }
    // The code is stored first because selectYear and the steps after it read it back from
    // vehicle_ to narrow their queries.
    vehicle_.setAaiaCode(id);
    CPennicorDataSource::Pairs years;
    if (HRESULT hr = dataSource_.Years(id, years); FAILED(hr))
        return hr;
    // In each row the text comes first and the id second. A single year needs no choice, and the
    // call continues with the makes of that year.
    if (years.size() == 1)
        return selectYear(numberOf(years[0][1]), years[0][0], element);
    // An AAIA id is expected to give exactly one year. With none or several, the rows are replaced
    // by a single notice; id 0 stands for choosing by hand and keeps the full list.
    if (id != 0)
        years = {{u"-1001", u"Unable to map AAIA ID"}};
    return fillAndHandOut<CVehicleYears>(
        element, [&](CVehicleYears& e) { return e.fill(this, years); });
}

HRESULT CPennicorBridge::selectYear(std::int32_t id, const std::u16string& text,
                                    ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // The year must be in vehicle_ before a single make is passed on, since selectMake reads
    // yearId() from there for its model query.
    vehicle_.setYear(id, text);
    CPennicorDataSource::Triples makes;
    dataSource_.Makes(vehicle_.aaiaCode(), id, makes);  // whatever rows came are used
    if (makes.size() == 1)
        return selectMake(numberOf(makes[0][1]), makes[0][0], element);
    return fillAndHandOut<CVehicleMakes>(element,
                                         [&](CVehicleMakes& e) { return e.fill(this, makes); });
}

HRESULT CPennicorBridge::selectMake(std::int32_t id, const std::u16string& text,
                                    ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    vehicle_.setMake(id, text);
    CPennicorDataSource::Pairs models;
    if (HRESULT hr = dataSource_.Models(vehicle_.aaiaCode(), vehicle_.yearId(), id, models);
        FAILED(hr))
        return hr;
    if (models.size() == 1)
        return selectModel(numberOf(models[0][1]), models[0][0], element);
    // Without an AAIA code the user picks a model from the list. With one, the models are expanded
    // below into complete vehicles, engine included.
    if (vehicle_.aaiaCode() == 0)
        return fillAndHandOut<CVehicleModels>(
            element, [&](CVehicleModels& e) { return e.fill(this, models); });

    // Every model and engine of the make under the AAIA code.
    ComPtr<ComObject<CVehicleMappingAAIA>> listing;
    if (HRESULT hr = create(listing); FAILED(hr))
        return hr;
    std::vector<CVehicleInfo> listed;
    for (const auto& model : models) {
        // Works on a copy so that trying out models and engines does not disturb the current
        // vehicle. The year and make already chosen are carried over.
        CVehicleInfo copy = vehicle_;
        copy.setEngine(0, {});
        CPennicorDataSource::Pairs engines;
        dataSource_.Engines(copy.aaiaCode(), copy.yearId(), copy.makeId(), numberOf(model[1]),
                            engines);  // whatever rows came are used
        for (const auto& engine : engines) {
            // The model is set inside the engine loop, so a model for which no engine rows came
            // adds nothing to the listing.
            copy.setModel(numberOf(model[1]), model[0]);
            copy.setEngine(numberOf(engine[1]), engine[0]);
            if (HRESULT hr = listing->addVehicle(copy.vehicleId(), copy.text()); FAILED(hr))
                return hr;
            listed.push_back(copy);
        }
    }
    // One vehicle: it becomes the current one (the listed vehicle's model and engine, not
    // those of the rows read last).
    if (listed.size() == 1) {
        // With none or several vehicles vehicle_ keeps its model and engine, and the choice is
        // left to the user of the listing.
        vehicle_.setModel(listed[0].modelId(), listed[0].modelText());
        vehicle_.setEngine(listed[0].engineId(), listed[0].engineText());
    }
    return handOutElement(listing, element);
}

HRESULT CPennicorBridge::selectModel(std::int32_t id, const std::u16string& text,
                                     ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // The model must be stored before the id and the description are read, as both are derived
    // from vehicle_. The engine is not asked for here; getPartTypes does that once parts are
    // wanted.
    vehicle_.setModel(id, text);
    std::int32_t vehicleId = 0;
    std::u16string description;
    if (HRESULT hr = getVehicleId(&vehicleId); FAILED(hr))
        return hr;
    if (HRESULT hr = getVehicleText(description); FAILED(hr))
        return hr;
    return fillAndHandOut<CVehicleMapping>(
        element, [&](CVehicleMapping& e) { return e.fill(this, vehicleId, description); });
}

HRESULT CPennicorBridge::getEngines(ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    CPennicorDataSource::Pairs engines;
    if (HRESULT hr = dataSource_.Engines(vehicle_.aaiaCode(), vehicle_.yearId(),
                                         vehicle_.makeId(), vehicle_.modelId(), engines);
        FAILED(hr))
        return hr;
    // A single engine is selected at once, which leads through selectEngine back to getPartTypes.
    // That circle ends only if vehicle_.hasEngine() is true after setEngine.
    if (engines.size() == 1)
        return selectEngine(numberOf(engines[0][1]), engines[0][0], element);
    return fillAndHandOut<CVehicleEngines>(
        element, [&](CVehicleEngines& e) { return e.fill(this, engines); });
}

HRESULT CPennicorBridge::selectEngine(std::int32_t id, const std::u16string& text,
                                      ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    vehicle_.setEngine(id, text);
    // Takes up the request that was put off for lack of an engine; an empty pendingSearch_ means
    // the list of the current part group. The text is cleared only after success, so that after a
    // failure the engine can be chosen again without losing the search.
    if (HRESULT hr = getPartTypes(pendingSearch_, element); FAILED(hr))
        return hr;
    pendingSearch_.clear();
    return S_OK;
}

HRESULT CPennicorBridge::selectCandidate(std::int32_t value, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // With no candidates pending the value is ignored, and the categories are listed for the
    // current vehicle.
    if (candidates_.count() > 0) {
        // Only 0 to count - 1 is an index; any other value is a sequence number.
        std::int32_t index = value >= 0 && static_cast<std::size_t>(value) < candidates_.count()
                                 ? value
                                 : candidates_.indexOfSequence(value);
        // With three candidates, 2 is taken as an index, while 7 is looked up as a sequence number
        // and gives this error if no candidate has it.
        if (index < 0)
            return DISP_E_BADINDEX;
        const VehicleCandidate c = candidates_[static_cast<std::size_t>(index)];
        vehicle_.setYear(c.year, c.yearText);
        vehicle_.setMake(c.make, c.makeText);
        vehicle_.setModel(c.model, c.modelText);
        vehicle_.setEngine(c.engine, c.engineText);
        // The choice is made, so the list is dropped; left in place, it would make AAIAVehicle
        // read small ids as candidate indexes.
        candidates_.clear();
    }
    return getPartGroups(element);
}

HRESULT CPennicorBridge::getPartGroups(ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // The element handed out lists categories; the groups of one category follow from
    // selectCategory.
    CPennicorDataSource::Pairs categories;
    if (HRESULT hr = dataSource_.Categories(categories); FAILED(hr))
        return hr;
    return fillAndHandOut<CPartCategories>(
        element, [&](CPartCategories& e) { return e.fill(this, categories); });
}

HRESULT CPennicorBridge::selectCategory(std::int32_t id, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    category_ = id;
    CPennicorDataSource::Triples groups;
    if (HRESULT hr = dataSource_.PartGroups(id, groups); FAILED(hr))
        return hr;
    return fillAndHandOut<CPartGroups>(element,
                                       [&](CPartGroups& e) { return e.fill(this, groups); });
}

HRESULT CPennicorBridge::selectPartGroup(std::int32_t id, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    // The group must be stored first, because getPartTypes reads it from partGroup_ when there is
    // no search text.
    partGroup_ = id;
    return getGroupPartTypes(element);
}

HRESULT CPennicorBridge::getGroupPartTypes(ICatalogElement** element)
{
    return getPartTypes(std::u16string(), element);
}

HRESULT CPennicorBridge::getPartTypes(const std::u16string& search, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // Parts are listed only for a vehicle with an engine. The search is put aside, an empty one
    // too, so that an older text cannot come back, and selectEngine takes it up again.
    if (!vehicle_.hasEngine()) {
        pendingSearch_ = search;
        return getEngines(element);
    }
    CPennicorDataSource::Quads rows;
    // A search text is looked up by itself, without the vehicle or the group; an empty one lists
    // the components of the vehicle's current group.
    HRESULT hr = search.empty() ? dataSource_.Components(vehicle_, partGroup_, rows)
                                : dataSource_.Components(search, rows);
    // After a failure the first cell, if there is one, is shown as the message. If the message
    // element can be built the method returns S_OK, so success alone does not mean that components
    // were found.
    if (FAILED(hr))
        return makeMessage(hr, rows.empty() ? nullptr : &rows[0][0], element);
    return fillAndHandOut<CComponents>(element, [&](CComponents& e) { return e.fill(this, rows); });
}

HRESULT CPennicorBridge::selectComponent(const std::u16string& partType, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    // A newly chosen part type starts a new round of questions, so the answers recorded for the
    // previous one are dropped.
    partType_ = partType;
    return getPartsOrConditions(element, true);
}

HRESULT CPennicorBridge::answerQuestion(std::int32_t answer, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    // Here -1001 marks all answers 'D' and -1002 marks all 'N'. Otherwise the matching value gets
    // 'Y' and the others 'N': with 11, 12 and 13 recorded, an answer of 12 gives N, Y, N.
    for (auto& [value, state] : answers_)
        state = answer == -1001 ? u'D' : answer == -1002 ? u'N' : value == answer ? u'Y' : u'N';
    return getPartsOrConditions(element, false);
}

HRESULT CPennicorBridge::getPartsOrConditions(ICatalogElement** element, bool freshAnswers)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    if (freshAnswers)
        answers_.clear();
    std::vector<std::u16string> tokens;
    // The answers go along with the request, so repeating it after answerQuestion can bring either
    // parts or further questions.
    HRESULT hr = dataSource_.PartsOrConditions(vehicle_, partType_, answers_, tokens);
    if (FAILED(hr))
        return makeMessage(hr, tokens.empty() ? nullptr : &tokens[0], element);
    // Success without tokens returns a success code and a null element, so callers must check the
    // pointer too.
    if (tokens.empty())
        return hr;
    // As the first token "SR" announces questions; it is not the record kind of the same spelling,
    // which can occur only after "PD".
    if (tokens[0] == u"SR")
        return makeQuestions(std::move(tokens), element);
    if (tokens[0] != u"PD")
        return E_UNEXPECTED;
    PartTokens queue(tokens.begin() + 1, tokens.end());
    PennicorPartRecords records;
    // If one record fails, the whole answer is given up: the records parsed before it are local
    // and go with it.
    if (HRESULT parsed = records.parse(queue); FAILED(parsed))
        return parsed;
    return fillAndHandOut<CPartLines>(
        element, [&](CPartLines& e) { return e.fill(this, records.records); });
}

HRESULT CPennicorBridge::makeQuestions(std::vector<std::u16string> tokens,
                                       ICatalogElement** element)
{
    ComPtr<ComObject<CConditions>> questions;
    if (HRESULT hr = create(questions); FAILED(hr))
        return hr;
    std::deque<std::u16string> queue(tokens.begin(), tokens.end());
    // Needs at least one token; getPartsOrConditions has already found "SR" at the front.
    queue.pop_front();  // "SR"
    std::u16string kind;
    if (!queue.empty()) {
        kind = queue.front();
        queue.pop_front();
    }
    // Records the answer's value (a positive one) and lists it.
    auto add = [&](const std::u16string& text, const std::u16string& value) {
        // The fixed entries -1, -1001 and -1002 are not recorded, as they name no answer of the
        // supplier. The blank state means not answered yet, and answerQuestion replaces it.
        if (std::int32_t v = numberOf(value); v > 0)
            answers_.emplace_back(v, u' ');
        return questions->addAnswer(this, text, value);
    };
    auto addAll = [&](std::initializer_list<std::pair<std::u16string, std::u16string>> list) {
        for (const auto& [text, value] : list)
            if (HRESULT hr = add(text, value); FAILED(hr))
                return hr;
        return S_OK;
    };
    const bool yesOrNo = kind == u"BO";
    // Text and value alternate, and a text shorter than three characters ends the list, with
    // whatever follows it left unread. A last text without a value is added with an empty one.
    while (!queue.empty() && queue.front().size() >= 3) {
        std::u16string text = queue.front();
        queue.pop_front();
        std::u16string value;
        if (!queue.empty()) {
            value = queue.front();
            queue.pop_front();
        }
        // In a "BO" question each pair is a question of its own: "Turbo" with "41" gives the
        // heading with -1, "Yes" with 41, "No" with -1002 and "Show All" with -1001. In the other
        // kinds a pair is just one answer, and the common choices follow once after the loop.
        HRESULT hr = yesOrNo ? addAll({{text, u"-1"},
                                       {u"Yes", value},
                                       {u"No", u"-1002"},
                                       {u"Show All", u"-1001"}})
                             : add(text, value);
        if (FAILED(hr))
            return hr;
    }
    if (!yesOrNo)
        if (HRESULT hr = addAll({{u"Show All", u"-1001"}, {u"None of the above", u"-1002"}});
            FAILED(hr))
            return hr;
    // Handed out only once every answer is in.
    return handOutElement(questions, element);
}

// Turns a failure into an element the user can read, with the supplier's text if there is one. It
// returns S_OK once the notice is handed out, so the original code survives only in the fixed
// text.
HRESULT CPennicorBridge::makeMessage(HRESULT failure, const std::u16string* text,
                                     ICatalogElement** element)
{
    std::u16string message;
    if (text && !text->empty()) {
        message = *text;
    } else {
        char fixed[96];
        // The cast prints the code as eight unsigned hex digits, so E_FAIL appears as 0x80004005.
        std::snprintf(fixed, sizeof fixed, "The catalog supplier's server failed (0x%08X).",
                      static_cast<unsigned>(failure));
        message = platform::utf8ToUtf16(fixed);
    }
    ComPtr<ComObject<CConditions>> notice;
    if (HRESULT hr = create(notice); FAILED(hr))
        return hr;
    if (HRESULT hr = notice->addAnswer(this, message, u"-1"); FAILED(hr))
        return hr;
    if (HRESULT hr = handOutElement(notice, element); FAILED(hr))
        return hr;
    return S_OK;
}

HRESULT CPennicorBridge::configurations(ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    ComPtr<ComObject<CLineFilterConfigurations>> list;
    if (HRESULT hr = create(list); FAILED(hr))
        return hr;
    list->fill(this);  // a failing supplier list leaves the list empty
    return handOutElement(list, element);
}

// Vehicle mapping between the car file and the catalog.

HRESULT CPennicorBridge::Vehicle(std::int32_t carId, ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    if (carId == 0)
        return AAIAVehicle(0, element);
    return vehicleForCarIds({carId}, element);
}

HRESULT CPennicorBridge::vehicleForCarIds(std::vector<std::int32_t> carIds,
                                          ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    if (carIds.empty())
        return AAIAVehicle(0, element);
    // Candidates of an earlier call must go first, or the indexes given out below would count them
    // too.
    candidates_.clear();
    for (std::int32_t carId : carIds)
        if (HRESULT hr = candidates_.addForCarId(dataSource_, carId); FAILED(hr))
            return hr;
    // The list is known to be empty here, so 0 cannot be taken for a candidate index and starts
    // the choice by year.
    if (candidates_.count() == 0)
        return AAIAVehicle(0, element);
    // The candidates stay in candidates_ after this call, because the next choice refers to them
    // by index or sequence number.
    return fillAndHandOut<CVehicleMapping>(element, [&](CVehicleMapping& e) {
        return e.fillCandidates(this, candidates_.list());
    });
}

// Compares loosely, from the full name down to its first word. Only name is lower-cased here;
// target must arrive in lower case. An empty target matches any name, since each string contains
// the empty one.
bool CPennicorBridge::matchSupplierModelName(std::string name, const std::string& target)
{
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "chevy truck" && target == "chevrolet truck")
        return true;
    if (name == target || contains(name, target) || contains(target, name))
        return true;
    // Joins a separate "f" to its number, so that "f 150 pickup" becomes "f150 pickup" and its
    // first word can match the target "f150".
    if (name.size() >= 2 && name[0] == 'f' && name[1] == ' ')
        name.erase(1, 1);
    // A shared series number is enough, whatever else differs: "c10 pickup" matches "k10 blazer".
    for (const char* series : {"10", "20", "30", "1500", "2500", "3500"})
        if (contains(target, series) && contains(name, series))
            return true;
    // As a last resort the first word stands for the name: "ranger 2wd" matches "ranger xlt"
    // through "ranger".
    if (std::size_t space = name.find(' '); space != std::string::npos) {
        name.resize(space);
        return contains(name, target) || contains(target, name);
    }
    return false;
}

std::string CPennicorBridge::getInstallFolder()
{
    // The value must fit in 255 characters and its terminator.
    std::optional<std::string> folder = kez::installationPathValue(256);
    return folder && !folder->empty() ? *folder : std::string("c:\\brimoltw");
}

HRESULT CPennicorBridge::getBRIMOLTId(ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    *element = nullptr;
    // The names of make and model are the search keys below, so a vehicle chosen only in part is
    // refused. The engine is not needed, as all engines of the matching models are listed.
    if (vehicle_.yearId() == 0 || vehicle_.makeId() == 0 || vehicle_.modelId() == 0)
        return E_INVALIDARG;
    kez::CarDb cars(platform::joinPath(getInstallFolder(), "brimolt.car"));
    const std::int32_t year = vehicle_.yearId();
    std::vector<kez::CarRow> makes, models;
    try {
        makes = cars.makes(year);
    } catch (const kez::CarDbErr&) {
        return E_FAIL;
    }
    // Brought to the form matchSupplierModelName expects, and to code page 1252, in which the car
    // file's names are held.
    const std::string makeTarget = lowerTrimmed(platform::utf16ToCp1252(vehicle_.makeText()));
    std::erase_if(makes, [&](const kez::CarRow& row) {
        return !matchSupplierModelName(row.name, makeTarget);
    });
    // An unknown make is no failure: the caller gets S_OK with a null element.
    if (makes.empty())
        return S_OK;
    // The match is loose, so several makes may remain. For "chevrolet" the rows "Chevrolet Truck"
    // and "Chevrolet" both fit; the first is not equal to the target, so the second is taken. The
    // reference points into makes, which must not change from here on.
    const kez::CarRow& make =
        makes.size() > 1 && lowerTrimmed(makes[0].name) != makeTarget ? makes[1] : makes[0];

    std::string modelTarget = lowerTrimmed(platform::utf16ToCp1252(vehicle_.modelText()));
    // For this make, "325i / 325is" is cut to "325i": the '/' is at 5, and the blank ahead of it
    // goes too. An empty result matches all models of the make.
    if (trimmedVehicleText(vehicle_.makeText()) == u"BMW") {
        // Cut before the character ahead of the first '/'; a '/' first leaves nothing.
        if (std::size_t slash = modelTarget.find('/'); slash != std::string::npos)
            modelTarget.resize(slash == 0 ? 0 : slash - 1);
    }
    try {
        models = cars.models(year, make.id);
    } catch (const kez::CarDbErr&) {
        return E_FAIL;
    }
    std::vector<kez::CarRow> fitting;
    std::copy_if(models.begin(), models.end(), std::back_inserter(fitting),
                 [&](const kez::CarRow& row) {
                     return matchSupplierModelName(row.name, modelTarget);
                 });
    // If no model name fits, all models of the make stay in, so the user can still choose by hand.
    if (!fitting.empty())
        models = std::move(fitting);

    std::vector<CVehicleInfo> vehicles;
    for (const kez::CarRow& model : models) {
        // The try block is inside the loop so that a read failure costs only this model; the
        // engines already added from it stay in the list.
        try {
            for (const kez::CarRow& engine : cars.engines(year, make.id, model.id)) {
                // The ids of make, model and engine are those of the car file, not the catalog's,
                // and only the year text is taken over from the current vehicle.
                CVehicleInfo v;
                v.setCarId(cars.engineName(year, make.id, model.id, engine.id));
                v.setYear(year, vehicle_.yearText());
                v.setMake(make.id, platform::cp1252ToUtf16(make.name));
                v.setModel(model.id, platform::cp1252ToUtf16(model.name));
                v.setEngine(engine.id, platform::cp1252ToUtf16(engine.name));
                vehicles.push_back(std::move(v));
            }
        } catch (const kez::CarDbErr&) {
            // the rest of this model is skipped
        }
    }
    return makeBrimoltMapping(std::move(vehicles), element);
}

HRESULT CPennicorBridge::makeBrimoltMapping(std::vector<CVehicleInfo> vehicles,
                                            ICatalogElement** element)
{
    if (!element)
        return E_POINTER;
    // Without any match the user is led to the choice by AAIAVehicle(0), just as Vehicle does for
    // car id 0.
    if (vehicles.empty())
        return AAIAVehicle(0, element);
    return fillAndHandOut<CVehicleMappingBR>(
        element, [&](CVehicleMappingBR& e) { return e.fill(this, std::move(vehicles)); });
}
