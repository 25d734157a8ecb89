#pragma once
// A small parts catalog for the parent firm's servers in one process: two model years, two makes
// and one model each, three part groups and their categories, car ids and AAIA codes mapped to
// supplier vehicles, the buyers guide and the specifications, line-filter configurations; and
// the client's vehicle with qualifiers of the test's choice.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "tests/shopserver/objects/TestLineFilters.h"
#include "vehicleserver/VehicleObjects.h"

namespace kez::test {

using Entry = FilterEntry;
using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;

class TestCatalog;

// One pick list of the test catalog; put hands the chosen entry's value to `next`.
template <class Marker>
class TestElement : public platform::com::DispatchImpl<Marker> {
public:
    using Interfaces = platform::com::InterfaceList<Marker>;

    TestElement(CatalogElementType type, std::vector<Entry> entries,
                std::function<ComPtr<ICatalogElement>(LONG)> next)
        : type_(type), entries_(std::move(entries)), next_(std::move(next))
    {
    }

    HRESULT get(IDataCollection** out) override { return test::entriesOf(entries_, out); }
    HRESULT put(IQSQuery* entry, ICatalogElement** out) override
    {
        LONG value = 0;
        entry->get_value(&value);
        ComPtr<ICatalogElement> made = next_ ? next_(value) : ComPtr<ICatalogElement>();
        *out = made.detach();
        return *out ? S_OK : E_INVALIDARG;
    }
    HRESULT get_title(BSTR* out) override
    {
        *out = nullptr;
        return S_OK;
    }
    HRESULT start(IDataCollection** out) override
    {
        if (next_)
            next_(0);
        return get(out);
    }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        *out = type_;
        return S_OK;
    }

private:
    CatalogElementType type_;
    std::vector<Entry> entries_;
    std::function<ComPtr<ICatalogElement>(LONG)> next_;
};

template <class Marker>
ComPtr<ICatalogElement> element(CatalogElementType type, std::vector<Entry> entries,
                                std::function<ComPtr<ICatalogElement>(LONG)> next = {})
{
    ComPtr<Marker> made(new ComObject<TestElement<Marker>>(type, std::move(entries),
                                                           std::move(next)));
    return ComPtr<ICatalogElement>(made.get());
}

// A list of data entries (part lines, buyers-guide rows) under a title.
template <class Marker>
class DataElement : public platform::com::DispatchImpl<Marker> {
public:
    using Interfaces = platform::com::InterfaceList<Marker>;

    DataElement(CatalogElementType type, std::string title, std::vector<ComPtr<IQSData>> entries)
        : type_(type), title_(std::move(title)), entries_(std::move(entries))
    {
    }

    HRESULT get(IDataCollection** out) override
    {
        auto* list = new ComObject<CDataCollection>();
        ComPtr<IDataCollection> held(list);
        for (const auto& entry : entries_)
            list->add(entry.get());
        *out = held.detach();
        return S_OK;
    }
    HRESULT put(IQSQuery*, ICatalogElement**) override { return E_INVALIDARG; }
    HRESULT get_title(BSTR* out) override
    {
        *out = Bstr::fromAnsi(title_).detach();
        return S_OK;
    }
    HRESULT start(IDataCollection** out) override { return get(out); }
    HRESULT get_elementType(CatalogElementType* out) override
    {
        *out = type_;
        return S_OK;
    }

private:
    CatalogElementType type_;
    std::string title_;
    std::vector<ComPtr<IQSData>> entries_;
};

template <class Marker>
ComPtr<ICatalogElement> dataElement(CatalogElementType type, std::string title,
                                    std::vector<ComPtr<IQSData>> entries)
{
    ComPtr<Marker> made(
        new ComObject<DataElement<Marker>>(type, std::move(title), std::move(entries)));
    return ComPtr<ICatalogElement>(made.get());
}

inline HRESULT answerText(const std::string& text, BSTR* out)
{
    *out = Bstr::fromAnsi(text).detach();
    return S_OK;
}

struct LineFields {
    std::string partNumber, catalogName, quickNote, techNote, alternative, location;
    LONG callout = 0;
    LONG item = 0;
    long long price = 0;  // ten-thousandths
};

class TestPartLine : public platform::com::DispatchImpl<IQSPartLine> {
public:
    using Interfaces = platform::com::InterfaceList<IQSPartLine>;
    LineFields f;

    HRESULT get_CoreValue(LONG* out) override { return *out = 0, S_OK; }
    HRESULT get_CatalogName(BSTR* out) override { return answerText(f.catalogName, out); }
    HRESULT get_IsStockItem(LONG* out) override { return *out = 1, S_OK; }
    HRESULT get_PartNumber(BSTR* out) override { return answerText(f.partNumber, out); }
    HRESULT get_QuickNote(BSTR* out) override { return answerText(f.quickNote, out); }
    HRESULT get_TechNote(BSTR* out) override { return answerText(f.techNote, out); }
    HRESULT get_Price(CY* out) override { return out->int64 = f.price, S_OK; }
    HRESULT get_Warranty(BSTR* out) override { return answerText("", out); }
    HRESULT get_AlternativePartNumber(BSTR* out) override
    {
        return answerText(f.alternative, out);
    }
    HRESULT get_Item(LONG* out) override { return *out = f.item, S_OK; }
    HRESULT get_CatalogId(LONG* out) override { return *out = 31, S_OK; }
    HRESULT get_PartTypeId(LONG* out) override { return *out = 1684, S_OK; }
    HRESULT get_CatalogCode(BSTR* out) override { return answerText("BRK", out); }
    HRESULT get_Availability(LONG* out) override { return *out = 2, S_OK; }
    HRESULT get_DisplayLocation(BSTR* out) override { return answerText(f.location, out); }
    HRESULT get_Callout(LONG* out) override { return *out = f.callout, S_OK; }
};

inline ComPtr<IQSData> partLine(LineFields fields)
{
    auto* made = new ComObject<TestPartLine>();
    made->f = std::move(fields);
    return ComPtr<IQSData>(static_cast<IQSPartLine*>(made));
}

class TestGuideRow : public platform::com::DispatchImpl<IQSPBGData> {
public:
    using Interfaces = platform::com::InterfaceList<IQSPBGData>;
    std::string number;

    HRESULT get_PartNumber(BSTR* out) override { return answerText(number, out); }
    HRESULT get_ManufacturerName(BSTR* out) override { return answerText("Acme", out); }
    HRESULT get_ModelName(BSTR* out) override { return answerText("Roadster", out); }
    HRESULT get_EngineName(BSTR* out) override { return answerText("2.0L", out); }
    HRESULT get_YearRange(BSTR* out) override { return answerText("2001-2002", out); }
    HRESULT get_ApplicationNote(BSTR* out) override { return answerText("note", out); }
    HRESULT get_partType(BSTR* out) override { return answerText("Oil filter", out); }
    HRESULT get_catalog(BSTR* out) override { return answerText("Brand", out); }
    HRESULT get_Price(CY* out) override { return out->int64 = 45000, S_OK; }
    HRESULT get_POPCode(BSTR* out) override { return answerText("P", out); }
};

inline ComPtr<IQSData> guideRow(const std::string& number)
{
    auto* made = new ComObject<TestGuideRow>();
    made->number = number;
    return ComPtr<IQSData>(static_cast<IQSPBGData*>(made));
}

// A catalog of two model years, two makes and one model each, three part groups and their
// categories, and car ids 7 (one vehicle, 12 with extra 3), 8 (two vehicles) and 9 (a list of
// years). Members it does not know answer E_NOTIMPL; `stubbed` also refuses the buyers guide,
// the specifications and the store number, as the library does. With `engines`, a category
// asks the engine of a vehicle that has none yet (an id below kFirstEngineId): the engine chosen
// makes the id a hundred times larger plus the engine's, an id QSVehicle does not know (it
// answers the years). With `supplier` too, a category, or the engine chosen below it, lists part
// types, as the supplier does once the engine is known: the first asks whether the vehicle has
// rear disc brakes, whose answers list the part lines, the second lists them at once.
class TestCatalog : public platform::com::DispatchImpl<ICatalog>,
                    public platform::com::DispatchImpl<IPartsBuyersGuide> {
public:
    using Interfaces = platform::com::InterfaceList<ICatalog, IPartsBuyersGuide>;

    bool stubbed = false;
    bool failVehicle = false;
    bool engines = false;
    bool supplier = false;
    static constexpr LONG kFirstEngineId = 100000;
    LONG currentId = 0;
    std::optional<LONG> storeNumber;
    HRESULT storeResult = S_OK;
    std::string initializedPath;
    int calls = 0;
    // Entries of the last level of the part groups, of the specifications and of a part type
    // of the buyers guide, when set.
    std::vector<ComPtr<IQSData>> lines, specificationLines, guideRows;
    // The line-filter configurations, which the stubbed catalog does not offer.
    TestConfigList* configurations = new ComObject<TestConfigList>();
    ComPtr<ILineFilterConfigList> configurationsRef{configurations};

    HRESULT queryExtraInterface(REFIID riid, void** out)
    {
        if (stubbed || riid != ILineFilterConfigList::iid)
            return E_NOINTERFACE;
        configurationsRef->AddRef();
        *out = configurationsRef.get();
        return S_OK;
    }

    ComPtr<ICatalogElement> years()
    {
        return element<IVehicleYears>(VehicleYears, {{"2002", 2002}, {"2001", 2001}},
                                      [this](LONG year) { return makes(year); });
    }
    ComPtr<ICatalogElement> makes(LONG year)
    {
        return element<IVehicleMfgs>(VehicleMfgs, {{"Acme", 10}, {"Brio", 11}},
                                     [this, year](LONG make) { return models(year, make); });
    }
    ComPtr<ICatalogElement> models(LONG year, LONG make)
    {
        return element<IVehicleModels>(
            VehicleModels, {{"Roadster", 5}}, [this, year, make](LONG) {
                currentId = year * 100 + make;
                return element<IVehicleMapping>(QSVehicleMapping, {{"picked", currentId}});
            });
    }
    // The part group (1 brakes, 2 engine) and the category (3 pads, 4 rotors) last chosen. As
    // the supplier does, the catalog keeps them: the part lines an engine or a category leads to
    // are those of the last ones chosen, from whichever element the choice was made.
    LONG lastGroup = 0;
    LONG lastCategory = 0;
    // A root of this many part groups of this many categories each, when set; the category of
    // this position leads nowhere (the catalog refuses it).
    LONG wideLists = 0;
    LONG refusedCategory = 0;

    ComPtr<ICatalogElement> partGroups()
    {
        if (wideLists > 0) {
            auto numbered = [this](const std::string& name) {
                std::vector<Entry> entries;
                for (LONG i = 1; i <= wideLists; ++i)
                    entries.push_back({name + std::to_string(i), i});
                return entries;
            };
            return element<IPartGroups>(
                NavigationPartGroups, numbered("Group "), [this, numbered](LONG group) {
                    return element<IPartCategories>(
                        NavigationPartCategories,
                        numbered("Category " + std::to_string(group) + "."),
                        [this, group](LONG category) -> ComPtr<ICatalogElement> {
                            if (category == refusedCategory)
                                return {};
                            const std::string name = "Part of " + std::to_string(group) + "." +
                                                     std::to_string(category);
                            return element<IPartLines>(NavigationParts, {{name, 1}});
                        });
                });
        }
        return element<IPartGroups>(
            NavigationPartGroups, {{"Brakes", 1}, {"Engine", 2}, {"Wiper blades", -1}},
            [this](LONG group) {
                lastGroup = group;
                return element<IPartCategories>(
                    NavigationPartCategories, {{"Pads", 3}, {"Rotors", 4}}, [this](LONG category) {
                        lastCategory = category;
                        if (engines && currentId < kFirstEngineId)
                            return element<IVehicleEngines>(
                                VehicleEngines, {{"2.0L", 1}, {"2.4L", 2}}, [this](LONG engine) {
                                    // Another engine chosen replaces the one chosen before.
                                    const LONG without = currentId < kFirstEngineId
                                                             ? currentId
                                                             : currentId / 100;
                                    currentId = without * 100 + engine;
                                    return supplier ? partTypes() : partLines();
                                });
                        return supplier ? partTypes() : partLines();
                    });
            });
    }
    // The part type and the answer last chosen (0: none): as the supplier does, the catalog
    // keeps them, and an answer lists the lines of the part type last chosen, from whichever
    // element the choice was made.
    std::string lastPartType;
    LONG lastAnswer = 0;

    // The part types of the group and the category last chosen.
    ComPtr<ICatalogElement> partTypes()
    {
        const std::string name = (lastGroup == 1 ? "Brakes " : "Engine ") +
                                 std::string(lastCategory == 3 ? "pads" : "rotors");
        const std::vector<Entry> types{{name + " part", 1}, {name + " kit", 2}};
        return element<IComponents>(NavigationPartTypes, types, [this, types](LONG type) {
            lastPartType = types.at(static_cast<std::size_t>(type - 1)).text;
            lastAnswer = 0;
            if (type == 2)
                return supplierLines();
            return element<IConditions>(NavigationAppQuestions,
                                        {{"Does the vehicle have rear disc brakes?", -1},
                                         {"Yes", 101},
                                         {"No", -1002},
                                         {"Show All", -1001}},
                                        [this](LONG answer) {
                                            lastAnswer = answer;
                                            return supplierLines();
                                        });
        });
    }
    // The lines of the part type last chosen, for the answer and the engine.
    ComPtr<ICatalogElement> supplierLines()
    {
        std::string text = lastPartType;
        text += lastAnswer == 101     ? " with rear discs"
                : lastAnswer == -1002 ? " without rear discs"
                : lastAnswer == -1001 ? " for all"
                                      : "";
        text += currentId >= kFirstEngineId ? ", engine " + std::to_string(currentId % 100)
                                            : ", any engine";
        return element<IPartLines>(NavigationParts, {{text, -1}});
    }
    ComPtr<ICatalogElement> partLines()
    {
        if (!lines.empty())
            return dataElement<IPartLines>(NavigationParts, "Brake pads", lines);
        // Named after the group and the category last chosen, whichever element chose.
        const std::string group = lastGroup == 1 ? "Brakes" : "Engine";
        const std::string category = lastCategory == 3 ? "pads" : "rotors";
        return element<IPartLines>(NavigationParts, {{group + " " + category, -1}});
    }

    HRESULT get_Vehicle(LONG carId, ICatalogElement** out) override
    {
        ++calls;
        ComPtr<ICatalogElement> made;
        if (carId == 7)
            made = element<IVehicleMapping>(QSVehicleMapping, {{"one", 12, 3}});
        else if (carId == 8)
            // The vehicle picked becomes the current one.
            made = element<IVehicleMapping>(
                QSVehicleMapping, {{"first", 12, 1}, {"second", 13}}, [this](LONG value) {
                    currentId = value == 12 ? 1201 : value;
                    return element<IVehicleMapping>(QSVehicleMapping, {{"picked", currentId}});
                });
        else if (carId == 9)
            made = years();
        else
            return E_FAIL;
        *out = made.detach();
        return S_OK;
    }
    HRESULT initialize(BSTR path, LONG, LONG) override
    {
        initializedPath = platform::com::bstrToAnsi(path);
        return S_OK;
    }
    HRESULT getQSVehicleInfo(LONG* id, BSTR* text) override
    {
        ++calls;
        if (failVehicle)
            return E_FAIL;
        *id = currentId;
        *text = Bstr::fromAnsi("Vehicle " + std::to_string(currentId)).detach();
        return S_OK;
    }
    HRESULT getPartGroups(ICatalogElement** out) override
    {
        *out = partGroups().detach();
        return S_OK;
    }
    HRESULT getPartTypes(BSTR, ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT getPartTypeBySearch(BSTR term, ICatalogElement** out) override
    {
        *out = element<IPartCategories>(NavigationPartTypes, {{platform::com::bstrToAnsi(term), 30}}).detach();
        return S_OK;
    }
    HRESULT getBRIMOLTId(ICatalogElement**) override { return E_NOTIMPL; }
    HRESULT get_stockIndicatorFlag(LONG*) override { return E_NOTIMPL; }
    HRESULT get_ReleaseDate(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ReleaseVersion(LONG*) override { return E_NOTIMPL; }
    HRESULT get_QSVehicle(LONG id, ICatalogElement** out) override
    {
        ++calls;
        if (id == 0 || (engines && id >= kFirstEngineId)) {
            *out = years().detach();
            return S_OK;
        }
        *out = element<IVehicleMapping>(QSVehicleMapping, {}, [this, id](LONG) {
                   currentId = id;
                   return ComPtr<ICatalogElement>();
               }).detach();
        return S_OK;
    }
    HRESULT put_storeNumber(LONG value) override
    {
        if (stubbed)
            return E_NOTIMPL;
        if (SUCCEEDED(storeResult))
            storeNumber = value;
        return storeResult;
    }
    HRESULT get_storeNumber(LONG*) override { return E_NOTIMPL; }
    HRESULT get_AAIAVehicle(LONG code, ICatalogElement** out) override
    {
        ++calls;
        if (code != 55)
            return E_FAIL;
        *out = element<IQSAAIAVehicleMapping>(AAIAVehicleMapping, {{"aaia", 77}}).detach();
        return S_OK;
    }
    HRESULT getSpecifications(ICatalogElement** out) override
    {
        if (stubbed)
            return E_NOTIMPL;
        *out = specificationLines.empty()
                   ? element<IComponents>(::SpecificationData, {{"Capacities", 1}}).detach()
                   : dataElement<IComponents>(::SpecificationData, "Capacities",
                                              specificationLines)
                         .detach();
        return S_OK;
    }
    HRESULT get_AllowImages(signed char*) override { return E_NOTIMPL; }
    HRESULT put_AllowImages(signed char) override { return S_OK; }
    HRESULT ResetAppQuestionStore() override { return S_OK; }
    HRESULT get_CatalogPickList(BSTR, IDataCollection**) override { return E_NOTIMPL; }
    HRESULT CheckStoreID(LONG, LONG*) override { return E_NOTIMPL; }

    HRESULT getPBGPartTypes(ICatalogElement** out) override
    {
        if (stubbed)
            return E_NOTIMPL;
        // Choosing a part type selects a vehicle of the catalog's own.
        *out = element<IPartCategories>(PBG_PartTypes, {{"Filters", 1}, {"Belts", 2}},
                                        [this](LONG) {
                                            currentId = 99;
                                            if (!guideRows.empty())
                                                return dataElement<IPartCategories>(
                                                    PBG_Parts, "Filters", guideRows);
                                            return element<IPartCategories>(PBG_Catalogs,
                                                                            {{"Brand", 1}});
                                        })
                   .detach();
        return S_OK;
    }
    HRESULT getPBGCatalogs(ICatalogElement** out) override
    {
        if (stubbed)
            return E_NOTIMPL;
        *out = element<IPartCategories>(PBG_Catalogs, {{"Brand", 1}, {"Other brand", 2}})
                   .detach();
        return S_OK;
    }
    HRESULT getPBGPartNumbers(BSTR number, ICatalogElement** out) override
    {
        if (stubbed)
            return E_NOTIMPL;
        *out = element<IPartCategories>(PBG_PartNumbers,
                                        {{"number " + platform::com::bstrToAnsi(number), 1}})
                   .detach();
        return S_OK;
    }
};

inline ComPtr<vehicleserver::IiSHOPVehicle> vehicleWith(
    std::vector<std::pair<const char*, std::string>> qualifiers, LONG aaiaCode = 0)
{
    auto* made = new ComObject<vehicleserver::CVehicle>();
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle(static_cast<vehicleserver::IiSHOPVehicle*>(made));
    EXPECT_EQ(made->finalConstruct(), S_OK);
    if (aaiaCode)
        vehicle->put_AAIAVehicleID(aaiaCode);
    ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> set;
    vehicle->get_Qualifiers(set.out());
    for (const auto& [type, value] : qualifiers) {
        const std::string typeText = type;
        // "BRIMOLTVehicle:VehicleID" names another flavour's qualifier.
        const auto colon = typeText.find(':');
        const std::string name = colon == std::string::npos ? "QSVehicle" : typeText.substr(0, colon);
        const std::string kind = colon == std::string::npos ? typeText : typeText.substr(colon + 1);
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        set->AddQualifier(Bstr::fromAnsi(kind), Bstr::fromAnsi(value), Bstr::fromAnsi(name),
                          Bstr::fromAnsi("test"), 1, added.out());
    }
    return vehicle;
}

}  // namespace kez::test
