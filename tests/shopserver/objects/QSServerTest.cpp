// The parent firm's servers in one process over a small test catalog: the vehicle selection
// (recorded ids, car ids and AAIA codes mapped through the catalog, year, make and model), the
// element stack that follows the navigation states, and forged items refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "catalog/pennicor/DataCollection.h"
#include "catalog/pennicor/PennicorQSCatalog.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/os/System.h"
#include "shopserver/objects/BRiShopServer.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/LineFiltering.h"
#include "shopserver/objects/QSMarkupPage.h"
#include "shopserver/objects/QSServerImpl.h"
#include "shopserver/objects/ServerClasses.h"
#include "shopserver/objects/ShopObjects.h"
#include "tests/shopserver/objects/NavigationScripts.h"
#include "tests/shopserver/objects/TestLineFilters.h"
#include "tests/shopserver/objects/TestQSCatalog.h"
#include "tests/shopserver/objects/ServerSample.h"
#include "tests/shopserver/objects/ShopServerTestSupport.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleInstallation.h"
#include "vehicleserver/VehicleObjects.h"

using namespace kez;
using namespace kez::shop;
using kez::test::thisComputer;
using kez::test::TempDir;
using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;
using kez::test::TestCatalog;
using kez::test::partLine;
using kez::test::guideRow;
using kez::test::vehicleWith;
using kez::test::LineFields;

namespace {

std::string textOf(IiSHOPNavSet* set, HRESULT (IiSHOPNavSet::*member)(BSTR*))
{
    Bstr text;
    (set->*member)(text.out());
    return text.ansi();
}

ComPtr<IiSHOPNavItem> itemAt(IiSHOPNavSet* set, LONG position)
{
    platform::com::Variant entry;
    EXPECT_EQ(set->get_Item(position, &entry), S_OK);
    ComPtr<IiSHOPNavItem> item;
    if (entry.vt == VT_DISPATCH && entry.pdispVal)
        entry.pdispVal->QueryInterface(IiSHOPNavItem::iid, item.outVoid());
    return item;
}

// A collection as "text=value" entries.
std::vector<std::string> itemsOf(IiSHOPNavSet* set)
{
    std::vector<std::string> texts;
    LONG count = 0;
    set->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IiSHOPNavItem> item = itemAt(set, i);
        Bstr text;
        LONG value = 0;
        item->get_Text(text.out());
        item->get_Value(&value);
        texts.push_back(text.ansi() + "=" + std::to_string(value));
    }
    return texts;
}

class QSServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sample_ = new TempDir;
        test::writeServerSample(*sample_, "shop");
    }
    static void TearDownTestSuite()
    {
        delete sample_;
        sample_ = nullptr;
    }

    void SetUp() override
    {
        if (const char* hive = std::getenv("KEZ_REGISTRY"))
            savedHive_ = hive;
        hive_.write("registry.reg", sample_->read("shop/registry.reg"));
        ::setenv("KEZ_REGISTRY", hive_.file("registry.reg").c_str(), 1);
        savedFolder_ = platform::fullPath(".");
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        enterInstallation();
        catalog_ = new ComObject<TestCatalog>();
        catalogRef_ = ComPtr<ICatalog>(catalog_);
    }
    void TearDown() override
    {
        catalogRef_.reset();
        SetCurrentDirectoryA(savedFolder_.c_str());
        CoUninitialize();
        if (savedHive_)
            ::setenv("KEZ_REGISTRY", savedHive_->c_str(), 1);
    }

    std::unique_ptr<iSHOPQSServerImpl> server(vehicleserver::IiSHOPVehicle* vehicle,
                                              bool repair = false)
    {
        ComPtr<ICatalog> held = catalogRef_;
        auto made = std::make_unique<iSHOPQSServerImpl>(
            CLSID_rUVIRPartsServer, repair, [held](ComPtr<ICatalog>& out) {
                out = held;
                return S_OK;
            });
        EXPECT_EQ(made->Open(2, Bstr::fromAnsi(thisComputer())), S_OK);
        EXPECT_EQ(made->SetVehicle(vehicle), S_OK);
        return made;
    }

    TestCatalog* catalog_ = nullptr;
    ComPtr<ICatalog> catalogRef_;

private:
    static inline TempDir* sample_ = nullptr;
    TempDir hive_;
    std::optional<std::string> savedHive_;
    std::string savedFolder_;
};

// What one navigation answered: the question's name and prompt, or the collection's number,
// and the items.
struct Answer {
    HRESULT result = S_OK;
    std::string question, prompt;
    LONG number = -1;
    std::vector<std::string> items;
    ComPtr<IiSHOPNavSet> collection;
};

Answer navigate(iSHOPQSServerImpl& impl)
{
    Answer answer;
    bool stored = false;
    answer.result = impl.Navigate(answer.collection.out(), &stored);
    if (!answer.collection)
        return answer;
    if (textOf(answer.collection.get(), &IiSHOPNavSet::get_Owner) == "QSVehicle") {
        answer.question = textOf(answer.collection.get(), &IiSHOPNavSet::get_Name);
        answer.prompt = textOf(answer.collection.get(), &IiSHOPNavSet::get_Description);
    } else {
        answer.collection->get_Number(&answer.number);
    }
    answer.items = itemsOf(answer.collection.get());
    return answer;
}

// Picks the item at the position of the last answer (a question's answer or a catalog entry).
void choose(iSHOPQSServerImpl& impl, const Answer& answer, LONG position)
{
    ASSERT_TRUE(answer.collection);
    EXPECT_EQ(impl.AddNavState(itemAt(answer.collection.get(), position).get()), S_OK);
}

std::string qualifierValue(vehicleserver::IiSHOPVehicle* vehicle, const char* type)
{
    ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> set;
    vehicle->get_Qualifiers(set.out());
    LONG count = 0;
    set->get_Count(&count);
    std::string found;
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant position;
        position.vt = VT_I4;
        position.lVal = i;
        ComPtr<IDispatch> entry;
        set->get_Item(position, entry.out());
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> qualifier;
        entry->QueryInterface(vehicleserver::IiSHOPVehicleQualifier::iid, qualifier.outVoid());
        Bstr name, kind, value;
        qualifier->get_Name(name.out());
        qualifier->get_Type(kind.out());
        qualifier->get_ValueText(value.out());
        if (name.ansi() == "QSVehicle" && kind.ansi() == type)
            found = value.ansi();
    }
    return found;
}

rUVIRPartsLaborDataItemList& itemListOf(IDispatch* answer)
{
    return *static_cast<rUVIRPartsLaborDataItemList*>(
        static_cast<IiSHOPPartsLaborDataItemList*>(answer));
}

std::vector<std::string> messageTexts(IiSHOPMessageSet* set)
{
    std::vector<std::string> texts;
    LONG count = 0;
    if (!set || FAILED(set->get_Count(&count)))
        return texts;
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant entry;
        set->get_Item(i, &entry);
        ComPtr<IiSHOPMessage> message;
        entry.pdispVal->QueryInterface(IiSHOPMessage::iid, message.outVoid());
        Bstr text;
        message->get_Text(text.out());
        texts.push_back(text.ansi());
    }
    return texts;
}

// Walks the part groups to the brake pads' part lines.
void walkToPartLines(iSHOPQSServerImpl& impl)
{
    Answer groups = navigate(impl);
    choose(impl, groups, 1);
    Answer categories = navigate(impl);
    choose(impl, categories, 1);
    ASSERT_EQ(navigate(impl).result, S_OK);
}

}  // namespace

TEST_F(QSServer, ResolvesRecordedIdsCarIdsAndAaiaCodes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::string>> qualifiers;
        LONG aaia;
        LONG expected;
        const char* question;
    };
    const Case cases[] = {
        {"recorded id", {{"VehicleID", "4711"}}, 0, 4711, ""},
        {"one match with extra value", {{"BRIMOLTVehicle:VehicleID", "7"}}, 0, 1203, ""},
        {"two matches", {{"BRIMOLTVehicle:VehicleID", "8"}}, 0, 0, "MultipleMatches"},
        {"picked match", {{"BRIMOLTVehicle:VehicleID", "8"}, {"MultipleMatches", "1301"}}, 0,
         1301, ""},
        {"a list of years", {{"BRIMOLTVehicle:VehicleID", "9"}}, 0, 0, "YearID"},
        {"unknown car goes on to its AAIA code", {{"BRIMOLTVehicle:VehicleID", "3"}}, 55, 7700, ""},
        {"no qualifiers", {}, 0, 0, "YearID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto vehicle = vehicleWith(c.qualifiers, c.aaia);
        auto impl = server(vehicle.get());
        const int callsBefore = catalog_->calls;
        ComPtr<IiSHOPNavSet> question;
        EXPECT_EQ(impl->qsVehicle().resolve(question), c.expected);
        EXPECT_EQ(question ? textOf(question.get(), &IiSHOPNavSet::get_Name) : "", c.question);
        if (c.expected > 0) {
            EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), std::to_string(c.expected));
        }
        if (std::string(c.name) == "recorded id") {
            EXPECT_EQ(catalog_->calls, callsBefore);
        }
    }
}

TEST_F(QSServer, AsksYearMakeAndModelAndGoesOnAfterANewOpen)
{
    auto vehicle = vehicleWith({});
    auto first = server(vehicle.get());
    Answer year = navigate(*first);
    EXPECT_EQ(year.prompt, "Select the correct year");
    EXPECT_EQ(year.items, (std::vector<std::string>{"2002=2002", "2001=2001"}));
    choose(*first, year, 2);
    Answer make = navigate(*first);
    EXPECT_EQ(make.prompt, "Select the correct make");
    choose(*first, make, 2);
    first.reset();

    // A new server object rebuilds the lists from the recorded answers.
    auto second = server(vehicle.get());
    Answer model = navigate(*second);
    ASSERT_EQ(model.result, S_OK);
    EXPECT_EQ(model.prompt, "Select the correct model");
    choose(*second, model, 1);
    Answer groups = navigate(*second);
    ASSERT_EQ(groups.result, S_OK);
    EXPECT_EQ(second->currentCarId(), 200111);
    EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), "200111");
    EXPECT_EQ(groups.items,
              (std::vector<std::string>{"Brakes=1", "Engine=2", "Wiper blades=-1"}));
}

TEST_F(QSServer, AYearFromTheProperYearQuestionGoesOnWithTheMake)
{
    auto vehicle = vehicleWith({{"BRIMOLTVehicle:VehicleID", "9"}});
    auto impl = server(vehicle.get());
    Answer year = navigate(*impl);
    EXPECT_EQ(year.prompt, "Select the proper year");
    choose(*impl, year, 1);
    Answer make = navigate(*impl);
    EXPECT_EQ(make.prompt, "Select the correct make");
}

TEST_F(QSServer, AnAnswerNoLongerListedIsAskedAgain)
{
    auto vehicle = vehicleWith({{"YearID", "1999"}});
    auto impl = server(vehicle.get());
    Answer year = navigate(*impl);
    EXPECT_EQ(year.prompt, "Select the correct year");
    choose(*impl, year, 1);
    EXPECT_EQ(navigate(*impl).prompt, "Select the correct make");
}

TEST_F(QSServer, TheStackFollowsTheNavigationStates)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    Answer root = navigate(*impl);
    ASSERT_EQ(root.result, S_OK);
    EXPECT_EQ(root.number, 0);
    EXPECT_EQ(textOf(root.collection.get(), &IiSHOPNavSet::get_Owner), "QSPartGroup");
    EXPECT_EQ(impl->stackSize(), 1u);

    choose(*impl, root, 1);
    Answer brakes = navigate(*impl);
    EXPECT_EQ(brakes.number, -1);
    EXPECT_EQ(brakes.items, (std::vector<std::string>{"Pads=1", "Rotors=2"}));
    // The recorded vehicle was selected in the catalog before listing.
    EXPECT_EQ(catalog_->currentId, 4711);

    Answer again = navigate(*impl);
    EXPECT_EQ(again.number, -1);
    EXPECT_EQ(impl->stackSize(), 2u);

    // A level's number spells the positions chosen from the root, below zero: the brakes'
    // rotors.
    choose(*impl, brakes, 2);
    EXPECT_EQ(navigate(*impl).number, -1002);
    EXPECT_EQ(impl->RemoveNavState(2), S_OK);
    EXPECT_EQ(impl->RemoveNavState(1), S_OK);
    Answer back = navigate(*impl);
    EXPECT_EQ(back.number, 0);
    EXPECT_EQ(impl->stackSize(), 1u);

    // Two states added without a navigation in between name no element.
    choose(*impl, back, 1);
    choose(*impl, back, 2);
    EXPECT_EQ(navigate(*impl).result, E_POINTER);
}

// After two states added without a navigation, the navigation fails and leaves an empty entry
// on top of the stack: every request that reads the top element answers E_POINTER (as the
// server classes turn a COM error into its HRESULT), and the next navigation goes on from the
// last state.
TEST_F(QSServer, RequestsOnAnEmptyTopEntryAnswerEPointer)
{
    auto answerOf = [](const std::function<HRESULT()>& call) {
        try {
            return call();
        } catch (const platform::com::ComError& e) {
            return e.error();
        }
    };
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    for (bool repair : {false, true}) {
        SCOPED_TRACE(repair ? "repair server" : "catalog server");
        auto impl = server(vehicle.get(), repair);
        Answer root = navigate(*impl);
        ASSERT_EQ(root.result, S_OK);
        choose(*impl, root, 1);
        choose(*impl, root, 1);
        EXPECT_EQ(navigate(*impl).result, E_POINTER);
        ComPtr<IDispatch> answer;
        EXPECT_EQ(answerOf([&] { return impl->PartsLaborData(answer.out()); }), E_POINTER);
        EXPECT_EQ(answerOf([&] { return impl->GetSpecificationData(answer.out()); }), E_POINTER);
        EXPECT_EQ(answerOf([&] { return impl->GetBuyersGuideData(answer.out()); }), E_POINTER);
        EXPECT_FALSE(answer);
        if (repair)
            continue;  // the test catalog's specifications lead nowhere
        EXPECT_EQ(navigate(*impl).result, S_OK);
        EXPECT_EQ(answerOf([&] { return impl->PartsLaborData(answer.out()); }), S_OK);
    }
}

TEST_F(QSServer, ForgedItemsAreRefused)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    struct Case {
        const char* name;
        const char* owner;
        LONG number;
        LONG value;
    };
    const Case cases[] = {
        {"parent node outside the stack", "QSPartGroup", 5, 1},
        {"value outside the collection", "QSPartGroup", 0, 9},
        {"value below the collection", "QSPartGroup", 0, 0},
        {"another owner", "BRIMOLTNavigation", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto impl = server(vehicle.get());
        ASSERT_EQ(navigate(*impl).result, S_OK);
        rUVIRNavSet* set = nullptr;
        ComPtr<IiSHOPNavSet> forged = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
        set->initialize(c.owner, "x", "x", c.number, "");
        set->addItem(c.value, "forged", "QSPartGroupQuery");
        EXPECT_EQ(impl->AddNavState(itemAt(forged.get(), 1).get()), S_OK);
        EXPECT_EQ(navigate(*impl).result, E_INVALIDARG);
    }
}

TEST_F(QSServer, RootsOfTheDocumentTypesAndTheRepairServer)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    {
        auto impl = server(vehicle.get());
        EXPECT_EQ(impl->put_PartsDocumentType(1), S_OK);
        // Buyers-guide lists need no vehicle.
        EXPECT_EQ(impl->SetVehicle(nullptr), E_POINTER);
        Answer types = navigate(*impl);
        EXPECT_EQ(types.items, (std::vector<std::string>{"Filters=1", "Belts=2"}));
        choose(*impl, types, 1);
        EXPECT_EQ(navigate(*impl).items, (std::vector<std::string>{"Brand=1"}));
        EXPECT_EQ(impl->put_PartsDocumentType(7), S_OK);
        EXPECT_EQ(navigate(*impl).result, E_POINTER);
    }
    EXPECT_EQ(navigate(*server(vehicle.get(), true)).items,
              (std::vector<std::string>{"Capacities=1"}));
    catalog_->stubbed = true;
    auto impl = server(vehicle.get());
    EXPECT_EQ(impl->put_PartsDocumentType(1), S_OK);
    EXPECT_EQ(navigate(*impl).result, E_NOTIMPL);
    EXPECT_EQ(navigate(*server(vehicle.get(), true)).result, E_NOTIMPL);
}

// Each parts document type lists its own root, the buyers-guide ones without a vehicle; the
// navigation key value is the search text of the part groups and the number of the part numbers.
TEST_F(QSServer, EachPartsDocumentTypeListsItsRoot)
{
    struct Case {
        LONG type;
        const char* key;
        bool vehicle;
        HRESULT result;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {0, "", true, S_OK, {"Brakes=1", "Engine=2", "Wiper blades=-1"}},
        {0, "wiper", true, S_OK, {"wiper=1"}},
        {0, "", false, static_cast<HRESULT>(0x80018001L), {}},
        {1, "", false, S_OK, {"Filters=1", "Belts=2"}},
        {2, "", false, S_OK, {"Brand=1", "Other brand=2"}},
        {3, "ABC-1", false, S_OK, {"number ABC-1=1"}},
        {4, "", false, E_POINTER, {}},
        {-1, "", false, E_POINTER, {}},
    };
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.key);
        auto impl = server(vehicle.get());
        if (!c.vehicle) {
            EXPECT_EQ(impl->SetVehicle(nullptr), E_POINTER);
        }
        EXPECT_EQ(impl->put_NavigationKeyValue(Bstr::fromAnsi(c.key)), S_OK);
        EXPECT_EQ(impl->put_PartsDocumentType(c.type), S_OK);
        const Answer root = navigate(*impl);
        EXPECT_EQ(root.result, c.result);
        EXPECT_EQ(root.items, c.items);
    }
}

TEST_F(QSServer, TheStoreIsRecordedThenHandedToTheCatalog)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    const char* key = "HKEY_LOCAL_MACHINE\\Software\\QSCommercial\\QSCatalog";
    platform::Registry::writeString(key, "CurrentStoreNumber", "3");
    auto store = [](LONG number) {
        rUVIRNavSet* set = nullptr;
        ComPtr<IiSHOPNavSet> made = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
        set->initialize("Stores", "Stores", "", 0, "");
        set->addItem(number, "store", "Store");
        return itemAt(made.get(), 1);
    };
    auto impl = server(vehicle.get());
    // A store the catalog refuses, for whatever reason, is answered with the catalog's error
    // and stays recorded.
    struct Case {
        const char* name;
        std::function<void()> catalog;
        LONG number;
        HRESULT result;
        const char* recorded;
    };
    const Case cases[] = {
        {"taken", [] {}, 12, S_OK, "12"},
        {"refused", [&] { catalog_->storeResult = E_FAIL; }, 14, E_FAIL, "14"},
        {"no store number taken at all", [&] { catalog_->stubbed = true; }, 15, E_NOTIMPL, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.catalog();
        EXPECT_EQ(impl->put_Store(store(c.number).get()), c.result);
        EXPECT_EQ(platform::Registry::readString(key, "CurrentStoreNumber"), c.recorded);
    }
    EXPECT_EQ(catalog_->storeNumber, 12);
}

TEST_F(QSServer, PagesOfTheCollections)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    EXPECT_EQ(impl->HTTPAnswer("NavCollection").status, 404);
    Answer root = navigate(*impl);
    ASSERT_EQ(root.result, S_OK);
    HTTPPage page = impl->HTTPAnswer("NavCollection");
    EXPECT_EQ(page.status, 200);
    // The part groups that lead on and the entry with parts, by their item ids' templates.
    const std::string golden = std::string(KEZ_QS_GOLDEN_DIR) + "/qs-part-groups.html";
    if (std::getenv("KEZ_WRITE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << page.body;
    std::ifstream stored(golden, std::ios::binary);
    EXPECT_EQ(page.body, std::string(std::istreambuf_iterator<char>(stored), {}));
    // A level's page asks the catalog nothing; an entry followed asks it, and a failure then
    // answers the error page.
    catalog_->currentId = 0;
    catalog_->failVehicle = true;
    EXPECT_EQ(impl->HTTPAnswer("NavCollection").body, page.body);
    EXPECT_EQ(impl->HTTPAnswer("NavCollection.0.1").status, 500);
}

TEST_F(QSServer, PagesNameTheirLevelsAndShowThePartLines)
{
    catalog_->lines.push_back(partLine({"BP-100", "Brand", "", "", "", "", 1, 1, 386000}));
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    ASSERT_EQ(navigate(*impl).result, S_OK);

    // A level's number is made of the positions chosen from the root, whatever was chosen
    // before: the brakes' entries lead to level -1 after the engine's as before.
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.0.2").status, 200);
    HTTPPage brakes = impl->HTTPAnswer("/NAVCOLLECTION.0.1");
    ASSERT_EQ(brakes.status, 200);
    EXPECT_NE(brakes.body.find("href=\"NavCollection.-1.1\""), std::string::npos) << brakes.body;
    HTTPPage pads = impl->HTTPAnswer("/NAVCOLLECTION.-1.1");
    ASSERT_EQ(pads.status, 200);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.0.1").body, brakes.body);
    // The brakes' page, still followed after another level was shown: the rotors.
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.0.2").status, 200);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1.2").status, 200);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1.1").body, pads.body);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1001").status, 200);
    // The page of the part lines shows them.
    for (const char* part : {"BP-100", "38.6", "Brand"})
        EXPECT_NE(pads.body.find(part), std::string::npos) << part << "\n" << pads.body;

    // A question's own text (value -1) is no link and names no page; the pages go on.
    HTTPPage root = impl->HTTPAnswer("/NAVCOLLECTION.0");
    ASSERT_EQ(root.status, 200);
    EXPECT_EQ(root.body.find("NavCollection.0.3"), std::string::npos);
    for (const char* path : {"/NAVCOLLECTION.0.3", "/NAVCOLLECTION.0.9", "/NAVCOLLECTION.-7.1",
                             "/NAVCOLLECTION.7.1", "/NAVCOLLECTION.-1.-1", "/NAVCOLLECTION.X",
                             "/PLDATA.0", "/DBNODE.1"})
        EXPECT_EQ(impl->HTTPAnswer(path).status, 404) << path;
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.0.1").body, brakes.body);
}

// A level whose positions spell the number of a vehicle question still kept (the make question
// 30000 + k and the level {30, k}) has a number of its own: each names its own page, the
// question's answers and the level's entries.
TEST_F(QSServer, ALevelAndAQuestionNeverShareANumber)
{
    catalog_->wideLists = 200;
    auto vehicle = vehicleWith({});
    auto impl = server(vehicle.get());
    Answer year = navigate(*impl);
    choose(*impl, year, 1);
    Answer make = navigate(*impl);
    ASSERT_EQ(make.prompt, "Select the correct make");
    LONG question = 0;
    ASSERT_EQ(make.collection->get_Number(&question), S_OK);
    const LONG k = question - 30000;
    ASSERT_GE(k, 1);
    ASSERT_LE(k, catalog_->wideLists) << "too many questions asked in this process";
    choose(*impl, make, 1);
    choose(*impl, navigate(*impl), 1);
    Answer root = navigate(*impl);
    ASSERT_EQ(root.result, S_OK);
    choose(*impl, root, 30);
    Answer group = navigate(*impl);
    choose(*impl, group, k);
    Answer level = navigate(*impl);
    ASSERT_EQ(level.result, S_OK);
    EXPECT_NE(level.number, question);
    EXPECT_EQ(level.number, -(30000 + k));

    const HTTPPage questionPage = impl->HTTPAnswer("/NAVCOLLECTION." + std::to_string(question));
    ASSERT_EQ(questionPage.status, 200);
    EXPECT_NE(questionPage.body.find("Brio"), std::string::npos) << questionPage.body;
    EXPECT_EQ(questionPage.body.find("Part of"), std::string::npos) << questionPage.body;
    const HTTPPage levelPage =
        impl->HTTPAnswer("/NAVCOLLECTION." + std::to_string(level.number));
    ASSERT_EQ(levelPage.status, 200);
    EXPECT_NE(levelPage.body.find("Part of 30." + std::to_string(k) + "<"), std::string::npos)
        << levelPage.body;
}

// A choice the catalog refuses answers the error page and leaves the session as it was: the
// states, the stack and the pages that name its levels.
TEST_F(QSServer, AChoiceTheCatalogRefusesLeavesTheSessionAsItWas)
{
    catalog_->wideLists = 2;
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    ASSERT_EQ(navigate(*impl).result, S_OK);
    ASSERT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.0.1").status, 200);
    const HTTPPage part = impl->HTTPAnswer("/NAVCOLLECTION.-1.2");
    ASSERT_EQ(part.status, 200);
    ASSERT_NE(part.body.find("Part of 1.2<"), std::string::npos) << part.body;
    const std::size_t stack = impl->stackSize();
    ComPtr<IiSHOPNavStateSet> states;
    ASSERT_EQ(impl->GetNavState(states.out()), S_OK);
    LONG before = 0, after = 0;
    states->get_Count(&before);

    // The part leads nowhere: the test catalog refuses it.
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1002.1").status, 500);
    EXPECT_EQ(impl->stackSize(), stack);
    states->get_Count(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1002").body, part.body);
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1.2").body, part.body);
    EXPECT_EQ(navigate(*impl).number, -1002);

    // A refused choice from a page above the last one leaves the states below that page too.
    catalog_->refusedCategory = 1;
    EXPECT_EQ(impl->HTTPAnswer("/NAVCOLLECTION.-1.1").status, 500);
    EXPECT_EQ(impl->stackSize(), stack);
    states->get_Count(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(navigate(*impl).number, -1002);
}

// Another vehicle given to the server after a clear has its own root and levels: nothing of
// the first vehicle's walk is listed, or recorded on it.
TEST_F(QSServer, AnotherVehicleAfterAClearIsWalkedForItself)
{
    auto first = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(first.get());
    walkToPartLines(*impl);
    ASSERT_EQ(catalog_->currentId, 4711);

    ASSERT_EQ(impl->ClearNavState(), S_OK);
    auto second = vehicleWith({{"VehicleID", "4712"}});
    ASSERT_EQ(impl->SetVehicle(second.get()), S_OK);
    walkToPartLines(*impl);
    EXPECT_EQ(catalog_->currentId, 4712);
    EXPECT_EQ(qualifierValue(second.get(), "VehicleID"), "4712");
    Bstr description;
    ASSERT_EQ(impl->get_VehicleDescription(description.out()), S_OK);
    EXPECT_EQ(description.ansi(), "Vehicle 4712");
}

// A level a number of three-digit groups cannot spell (a position above 999) takes a number of
// its own, which it keeps after the states are cleared: another such level takes another, and
// the first one's address still names its page.
TEST_F(QSServer, LevelsOfTheirOwnNumbersKeepThemAcrossAClear)
{
    catalog_->wideLists = 1001;
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    auto walkTo = [&](LONG position) {
        EXPECT_EQ(impl->ClearNavState(), S_OK);
        Answer root = navigate(*impl);
        choose(*impl, root, position);
        return navigate(*impl);
    };
    const Answer first = walkTo(1001);
    const Answer second = walkTo(1000);
    ASSERT_EQ(first.result, S_OK);
    ASSERT_EQ(second.result, S_OK);
    EXPECT_LT(first.number, -999999999);
    EXPECT_LT(second.number, -999999999);
    EXPECT_NE(first.number, second.number);
    const HTTPPage page = impl->HTTPAnswer("/NAVCOLLECTION." + std::to_string(first.number));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Category 1001.1<"), std::string::npos) << page.body;
    // Its entry followed on a page moves the navigation there, the first level's entry being
    // past what three-digit groups spell.
    const HTTPPage part =
        impl->HTTPAnswer("/NAVCOLLECTION." + std::to_string(first.number) + ".1");
    ASSERT_EQ(part.status, 200);
    EXPECT_NE(part.body.find("Part of 1001.1<"), std::string::npos) << part.body;
    const Answer there = navigate(*impl);
    EXPECT_EQ(there.items, (std::vector<std::string>{"Part of 1001.1=1"}));
    ASSERT_EQ(impl->RemoveNavState(-1), S_OK);
    EXPECT_EQ(navigate(*impl).number, first.number);
}

// Another vehicle set while the navigation stands on a level of a number of its own: the
// collections handed out keep naming the levels they list, so that a choice from them goes on.
TEST_F(QSServer, AnotherVehicleLeavesTheNumbersOfTheCollectionsHandedOut)
{
    catalog_->wideLists = 1001;
    auto first = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(first.get());
    Answer level;
    for (LONG position : {1000, 1001}) {
        ASSERT_EQ(impl->ClearNavState(), S_OK);
        Answer root = navigate(*impl);
        choose(*impl, root, position);
        level = navigate(*impl);
        ASSERT_EQ(level.result, S_OK);
    }
    EXPECT_EQ(level.number, -1000000001);
    auto second = vehicleWith({{"VehicleID", "4711"}});
    ASSERT_EQ(impl->SetVehicle(second.get()), S_OK);
    choose(*impl, level, 1);
    const Answer part = navigate(*impl);
    ASSERT_EQ(part.result, S_OK);
    EXPECT_EQ(part.items, (std::vector<std::string>{"Part of 1001.1=1"}));
}

// An engine chosen inside the catalog stays chosen: a step back above it and the same choice
// again list the part lines at once, and so does the way down after the states are cleared,
// where the root is made for the vehicle with that engine. A navigation numbers each level as
// on the first walk, the root 0. The pages of these levels, whose addresses the collections
// carry, have numbers of their own, so that the addresses of the levels reached before still
// name their lists: every page answers the same in one order of visits and in the opposite one.
TEST_F(QSServer, AnEngineChosenInTheCatalogStaysChosen)
{
    catalog_->engines = true;
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    // The page number a collection's address names.
    auto pageOf = [](const Answer& answer) {
        ComPtr<IBRiSHOPNavSet> own = answer.collection.as<IBRiSHOPNavSet>();
        Bstr url;
        EXPECT_TRUE(own && SUCCEEDED(own->URL(url.out())));
        const std::string text = url.ansi();
        return static_cast<LONG>(std::stol(text.substr(text.rfind('.') + 1)));
    };
    // The part groups, the brakes, then the pads' engines or part lines.
    auto walkToPads = [&] {
        std::vector<Answer> levels{navigate(*impl)};
        choose(*impl, levels.back(), 1);
        levels.push_back(navigate(*impl));
        choose(*impl, levels.back(), 1);
        levels.push_back(navigate(*impl));
        return levels;
    };
    const std::vector<Answer> first = walkToPads();
    const Answer& engines = first[2];
    ASSERT_EQ(engines.result, S_OK);
    EXPECT_EQ(engines.items, (std::vector<std::string>{"2.0L=1", "2.4L=2"}));
    for (std::size_t depth = 0; depth < first.size(); ++depth)
        EXPECT_EQ(pageOf(first[depth]), first[depth].number) << depth;
    choose(*impl, engines, 2);
    const Answer lines = navigate(*impl);
    ASSERT_EQ(lines.result, S_OK);
    EXPECT_EQ(lines.number, -1001002);
    EXPECT_EQ(lines.items, (std::vector<std::string>{"Brakes pads=-1"}));
    EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), "471102");

    // Back to the brakes, and the pads again.
    ASSERT_EQ(impl->RemoveNavState(-1), S_OK);
    ASSERT_EQ(impl->RemoveNavState(-1), S_OK);
    choose(*impl, first[1], 1);
    const Answer back = navigate(*impl);
    ASSERT_EQ(back.result, S_OK);
    EXPECT_EQ(back.items, lines.items);
    EXPECT_EQ(back.number, -1001);
    EXPECT_EQ(catalog_->currentId, 471102);
    EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), "471102");

    ASSERT_EQ(impl->ClearNavState(), S_OK);
    const std::vector<Answer> again = walkToPads();
    ASSERT_EQ(again[2].result, S_OK);
    EXPECT_EQ(again[2].items, lines.items);
    EXPECT_EQ(catalog_->currentId, 471102);
    EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), "471102");
    std::set<LONG> pages{0, -1, -1001, -1001002, pageOf(back)};
    // The first level reached another way than straight down takes the pages' first number.
    EXPECT_EQ(pageOf(back), -2000000000);
    for (std::size_t depth = 0; depth < again.size(); ++depth) {
        SCOPED_TRACE(depth);
        if (depth < 2) {
            EXPECT_EQ(again[depth].items, first[depth].items);
        }
        EXPECT_EQ(again[depth].number, first[depth].number);
        EXPECT_LT(pageOf(again[depth]), -999999999);
        EXPECT_TRUE(pages.insert(pageOf(again[depth])).second) << pageOf(again[depth]);
    }
    // The current collection's page is its level's, under its page's number.
    const HTTPPage current = impl->HTTPAnswer("/NAVCOLLECTION");
    ASSERT_EQ(current.status, 200);
    EXPECT_NE(current.body.find(">Brakes pads<"), std::string::npos) << current.body;
    EXPECT_EQ(current.body,
              impl->HTTPAnswer("/NAVCOLLECTION." + std::to_string(pageOf(again[2]))).body);

    // The pages of both roots' levels, of the level the step back reached and of entries
    // chosen there (an engine among them).
    auto address = [](LONG number, const std::string& item = "") {
        return "/NAVCOLLECTION." + std::to_string(number) + item;
    };
    const std::vector<std::string> addresses = {
        address(-1001),           address(pageOf(again[2])), address(-1001, ".1"),
        address(pageOf(back)),    address(0),                address(pageOf(again[0]), ".1"),
        address(-1, ".1"),        address(pageOf(again[1])), address(-1001002),
        address(pageOf(again[1]), ".1"),
    };
    std::map<std::string, std::string> bodies;
    for (const std::string& path : addresses) {
        const HTTPPage page = impl->HTTPAnswer(path);
        ASSERT_EQ(page.status, 200) << path;
        bodies[path] = page.body;
    }
    EXPECT_NE(bodies[address(-1001)].find(">2.4L<"), std::string::npos) << bodies[address(-1001)];
    EXPECT_NE(bodies[address(-1, ".1")].find(">2.4L<"), std::string::npos);
    for (const std::string& path : {address(pageOf(again[2])), address(pageOf(back)),
                                    address(-1001002), address(pageOf(again[1]), ".1")}) {
        EXPECT_EQ(bodies[path].find(">2.4L<"), std::string::npos) << bodies[path];
        EXPECT_NE(bodies[path].find(">Brakes pads<"), std::string::npos) << bodies[path];
    }
    for (auto path = addresses.rbegin(); path != addresses.rend(); ++path)
        EXPECT_EQ(impl->HTTPAnswer(*path).body, bodies[*path]) << *path;

    // The page of a level reached before the engine was chosen asks the catalog nothing: the
    // pads chosen from the brakes list the part lines, for the vehicle the session holds (the
    // entries followed chose an engine too).
    ASSERT_EQ(impl->ClearNavState(), S_OK);
    Answer root = navigate(*impl);
    choose(*impl, root, 1);
    const Answer brakes = navigate(*impl);
    const std::string held = qualifierValue(vehicle.get(), "VehicleID");
    ASSERT_GE(held.size(), 6u);
    ASSERT_EQ(impl->HTTPAnswer(address(-1001)).body, bodies[address(-1001)]);
    EXPECT_EQ(std::to_string(catalog_->currentId), held);
    choose(*impl, brakes, 1);
    const Answer pads = navigate(*impl);
    ASSERT_EQ(pads.result, S_OK);
    EXPECT_EQ(pads.items, lines.items);
    EXPECT_EQ(pads.number, -1001);
    EXPECT_EQ(std::to_string(catalog_->currentId), held);
    EXPECT_EQ(qualifierValue(vehicle.get(), "VehicleID"), held);
}

// What a choice lists depends on where the catalog stands: the test catalog keeps the part group
// and the category last chosen, as the supplier does. Crossed here: the states a shop system's
// navigation leaves (at a question mid-walk, a step back then another way, an engine chosen then
// a step back, a clear before and after Navigate, an engine chosen then clears) with the pages a
// browser asks for meanwhile, of levels and of entries reached on the first walk. Each page
// lists what a quiet visit of its address lists, and the current page is its collection's
// level's; after a level's page the navigation answers what it answers without one; after an
// entry's page the navigation stands at the entry's level: it answers the page's list, a step
// back the list above it, and the same entry again the same list.
TEST_F(QSServer, PagesBetweenNavigationStepsLeaveItsAnswersAlone)
{
    catalog_->engines = true;
    // A step: a position chosen from the last answer (then Navigate), or one of these.
    constexpr LONG N = 0, B = -1, C = -2;  // Navigate, RemoveNavState(-1), ClearNavState
    // The brakes and the engine lead to the pads and rotors, those to the engine question.
    const std::vector<LONG> firstWalk{N, 2, 1};  // the engine's pads: the question, -2001
    struct Setup {
        const char* name;
        std::vector<LONG> steps;  // after the first walk
        std::vector<LONG> next;   // Navigate, then these positions chosen
        const char* lines;        // what the last of them lists
    };
    const std::vector<Setup> setups = {
        {"at a question", {}, {2}, "Engine pads"},
        {"a step back, then another way", {B, B, N, 1, 2}, {2}, "Brakes rotors"},
        {"an engine chosen, then a step back", {2, B, B}, {2}, "Engine rotors"},
        {"a clear", {C}, {1, 2, 1}, "Brakes rotors"},
        {"a clear, then Navigate", {C, N}, {1, 2, 1}, "Brakes rotors"},
        {"an engine chosen, then clears", {2, C, N, 1, C}, {1, 2}, "Brakes rotors"},
    };
    const std::vector<std::string> levelPages{"0", "-2", "-2001"};
    const std::vector<std::string> entryPages{"0.1", "-2.2", "-2001.2"};

    auto open = [&] {
        auto vehicle = vehicleWith({{"VehicleID", "4711"}});
        auto impl = server(vehicle.get());
        catalog_->currentId = 0;
        catalog_->lastGroup = catalog_->lastCategory = 0;
        return impl;
    };
    auto run = [](iSHOPQSServerImpl& impl, const std::vector<LONG>& steps, Answer& last) {
        for (LONG step : steps) {
            if (step == B)
                EXPECT_EQ(impl.RemoveNavState(-1), S_OK);
            else if (step == C)
                EXPECT_EQ(impl.ClearNavState(), S_OK);
            else {
                if (step > 0)
                    choose(impl, last, step);
                last = navigate(impl);
                EXPECT_EQ(last.result, S_OK);
            }
        }
    };
    auto prepared = [&](const Setup* setup) {
        auto impl = open();
        Answer last;
        run(*impl, firstWalk, last);
        if (setup)
            run(*impl, setup->steps, last);
        return impl;
    };
    // The navigation's answers from where a setup left it: numbers and items.
    auto goOn = [&](iSHOPQSServerImpl& impl, const Setup& setup) {
        std::vector<std::pair<LONG, std::vector<std::string>>> answers;
        Answer last = navigate(impl);
        answers.emplace_back(last.number, last.items);
        for (LONG position : setup.next) {
            choose(impl, last, position);
            last = navigate(impl);
            answers.emplace_back(last.number, last.items);
        }
        return answers;
    };
    // The entries a page or an answer lists, by their texts.
    auto pageEntries = [](const std::string& body) {
        static const std::regex entry(
            R"(<li class="question">([^<]*)</li>|<a href="NavCollection[^"]*">([^<]*)</a>)");
        std::vector<std::string> texts;
        for (std::sregex_iterator it(body.begin(), body.end(), entry), end; it != end; ++it)
            texts.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    auto answerEntries = [](const Answer& answer) {
        std::vector<std::string> texts;
        for (const std::string& item : answer.items)
            texts.push_back(item.substr(0, item.rfind('=')));
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    auto address = [](const std::string& page) { return "/NAVCOLLECTION." + page; };

    // Each address visited right after the first walk.
    std::map<std::string, std::string> quiet;
    for (const auto& pages : {levelPages, entryPages})
        for (const std::string& page : pages) {
            const HTTPPage visit = prepared(nullptr)->HTTPAnswer(address(page));
            ASSERT_EQ(visit.status, 200) << page;
            quiet[page] = visit.body;
        }
    EXPECT_NE(quiet["-2001"].find(">2.4L<"), std::string::npos) << quiet["-2001"];
    EXPECT_NE(quiet["-2001.2"].find("Engine pads"), std::string::npos) << quiet["-2001.2"];

    for (const Setup& setup : setups) {
        SCOPED_TRACE(setup.name);
        const auto withoutPages = goOn(*prepared(&setup), setup);
        EXPECT_EQ(withoutPages.back().second,
                  (std::vector<std::string>{std::string(setup.lines) + "=-1"}));
        {
            // The current page is the page its collection's address names.
            auto impl = prepared(&setup);
            ComPtr<IBRiSHOPNavSet> current = impl->currentNavCollection().as<IBRiSHOPNavSet>();
            ASSERT_TRUE(current);
            Bstr url;
            ASSERT_EQ(current->URL(url.out()), S_OK);
            const std::string own = "/" + url.ansi().substr(url.ansi().rfind('/') + 1);
            const HTTPPage page = impl->HTTPAnswer("/NAVCOLLECTION");
            ASSERT_EQ(page.status, 200);
            EXPECT_EQ(page.body, impl->HTTPAnswer(own).body) << own;
            EXPECT_EQ(goOn(*impl, setup), withoutPages) << "after the current page";
            // Its first entry followed: the navigation answers what the entry's page lists.
            static const std::regex link(R"re(href="(NavCollection\.[^"]*)")re");
            std::smatch first;
            if (std::regex_search(page.body, first, link)) {
                auto followed = prepared(&setup);
                const HTTPPage entry = followed->HTTPAnswer("/" + first[1].str());
                ASSERT_EQ(entry.status, 200) << first[1];
                EXPECT_EQ(answerEntries(navigate(*followed)), pageEntries(entry.body))
                    << first[1];
            }
        }
        for (const std::string& page : levelPages) {
            SCOPED_TRACE(page);
            auto impl = prepared(&setup);
            EXPECT_EQ(impl->HTTPAnswer(address(page)).body, quiet[page]);
            EXPECT_EQ(goOn(*impl, setup), withoutPages);
        }
        for (const std::string& page : entryPages) {
            SCOPED_TRACE(page);
            auto impl = prepared(&setup);
            const HTTPPage shown = impl->HTTPAnswer(address(page));
            EXPECT_EQ(shown.body, quiet[page]);
            const Answer there = navigate(*impl);
            EXPECT_EQ(answerEntries(there), pageEntries(shown.body));
            EXPECT_EQ(impl->RemoveNavState(-1), S_OK);
            const Answer above = navigate(*impl);
            const std::string level = page.substr(0, page.rfind('.'));
            EXPECT_EQ(answerEntries(above), pageEntries(quiet[level]));
            if (!above.collection)
                continue;
            choose(*impl, above, std::stol(page.substr(page.rfind('.') + 1)));
            EXPECT_EQ(navigate(*impl).items, there.items);
        }
    }
}

// ---- Data requests -----------------------------------------------------------------------------

TEST_F(QSServer, PartLinesBecomeItemsWithTheirMessages)
{
    struct Case {
        const char* name;
        LineFields line;
        const char* callout;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"callout and location", {"P-1", "Brand", "", "", "", "B", 12, 4}, "12;B", {}},
        {"callout alone", {"P-2", "Brand", "", "", "", "", 12, 5}, "12;", {}},
        {"every message",
         {"P-3", "Brand", "Quick", "  First part.   Second part.  ", "ALT-9", "", 1, 6},
         "1;",
         {"Alternative Part Number: ALT-9", "Quick", "First part.", "Second part."}},
        {"single blanks do not cut", {"P-4", "Brand", "", "A B C", "", "", 2, 7}, "2;", {"A B C"}},
        {"a tech note of blanks", {"P-5", "Brand", "", "     ", "", "", 3, 8}, "3;", {}},
    };
    for (const Case& c : cases)
        catalog_->lines.push_back(partLine(c.line));
    catalog_->lines.push_back(partLine({"##photos/pad.gif", "Pad photo"}));

    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    ComPtr<IDispatch> none;
    EXPECT_EQ(impl->PartsLaborData(none.out()), S_OK);  // no element yet
    EXPECT_FALSE(none);
    EXPECT_EQ(impl->PartsLaborData(nullptr), E_POINTER);
    walkToPartLines(*impl);

    ComPtr<IDispatch> answer;
    ASSERT_EQ(impl->PartsLaborData(answer.out()), S_OK);
    ASSERT_TRUE(answer);
    const auto& items = itemListOf(answer.get()).items();
    ASSERT_EQ(items.size(), std::size(cases));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto& item = items[i];
        EXPECT_EQ(Bstr(item.description()).ansi(), "Brake pads");
        EXPECT_EQ(Bstr(item.partNumber()).ansi(), cases[i].line.partNumber);
        EXPECT_EQ(Bstr(item.callout()).ansi(), cases[i].callout);
        EXPECT_EQ(Bstr(item.unit()).ansi(), "Each");
        EXPECT_EQ(item.itemNumber(), cases[i].line.item);
        EXPECT_EQ(item.partTypeId(), 1684);
        EXPECT_EQ(item.catalogId(), 31);
        EXPECT_EQ(item.indent(), 1);
        EXPECT_EQ(messageTexts(item.messages().get()), cases[i].messages);
        Bstr maker;
        item.manufacturer()->get_Name(maker.out());
        EXPECT_EQ(maker.ansi(), "Brand");
    }
    ASSERT_EQ(impl->photoList().size(), 1u);
    EXPECT_EQ(impl->photoList()[0].path, "##photos/pad.gif");
    EXPECT_EQ(impl->photoList()[0].caption, "Pad photo");

    // A level of part groups lists no parts and forgets the photos.
    EXPECT_EQ(impl->RemoveNavState(2), S_OK);
    ASSERT_EQ(navigate(*impl).result, S_OK);
    ASSERT_EQ(impl->PartsLaborData(answer.out()), S_OK);
    EXPECT_TRUE(itemListOf(answer.get()).items().empty());
    EXPECT_TRUE(impl->photoList().empty());
}

TEST_F(QSServer, PhotosAreReadOnlyInsideTheInstallation)
{
    // The working folder is the installation folder.
    const std::string gif = "GIF89a" + std::string(40, 'x');
    std::ofstream("pad.gif", std::ios::binary) << gif;
    std::ofstream("empty.gif", std::ios::binary);
    std::ofstream("notes.txt", std::ios::binary) << "not a picture";
    {
        std::ofstream big("big.gif", std::ios::binary);
        big << "GIF89a";
        big.seekp(20 * 1024 * 1024);
        big << 'x';
    }
    TempDir outside;
    outside.write("secret.gif", gif);
    ::symlink(outside.file("secret.gif").c_str(), "link.gif");
    const std::string absolute = outside.file("secret.gif");

    struct Case {
        const char* name;
        std::string path;
        bool read;
    };
    const Case cases[] = {
        {"relative", "pad.gif", true},
        {"relative with a backslash", ".\\pad.gif", true},
        {"absolute", absolute, false},
        {"drive", "C:\\pad.gif", false},
        {"parent step", "html/../../secret.gif", false},
        {"link leading out", "link.gif", false},
        {"empty file", "empty.gif", false},
        {"20 MB", "big.gif", false},
        {"no picture", "notes.txt", false},
        {"missing", "missing.gif", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        catalog_->lines = {partLine({"##" + c.path, c.name})};
        auto vehicle = vehicleWith({{"VehicleID", "4711"}});
        auto impl = server(vehicle.get());
        walkToPartLines(*impl);
        ComPtr<IDispatch> list;
        ASSERT_EQ(impl->PartsLaborData(list.out()), S_OK);
        ComPtr<IDispatch> answer;
        ASSERT_EQ(impl->get_Photos(answer.out()), S_OK);
        ComPtr<IiSHOPPhotoSet> photos;
        ASSERT_EQ(answer->QueryInterface(IiSHOPPhotoSet::iid, photos.outVoid()), S_OK);
        LONG count = 0;
        photos->get_Count(&count);
        EXPECT_EQ(count, c.read ? 1 : 0);
        if (count == 1) {
            ComPtr<IiSHOPPhoto> photo;
            ASSERT_EQ(photos->get_Item(1, photo.out()), S_OK);
            Bstr caption;
            photo->get_Caption(caption.out());
            EXPECT_EQ(caption.ansi(), c.name);
        }
    }
    for (const char* name : {"pad.gif", "empty.gif", "notes.txt", "big.gif", "link.gif"})
        std::remove(name);
}

TEST_F(QSServer, SpecificationAndBuyersGuideRows)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    catalog_->specificationLines = {partLine({"4.5", "", "quarts", "with filter"}),
                                    partLine({"12", "", "psi", ""})};
    auto repair = server(vehicle.get(), true);
    ComPtr<IDispatch> answer;
    EXPECT_EQ(repair->GetSpecificationData(answer.out()), S_OK);  // nothing listed yet
    EXPECT_FALSE(answer);
    ASSERT_EQ(navigate(*repair).result, S_OK);
    ASSERT_EQ(repair->GetSpecificationData(answer.out()), S_OK);
    ComPtr<IrOVEZIpecificationData> rows;
    ASSERT_EQ(answer->QueryInterface(IrOVEZIpecificationData::iid, rows.outVoid()), S_OK);
    LONG count = 0;
    rows->get_Count(&count);
    EXPECT_EQ(count, 2);
    Bstr value, unit, note;
    rows->get_Value(value.out());
    rows->get_Unit(unit.out());
    rows->get_Note(note.out());
    EXPECT_EQ(value.ansi() + "|" + unit.ansi() + "|" + note.ansi(), "4.5|quarts|with filter");

    // A level that is no specification element answers an empty object.
    auto parts = server(vehicle.get());
    ASSERT_EQ(navigate(*parts).result, S_OK);
    ASSERT_EQ(parts->GetSpecificationData(answer.out()), S_OK);
    ASSERT_EQ(answer->QueryInterface(IrOVEZIpecificationData::iid, rows.outVoid()), S_OK);
    rows->get_Count(&count);
    EXPECT_EQ(count, 0);

    // The buyers guide: the part types' list gives no rows, a part type's parts one each.
    catalog_->guideRows = {guideRow("PF-1"), guideRow("PF-2"), partLine({"not a row"})};
    auto guide = server(vehicle.get());
    ASSERT_EQ(guide->put_PartsDocumentType(1), S_OK);
    Answer types = navigate(*guide);
    ComPtr<IQSiSHOPBuyersGuideData> guideRows;
    ASSERT_EQ(guide->GetBuyersGuideData(answer.out()), S_OK);
    ASSERT_EQ(answer->QueryInterface(IQSiSHOPBuyersGuideData::iid, guideRows.outVoid()), S_OK);
    guideRows->get_Count(&count);
    EXPECT_EQ(count, 0);
    choose(*guide, types, 1);
    ASSERT_EQ(navigate(*guide).result, S_OK);
    ASSERT_EQ(guide->GetBuyersGuideData(answer.out()), S_OK);
    ASSERT_EQ(answer->QueryInterface(IQSiSHOPBuyersGuideData::iid, guideRows.outVoid()), S_OK);
    guideRows->get_Count(&count);
    EXPECT_EQ(count, 2);
    Bstr number;
    guideRows->get_PartNumber(number.out());
    EXPECT_EQ(number.ansi(), "PF-1");
}

TEST_F(QSServer, LineFilteringStoresAndComponentNames)
{
    auto vehicle = vehicleWith({{"VehicleID", "4711"}});
    auto impl = server(vehicle.get());
    ComPtr<IDispatch> first, second;
    ASSERT_EQ(impl->get_LineFilteringStore(first.out()), S_OK);
    ASSERT_EQ(impl->get_LineFilteringStore(second.out()), S_OK);
    EXPECT_NE(first.get(), second.get());
    ComPtr<IQSiSHOPLineFilteringStore> store = first.as<IQSiSHOPLineFilteringStore>();
    ASSERT_TRUE(store);
    ComPtr<IiSHOPNavSet> configurations;
    ASSERT_EQ(store->get_Configurations(configurations.out()), S_OK);
    EXPECT_EQ(itemsOf(configurations.get()).size(), 4u);

    // The part types come through a configuration that is gone again afterwards.
    const std::vector<std::string> before = catalog_->configurations->names;
    ComPtr<IiSHOPNavSet> names;
    ASSERT_EQ(impl->get_ComponentNames(names.out()), S_OK);
    EXPECT_EQ(itemsOf(names.get()), (std::vector<std::string>{"Brake pads=12", "Oil filters=13"}));
    EXPECT_EQ(catalog_->configurations->names, before);
    EXPECT_EQ(impl->get_ComponentNames(nullptr), E_POINTER);

    // A catalog without configurations: a store that has none.
    catalog_->stubbed = true;
    ComPtr<IDispatch> bare;
    ASSERT_EQ(impl->get_LineFilteringStore(bare.out()), S_OK);
    EXPECT_EQ(bare.as<IQSiSHOPLineFilteringStore>()->get_Configurations(configurations.out()),
              E_POINTER);
    EXPECT_EQ(impl->get_ComponentNames(names.out()), E_POINTER);
}

TEST_F(QSServer, EntriesBecomeGroupsNamedAfterTheirItemIds)
{
    auto set = [](LONG number, const char* owner, const char* itemId) {
        rUVIRNavSet* made = nullptr;
        ComPtr<IiSHOPNavSet> held = makeComObject<rUVIRNavSet, IiSHOPNavSet>(made);
        made->initialize(owner, "Parts", "Pick one", number, "");
        made->addItem(-1, "Wiper blades", itemId);
        return held;
    };
    struct Case {
        const char* owner;
        const char* itemId;
        const char* name;
    };
    const Case cases[] = {
        {"QSVehicle", "QSPartGroupQuery", "Vehicle"},
        {"BRIMOLTVehicle", "QSPartGroupData", "QSPartGroupData"},
        {"QSPartGroup", "", ""},
    };
    iSHOPQSMarkupPageInterface markup(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        ComPtr<IiSHOPNavSet> collection = set(3, c.owner, c.itemId);
        markup.setNavSet(collection.get());
        PageGroup group;
        markup.navItemGroup(group, itemAt(collection.get(), 1).get(), 1);
        EXPECT_EQ(group.name(), c.name);
        std::vector<std::string> attributes;
        for (const auto& [name, value] : group.attributes())
            attributes.push_back(name + "=" + value);
        EXPECT_EQ(attributes, (std::vector<std::string>{
                                  "ElementURL=NavCollection.3.1", "GroupDescription=Pick one",
                                  "GroupName=Parts", std::string("GroupOwner=") + c.owner,
                                  "Number=-1", "Text=Wiper blades",
                                  std::string("ItemID=") + c.itemId, "GroupNumber=3"}));
    }
    // The collection held is the last one given, also after the caller lets it go.
    {
        ComPtr<IiSHOPNavSet> later = set(8, "QSPartGroup", "QSPartGroupData");
        markup.setNavSet(later.get());
    }
    ComPtr<IiSHOPNavSet> entries = set(3, "QSPartGroup", "QSPartGroupData");
    PageGroup group;
    markup.navItemGroup(group, itemAt(entries.get(), 1).get(), 2);
    EXPECT_EQ(group.attribute("ElementURL"), "NavCollection.8.2");
    EXPECT_EQ(group.attribute("GroupNumber"), "8");
    PageGroup root;
    markup.addPageElements(root);
    EXPECT_TRUE(root.children().empty());
    EXPECT_THROW(markup.navItemGroup(group, nullptr, 1), platform::com::ComError);
}

TEST_F(QSServer, TheLibrarysStubsAreAnsweredAndTheServerGoesOn)
{
    // The parts catalog library itself: no store number, specifications, buyers-guide edits or
    // configuration edits.
    auto library = [](ComPtr<ICatalog>& out) {
        auto* made = new ComObject<CPennicorQSCatalog>();
        out = ComPtr<ICatalog>(static_cast<ICatalog*>(made));
        return made->finalConstruct();
    };
    auto vehicle = vehicleWith({});
    iSHOPQSServerImpl impl(CLSID_rUVIRPartsServer, false, library);
    ASSERT_EQ(impl.Open(2, Bstr::fromAnsi(thisComputer())), S_OK);
    ASSERT_EQ(impl.SetVehicle(vehicle.get()), S_OK);
    Answer years = navigate(impl);
    ASSERT_EQ(years.result, S_OK);
    EXPECT_EQ(years.question, "YearID");

    // A store the catalog takes no number for.
    rUVIRNavSet* stores = nullptr;
    ComPtr<IiSHOPNavSet> storeSet = makeComObject<rUVIRNavSet, IiSHOPNavSet>(stores);
    stores->initialize("Stores", "Stores", "", 0, "");
    stores->addItem(12, "store", "Store");
    EXPECT_EQ(impl.put_Store(itemAt(storeSet.get(), 1).get()), E_NOTIMPL);

    // The line-filtering store reaches the catalog, whose edits are not offered.
    ComPtr<IDispatch> answer;
    ASSERT_EQ(impl.get_LineFilteringStore(answer.out()), S_OK);
    ComPtr<IQSiSHOPLineFilteringStore> store = answer.as<IQSiSHOPLineFilteringStore>();
    ComPtr<IQSiSHOPLineFiltering> configuration;
    EXPECT_EQ(store->NewConfiguration(Bstr(u"Shop"), configuration.out()), E_NOTIMPL);
    EXPECT_EQ(store->DeleteConfiguration(Bstr(u"Shop")), E_NOTIMPL);
    ComPtr<IiSHOPNavSet> names;
    EXPECT_EQ(impl.get_ComponentNames(names.out()), E_NOTIMPL);

    // Without a level there is nothing to list; the repair server's specifications are not
    // offered.
    EXPECT_EQ(impl.PartsLaborData(answer.out()), S_OK);
    EXPECT_EQ(impl.GetBuyersGuideData(answer.out()), S_OK);
    iSHOPQSServerImpl repair(CLSID_rUVIRPartsServer, true, library);
    ASSERT_EQ(repair.Open(3, Bstr::fromAnsi(thisComputer())), S_OK);
    ASSERT_EQ(repair.SetVehicle(vehicleWith({{"VehicleID", "4711"}}).get()), S_OK);
    EXPECT_EQ(navigate(repair).result, E_NOTIMPL);
    EXPECT_EQ(navigate(impl).question, "YearID");
}

// ---- Pages between the steps of a shop system ---------------------------------------------------

namespace {

// A parts server over a test catalog of its own that decides what a choice lists as the
// supplier does, with one of four vehicles: a supplier vehicle recorded, a coded vehicle
// (engine unknown), one asked by year, make and model, and a car of two supplier vehicles.
class ScriptedSession : public kez::test::scripts::ServerSession<iSHOPQSServerImpl> {
public:
    explicit ScriptedSession(unsigned seed)
    {
        auto* catalog = new ComObject<TestCatalog>();
        catalog->engines = true;
        catalog->supplier = true;
        ComPtr<ICatalog> held(catalog);
        owned_ = std::make_unique<iSHOPQSServerImpl>(
            CLSID_rUVIRPartsServer, false, [held](ComPtr<ICatalog>& out) {
                out = held;
                return S_OK;
            });
        server_ = owned_.get();
        EXPECT_EQ(server_->Open(2, Bstr::fromAnsi(thisComputer())), S_OK);
        switch (seed % 4) {
        case 0: qualifiers_ = {{"VehicleID", "4711"}}; break;
        case 1: aaiaCode_ = 55; break;
        case 2: break;
        case 3: qualifiers_ = {{"BRIMOLTVehicle:VehicleID", "8"}}; break;
        }
        vehicle_ = vehicleWith(qualifiers_, aaiaCode_);
        EXPECT_EQ(server_->SetVehicle(vehicle_.get()), S_OK);
    }

    HRESULT setVehicle(bool anotherObject) override
    {
        if (anotherObject)
            vehicle_ = vehicleWith(qualifiers_, aaiaCode_);
        return server_->SetVehicle(vehicle_.get());
    }
    std::pair<int, std::string> page(const std::string& address) override
    {
        const HTTPPage answer = server_->HTTPAnswer("/" + address);
        return {answer.status, answer.body};
    }

private:
    std::unique_ptr<iSHOPQSServerImpl> owned_;
    std::vector<std::pair<const char*, std::string>> qualifiers_;
    LONG aaiaCode_ = 0;
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle_;
};

}  // namespace

// Seeded random scripts of a shop system, each run as it is and with a browser asking for level
// pages between its steps (the current page, addresses GetURL gave): both runs answer the same,
// every page lists what the navigation listed for its level, and an entry followed on a page
// moves the navigation there (in both runs of the scripts that follow entries).
TEST_F(QSServer, PagesBetweenTheStepsOfRandomScriptsLeaveTheNavigationAlone)
{
    auto open = [](unsigned seed) -> std::unique_ptr<kez::test::scripts::Session> {
        return std::make_unique<ScriptedSession>(seed);
    };
    {
        SCOPED_TRACE("level pages");
        kez::test::scripts::checkScripts(open, 1, 500, 40, false);
    }
    {
        SCOPED_TRACE("entries followed in both runs");
        kez::test::scripts::checkScripts(open, 1001, 500, 40, true);
    }
}
