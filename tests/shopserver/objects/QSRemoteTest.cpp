// The parent firm's servers as a shop-management system meets them: BRiShop started by COM from a
// copy of the sample installation's registry, over the parts catalog registered there, the
// vehicle made in the vehicle server; the test's process is the client. The catalog server's
// own members, the collections' dispatch-only items (through Invoke), part lines, forged items,
// errors with their texts, the line-filtering store and configurations, and the repair server's
// navigation over a catalog without specifications, all through proxies; a store the catalog
// refuses, chosen with kezshop.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/os/Guid.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/interfaces/MemberReader.h"
#include "shopserver/objects/ShopObjects.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tests/platform/com/RemoteFixture.h"
#include "tests/shopserver/objects/NavigationScripts.h"
#include "tests/shopserver/objects/ServerSample.h"
#include "tests/shopserver/objects/ShopServerTestSupport.h"
#include "tests/support/LoopbackClient.h"
#include "tools/sample/SampleInstallation.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

using namespace kez::test;
namespace scripts = kez::test::scripts;
using namespace kez::shop;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using namespace std::chrono_literals;

namespace {

TempDir* g_sample = nullptr;

std::string textOf(IiSHOPNavSet* set, HRESULT (IiSHOPNavSet::*member)(BSTR*))
{
    Bstr text;
    EXPECT_EQ((set->*member)(text.out()), S_OK);
    return text.ansi();
}

ComPtr<IiSHOPNavItem> itemAt(IiSHOPNavSet* set, LONG position)
{
    Variant entry;
    EXPECT_EQ(set->get_Item(position, &entry), S_OK);
    return entry.vt == VT_DISPATCH ? ComPtr<IDispatch>(entry.pdispVal).as<IiSHOPNavItem>() : nullptr;
}

std::vector<std::string> textsOf(IiSHOPNavSet* set)
{
    std::vector<std::string> texts;
    LONG count = 0;
    EXPECT_EQ(set->get_Count(&count), S_OK);
    for (LONG i = 1; i <= count; ++i) {
        Bstr text;
        itemAt(set, i)->get_Text(text.out());
        texts.push_back(text.ansi());
    }
    return texts;
}

// A page of BRiShop's HTTP server fetched as a browser fetches it: the status and the body.
struct Fetched {
    int status = 0;
    std::string body;
};

Fetched fetch(const std::string& url)
{
    // "http://<host>:<port>/<path>"
    const std::size_t host = url.find("//") + 2;
    const std::size_t path = url.find('/', host);
    const std::size_t colon = url.rfind(':', path);
    Fetched page;
    if (host == 1 || path == std::string::npos || colon == std::string::npos || colon < host) {
        ADD_FAILURE() << "no address of a page: " << url;
        return page;
    }
    LoopbackClient client(std::stoi(url.substr(colon + 1, path - colon - 1)));
    client.send("GET " + url.substr(path) + " HTTP/1.0\r\nHost: localhost\r\n\r\n");
    const std::string answer = client.readAll(60000);
    std::sscanf(answer.c_str(), "HTTP/%*s %d", &page.status);
    if (const std::size_t end = answer.find("\r\n\r\n"); end != std::string::npos)
        page.body = answer.substr(end + 4);
    return page;
}

// The address of a page of the server's, with another collection's number and item.
std::string pageAddress(IiSHOPPartsLaborServer2* server, const std::string& numbers)
{
    Bstr url;
    EXPECT_EQ(server->GetURL(url.out()), S_OK);
    const std::string text = url.ansi();
    return text.substr(0, text.rfind('/') + 1) + "NavCollection." + numbers;
}

// The member's answer as readMembers gives it ("ParentNode S_OK 2"); empty when not read.
std::string memberLine(IUnknown* object, REFCLSID clsid, const std::string& member)
{
    for (const MemberAnswer& answer : readMembers(object, clsid))
        if (answer.member == member)
            return answer.line();
    return {};
}

// The last supplier vehicle recorded on the server's vehicle ("VehicleID"/"QSVehicle").
std::string recordedVehicle(IiSHOPPartsLaborServer2* server)
{
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle;
    EXPECT_EQ(server->GetVehicle(vehicle.out()), S_OK);
    ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> qualifiers;
    EXPECT_EQ(vehicle->get_Qualifiers(qualifiers.out()), S_OK);
    LONG count = 0;
    EXPECT_EQ(qualifiers->get_Count(&count), S_OK);
    std::string found;
    for (LONG i = 1; i <= count; ++i) {
        Variant position;
        position.vt = VT_I4;
        position.lVal = i;
        ComPtr<IDispatch> entry;
        EXPECT_EQ(qualifiers->get_Item(position, entry.out()), S_OK);
        auto qualifier = entry.as<vehicleserver::IiSHOPVehicleQualifier>();
        Bstr name, type, value;
        qualifier->get_Name(name.out());
        qualifier->get_Type(type.out());
        qualifier->get_ValueText(value.out());
        if (name.ansi() == "QSVehicle" && type.ansi() == "VehicleID")
            found = value.ansi();
    }
    return found;
}

class QSRemote : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_sample = new TempDir;
        writeServerSample(*g_sample, "install");
    }
    static void TearDownTestSuite()
    {
        delete g_sample;
        g_sample = nullptr;
    }

    void SetUp() override
    {
        ASSERT_EQ(runProgram({KEZ_BRISHOP, "-RegServer"}), 0);
        ASSERT_EQ(runProgram({KEZ_VEHICLESERVER, "-RegServer"}), 0);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        addShopInterfaceDescriptions();
    }
    void TearDown() override
    {
        CoUninitialize();
        installation_.endServers(
            {CLSID_iSHOPQSCatalogServer, CLSID_iSHOPQSRepairServer, vehicleserver::CLSID_Vehicle});
    }

    // The catalog server opened for this computer with vehicle 1068 (or the vehicle of the AAIA
    // code; with `identified` false, a vehicle without either), at the catalog's root.
    ComPtr<IiSHOPPartsLaborServer2> openCatalogServer(LONG aaiaCode = 0, bool identified = true)
    {
        ComPtr<IiSHOPPartsLaborServer2> server;
        EXPECT_EQ(CoCreateInstance(CLSID_iSHOPQSCatalogServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   IiSHOPPartsLaborServer2::iid, server.outVoid()),
                  S_OK);
        if (!server)
            return server;
        EXPECT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
        EXPECT_EQ(server->SetVehicle(vehicle(aaiaCode, identified).get()), S_OK);
        return server;
    }

    // The parent firm's repair server opened for this computer with vehicle 1068.
    ComPtr<IiSHOPRepairServer2> openRepairServer()
    {
        ComPtr<IiSHOPRepairServer2> server;
        EXPECT_EQ(CoCreateInstance(CLSID_iSHOPQSRepairServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   IiSHOPRepairServer2::iid, server.outVoid()),
                  S_OK);
        if (!server)
            return server;
        EXPECT_EQ(server->Open(Bstr::fromAnsi(thisComputer())), S_OK);
        EXPECT_EQ(server->SetVehicle(vehicle().get()), S_OK);
        return server;
    }

    // A vehicle of the vehicle server: 1068 by its BRIMOLT id, or the vehicle of the AAIA code;
    // unidentified, a vehicle with the AAIA code 0 and nothing else.
    static ComPtr<vehicleserver::IiSHOPVehicle> vehicle(LONG aaiaCode = 0, bool identified = true)
    {
        ComPtr<vehicleserver::IiSHOPVehicle> vehicle;
        EXPECT_EQ(CoCreateInstance(vehicleserver::CLSID_Vehicle, nullptr, CLSCTX_LOCAL_SERVER,
                                   vehicleserver::IiSHOPVehicle::iid, vehicle.outVoid()),
                  S_OK);
        ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> qualifiers;
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        if (aaiaCode != 0 || !identified) {
            EXPECT_EQ(vehicle->put_AAIAVehicleID(aaiaCode), S_OK);
        } else {
            EXPECT_EQ(vehicle->get_Qualifiers(qualifiers.out()), S_OK);
            EXPECT_EQ(qualifiers->AddQualifier(Bstr(u"VehicleID"), Bstr(u"1068"),
                                               Bstr(u"BRIMOLTVehicle"), Bstr(u"BRIMOLT Vehicle ID"),
                                               1, added.out()),
                      S_OK);
        }
        return vehicle;
    }

    // The catalog server opened for this computer with a vehicle of the AAIA code (0: a
    // vehicle without an identification), each question about it answered with its first entry
    // (the year, make and model, or one of several vehicles); the root.
    ComPtr<IiSHOPNavSet> rootByYears(ComPtr<IiSHOPPartsLaborServer2>& server, LONG aaiaCode = 0)
    {
        server = openCatalogServer(aaiaCode, false);
        if (!server)
            return {};
        ComPtr<IiSHOPNavSet> collection;
        EXPECT_EQ(server->Navigate(collection.out()), S_OK);
        for (int question = 0; question < 3 && collection &&
                               textOf(collection.get(), &IiSHOPNavSet::get_Owner) == "QSVehicle";
             ++question) {
            EXPECT_EQ(server->AddNavState(itemAt(collection.get(), 1).get()), S_OK);
            collection.reset();
            EXPECT_EQ(server->Navigate(collection.out()), S_OK);
        }
        EXPECT_TRUE(collection && textOf(collection.get(), &IiSHOPNavSet::get_Owner) == "QSPartGroup");
        return collection;
    }

    // Chooses the entry at the position of the collection; the collection it leads to.
    static ComPtr<IiSHOPNavSet> choose(IiSHOPPartsLaborServer2* server, IiSHOPNavSet* from,
                                       LONG position)
    {
        ComPtr<IiSHOPNavSet> next;
        EXPECT_EQ(server->AddNavState(itemAt(from, position).get()), S_OK);
        EXPECT_EQ(server->Navigate(next.out()), S_OK);
        EXPECT_TRUE(next);
        return next;
    }

    // Chooses the first entry of each collection `steps` times; the last collection.
    static ComPtr<IiSHOPNavSet> walk(IiSHOPPartsLaborServer2* server, int steps)
    {
        ComPtr<IiSHOPNavSet> collection;
        EXPECT_EQ(server->Navigate(collection.out()), S_OK);
        for (int step = 0; step < steps && collection; ++step) {
            EXPECT_EQ(server->AddNavState(itemAt(collection.get(), 1).get()), S_OK);
            collection.reset();
            EXPECT_EQ(server->Navigate(collection.out()), S_OK);
        }
        return collection;
    }

    InstallationEnvironment installation_{g_sample->file("install/registry.reg"),
                                          g_sample->file("install/windows")};
};

TEST_F(QSRemote, TheCatalogIsWalkedToItsPartLines)
{
    ComPtr<IiSHOPPartsLaborServer2> server = openCatalogServer();
    ASSERT_TRUE(server);
    // Each step lists the entries of the element reached, numbered by the positions chosen
    // from the root, below zero (the first entry each time: 0, -1, -1001); the items' parent
    // node (BRiShop's own dispinterface, reached through Invoke) is that number.
    const LONG numbers[] = {0, -1, -1001};
    for (int depth = 0; depth <= 2; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(server->ClearNavState(), S_OK);
        ComPtr<IiSHOPNavSet> collection = walk(server.get(), depth);
        ASSERT_TRUE(collection);
        EXPECT_EQ(textOf(collection.get(), &IiSHOPNavSet::get_Owner), "QSPartGroup");
        LONG number = -1;
        EXPECT_EQ(collection->get_Number(&number), S_OK);
        EXPECT_EQ(number, numbers[depth]);
        EXPECT_EQ(memberLine(itemAt(collection.get(), 1).get(), CLSID_rUVIRNavItem, "ParentNode"),
                  "ParentNode S_OK " + std::to_string(numbers[depth]));
    }

    ASSERT_EQ(server->ClearNavState(), S_OK);
    ComPtr<IiSHOPNavSet> parts = walk(server.get(), 3);
    ASSERT_TRUE(parts);
    ComPtr<IDispatch> answer;
    ASSERT_EQ(server->PartsLaborData(answer.out()), S_OK);
    auto items = answer.as<IiSHOPPartsLaborDataItemList>();
    ASSERT_TRUE(items);
    LONG count = 0;
    EXPECT_EQ(items->get_Count(&count), S_OK);
    EXPECT_GT(count, 0);
    ASSERT_EQ(items->MoveFirst(), S_OK);
    Bstr description;
    EXPECT_EQ(items->get_Description(description.out()), S_OK);
    EXPECT_FALSE(description.ansi().empty());

    // The parent firm's own members.
    ComPtr<IQSiSHOPPartsLaborServer> own = server.as<IQSiSHOPPartsLaborServer>();
    ASSERT_TRUE(own);
    Bstr vehicle;
    EXPECT_EQ(own->get_VehicleDescription(vehicle.out()), S_OK);
    EXPECT_EQ(vehicle.ansi(), "1995 Jeep Cherokee 4.0L L6 VIN S");
    ComPtr<IDispatch> guide;
    EXPECT_EQ(own->GetBuyersGuideData(guide.out()), S_OK);
    EXPECT_TRUE(guide.as<IQSiSHOPBuyersGuideData>()) << "no rows outside a buyers' guide";
    ComPtr<IDispatch> photos;
    EXPECT_EQ(own->get_Photos(photos.out()), S_OK);
    EXPECT_TRUE(photos.as<IiSHOPPhotoSet>());
    // The library takes no new configurations, so it lists no part types.
    Variant names;
    EXPECT_EQ(own->get_ComponentNames(&names), E_NOTIMPL);
}

TEST_F(QSRemote, TheDocumentTypeChoosesTheBuyersGuide)
{
    ComPtr<IiSHOPPartsLaborServer2> server = openCatalogServer();
    ASSERT_TRUE(server);
    // The parts servers' document type: a buyers' guide needs no vehicle, and the catalog
    // library answers its lists with E_NOTIMPL; the parts (type 0) need the vehicle.
    EXPECT_EQ(server->SetVehicle(nullptr), E_POINTER);
    EXPECT_EQ(server->put_DocumentType(1), S_OK);
    LONG type = 0;
    EXPECT_EQ(server->get_DocumentType(&type), S_OK);
    EXPECT_EQ(type, 1);
    ComPtr<IiSHOPNavSet> collection;
    EXPECT_EQ(server->Navigate(collection.out()), E_NOTIMPL);
    ComPtr<IQSiSHOPPartsLaborServer> own = server.as<IQSiSHOPPartsLaborServer>();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->get_DocumentType(&type), S_OK);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(own->put_DocumentType(0), S_OK);
    EXPECT_EQ(server->get_DocumentType(&type), S_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(server->Navigate(collection.out()), static_cast<HRESULT>(0x80018001L));
}

TEST_F(QSRemote, ForgedItemsAreRefusedAndTheServerGoesOn)
{
    ComPtr<IiSHOPPartsLaborServer2> server = openCatalogServer();
    ASSERT_TRUE(server);
    ComPtr<IiSHOPNavSet> root = walk(server.get(), 0);
    ASSERT_TRUE(root);
    // Items of this process that name no entry of the server's stack: refused at the
    // navigation, after which the server goes on.
    const struct {
        const char* name;
        const char* owner;
        LONG number;
        LONG value;
    } forgeries[] = {
        {"parent node outside the stack", "QSPartGroup", 3, 1},
        {"value outside the collection", "QSPartGroup", 0, 99},
        {"another owner", "BRIMOLTNavigation", 0, 1},
    };
    for (const auto& f : forgeries) {
        SCOPED_TRACE(f.name);
        rUVIRNavSet* set = nullptr;
        ComPtr<IiSHOPNavSet> forged = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
        set->initialize(f.owner, "x", "x", f.number, "");
        set->addItem(f.value, "forged", "QSPartGroupQuery");
        EXPECT_EQ(server->AddNavState(itemAt(forged.get(), 1).get()), S_OK);
        ComPtr<IiSHOPNavSet> collection;
        EXPECT_EQ(server->Navigate(collection.out()), E_INVALIDARG);
        EXPECT_EQ(server->ClearNavState(), S_OK);
        ASSERT_EQ(server->Navigate(collection.out()), S_OK);
        EXPECT_EQ(textsOf(collection.get()), textsOf(root.get()));
    }
}

// Two states added without a navigation in between: the navigation fails with E_POINTER and
// leaves an empty entry on top of the element stack. Every member that reads the top element
// answers E_POINTER; BRiShop stays up and the next navigation goes on.
TEST_F(QSRemote, RequestsAfterAFailedNavigationAnswerEPointer)
{
    ComPtr<IiSHOPPartsLaborServer2> server = openCatalogServer();
    ASSERT_TRUE(server);
    ComPtr<IiSHOPNavSet> root = walk(server.get(), 0);
    ASSERT_TRUE(root);
    EXPECT_EQ(server->AddNavState(itemAt(root.get(), 1).get()), S_OK);
    EXPECT_EQ(server->AddNavState(itemAt(root.get(), 2).get()), S_OK);
    ComPtr<IiSHOPNavSet> collection;
    EXPECT_EQ(server->Navigate(collection.out()), E_POINTER);

    ComPtr<IQSiSHOPPartsLaborServer> own = server.as<IQSiSHOPPartsLaborServer>();
    ASSERT_TRUE(own);
    ComPtr<IDispatch> answer;
    EXPECT_EQ(server->PartsLaborData(answer.out()), E_POINTER);
    EXPECT_EQ(own->GetBuyersGuideData(answer.out()), E_POINTER);
    EXPECT_EQ(server->get_BuyersGuideData(answer.out()), E_POINTER);
    EXPECT_FALSE(answer);

    ASSERT_EQ(server->Navigate(collection.out()), S_OK);
    EXPECT_EQ(server->PartsLaborData(answer.out()), S_OK);
    EXPECT_TRUE(answer.as<IiSHOPPartsLaborDataItemList>());
    ASSERT_EQ(server->ClearNavState(), S_OK);
    ASSERT_TRUE(walk(server.get(), 1));
}

// The repair server's root is the catalog's specifications, which the installation's catalog
// library does not offer: every navigation answers E_NOTIMPL and leaves the element stack empty,
// also with two states added without a navigation in between, so no request meets an empty top
// entry. The specification requests, through both interfaces, answer S_OK without an object
// before and after the states are cleared; BRiShop stays up for the next request.
TEST_F(QSRemote, TheRepairServerKeepsNoEmptyEntryAfterFailedNavigations)
{
    ComPtr<IiSHOPRepairServer2> server = openRepairServer();
    ASSERT_TRUE(server);
    ComPtr<IQSiSHOPRepairServer> own = server.as<IQSiSHOPRepairServer>();
    ASSERT_TRUE(own);
    ComPtr<IiSHOPNavSet> collection;
    EXPECT_EQ(server->Navigate(collection.out()), E_NOTIMPL);
    EXPECT_FALSE(collection);
    // The states the root's first two entries would give.
    for (LONG value : {1, 2}) {
        rUVIRNavSet* set = nullptr;
        ComPtr<IiSHOPNavSet> root = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
        set->initialize("QSPartGroup", "x", "x", 0, "");
        set->addItem(value, "entry", "QSPartGroupQuery");
        EXPECT_EQ(server->AddNavState(itemAt(root.get(), 1).get()), S_OK);
    }
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "states cleared" : "two states");
        if (cleared) {
            ASSERT_EQ(server->ClearNavState(), S_OK);
        }
        EXPECT_EQ(server->Navigate(collection.out()), E_NOTIMPL);
        EXPECT_FALSE(collection);
        ComPtr<IDispatch> data;
        EXPECT_EQ(server->GetSpecificationData(data.out()), S_OK);
        EXPECT_FALSE(data);
        EXPECT_EQ(own->GetSpecificationData(data.out()), S_OK);
        EXPECT_FALSE(data);
        ComPtr<IiSHOPNavStateSet> states;
        ASSERT_EQ(server->GetNavState(states.out()), S_OK);
        ASSERT_TRUE(states);
        LONG count = -1;
        EXPECT_EQ(states->get_Count(&count), S_OK);
        EXPECT_EQ(count, cleared ? 0 : 2);
    }
}

// A vehicle chosen by its AAIA code, or by the first year, make and model of the catalog's when
// it has none: the catalog asks for the engine below the disc brakes, and
// the engine chosen there completes the vehicle, which is recorded on the client's vehicle. A
// step back to the brakes and the disc brakes chosen again list the part types at once. After
// the states are cleared the root is made for that vehicle: the same way down lists the part
// types at once and leaves the client's vehicle as it was, and each level has the number it had
// on the first walk, the root 0.
TEST_F(QSRemote, AnEngineChosenInTheCatalogStaysChosen)
{
    for (LONG code : {12345, 0}) {
        SCOPED_TRACE(code);
        // The vehicle's questions answered with their first entries, then the part groups,
        // brakes, then disc brakes: the engines.
        ComPtr<IiSHOPPartsLaborServer2> server;
        ComPtr<IiSHOPNavSet> groups = rootByYears(server, code);
        ASSERT_TRUE(groups);
        ComPtr<IQSiSHOPPartsLaborServer> own = server.as<IQSiSHOPPartsLaborServer>();
        ASSERT_TRUE(own);
        auto description = [&] {
            Bstr text;
            EXPECT_EQ(own->get_VehicleDescription(text.out()), S_OK);
            return text.ansi();
        };
        auto numberOf = [](IiSHOPNavSet* collection) {
            LONG number = 1;
            EXPECT_EQ(collection->get_Number(&number), S_OK);
            return number;
        };
        ASSERT_EQ(server->AddNavState(itemAt(groups.get(), 1).get()), S_OK);
        ComPtr<IiSHOPNavSet> brakes;
        ASSERT_EQ(server->Navigate(brakes.out()), S_OK);
        ASSERT_TRUE(brakes);
        ASSERT_EQ(server->AddNavState(itemAt(brakes.get(), 1).get()), S_OK);
        ComPtr<IiSHOPNavSet> engines;
        ASSERT_EQ(server->Navigate(engines.out()), S_OK);
        ASSERT_TRUE(engines);
        EXPECT_EQ(textsOf(engines.get()),
                  (std::vector<std::string>{"4.0L L6 VIN S", "2.5L L4 VIN P"}));
        const std::vector<LONG> firstNumbers{numberOf(groups.get()), numberOf(brakes.get()),
                                             numberOf(engines.get())};
        EXPECT_EQ(firstNumbers, (std::vector<LONG>{0, -1, -1001}));
        const std::string withoutEngine = recordedVehicle(server.get());
        ASSERT_EQ(server->AddNavState(itemAt(engines.get(), 1).get()), S_OK);
        ComPtr<IiSHOPNavSet> partTypes;
        ASSERT_EQ(server->Navigate(partTypes.out()), S_OK);
        ASSERT_TRUE(partTypes);
        EXPECT_EQ(numberOf(partTypes.get()), -1001001);
        const std::vector<std::string> partTypeTexts = textsOf(partTypes.get());
        ASSERT_FALSE(partTypeTexts.empty());
        EXPECT_EQ(partTypeTexts.front(), "BRAKE PAD");
        const std::string chosen = description();
        EXPECT_NE(chosen.find("4.0L L6 VIN S"), std::string::npos) << chosen;
        const std::string withEngine = recordedVehicle(server.get());
        EXPECT_NE(withEngine, withoutEngine);

        // Back to the brakes, and the disc brakes again.
        ASSERT_EQ(server->RemoveNavState(-1), S_OK);
        ASSERT_EQ(server->RemoveNavState(-1), S_OK);
        ASSERT_EQ(server->AddNavState(itemAt(brakes.get(), 1).get()), S_OK);
        ComPtr<IiSHOPNavSet> back;
        ASSERT_EQ(server->Navigate(back.out()), S_OK);
        ASSERT_TRUE(back);
        EXPECT_EQ(textsOf(back.get()), partTypeTexts);
        EXPECT_EQ(numberOf(back.get()), -1001);
        EXPECT_EQ(description(), chosen);
        EXPECT_EQ(recordedVehicle(server.get()), withEngine);

        for (int clear = 1; clear <= 2; ++clear) {
            SCOPED_TRACE(clear);
            ASSERT_EQ(server->ClearNavState(), S_OK);
            std::vector<LONG> numbers;
            ComPtr<IiSHOPNavSet> again = walk(server.get(), 0);
            for (int step = 0; step < 2 && again; ++step) {
                numbers.push_back(numberOf(again.get()));
                ASSERT_EQ(server->AddNavState(itemAt(again.get(), 1).get()), S_OK);
                again.reset();
                ASSERT_EQ(server->Navigate(again.out()), S_OK);
            }
            ASSERT_TRUE(again);
            numbers.push_back(numberOf(again.get()));
            EXPECT_EQ(textsOf(again.get()), partTypeTexts);
            EXPECT_EQ(numbers, firstNumbers);
            EXPECT_EQ(description(), chosen);
            EXPECT_EQ(recordedVehicle(server.get()), withEngine);
        }
    }
}

// A browser shows BRiShop's pages beside the shop system's own navigation. The sample's supplier
// keeps the part group last chosen, so a page of the oil filters' engine question, asked between
// two steps of a navigation at the disc brakes' engine question, leaves the engine chosen there
// listing the disc brakes' part types.
TEST_F(QSRemote, APageBetweenTwoNavigationStepsLeavesTheNextAnswerAlone)
{
    ComPtr<IiSHOPPartsLaborServer2> server;
    ComPtr<IiSHOPNavSet> root = rootByYears(server);
    ASSERT_TRUE(root);
    ComPtr<IiSHOPNavSet> engine = choose(server.get(), root.get(), 2);
    ComPtr<IiSHOPNavSet> oilFilters = choose(server.get(), engine.get(), 1);
    ASSERT_TRUE(oilFilters);
    EXPECT_EQ(textsOf(oilFilters.get()),
              (std::vector<std::string>{"4.0L L6 VIN S", "2.5L L4 VIN P"}));
    Bstr url;
    ASSERT_EQ(server->GetURL(url.out()), S_OK);
    EXPECT_EQ(url.ansi().substr(url.ansi().rfind('/') + 1), "NavCollection.-2001");

    ASSERT_EQ(server->RemoveNavState(-1), S_OK);
    ASSERT_EQ(server->RemoveNavState(-1), S_OK);
    ComPtr<IiSHOPNavSet> again;
    ASSERT_EQ(server->Navigate(again.out()), S_OK);
    ComPtr<IiSHOPNavSet> brakes = choose(server.get(), again.get(), 1);
    ComPtr<IiSHOPNavSet> discBrakes = choose(server.get(), brakes.get(), 1);
    ASSERT_TRUE(discBrakes);
    LONG number = 0;
    EXPECT_EQ(discBrakes->get_Number(&number), S_OK);
    EXPECT_EQ(number, -1001);

    const Fetched page = fetch(url.ansi());
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(">4.0L L6 VIN S<"), std::string::npos) << page.body;
    ComPtr<IiSHOPNavSet> partTypes = choose(server.get(), discBrakes.get(), 1);
    ASSERT_TRUE(partTypes);
    EXPECT_EQ(textsOf(partTypes.get()), (std::vector<std::string>{"BRAKE PAD", "BRAKE ROTOR"}));
}

// An entry followed on a page after the shop system cleared its navigation leads where it led
// before the clear, the disc brakes to the engine question, and moves the navigation there: the
// next Navigate answers that question.
TEST_F(QSRemote, AnEntryFollowedAfterAClearMovesTheNavigationThere)
{
    ComPtr<IiSHOPPartsLaborServer2> server;
    ComPtr<IiSHOPNavSet> root = rootByYears(server);
    ASSERT_TRUE(root);
    ComPtr<IiSHOPNavSet> brakes = choose(server.get(), root.get(), 1);
    ASSERT_TRUE(brakes);
    const std::string discBrakes = pageAddress(server.get(), "-1.1");
    Bstr url;
    ASSERT_EQ(server->GetURL(url.out()), S_OK);
    EXPECT_EQ(url.ansi().substr(url.ansi().rfind('/') + 1), "NavCollection.-1");
    ASSERT_EQ(server->ClearNavState(), S_OK);

    const Fetched page = fetch(discBrakes);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(">4.0L L6 VIN S<"), std::string::npos) << page.body;
    ComPtr<IiSHOPNavSet> next;
    ASSERT_EQ(server->Navigate(next.out()), S_OK);
    ASSERT_TRUE(next);
    EXPECT_EQ(textsOf(next.get()), (std::vector<std::string>{"4.0L L6 VIN S", "2.5L L4 VIN P"}));
    ComPtr<IiSHOPNavSet> partTypes = choose(server.get(), next.get(), 1);
    ASSERT_TRUE(partTypes);
    EXPECT_EQ(textsOf(partTypes.get()), (std::vector<std::string>{"BRAKE PAD", "BRAKE ROTOR"}));
}

// ---- Pages between the steps of a shop system ---------------------------------------------------

// A catalog server of BRiShop with one of the sample's vehicles: car 1068 by its BRIMOLT id, the
// coded vehicle 12345 (its engine unknown), or one asked by year, make and model; the pages
// fetched over HTTP from the address GetURL gave.
class RemoteSession : public scripts::ServerSession<IiSHOPPartsLaborServer2> {
public:
    enum class Vehicle { CarId, Coded, ByYears };

    explicit RemoteSession(Vehicle kind) : kind_(kind)
    {
        EXPECT_EQ(CoCreateInstance(CLSID_iSHOPQSCatalogServer, nullptr, CLSCTX_LOCAL_SERVER,
                                   IiSHOPPartsLaborServer2::iid, held_.outVoid()),
                  S_OK);
        server_ = held_.get();
        if (!server_)
            return;
        EXPECT_EQ(server_->Open(Bstr::fromAnsi(thisComputer())), S_OK);
        vehicle_ = makeVehicle();
        EXPECT_EQ(server_->SetVehicle(vehicle_.get()), S_OK);
    }

    HRESULT setVehicle(bool anotherObject) override
    {
        if (anotherObject)
            vehicle_ = makeVehicle();
        return server_->SetVehicle(vehicle_.get());
    }
    std::pair<int, std::string> page(const std::string& address) override
    {
        if (base_.empty())
            return {0, {}};
        const Fetched fetched = fetch(base_ + address);
        return {fetched.status, fetched.body};
    }

private:
    ComPtr<vehicleserver::IiSHOPVehicle> makeVehicle() const
    {
        ComPtr<vehicleserver::IiSHOPVehicle> vehicle;
        EXPECT_EQ(CoCreateInstance(vehicleserver::CLSID_Vehicle, nullptr, CLSCTX_LOCAL_SERVER,
                                   vehicleserver::IiSHOPVehicle::iid, vehicle.outVoid()),
                  S_OK);
        if (kind_ == Vehicle::CarId) {
            ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> qualifiers;
            ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
            EXPECT_EQ(vehicle->get_Qualifiers(qualifiers.out()), S_OK);
            EXPECT_EQ(qualifiers->AddQualifier(Bstr(u"VehicleID"), Bstr(u"1068"),
                                               Bstr(u"BRIMOLTVehicle"), Bstr(u"BRIMOLT Vehicle ID"),
                                               1, added.out()),
                      S_OK);
        } else {
            EXPECT_EQ(vehicle->put_AAIAVehicleID(kind_ == Vehicle::Coded ? 12345 : 0), S_OK);
        }
        return vehicle;
    }

    Vehicle kind_;
    ComPtr<IiSHOPPartsLaborServer2> held_;
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle_;
};

// Seeded random scripts of a shop system through BRiShop, each run as it is and with a browser
// fetching level pages between its steps: both runs answer the same and every page lists what
// the navigation listed for its level; in the scripts that follow entries of pages (in both
// runs), the navigation then lists what the page listed.
TEST_F(QSRemote, PagesBetweenTheStepsOfRandomScriptsLeaveTheNavigationAlone)
{
    auto open = [](unsigned seed) -> std::unique_ptr<scripts::Session> {
        return std::make_unique<RemoteSession>(static_cast<RemoteSession::Vehicle>(seed % 3));
    };
    {
        SCOPED_TRACE("level pages");
        scripts::checkScripts(open, 1, 24, 30, false);
    }
    {
        SCOPED_TRACE("entries followed in both runs");
        scripts::checkScripts(open, 1001, 12, 30, true);
    }
}

// Sequences that once let a page change the navigation: each runs without and with the pages
// (the vehicle's questions answered with their first entries), and the navigation answers the
// same. Steps: a position chosen from the last answer and Navigate, "N" Navigate, "B" a step
// back, "C" a clear, "U" GetURL, "P<address>" a page asked for only in the second run ("P" the
// address GetURL gave), "F<address>" an entry followed in both runs.
TEST_F(QSRemote, SequencesOfPagesAndNavigationStepsAnswerAsWithoutThePages)
{
    struct Sequence {
        const char* name;
        RemoteSession::Vehicle vehicle;
        std::vector<std::string> steps;
        std::vector<std::string> last;  // what the navigation answers last
    };
    const std::vector<Sequence> sequences = {
        {"a choice from a question after a step back below an engine chosen in the catalog, "
         "its page between",
         RemoteSession::Vehicle::ByYears,
         {"1", "1", "1", "2", "2", "B", "N", "U", "P", "3"},
         {}},
        {"a level's page of a coded vehicle before the engine question",
         RemoteSession::Vehicle::Coded,
         {"2", "U", "PNavCollection.0", "B", "N", "1", "1"},
         {"4.0L L6 VIN S", "2.5L L4 VIN P"}},
        {"a level's page after an entry followed on the first root's page",
         RemoteSession::Vehicle::ByYears,
         {"1", "1", "1", "C", "N", "U", "FNavCollection.0.1", "PNavCollection.-1001", "N", "1"},
         {"4.0L L6 VIN S", "2.5L L4 VIN P"}},
        {"the navigation's addresses after a level's page",
         RemoteSession::Vehicle::Coded,
         {"2", "1", "U", "PNavCollection.-2", "2", "U", "1"},
         {}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        std::vector<std::string> transcripts[2];
        for (bool pages : {false, true}) {
            RemoteSession session(sequence.vehicle);
            std::vector<std::string>& transcript = transcripts[pages];
            ComPtr<IiSHOPNavSet> last;
            std::string given;
            auto navigate = [&] {
                ComPtr<IiSHOPNavSet> collection;
                const HRESULT hr = session.navigate(collection);
                std::string line = "navigate " + std::to_string(hr);
                if (SUCCEEDED(hr) && collection) {
                    LONG number = 0;
                    collection->get_Number(&number);
                    line += " " + std::to_string(number);
                    for (const std::string& text : textsOf(collection.get()))
                        line += " | " + text;
                    last = collection;
                }
                transcript.push_back(line);
            };
            // The vehicle's questions, each answered with its first entry.
            navigate();
            while (last && textOf(last.get(), &IiSHOPNavSet::get_Owner) == "QSVehicle") {
                ASSERT_EQ(session.addNavState(itemAt(last.get(), 1).get()), S_OK);
                navigate();
            }
            for (const std::string& step : sequence.steps) {
                if (step == "N") {
                    navigate();
                } else if (step == "B") {
                    transcript.push_back("back " + std::to_string(session.removeNavState()));
                } else if (step == "C") {
                    transcript.push_back("clear " + std::to_string(session.clearNavState()));
                } else if (step == "U") {
                    const HRESULT hr = session.getURL(given);
                    transcript.push_back("url " + std::to_string(hr) + " " + given);
                } else if (step[0] == 'P' || step[0] == 'F') {
                    if (step[0] == 'P' && !pages)
                        continue;
                    const std::string address = step.size() > 1 ? step.substr(1) : given;
                    const auto [status, body] = session.page(address);
                    EXPECT_EQ(status, 200) << address << "\n" << body << ::testing::PrintToString(transcript);
                    if (step[0] == 'F')
                        transcript.push_back("followed " + address + " " + std::to_string(status));
                } else {
                    ASSERT_TRUE(last);
                    ASSERT_EQ(session.addNavState(itemAt(last.get(), std::stol(step)).get()), S_OK);
                    navigate();
                }
            }
            if (!sequence.last.empty()) {
                ASSERT_TRUE(last);
                EXPECT_EQ(textsOf(last.get()), sequence.last) << (pages ? "with" : "without")
                                                               << " the pages";
            }
        }
        EXPECT_EQ(transcripts[0], transcripts[1]);
    }
}

// The sample's catalog library takes no store number: the hub store chosen with kezshop answers
// the library's E_NOTIMPL, and stays recorded, so that it is the current store afterwards.
TEST_F(QSRemote, AStoreTheCatalogRefusesIsRecordedAndCurrent)
{
    const std::string kezshop =
        std::string(KEZ_KEZSHOP) + " --progid QSCommercial.rUvirPartsServer ";
    const std::string before = programOutput(kezshop + "stores 2>&1");
    EXPECT_NE(before.find("current: Main Street"), std::string::npos) << before;
    const std::string chosen = programOutput(kezshop + "store 200 2>&1; echo \"exit $?\"");
    EXPECT_NE(chosen.find("kezshop: put_Store failed: 0x80004001 The catalog does not take a "
                          "store number\nexit 1"),
              std::string::npos)
        << chosen;
    const std::string after = programOutput(kezshop + "stores 2>&1");
    EXPECT_NE(after.find("current: Hub Warehouse"), std::string::npos) << after;
}

TEST_F(QSRemote, TheLineFilteringStoreAndItsConfigurations)
{
    ComPtr<IiSHOPPartsLaborServer2> server = openCatalogServer();
    ASSERT_TRUE(server);
    ComPtr<IDispatch> answer;
    ASSERT_EQ(server->get_LineFilteringStore(answer.out()), S_OK);
    ComPtr<IQSiSHOPLineFilteringStore> store = answer.as<IQSiSHOPLineFilteringStore>();
    ASSERT_TRUE(store);

    // The configurations are the catalog's suppliers.
    ComPtr<IiSHOPNavSet> configurations;
    ASSERT_EQ(store->get_Configurations(configurations.out()), S_OK);
    const std::vector<std::string> names = textsOf(configurations.get());
    ASSERT_GE(names.size(), 2u);

    // A configuration handed out is made the active one.
    ComPtr<IQSiSHOPLineFiltering> second;
    ASSERT_EQ(store->get_Configuration(itemAt(configurations.get(), 2).get(), second.out()), S_OK);
    Bstr name;
    EXPECT_EQ(second->get_Name(name.out()), S_OK);
    EXPECT_EQ(name.ansi(), names[1]);
    ComPtr<IQSiSHOPLineFiltering> active;
    ASSERT_EQ(store->get_ActiveConfiguration(active.out()), S_OK);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->get_Name(name.out()), S_OK);
    EXPECT_EQ(name.ansi(), names[1]);
    VARIANT_BOOL readOnly = VARIANT_FALSE;
    EXPECT_EQ(active.as<IQSiSHOPLineFiltering2>()->get_ReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, VARIANT_TRUE);

    // Only exactly VARIANT_TRUE enables filtering.
    const struct {
        VARIANT_BOOL put;
        VARIANT_BOOL enabled;
    } switches[] = {{VARIANT_TRUE, VARIANT_TRUE}, {1, VARIANT_FALSE}, {VARIANT_TRUE, VARIANT_TRUE},
                    {VARIANT_FALSE, VARIANT_FALSE}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.put);
        EXPECT_EQ(store->put_Enabled(s.put), S_OK);
        VARIANT_BOOL enabled = 7;
        EXPECT_EQ(store->get_Enabled(&enabled), S_OK);
        EXPECT_EQ(enabled, s.enabled);
    }

    // The library's configurations list no part types and take no catalog states; states other
    // than 1, 2 and 4 are refused before they reach it.
    ComPtr<IiSHOPNavSet> set;
    const struct {
        const char* call;
        HRESULT result;
        HRESULT expected;
    } members[] = {
        {"get_PartTypes", active->get_PartTypes(set.out()), E_NOTIMPL},
        {"get_CatalogsForPartType", active->get_CatalogsForPartType(12, set.out()), E_NOTIMPL},
        {"allow", active->put_CatalogState(12, 1, QSiSHOPLineFilteringAllow), E_NOTIMPL},
        {"deny all", active->put_CatalogState(12, 1, QSiSHOPLineFilteringDenyAll), E_NOTIMPL},
        {"state 0", active->put_CatalogState(12, 1, 0), E_FAIL},
        {"state 3", active->put_CatalogState(12, 1, 3), E_FAIL},
        {"state -1", active->put_CatalogState(12, 1, -1), E_FAIL},
    };
    for (const auto& m : members)
        EXPECT_EQ(m.result, m.expected) << m.call;

    // The part lines' list decides what an active configuration shows; anything else is no
    // item list.
    walk(server.get(), 3);
    ComPtr<IDispatch> items;
    ASSERT_EQ(server->PartsLaborData(items.out()), S_OK);
    ASSERT_EQ(items.as<IiSHOPPartsLaborDataItemList>()->MoveFirst(), S_OK);
    VARIANT_BOOL show = VARIANT_FALSE;
    EXPECT_EQ(active->get_ShowPart(items.get(), &show), S_OK);
    EXPECT_EQ(show, VARIANT_TRUE);
    EXPECT_EQ(active->get_ShowPart(answer.get(), &show), E_INVALIDARG);

    // The library keeps its configurations as they are.
    ComPtr<IQSiSHOPLineFiltering> made;
    EXPECT_EQ(store->NewConfiguration(Bstr(u"Mine"), made.out()), E_NOTIMPL);
    EXPECT_EQ(store.as<IQSiSHOPLineFilteringStore2>()
                  ->CopyConfiguration(Bstr::fromAnsi(names[0]), Bstr(u"Copy"), made.out()),
              E_NOTIMPL);
    EXPECT_EQ(store->DeleteConfiguration(Bstr::fromAnsi(names[0])), E_NOTIMPL);
    ASSERT_EQ(store->get_Configurations(configurations.out()), S_OK);
    EXPECT_EQ(textsOf(configurations.get()), names);
}

}  // namespace
