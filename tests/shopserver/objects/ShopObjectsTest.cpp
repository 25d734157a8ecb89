// BRiShop's server objects in one process: the registered-client lists, the trace log, the client
// check of Open, the gate of the coclasses, the stores of the parent firm, the vehicle questions
// and the error pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/Apartment.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "shopserver/objects/RegisteredClientList.h"
#include "shopserver/objects/ServerClasses.h"
#include "shopserver/objects/ServerImpl.h"
#include "shopserver/objects/TraceLog.h"
#include "tests/shopserver/objects/ShopServerTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "vehicleserver/VehicleObjects.h"

using namespace kez;
using namespace kez::shop;
using namespace kez::test;
using platform::com::Bstr;
using platform::com::ComObject;
using platform::com::ComPtr;

namespace {

// An object of this process, held by a reference for as long as the holder lives.
template <class T>
struct Held {
    T* object = nullptr;
    ComPtr<IUnknown> reference;
    T* operator->() const { return object; }
    T* get() const { return object; }
};

template <class T>
Held<T> make()
{
    auto* made = new ComObject<T>();
    Held<T> held{made, {}};
    made->QueryInterface(IID_IUnknown, held.reference.outVoid());
    return held;
}

// ---- Registered clients ------------------------------------------------------------------------

TEST(RegisteredClients, ValuesSplitIntoNames)
{
    const struct {
        const char* value;
        std::vector<std::string> names;
        const char* rejoined;
    } cases[] = {
        {"", {}, ""},
        {"alpha", {"alpha"}, "alpha"},
        {"alpha;beta;", {"alpha", "beta"}, "alpha;beta"},
        {";alpha", {"", "alpha"}, ";alpha"},
        {"alpha;;beta", {"alpha", "", "beta"}, "alpha;;beta"},
        {";", {""}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RegisteredClientList::split(c.value), c.names) << c.value;
        EXPECT_EQ(RegisteredClientList::join(c.names), c.rejoined) << c.value;
    }
}

TEST(RegisteredClients, ReadingWritesNothingAndLongValuesSurvive)
{
    ShopHive hive;
    const std::string longName(3000, 'x');
    ASSERT_TRUE(platform::Registry::writeString(kClientsKey, "BRRepair", longName + ";shop1;"));
    const std::string before = platform::Registry::exportText();
    {
        RegisteredClientList lists;
        EXPECT_TRUE(lists.contains(longName, 1));
        EXPECT_EQ(lists.indexOf("shop1", 1), 1);
        EXPECT_FALSE(lists.contains("SHOP1", 1)) << "names compare with case";
        EXPECT_TRUE(lists.clients(0).empty());
        EXPECT_EQ(lists.clients(7), lists.clients(0)) << "other types read list 0";
    }
    {
        rUVIRServerImpl impl(CLSID_rUVIRRepairServer);
        EXPECT_EQ(impl.Open(1, Bstr(u"localhost")), E_ACCESSDENIED) << "not listed";
    }
    EXPECT_EQ(platform::Registry::exportText(), before) << "reading wrote to the hive";

    RegisteredClientList lists;
    ASSERT_TRUE(lists.add("shop2", 1));
    EXPECT_EQ(platform::Registry::readString(kClientsKey, "BRRepair"),
              longName + ";shop1;shop2");
    ASSERT_TRUE(lists.add("shop2", 1)) << "a listed name changes nothing";
    ASSERT_TRUE(lists.remove("shop1", 1));
    EXPECT_EQ(platform::Registry::readString(kClientsKey, "BRRepair"), longName + ";shop2");
    EXPECT_FALSE(platform::Registry::readString(kClientsKey, "QSParts")) << "other values stay";
}

TEST(RegisteredClients, ChangesKeepWhatAnotherWriterAddedAndOnlyTheOwnerChanges)
{
    ShopHive hive;
    EXPECT_TRUE(RegisteredClientList::canChange(0)) << "root";
    EXPECT_TRUE(RegisteredClientList::canChange(::getuid())) << "the hive's owner";
    EXPECT_FALSE(RegisteredClientList::canChange(::getuid() + 4242)) << "another user";
    RegisteredClientList lists;  // loaded before the other writer's change
    ASSERT_TRUE(platform::Registry::writeString(kClientsKey, "QSParts", "other"));
    ASSERT_TRUE(lists.add("mine", 2));
    EXPECT_EQ(platform::Registry::readString(kClientsKey, "QSParts"), "other;mine");
}

// ---- Trace log ---------------------------------------------------------------------------------

TEST(TraceLogFile, MaskChoosesTheLines)
{
    const struct {
        const char* level;  // null: no value
        bool file;
        bool baseLine;
        bool flavourLine;
    } cases[] = {
        {nullptr, false, false, false}, {"0", false, false, false},
        {"1024", true, true, true},     {"2048", true, true, false},
        {"3072", true, true, true},     {"4096", true, false, false},
    };
    for (const auto& c : cases) {
        ShopHive hive;
        ASSERT_TRUE(platform::Drives::define({'C', hive.folder().path(), DRIVE_FIXED, "", 0}));
        if (c.level)
            platform::Registry::writeString(kCatalogKey, "LogLevel", c.level);
        TraceLog log;
        log.init();
        log.write(kBaseTraceLevel, "rUVIRServerImpl::Open (1)");
        log.write(kFlavourTraceLevel, "flavour line");
        const std::string label = c.level ? c.level : "absent";
        ASSERT_EQ(hive.folder().exists("qsCatalogLibrary.log"), c.file) << label;
        if (!c.file)
            continue;
        const std::string text = hive.folder().read("qsCatalogLibrary.log");
        EXPECT_EQ(text.find("rUVIRServerImpl::Open (1)") != std::string::npos, c.baseLine) << label;
        EXPECT_EQ(text.find("flavour line") != std::string::npos, c.flavourLine) << label;
        if (c.baseLine) {
            std::istringstream lines(text);
            std::string first;
            std::getline(lines, first);
            ASSERT_GT(first.size(), 75u);
            EXPECT_EQ(first.substr(0, 75).find_last_not_of(' '), 24u) << "padded to 75";
            EXPECT_NE(first.find(" ms "), std::string::npos) << first;
        }
    }
}

// ---- Open and the gate of the coclasses --------------------------------------------------------

// This computer's own name is taken exactly, without the lists; any other name must resolve and
// stand in the list of the server type, wherever it resolves to.
TEST(ServerOpen, ClientNamesAreChecked)
{
    ShopHive hive;
    // A host name longer than the 15 characters of the computer name shop systems are given.
    ScopedEnvironment host("KEZ_COMPUTERNAME", "brishop-audit-longname");
    platform::Registry::writeString(kClientsKey, "BRRepair",
                                    "localhost;no-such-host.invalid;192.0.2.1");
    const struct {
        std::string name;
        LONG type;
        HRESULT expected;
    } cases[] = {
        {"BRISHOP-AUDIT-L", 1, S_OK},          // the computer name, whatever the lists say
        {"BRISHOP-AUDIT-L", 0, S_OK},
        {"brishop-audit-longname", 0, S_OK},   // the whole host name
        {"brishop-audit-l", 1, E_ACCESSDENIED},  // the computer name in another case
        {"Brishop-Audit-Longname", 1, E_ACCESSDENIED},
        {"brishop-audit-other", 1, E_ACCESSDENIED},
        {"localhost", 1, S_OK},                // listed, resolves
        {"192.0.2.1", 1, S_OK},                // listed, another computer
        {"localhost", 0, E_ACCESSDENIED},      // not in the parts server's list
        {"127.0.0.1", 1, E_ACCESSDENIED},      // resolves, not listed
        {"no-such-host.invalid", 1, E_ACCESSDENIED},  // listed but unresolvable
        {"", 1, E_ACCESSDENIED},
    };
    for (const auto& c : cases) {
        rUVIRServerImpl impl(CLSID_rUVIRRepairServer);
        EXPECT_EQ(impl.Open(c.type, Bstr::fromAnsi(c.name)), c.expected) << c.name << " " << c.type;
        EXPECT_EQ(impl.accepted(), c.expected == S_OK) << c.name;
    }
}

TEST(ServerGate, MembersBeforeOpenAndAfterRefusal)
{
    ShopHive hive;
    for (const bool refused : {false, true}) {
        auto server = make<rUVIRRepairServer>();
        if (refused) {
            ASSERT_EQ(server->Open(Bstr(u"no-such-host.invalid")), E_ACCESSDENIED);
        }
        const HRESULT expected = refused ? E_ACCESSDENIED : E_UNEXPECTED;
        LONG number = 0;
        Bstr text;
        ComPtr<IiSHOPNavSet> collection;
        ComPtr<IiSHOPMaintenanceData> maintenance;
        ComPtr<IiSHOPNavStateSet> states;
        EXPECT_EQ(server->get_NavigationKey(&number), expected);
        EXPECT_EQ(server->Navigate(collection.out()), expected);
        EXPECT_EQ(server->GetURL(text.out()), expected);
        EXPECT_EQ(server->get_MaintenanceData(maintenance.out()), expected);
        EXPECT_EQ(server->GetNavState(states.out()), expected);
        EXPECT_EQ(server->RemoveNavState(-1), expected);
        EXPECT_EQ(server->Add(1, Bstr(u"shop")), expected);
        EXPECT_EQ(server->Count(1, &number), expected);
        EXPECT_EQ(server->Close(), S_OK);
    }
    EXPECT_FALSE(platform::Registry::readString(kClientsKey, "BRRepair"));
}

template <class T>
void checkErrorInformation(REFIID supported, std::initializer_list<IID> others)
{
    auto server = make<T>();
    ComPtr<ISupportErrorInfo> info;
    ASSERT_EQ(server.reference->QueryInterface(IID_ISupportErrorInfo, info.outVoid()), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(supported), S_OK);
    for (const IID& other : others)
        EXPECT_EQ(info->InterfaceSupportsErrorInfo(other), S_FALSE);
}

TEST(ServerGate, ErrorInformationForTheFirstStandardInterfaceOnly)
{
    ShopHive hive;
    checkErrorInformation<rUVIRRepairServer>(IiSHOPRepairServer::iid,
                                             {IiSHOPRepairServer2::iid, IBRrOVEZIerverAdmin::iid});
    checkErrorInformation<rUVIRPartsServer>(
        IiSHOPPartsLaborServer::iid, {IiSHOPPartsLaborServer2::iid, IBRiSHOPPartsLaborServer::iid});
    checkErrorInformation<iSHOPQSCatalogServer>(
        IiSHOPPartsLaborServer::iid, {IQSiSHOPCatalogConfig::iid, IQSiSHOPPartsLaborServer::iid});
    checkErrorInformation<iSHOPQSRepairServer>(
        IiSHOPRepairServer::iid, {IQSiSHOPCatalogConfig::iid, IQSiSHOPRepairServer::iid});
}

// The names a late-bound client finds through a class's version-2 interface: one member of
// version 1 and one that version 2 adds.
template <class T>
std::vector<HRESULT> namesThroughVersion2(REFIID version2, const char16_t* added)
{
    auto server = make<T>();
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(server.reference->QueryInterface(version2, dispatch.outVoid()), S_OK);
    std::vector<HRESULT> found;
    for (const char16_t* name : {u"Open", added}) {
        DISPID id = 0;
        auto* names = const_cast<LPOLESTR>(name);
        found.push_back(dispatch->GetIDsOfNames(IID_NULL, &names, 1, 0, &id));
    }
    return found;
}

// The version-2 interfaces are late bound with the version-1 type information, except on the
// parent firm's catalog server.
TEST(ServerGate, VersionTwoMembersHaveNamesOnTheCatalogServerOnly)
{
    ShopHive hive;
    const std::vector<HRESULT> version1Only = {S_OK, DISP_E_UNKNOWNNAME};
    EXPECT_EQ(namesThroughVersion2<rUVIRRepairServer>(IiSHOPRepairServer2::iid,
                                                      u"GetSpecificationData"),
              version1Only);
    EXPECT_EQ(namesThroughVersion2<iSHOPQSRepairServer>(IiSHOPRepairServer2::iid,
                                                        u"GetSpecificationData"),
              version1Only);
    EXPECT_EQ(namesThroughVersion2<rUVIRPartsServer>(IiSHOPPartsLaborServer2::iid,
                                                     u"VehicleDescription"),
              version1Only);
    EXPECT_EQ(namesThroughVersion2<iSHOPQSCatalogServer>(IiSHOPPartsLaborServer2::iid,
                                                         u"VehicleDescription"),
              (std::vector<HRESULT>{S_OK, S_OK}));
}

TEST(ServerGate, EachOpenStartsAFreshImplementation)
{
    ShopHive hive;
    auto server = make<rUVIRPartsServer>();
    ASSERT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
    ASSERT_EQ(server->put_NavType(5), S_OK);
    ASSERT_EQ(server->put_NavigationKeyValue(Bstr(u"brake")), S_OK);
    ASSERT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
    LONG type = 0;
    Bstr value;
    ASSERT_EQ(server->get_NavType(&type), S_OK);
    ASSERT_EQ(server->get_NavigationKeyValue(value.out()), S_OK);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(value.ansi(), "");
    EXPECT_EQ(server->get_BuyersGuideData(nullptr), E_NOTIMPL) << "the maker's parts server";
}

TEST(ServerGate, OpenedServerAnswersAndAdministersItsLists)
{
    ShopHive hive;
    auto server = make<rUVIRRepairServer>();
    ASSERT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
    ComPtr<IiSHOPMaintenanceData> maintenance;
    ASSERT_EQ(server->get_MaintenanceData(maintenance.out()), S_OK);
    ASSERT_TRUE(maintenance);
    ASSERT_EQ(server->Add(7, Bstr(u"shop1")), S_OK);
    ASSERT_EQ(server->Add(0, Bstr(u"shop2")), S_OK);
    LONG count = 0;
    ASSERT_EQ(server->Count(0, &count), S_OK);
    EXPECT_EQ(count, 2) << "type 7 is type 0";
    Bstr name;
    ASSERT_EQ(server->clientName(0, 1, name.out()), S_OK);
    EXPECT_EQ(name.ansi(), "shop2");
    EXPECT_EQ(server->clientName(0, 2, name.out()), E_INVALIDARG);
    EXPECT_EQ(server->Count(0, nullptr), E_POINTER);
    ASSERT_EQ(server->Remove(0, Bstr(u"shop1")), S_OK);
    EXPECT_EQ(platform::Registry::readString(kClientsKey, "BRParts"), "shop2");

    // Without a vehicle a navigation fails with BRiShop's code and error information.
    ComPtr<IiSHOPNavSet> collection;
    EXPECT_EQ(server->Navigate(collection.out()), kNoVehicleSet);
    auto info = platform::com::takeErrorInfo(static_cast<IiSHOPRepairServer*>(server.get()),
                                             IiSHOPRepairServer::iid);
    ASSERT_TRUE(info);
    Bstr description;
    info->GetDescription(description.out());
    EXPECT_EQ(description.ansi(), "Must set a vehicle object before navigation");
    EXPECT_EQ(server->Close(), S_OK);
    EXPECT_EQ(server->Close(), S_OK);
}

// ---- Stores of the parent firm -----------------------------------------------------------------

struct Store {
    LONG number;
    std::string text;
};

std::vector<Store> storesOf(IQSiSHOPCatalogConfig* config)
{
    std::vector<Store> stores;
    ComPtr<IiSHOPNavSet> set;
    EXPECT_EQ(config->get_Stores(set.out()), S_OK);
    if (!set)
        return stores;
    LONG count = 0;
    set->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        platform::com::Variant item;
        EXPECT_EQ(set->get_Item(i, &item), S_OK);
        ComPtr<IiSHOPNavItem> navItem;
        item.pdispVal->QueryInterface(IiSHOPNavItem::iid, navItem.outVoid());
        Store s{};
        Bstr text;
        navItem->get_Value(&s.number);
        navItem->get_Text(text.out());
        s.text = text.ansi();
        stores.push_back(s);
    }
    return stores;
}

TEST(Stores, SlotsBecomeStoresAndTheCurrentOneIsRemembered)
{
    ShopHive hive;
    auto server = make<iSHOPQSCatalogServer>();
    ASSERT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
    IQSiSHOPCatalogConfig* config = server.get();
    EXPECT_TRUE(storesOf(config).empty()) << "no key: no collection";
    Bstr current;
    ASSERT_EQ(config->get_CurrentStore(current.out()), S_OK);
    EXPECT_EQ(current.ansi(), "");

    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"HomeStoreName", "Main Street"}, {"HomeStoreNumber", "12"},
             {"HubStoreLabel", "&Hub && Spoke"}, {"HubStoreNumber", "40"},
             {"Sec1Number", "0"},                // no name, no label: an empty text
             {"Sec2Name", "No number"},          // no number: no store
             {"Sec5Name", "Ignored"}, {"Sec5Number", "99"}})
        platform::Registry::writeString(kCatalogKey, name, value);
    const auto stores = storesOf(config);
    ASSERT_EQ(stores.size(), 3u);
    EXPECT_EQ(stores[0].number, 12);
    EXPECT_EQ(stores[0].text, "Main Street");
    EXPECT_EQ(stores[1].text, "Hub && Spoke") << "only the first & goes";
    EXPECT_EQ(stores[2].number, 0);
    EXPECT_EQ(stores[2].text, "");

    ASSERT_EQ(config->get_CurrentStore(current.out()), S_OK);
    EXPECT_EQ(current.ansi(), "Main Street") << "the home store without a current one";

    ComPtr<IiSHOPNavSet> set;
    ASSERT_EQ(config->get_Stores(set.out()), S_OK);
    platform::com::Variant hub;
    ASSERT_EQ(set->get_Item(2, &hub), S_OK);
    ComPtr<IiSHOPNavItem> hubItem;
    hub.pdispVal->QueryInterface(IiSHOPNavItem::iid, hubItem.outVoid());
    ASSERT_EQ(config->put_Store(hubItem.get()), S_OK);
    EXPECT_EQ(platform::Registry::readString(kCatalogKey, "CurrentStoreNumber"), "40");
    ASSERT_EQ(config->get_CurrentStore(current.out()), S_OK);
    EXPECT_EQ(current.ansi(), "Hub && Spoke");
    EXPECT_EQ(config->put_Store(nullptr), E_POINTER);

    // Neither number: the store numbered 0 is current.
    platform::Registry::deleteValue(kCatalogKey, "CurrentStoreNumber");
    platform::Registry::deleteValue(kCatalogKey, "HomeStoreNumber");
    ASSERT_EQ(config->get_CurrentStore(current.out()), S_OK);
    EXPECT_EQ(current.ansi(), "");
}

// ---- Vehicle questions and navigation states ---------------------------------------------------

ComPtr<vehicleserver::IiSHOPVehicle> vehicleWith(
    std::initializer_list<std::array<const char*, 4>> qualifiers)
{
    auto vehicle = make<vehicleserver::CVehicle>();
    EXPECT_EQ(vehicle->finalConstruct(), S_OK);
    ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> set;
    vehicle->get_Qualifiers(set.out());
    for (const auto& q : qualifiers) {
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        set->AddQualifier(Bstr::fromAnsi(q[0]), Bstr::fromAnsi(q[1]), Bstr::fromAnsi(q[2]),
                          Bstr::fromAnsi(q[3]), 1, added.out());
    }
    return ComPtr<vehicleserver::IiSHOPVehicle>(
        static_cast<vehicleserver::IiSHOPVehicle*>(vehicle.get()));
}

TEST(VehicleSelection, QualifiersQuestionsAndChoices)
{
    ShopHive hive;
    rUVIRServerImpl impl(CLSID_rUVIRRepairServer);
    ASSERT_EQ(impl.Open(1, Bstr::fromAnsi(thisComputer())), S_OK);
    rUVIRVehicleImpl selection(impl, "BRIMOLTVehicle");
    selection.setVehicle(vehicleWith({{"VehicleID", "42", "brimoltvehicle", "id"},
                                      {"QSCatalog", "1", "QSCatalog", "-7"}})
                             .get());

    // Names and types compare without case.
    EXPECT_TRUE(selection.findQualifier("BRIMOLTVehicle", "vehicleid"));
    EXPECT_FALSE(selection.findQualifier("QSVehicle", "VehicleID"));

    // Questions are numbered from the process's counter, each item carrying the question.
    auto question = selection.makeChoiceNavSet({{1999, "1999"}, {2000, "2000"}}, "YearID",
                                               "Select the correct year");
    ASSERT_TRUE(question);
    LONG number = 0, count = 0;
    question->get_Number(&number);
    question->get_Count(&count);
    EXPECT_GE(number, 30000);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(selection.makeChoiceNavSet({}, "YearID", "Select the correct year"));
    for (LONG outside : {0, 3}) {
        platform::com::Variant none;
        EXPECT_EQ(question->get_Item(outside, &none), E_INVALIDARG) << outside;
    }
    platform::com::Variant first;
    ASSERT_EQ(question->get_Item(1, &first), S_OK);
    ComPtr<IiSHOPNavItem> year;
    first.pdispVal->QueryInterface(IiSHOPNavItem::iid, year.outVoid());
    ComPtr<IBRiSHOPNavItem> own;
    year->QueryInterface(IBRiSHOPNavItem::iid, own.outVoid());
    LONG parent = 0, component = -1;
    own->ParentNode(&parent);
    own->ComponentId(&component);
    EXPECT_EQ(parent, number);
    EXPECT_EQ(component, 0);

    // An answer to this owner's question becomes a qualifier; another owner's item does not.
    ComPtr<IiSHOPNavItem> taken = year;
    EXPECT_TRUE(selection.takeChoice(taken));
    EXPECT_FALSE(taken);
    auto chosen = selection.findQualifier("BRIMOLTVehicle", "YearID");
    ASSERT_TRUE(chosen);
    Bstr value;
    chosen->get_ValueText(value.out());
    EXPECT_EQ(value.ansi(), "1999");
    rUVIRVehicleImpl other(impl, "QSVehicle");
    ComPtr<IiSHOPNavItem> kept = year;
    EXPECT_FALSE(other.isOtherOwner("QSVehicle"));
    EXPECT_TRUE(other.isOtherOwner("qsvehicle")) << "owners compare with case";
    selection.releaseVehicle();
    EXPECT_FALSE(selection.hasVehicle());
    EXPECT_THROW(selection.findQualifier("BRIMOLTVehicle", "VehicleID"),
                 platform::com::ComError);
}

TEST(NavigationStates, AddAndRemove)
{
    ShopHive hive;
    rUVIRServerImpl impl(CLSID_rUVIRRepairServer);
    ASSERT_EQ(impl.Open(1, Bstr::fromAnsi(thisComputer())), S_OK);
    // A parent-firm question with a negative number records its answer on the vehicle.
    ASSERT_EQ(impl.SetVehicle(vehicleWith({{"Brakes", "1", "QSCatalog", "-7"}}).get()), S_OK);
    auto set = make<rUVIRNavSet>();
    set->initialize("QSCatalogApps", "Apps", "Choose", 5, "");
    for (const char* text : {"Brakes", "Wheels", "Lights"})
        set->addItem(1, text, "App");
    impl.storeNavCollection(set.get());
    EXPECT_EQ(impl.storedCollections().count(5), 1u);
    for (LONG i = 1; i <= 3; ++i) {
        platform::com::Variant item;
        set->get_Item(i, &item);
        ComPtr<IiSHOPNavItem> navItem;
        item.pdispVal->QueryInterface(IiSHOPNavItem::iid, navItem.outVoid());
        ASSERT_EQ(impl.AddNavState(navItem.get()), S_OK);
    }
    EXPECT_EQ(impl.AddNavState(nullptr), E_POINTER);
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle;
    ASSERT_EQ(impl.GetVehicle(vehicle.out()), S_OK);
    rUVIRVehicleImpl reader(impl, "reader");
    reader.setVehicle(vehicle.get());
    auto recorded = reader.findQualifier("QSCatalog", "Brakes");
    ASSERT_TRUE(recorded);

    ComPtr<IiSHOPNavStateSet> states;
    ASSERT_EQ(impl.GetNavState(states.out()), S_OK);
    LONG count = 0;
    states->get_Count(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(impl.RemoveNavState(4), E_INVALIDARG);
    ASSERT_EQ(impl.RemoveNavState(1), S_OK);
    EXPECT_EQ(impl.storedCollections().count(5), 0u) << "the state's collection goes with it";
    states->get_Count(&count);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(impl.put_DocumentType(3), S_OK);
    states->get_Count(&count);
    EXPECT_EQ(count, 0) << "a document type clears the states";
    EXPECT_EQ(impl.RemoveNavState(-1), S_OK) << "nothing to remove";
}

// ---- Outside logging component ----------------------------------------------------------------

std::vector<std::string> linesOf(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

template <class T>
void makeAndDrop()
{
    make<T>();
}

TEST(OutsideLog, KindsEventsAndReconnection)
{
    ShopHive hive;
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    const std::string logFile = hive.folder().file("brlog.txt");
    ::setenv("KEZ_BRLOG_FILE", logFile.c_str(), 1);
    ExternalLogClient& log = ExternalLogClient::instance();
    log.drop();
    EXPECT_EQ(log.objectCreated(LoggedKind::NavSet), -1) << "no component registered";
    makeAndDrop<rUVIRNavSet>();
    EXPECT_FALSE(hive.folder().exists("brlog.txt"));

    // Installed after the component was found absent: the next report finds it.
    ASSERT_EQ(std::system((std::string(KEZ_REGSVR) + " -s " + KEZ_BRLOG_STANDIN).c_str()), 0);
    const struct {
        void (*makeOne)();
        int kind;
    } cases[] = {
        {&makeAndDrop<rUVIRRepairServer>, 6},   {&makeAndDrop<rUVIRPartsServer>, 7},
        {&makeAndDrop<rUVIRMaintenanceData>, 8}, {&makeAndDrop<rUVIRServerAdmin>, 10},
        {&makeAndDrop<rUVIRMessageSet>, 11},     {&makeAndDrop<rUVIRNavSet>, 13},
        {&makeAndDrop<rUVIRNavStateSet>, 14},    {&makeAndDrop<rUVIRNavItem>, 15},
        {&makeAndDrop<rUVIRManufacturer>, 16},   {&makeAndDrop<iSHOPQSCatalogServer>, 18},
        {&makeAndDrop<iSHOPQSRepairServer>, 18},
    };
    for (const auto& c : cases) {
        const std::size_t before = linesOf(logFile).size();
        c.makeOne();
        const auto lines = linesOf(logFile);
        ASSERT_GE(lines.size(), before + 2) << c.kind;
        const std::string created = lines[lines.size() - 2], destroyed = lines.back();
        const std::string kind = std::to_string(c.kind) + " ";
        ASSERT_EQ(created.rfind("objectCreated " + kind, 0), 0u) << created;
        const std::string handle = created.substr(created.find(' ', 14) + 1);
        EXPECT_EQ(destroyed, "objectDestroyed " + kind + handle) << "with the handle answered";
    }

    log.logEvent(LoggedEvent::MaintenanceLines, "3 data lines", "shop1");
    log.logVehicle("1999 Sample Coupe", "");
    auto lines = linesOf(logFile);
    EXPECT_EQ(lines[lines.size() - 2], "logEvent 4 3 data lines|shop1");
    EXPECT_EQ(lines.back(), "logVehicle 1999 Sample Coupe|");

    // A component that answers E_INVALIDARG is let go and made again by the next report.
    const auto made = [&] {
        const auto all = linesOf(logFile);
        return std::count(all.begin(), all.end(), "created");
    };
    const auto madeBefore = made();
    EXPECT_EQ(log.objectCreated(static_cast<LoggedKind>(0)), -1);
    EXPECT_EQ(made(), madeBefore);
    EXPECT_GE(log.objectCreated(LoggedKind::NavItem), 100);
    EXPECT_EQ(made(), madeBefore + 1);

    // A component that cannot be made once, the hive unchanged (and settled, so that a missing
    // ProgID would be taken as still missing): the next report makes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    log.drop();
    const std::string refuse = hive.folder().file("refuse");
    ::setenv("KEZ_BRLOG_REFUSE", refuse.c_str(), 1);
    hive.folder().write("refuse", "");
    EXPECT_EQ(log.objectCreated(LoggedKind::NavItem), -1);
    EXPECT_EQ(made(), madeBefore + 1);
    std::filesystem::remove(refuse);
    EXPECT_GE(log.objectCreated(LoggedKind::NavItem), 100);
    EXPECT_EQ(made(), madeBefore + 2);
    ::unsetenv("KEZ_BRLOG_REFUSE");

    log.drop();
    ::unsetenv("KEZ_BRLOG_FILE");
    CoUninitialize();
}

// ---- Error pages -------------------------------------------------------------------------------

TEST(ErrorPages, TemplateByCode)
{
    ShopHive hive;
    ASSERT_TRUE(SetCurrentDirectoryA(hive.folder().path().c_str()));
    std::filesystem::create_directories(hive.folder().file("html"));
    hive.folder().write("html/HTTPError_Template.html", "<where /> failed: <code /> <text />\n");
    hive.folder().write("html/HTTPError_NoDataTemplate.html", "No data for <vehicle />\n");
    rUVIRServerImpl impl(CLSID_rUVIRRepairServer);
    EXPECT_EQ(impl.HTTPError("NAVCOLLECTION", E_OUTOFMEMORY), "NAVCOLLECTION failed: 0x8007000e \n")
        << "codes of a facility have no system text here";
    EXPECT_EQ(impl.HTTPError("X", static_cast<HRESULT>(0x80001234)),
              "X failed: 0x80001234 Unknown error 0x80001234\n");
    EXPECT_EQ(impl.HTTPError("X", kNoDataForVehicle), "No data for \n");
    EXPECT_EQ(impl.HTTPCommand("/NAVCOLLECTION"), "") << "no page before an accepted Open";
}

}  // namespace
