// The maker's servers in one process over the sample installation: the vehicle selection from
// qualifiers, AAIA codes and the four questions; the repair and parts roots; parts and labor of a
// component; the text functions.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"
#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "shopserver/objects/BRiShopServer.h"
#include "shopserver/objects/BrimoltServerImpl.h"
#include "shopserver/objects/DataObjects.h"
#include "shopserver/objects/ServerClasses.h"
#include "shopserver/objects/ShopObjects.h"
#include "data/ConnectionManager.h"
#include "data/KezDbConnection.h"
#include "images/dbimage/ImageDecoders.h"
#include "shopserver/http/HTTPServerRegistry.h"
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

namespace {

struct Qualifier {
    const char* type;
    const char* value;
};

ComPtr<vehicleserver::IiSHOPVehicle> vehicleWith(std::vector<Qualifier> qualifiers,
                                                 LONG aaiaCode = 0,
                                                 const char* owner = "BRIMOLTVehicle")
{
    auto* made = new ComObject<vehicleserver::CVehicle>();
    ComPtr<vehicleserver::IiSHOPVehicle> vehicle(static_cast<vehicleserver::IiSHOPVehicle*>(made));
    EXPECT_EQ(made->finalConstruct(), S_OK);
    if (aaiaCode)
        vehicle->put_AAIAVehicleID(aaiaCode);
    ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> set;
    vehicle->get_Qualifiers(set.out());
    for (const Qualifier& q : qualifiers) {
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        set->AddQualifier(Bstr::fromAnsi(q.type), Bstr::fromAnsi(q.value),
                          Bstr::fromAnsi(owner), Bstr::fromAnsi("test"), 1, added.out());
    }
    return vehicle;
}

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

std::vector<std::string> itemTexts(IiSHOPNavSet* set)
{
    std::vector<std::string> texts;
    LONG count = 0;
    set->get_Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        Bstr text;
        itemAt(set, i)->get_Text(text.out());
        texts.push_back(text.ansi());
    }
    return texts;
}

class BrimoltServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerImageDecoders();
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
        ::setenv("KEZ_REGISTRY", sample_->file("shop/registry.reg").c_str(), 1);
        savedFolder_ = platform::fullPath(".");
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        enterInstallation();
    }
    void TearDown() override
    {
        connectionManager().clearDevices();
        SetCurrentDirectoryA(savedFolder_.c_str());
        CoUninitialize();
        if (savedHive_)
            ::setenv("KEZ_REGISTRY", savedHive_->c_str(), 1);
    }

    // A server of the type, open for this computer, with the vehicle.
    std::unique_ptr<rUVIRBrimoltServerImpl> server(LONG type,
                                                   vehicleserver::IiSHOPVehicle* vehicle)
    {
        auto made = std::make_unique<rUVIRBrimoltServerImpl>(
            type == BRiSHOPPartsServer ? CLSID_rUVIRPartsServer : CLSID_rUVIRRepairServer);
        EXPECT_EQ(made->Open(type, Bstr::fromAnsi(thisComputer())), S_OK);
        EXPECT_EQ(made->SetVehicle(vehicle), S_OK);
        return made;
    }

    // A server of the type on car 1068 (a recorded car), navigated to its root collection.
    struct OnCar {
        ComPtr<vehicleserver::IiSHOPVehicle> vehicle;
        std::unique_ptr<rUVIRBrimoltServerImpl> server;
        ComPtr<IiSHOPNavSet> root;
    };
    OnCar onCar1068(LONG type);

private:
    static inline TempDir* sample_ = nullptr;
    std::optional<std::string> savedHive_;
    std::string savedFolder_;
};

// What a navigation answered: the car id or the question's name, prompt and item texts.
struct Step {
    LONG carId = 0;
    std::string question, prompt;
    std::vector<std::string> answers;
};

Step navigateOnce(rUVIRBrimoltServerImpl& impl, ComPtr<IiSHOPNavSet>& collection,
                  HRESULT expected = S_OK)
{
    Step step;
    collection.reset();
    bool stored = false;
    EXPECT_EQ(impl.Navigate(collection.out(), &stored), expected);
    if (!collection)
        return step;
    Bstr owner;
    collection->get_Owner(owner.out());
    if (owner.ansi() == "BRIMOLTVehicle") {
        step.question = textOf(collection.get(), &IiSHOPNavSet::get_Name);
        step.prompt = textOf(collection.get(), &IiSHOPNavSet::get_Description);
        step.answers = itemTexts(collection.get());
    } else {
        step.carId = impl.currentCarId();
    }
    return step;
}

BrimoltServer::OnCar BrimoltServer::onCar1068(LONG type)
{
    OnCar made{vehicleWith({{"VehicleID", "1068"}}), nullptr, {}};
    made.server = server(type, made.vehicle.get());
    navigateOnce(*made.server, made.root);
    return made;
}

TEST_F(BrimoltServer, ResolvesRecordedCarsAndAaiaCodes)
{
    struct Case {
        const char* label;
        std::vector<Qualifier> qualifiers;
        LONG aaia;
        LONG carId;           // 0: a question
        const char* question; // its name
        size_t answers;
        HRESULT result = S_OK;
    };
    const Case cases[] = {
        {"recorded car", {{"VehicleID", "1068"}}, 0, 1068, "", 0},
        {"chosen match", {{"MultipleMatches", "1027"}}, 0, 1027, "", 0},
        // Values are read as numbers are: leading blanks, digits up to another character.
        {"a value after blanks", {{"VehicleID", " 1068"}}, 0, 1068, "", 0},
        {"a value before letters", {{"MultipleMatches", "1027 (chosen)"}}, 0, 1027, "", 0},
        {"an empty value is car 0", {{"MultipleMatches", ""}}, 0, 0, "", 0},
        {"one car of a code", {}, 12345, 1068, "", 0},
        {"two cars of a code", {}, 22222, 0, "MultipleMatches", 2},
        {"a code without car", {}, 30000, 0, "YearID", 0},
        // The one car of the code is taken; its data cannot be found.
        {"a code of a car the file lacks", {}, 40000, 0, "", 0, kCarDataError},
        {"nothing known", {}, 0, 0, "YearID", 0},
    };
    for (const Case& c : cases) {
        auto vehicle = vehicleWith(c.qualifiers, c.aaia);
        auto impl = server(BRiSHOPRepairServer, vehicle.get());
        ComPtr<IiSHOPNavSet> collection;
        Step step = navigateOnce(*impl, collection, c.result);
        EXPECT_EQ(step.carId, c.carId) << c.label;
        EXPECT_EQ(step.question, c.question) << c.label;
        if (c.answers) {
            EXPECT_EQ(step.answers.size(), c.answers) << c.label;
        }
        if (c.carId) {
            // The car is recorded on the vehicle once.
            EXPECT_TRUE(impl->brimoltVehicle().findQualifier("BRIMOLTVehicle", "VehicleID"))
                << c.label;
        }
    }
}

TEST_F(BrimoltServer, AsksYearMakeModelAndEngineInTurn)
{
    auto vehicle = vehicleWith({});
    auto impl = server(BRiSHOPRepairServer, vehicle.get());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"YearID", "Select the correct year"},
        {"MakeID", "Select the correct make"},
        {"ModelID", "Select the correct model"},
        {"EngineID", "Select the correct engine"},
    };
    ComPtr<IiSHOPNavSet> collection;
    for (const auto& [question, prompt] : expected) {
        Step step = navigateOnce(*impl, collection);
        ASSERT_EQ(step.question, question);
        EXPECT_EQ(step.prompt, prompt);
        ASSERT_FALSE(step.answers.empty());
        if (question != "YearID") {
            EXPECT_TRUE(std::is_sorted(step.answers.begin(), step.answers.end())) << question;
        }
        // The answer goes back as a navigation state and becomes a qualifier.
        EXPECT_EQ(impl->AddNavState(itemAt(collection.get(), 1).get()), S_OK) << question;
        EXPECT_TRUE(impl->brimoltVehicle().findQualifier("BRIMOLTVehicle", question));
    }
    Step last = navigateOnce(*impl, collection);
    EXPECT_GT(last.carId, 0);
    EXPECT_TRUE(impl->brimoltVehicle().findQualifier("BRIMOLTVehicle", "VehicleID"));
}

TEST_F(BrimoltServer, AStaleEngineAnswerIsADataErrorAndTheServerGoesOn)
{
    auto vehicle = vehicleWith({});
    auto impl = server(BRiSHOPRepairServer, vehicle.get());
    ComPtr<IiSHOPNavSet> collection;
    for (int level = 0; level < 3; ++level) {
        navigateOnce(*impl, collection);
        ASSERT_TRUE(collection);
        ASSERT_EQ(impl->AddNavState(itemAt(collection.get(), 1).get()), S_OK);
    }
    impl->brimoltVehicle().addQualifier("EngineID", "987654", "BRIMOLTVehicle", "stale");
    collection.reset();
    bool stored = false;
    EXPECT_EQ(impl->Navigate(collection.out(), &stored), kCarDataError);
    EXPECT_FALSE(collection);

    // The same server answers the next vehicle.
    auto known = vehicleWith({{"VehicleID", "1068"}});
    ASSERT_EQ(impl->SetVehicle(known.get()), S_OK);
    EXPECT_EQ(navigateOnce(*impl, collection).carId, 1068);
}

TEST_F(BrimoltServer, RepairAndPartsServersStartFromTheirOwnRoots)
{
    auto vehicle = vehicleWith({{"VehicleID", "1068"}});
    auto repair = server(BRiSHOPRepairServer, vehicle.get());
    auto parts = server(BRiSHOPPartsServer, vehicle.get());
    ComPtr<IiSHOPNavSet> repairRoot, partsRoot;
    navigateOnce(*repair, repairRoot);
    navigateOnce(*parts, partsRoot);
    ASSERT_TRUE(repairRoot);
    ASSERT_TRUE(partsRoot);
    EXPECT_EQ(textOf(repairRoot.get(), &IiSHOPNavSet::get_Owner), "BRIMOLTNavigation");
    EXPECT_EQ(textOf(partsRoot.get(), &IiSHOPNavSet::get_Name), "Parts & Labor");
    EXPECT_NE(textOf(repairRoot.get(), &IiSHOPNavSet::get_Name), "Parts & Labor");
    EXPECT_EQ(itemTexts(partsRoot.get()),
              (std::vector<std::string>{"Engine", "Brakes", "Electrical", "Suspension"}));
    EXPECT_FALSE(itemTexts(repairRoot.get()).empty());

    // A component whose only child is its parts group lists nothing: the group is no item.
    ASSERT_EQ(parts->AddNavState(itemAt(partsRoot.get(), 2).get()), S_OK);
    ComPtr<IiSHOPNavSet> brakes;
    navigateOnce(*parts, brakes);
    ASSERT_TRUE(brakes);
    EXPECT_EQ(textOf(brakes.get(), &IiSHOPNavSet::get_Name), "Brakes");
    EXPECT_TRUE(itemTexts(brakes.get()).empty());
}

// The items of PartsLaborData for the Electrical component, as "kind indent description".
std::vector<std::string> partsAndLabor(rUVIRBrimoltServerImpl& impl)
{
    ComPtr<IDispatch> answer;
    EXPECT_EQ(impl.PartsLaborData(answer.out()), S_OK);
    std::vector<std::string> lines;
    if (!answer)
        return lines;
    auto* list = static_cast<rUVIRPartsLaborDataItemList*>(
        static_cast<IiSHOPPartsLaborDataItemList*>(static_cast<IDispatch*>(answer.get())));
    for (const auto& item : list->items())
        lines.push_back(std::to_string(item.kind()) + " " + std::to_string(item.indent()) + " " +
                        Bstr(item.description()).ansi());
    return lines;
}

TEST_F(BrimoltServer, PartsAndLaborFollowTheGroupsDepthRules)
{
    auto [vehicle, parts, root] = onCar1068(BRiSHOPPartsServer);
    ASSERT_TRUE(root);
    // Without a state there is nothing to list.
    EXPECT_TRUE(partsAndLabor(*parts).empty());
    ASSERT_EQ(parts->AddNavState(itemAt(root.get(), 3).get()), S_OK);  // Electrical

    // Kinds: 0 text, 1 part, 2 labor. The parts group's part and labor come first; of the
    // hardware group, "Mounting Hardware" holds parts (its lines at its own depth, no heading),
    // "Battery Accessories" does not (a heading, its group's lines one deeper); its article is a
    // text line without a name.
    const std::vector<std::string> expected = {
        "1 0 Parts & Labor",     "2 0 Parts & Labor", "1 0 Mounting Hardware",
        "1 0 Mounting Hardware", "0 0 Battery Accessories", "0 0 ", "1 1 \tTerminals",
        "2 1 \tTerminals",
    };
    EXPECT_EQ(partsAndLabor(*parts), expected);

    // Navigation type 1 takes the labor groups (IT 38, here the hardware) only, 0 the parts
    // groups (IT 12) only.
    ASSERT_EQ(parts->put_NavType(1), S_OK);
    EXPECT_EQ(partsAndLabor(*parts), std::vector<std::string>(expected.begin() + 2, expected.end()));
    ASSERT_EQ(parts->put_NavType(0), S_OK);
    EXPECT_EQ(partsAndLabor(*parts),
              (std::vector<std::string>{"1 0 Parts & Labor", "2 0 Parts & Labor"}));
}

TEST_F(BrimoltServer, AStateThatNamesNoNodeOfThisServerIsRefused)
{
    auto [vehicle, parts, root] = onCar1068(BRiSHOPPartsServer);
    ASSERT_TRUE(root);
    // An item carrying a value that happens to be a node's id, but made by no data-base
    // collection.
    LONG id = 0;
    itemAt(root.get(), 1)->get_Value(&id);
    auto* foreign = new ComObject<rUVIRNavSet>();
    ComPtr<IiSHOPNavSet> held(static_cast<IiSHOPNavSet*>(foreign));
    foreign->initialize("Elsewhere", "Other", "", 1, "");
    foreign->addItem(id, "Engine", "DbNode");
    ASSERT_EQ(parts->AddNavState(itemAt(held.get(), 1).get()), S_OK);

    ComPtr<IiSHOPNavSet> collection;
    navigateOnce(*parts, collection, E_INVALIDARG);
    EXPECT_FALSE(collection);
    ComPtr<IDispatch> list;
    EXPECT_EQ(parts->PartsLaborData(list.out()), E_INVALIDARG);
    // Taking the state back lets the server go on.
    ASSERT_EQ(parts->RemoveNavState(1), S_OK);
    navigateOnce(*parts, collection);
    EXPECT_TRUE(collection);
}

TEST_F(BrimoltServer, SearchesTheIndexOncePerName)
{
    auto vehicle = vehicleWith({{"VehicleID", "1068"}});
    auto parts = server(BRiSHOPPartsServer, vehicle.get());
    // Without a car there is no index to read.
    ComPtr<IiSHOPNavSet> names;
    EXPECT_EQ(parts->get_ComponentNames(names.out()), kCarDataError);
    ComPtr<IiSHOPNavSet> root;
    navigateOnce(*parts, root);
    ASSERT_TRUE(root);

    ASSERT_EQ(parts->get_ComponentNames(names.out()), S_OK);
    ASSERT_TRUE(names);
    EXPECT_EQ(textOf(names.get(), &IiSHOPNavSet::get_Name), "Search results for ");
    EXPECT_EQ(textOf(names.get(), &IiSHOPNavSet::get_Owner), "BRIMOLTSearch");
    std::vector<std::string> all = itemTexts(names.get());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"Brakes", "Electrical", "Engine", "Front Suspension",
                                             "Parts & Labor", "Rear Suspension", "Suspension"}));
    EXPECT_EQ(parts->navigationKeyValue(), "");

    // A search text matches inside names, without case.
    ASSERT_EQ(parts->put_NavigationKeyValue(Bstr(u"RAK")), S_OK);
    ComPtr<IiSHOPNavSet> found;
    navigateOnce(*parts, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(textOf(found.get(), &IiSHOPNavSet::get_Name), "Search results for RAK");
    EXPECT_EQ(itemTexts(found.get()), std::vector<std::string>{"Brakes"});
}

// ---- Pages -------------------------------------------------------------------------------------

// The page of a request path with the server's own URL written "http://brishop/".
struct Answer {
    int status = 0;
    std::string type;
    std::string body;
};

Answer ask(rUVIRBrimoltServerImpl& impl, const std::string& path)
{
    HTTPPage page = impl.HTTPAnswer(path);
    const std::string url = impl.getHTTPServer().getURL(&impl);
    for (size_t at = page.body.find(url); at != std::string::npos;
         at = page.body.find(url, at))
        page.body.replace(at, url.size(), "http://brishop/");
    return {page.status, page.contentType, page.body};
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The page against its golden file (KEZ_WRITE_GOLDEN set: the file is written instead).
void expectGolden(const std::string& page, const std::string& name)
{
    const std::string golden = std::string(KEZ_BRIMOLT_GOLDEN_DIR) + "/" + name;
    if (std::getenv("KEZ_WRITE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << page;
    EXPECT_EQ(page, readFile(golden)) << name;
}

// The element URL of the collection's entry with the text: "NAVCOLLECTION.<number>.<index>".
std::string elementOf(IiSHOPNavSet* set, const std::string& text)
{
    std::vector<std::string> texts = itemTexts(set);
    auto found = std::find(texts.begin(), texts.end(), text);
    EXPECT_NE(found, texts.end()) << text;
    LONG number = 0;
    set->get_Number(&number);
    return "/NAVCOLLECTION." + std::to_string(number) + "." +
           std::to_string(found - texts.begin() + 1);
}

// The offsets that the page's links and figures name.
std::vector<std::int32_t> nodeLinks(const std::string& page)
{
    std::vector<std::int32_t> offsets;
    const std::string mark = "http://brishop/.DbNode.";
    for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1))
        offsets.push_back(std::atoi(page.c_str() + at + mark.size()));
    return offsets;
}

TEST_F(BrimoltServer, NavigationPagesFollowTheirElementURLs)
{
    auto [vehicle, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);

    // The current collection, the states emptied.
    Answer first = ask(*repair, "/NAVCOLLECTION");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.type, "text/html");
    expectGolden(first.body, "repair-root.html");

    Answer brakes = ask(*repair, elementOf(root.get(), "Brakes"));
    ASSERT_EQ(brakes.status, 200);
    expectGolden(brakes.body, "brakes.html");
    ComPtr<IiSHOPNavSet> brakesSet = repair->currentNavCollection();
    ASSERT_TRUE(brakesSet);

    // The articles show in place: links, "See:" links, figures at half size, and a link the
    // text leaves open closed by nothing.
    Answer service = ask(*repair, elementOf(brakesSet.get(), "Service & Repair"));
    ASSERT_EQ(service.status, 200);
    expectGolden(service.body, "brake-service.html");
    std::vector<std::int32_t> links = nodeLinks(service.body);
    ASSERT_FALSE(links.empty());

    // HTML articles show their bodies, their figures and links turned into the server's
    // addresses.
    Answer description = ask(*repair, elementOf(brakesSet.get(), "Description & Operation"));
    ASSERT_EQ(description.status, 200);
    expectGolden(description.body, "brake-description.html");
    EXPECT_EQ(description.body.find("&lt;"), std::string::npos);
    EXPECT_EQ(description.body.find("br:"), std::string::npos);
    EXPECT_NE(description.body.find("<IMG SRC=\"http://brishop/.DbNode."), std::string::npos);
    EXPECT_NE(description.body.find(">the lining specifications</a>"), std::string::npos);
    for (std::int32_t offset : nodeLinks(description.body))
        links.push_back(offset);

    // A specification and a table node, each with its table.
    Answer specifications = ask(*repair, elementOf(brakesSet.get(), "Specifications"));
    ASSERT_EQ(specifications.status, 200);
    expectGolden(specifications.body, "brake-specifications.html");
    // Every row of the specification table (the column headings make one more), its caption
    // and its notes.
    for (const char* part : {"<caption>Disc Brakes</caption>", "<td>Rear", "8.4 mm", "0.08 mm",
                             "22 N.m", "Replace rotors worn below the minimum thickness"})
        EXPECT_NE(specifications.body.find(part), std::string::npos) << part;

    // Every node linked answers: figures as GIFs, other nodes as their pages.
    bool sawImage = false;
    for (std::int32_t offset : links) {
        Answer node = ask(*repair, "/.DBNODE." + std::to_string(offset));
        EXPECT_EQ(node.status, 200) << offset;
        if (node.type == "image/gif") {
            sawImage = true;
            EXPECT_EQ(node.body.substr(0, 4), "GIF8");
        } else {
            EXPECT_EQ(node.type, "text/html");
            EXPECT_NE(node.body.find("<html>"), std::string::npos) << offset;
        }
    }
    EXPECT_TRUE(sawImage);
}

// The page of the entry path, each step followed from the collection the one before shows.
Answer followPath(rUVIRBrimoltServerImpl& repair, IiSHOPNavSet* root,
                  const std::vector<std::string>& path)
{
    Answer answer;
    ComPtr<IiSHOPNavSet> set(root);
    for (const std::string& text : path) {
        answer = ask(repair, elementOf(set.get(), text));
        EXPECT_EQ(answer.status, 200) << text;
        set = repair.currentNavCollection();
        if (!set)
            break;
    }
    return answer;
}

TEST_F(BrimoltServer, AnAddressNamesItsPageWhateverWasVisitedBefore)
{
    auto [vehicle, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);
    const std::string brakes = elementOf(root.get(), "Brakes");
    Answer brakesFirst = ask(*repair, brakes);
    ASSERT_EQ(brakesFirst.status, 200);
    const std::string service = elementOf(repair->currentNavCollection().get(), "Service & Repair");
    Answer serviceFirst = ask(*repair, service);
    ASSERT_EQ(serviceFirst.status, 200);

    // Elsewhere (another component's information types of the same ids), then the same
    // addresses again.
    followPath(*repair, root.get(), {"Engine, 4.0L L6 VIN S", "Technical Service Bulletins"});
    EXPECT_EQ(ask(*repair, service).body, serviceFirst.body);
    EXPECT_EQ(ask(*repair, brakes).body, brakesFirst.body);

    // The address GetURL hands out names the current collection, which stays what it was.
    BSTR url = nullptr;
    ASSERT_EQ(repair->GetURL(&url), S_OK);
    const std::string named = Bstr(url).ansi();
    SysFreeString(url);
    ASSERT_NE(named.find("/NavCollection."), std::string::npos) << named;
    const std::string address = "/" + named.substr(named.rfind('/') + 1);
    Answer current = ask(*repair, address);
    EXPECT_EQ(current.status, 200);
    ask(*repair, brakes);
    EXPECT_EQ(ask(*repair, address).body, current.body);

    // Unknown, malformed and foreign addresses name no page.
    LONG rootNumber = 0;
    root->get_Number(&rootNumber);
    const std::string rootAddress = "/NAVCOLLECTION." + std::to_string(rootNumber);
    for (const std::string& path :
         {std::string("/NAVCOLLECTION.-99999.1"), std::string("/NAVCOLLECTION.-2147483648.1"),
          std::string("/NAVCOLLECTION.2147483647.1"), std::string("/NAVCOLLECTION.-1.-1"),
          std::string("/NAVCOLLECTION.--1"), std::string("/PLDATA.-99999"),
          std::string("/NAVCOLLECTION.ABC"), std::string("/NAVCOLLECTION."),
          rootAddress + ".999", rootAddress + ".0", rootAddress + ".1.2", rootAddress + "X",
          std::string("/PLDATA.ABC"), std::string("/OTHER"), std::string("/"),
          std::string("/NAVCOLLECTION.99999999999")}) {
        Answer answer = ask(*repair, path);
        EXPECT_EQ(answer.status, 404) << path;
    }
    EXPECT_EQ(ask(*repair, rootAddress).status, 200);

    // An article named by its own address in a session that has visited nothing is named after
    // the information type it stands under, as when it is reached from there.
    followPath(*repair, root.get(), {"Engine, 4.0L L6 VIN S", "Description & Operation"});
    DbNodePtr article;
    ASSERT_EQ(rUVIRNavItem::nodeOf(itemAt(repair->currentNavCollection().get(), 1).get(), article),
              S_OK);
    ASSERT_EQ(article->type(), 4);
    auto [freshVehicle, fresh, freshRoot] = onCar1068(BRiSHOPRepairServer);
    const Answer direct = ask(*fresh, "/NAVCOLLECTION.-" + std::to_string(article->offset()));
    EXPECT_EQ(direct.status, 200);
    EXPECT_NE(direct.body.find("<h1>Description"), std::string::npos) << direct.body;

    // The parts and labor of a component, asked before and after another one's.
    auto [partsVehicle, parts, partsRoot] = onCar1068(BRiSHOPPartsServer);
    ASSERT_TRUE(partsRoot);
    DbNodePtr electrical;
    ASSERT_EQ(rUVIRNavItem::nodeOf(itemAt(partsRoot.get(), 3).get(), electrical), S_OK);
    const std::string partsAddress = "/PLDATA.-" + std::to_string(electrical->offset());
    Answer partsFirst = ask(*parts, partsAddress);
    ASSERT_EQ(partsFirst.status, 200);
    expectGolden(partsFirst.body, "electrical-parts-and-labor.html");
    ask(*parts, elementOf(partsRoot.get(), "Engine"));
    EXPECT_EQ(ask(*parts, partsAddress).body, partsFirst.body);
}

// A vehicle question kept under the number that a node's offset spells (as the process's
// question counter, from 30000, may hand out) names its own page: the collections of nodes are
// numbered by their offsets below zero, so each address names one of the two.
TEST_F(BrimoltServer, ANodeAndAQuestionNeverShareANumber)
{
    auto [vehicle, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);
    ASSERT_EQ(ask(*repair, elementOf(root.get(), "Brakes")).status, 200);
    LONG brakes = 0;
    ASSERT_EQ(repair->currentNavCollection()->get_Number(&brakes), S_OK);
    ASSERT_LT(brakes, 0);
    rUVIRNavSet* set = nullptr;
    ComPtr<IiSHOPNavSet> question = makeComObject<rUVIRNavSet, IiSHOPNavSet>(set);
    set->initialize("BRIMOLTVehicle", "YearID", "Select the correct year", -brakes, "");
    set->addItem(1995, "1995", "YearID");
    repair->storeNavCollection(question.get());

    const Answer questionPage = ask(*repair, "/NAVCOLLECTION." + std::to_string(-brakes));
    ASSERT_EQ(questionPage.status, 200);
    EXPECT_NE(questionPage.body.find(">1995<"), std::string::npos) << questionPage.body;
    EXPECT_EQ(questionPage.body.find("Service &amp; Repair"), std::string::npos);
    const Answer nodePage = ask(*repair, "/NAVCOLLECTION." + std::to_string(brakes));
    ASSERT_EQ(nodePage.status, 200);
    EXPECT_NE(nodePage.body.find("Service &amp; Repair"), std::string::npos) << nodePage.body;
    EXPECT_EQ(nodePage.body.find(">1995<"), std::string::npos);
}

// The texts of the entries a page lists, in order.
std::vector<std::string> entryTexts(const std::string& page)
{
    std::vector<std::string> texts;
    const std::string open = "<li><a href=\"";
    for (size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const size_t start = page.find("\">", at) + 2;
        texts.push_back(page.substr(start, page.find("</a>", start) - start));
    }
    return texts;
}

TEST_F(BrimoltServer, EachQuestionPageAnswersItsOwnQuestion)
{
    auto vehicle = vehicleWith({});
    auto impl = server(BRiSHOPRepairServer, vehicle.get());
    ComPtr<IiSHOPNavSet> years;
    navigateOnce(*impl, years);
    ASSERT_TRUE(years);
    const std::vector<std::string> yearTexts = itemTexts(years.get());
    const std::string year2001 = elementOf(years.get(), "2001");
    const std::string year1995 = elementOf(years.get(), "1995");

    // The year page's link for 2001 answers the year: the page asks for a make of 2001.
    const Answer makes2001 = ask(*impl, year2001);
    ASSERT_EQ(makes2001.status, 200);
    ComPtr<IiSHOPNavSet> makeQuestion = impl->currentNavCollection();
    ASSERT_TRUE(makeQuestion);
    const std::string makeLink = elementOf(makeQuestion.get(), itemTexts(makeQuestion.get())[0]);
    // Its link for 1995, followed after the make was asked, answers the year again.
    const Answer makes1995 = ask(*impl, year1995);
    ASSERT_EQ(makes1995.status, 200);
    EXPECT_EQ(entryTexts(makes1995.body),
              (std::vector<std::string>{"Chevrolet", "Dodge", "Ford", "Honda", "Jeep", "Nissan",
                                        "Toyota"}));
    EXPECT_NE(entryTexts(makes1995.body), entryTexts(makes2001.body));
    // The year question's page is still the year question.
    LONG yearNumber = 0;
    years->get_Number(&yearNumber);
    EXPECT_EQ(entryTexts(ask(*impl, "/NAVCOLLECTION." + std::to_string(yearNumber)).body),
              yearTexts);
    // The first make page's link answers its own question, a make of 2001.
    const Answer models = ask(*impl, makeLink);
    EXPECT_EQ(models.status, 200);
}

TEST_F(BrimoltServer, BulletinAndPromPagesWriteTheirTables)
{
    // The Cherokee's bulletins: one table, its header row once, a row per bulletin in order.
    auto [jeep, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);
    Answer bulletins = followPath(*repair, root.get(), {"Engine, 4.0L L6 VIN S", "Technical Service Bulletins"});
    expectGolden(bulletins.body, "engine-bulletins.html");
    const std::string header = "<tr><th>Date</th><th>Number</th><th>Title</th></tr>";
    const size_t first = bulletins.body.find(header);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(bulletins.body.find(header, first + 1), std::string::npos);
    EXPECT_EQ(bulletins.body.find("<TSB />"), std::string::npos);

    // A Camaro's engine computer parts: a row per part with its bulletin references.
    auto camaro = vehicleWith({{"VehicleID", "1018"}});
    auto camaroRepair = server(BRiSHOPRepairServer, camaro.get());
    ComPtr<IiSHOPNavSet> camaroRoot;
    navigateOnce(*camaroRepair, camaroRoot);
    ASSERT_TRUE(camaroRoot);
    Answer proms = followPath(*camaroRepair, camaroRoot.get(),
                              {"Electrical", "Engine Control Module", "PROM Identification",
                               "PROM Identification"});
    expectGolden(proms.body, "prom-identification.html");
    EXPECT_NE(proms.body.find("<th colspan=\"2\">Superseding</th>"), std::string::npos);
    EXPECT_NE(proms.body.find("Chevrolet 91-102-6E<br>Chevrolet 90-171-6E<br>Chevrolet "
                              "89-033-6E<br>"),
              std::string::npos);
}

TEST_F(BrimoltServer, HostileNodeRequestsAreNotFoundAndTheServerGoesOn)
{
    auto vehicle = vehicleWith({{"VehicleID", "1068"}});
    auto repair = server(BRiSHOPRepairServer, vehicle.get());
    // Before a car is open there is no data to read.
    EXPECT_EQ(ask(*repair, "/.DBNODE.100").status, 503);
    ComPtr<IiSHOPNavSet> root;
    navigateOnce(*repair, root);
    ASSERT_TRUE(root);
    const std::int32_t itTable = repair->connection()->itTableOffset();
    const std::string requests[] = {
        "/.DBNODE.0",
        "/.DBNODE.-1",
        "/.DBNODE.2147483647",
        "/.DBNODE.99999999999999999999",
        "/.DBNODE." + std::to_string(itTable),      // a block that is no node
        "/.DBNODE.1",                               // inside the header
        "/.DBNODE.99",     // inside a block, read as a node whose children are nowhere
        "/NAVCOLLECTION.99",
        "/DBNODE",
        "/.DBNODE.X",
    };
    for (const std::string& request : requests) {
        Answer answer = ask(*repair, request);
        EXPECT_EQ(answer.status, 404) << request;
    }
    EXPECT_EQ(ask(*repair, "/NAVCOLLECTION").status, 200);
}

TEST_F(BrimoltServer, PartsAndLaborAndServiceIntervalPages)
{
    auto [vehicle, parts, root] = onCar1068(BRiSHOPPartsServer);
    ASSERT_TRUE(root);
    // Electrical holds its parts-and-labor groups beside a parts-information group: its page
    // lists both, and PLDATA shows the parts and labor.
    Answer electrical = ask(*parts, elementOf(root.get(), "Electrical"));
    ASSERT_EQ(electrical.status, 200) << electrical.body;
    EXPECT_NE(electrical.body.find("Parts and Labor Information"), std::string::npos);
    Answer partsAndLabor = ask(*parts, "/PLDATA");
    ASSERT_EQ(partsAndLabor.status, 200) << partsAndLabor.body;
    expectGolden(partsAndLabor.body, "electrical-parts-and-labor.html");
    EXPECT_EQ(partsAndLabor.body.find('\0'), std::string::npos);  // a labor line without a skill

    auto [repairVehicle, repair, repairRoot] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(repairRoot);
    // The node page of the maintenance section gathers its service intervals; the current
    // collection, empty, then shows them.
    std::int32_t section = 0;
    // Maintenance > Maintenance Schedule
    DbNode schedule = repair->connection()->rootNode(2).firstChild().firstChild();
    // The intervals sit in a contents node below their information type.
    for (DbNode child = schedule.firstChild(); !child.empty(); child = child.sibling(0))
        for (DbNode below = child.firstChild(); !below.empty(); below = below.sibling(0))
            if (below.nChildrenOfType(32) > 0)
                section = below.offset();
    ASSERT_NE(section, 0);
    ASSERT_EQ(ask(*repair, "/.DBNODE." + std::to_string(section)).status, 200);
    ComPtr<IiSHOPMaintenanceData> data = repair->getMaintenanceData();
    LONG count = 0;
    ASSERT_EQ(data->get_Count(&count), S_OK);
    EXPECT_EQ(count, 5);
    Answer intervals = ask(*repair, "/NAVCOLLECTION");
    ASSERT_EQ(intervals.status, 200);
    expectGolden(intervals.body, "service-intervals.html");
}


// The group an entry of the collection becomes.
PageGroup groupOf(rUVIRBrimoltMarkupPageInterface& markup, IiSHOPNavSet* set, LONG index)
{
    PageGroup group;
    markup.setNavSet(set);
    markup.navItemGroup(group, itemAt(set, index).get(), index);
    return group;
}

// The "Data" group of a specification group's cell (row and column from 1).
const PageGroup& specCell(const PageGroup& spec, size_t row, size_t column)
{
    return spec.children().at(row - 1).children().at(column - 1).children().at(0);
}

TEST_F(BrimoltServer, SpecificationCellsShowTheirValueTextSpanAndAlignment)
{
    auto [vehicle, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);
    const Answer page =
        followPath(*repair, root.get(), {"Engine, 4.0L L6 VIN S", "Specifications"});
    // A value with its own text shows both, as Kez does.
    EXPECT_NE(
        page.body.find("30 then 60 then 115 N.m <small>in sequence, in three passes</small>"),
        std::string::npos);

    ComPtr<IiSHOPNavSet> tables = repair->currentNavCollection();
    std::vector<PageGroup> specs;
    for (LONG i = 1; i <= static_cast<LONG>(itemTexts(tables.get()).size()); ++i) {
        DbNodePtr node;
        ASSERT_EQ(rUVIRNavItem::nodeOf(itemAt(tables.get(), i).get(), node), S_OK);
        PageGroup group;
        rUVIRBrimoltMarkupPageInterface::nodeGroupFiller(node->type())(group, *node);
        specs.push_back(std::move(group));
    }
    ASSERT_EQ(specs.size(), 2u);
    const PageGroup& engine = specs[0];
    const PageGroup& cooling = specs[1];
    EXPECT_EQ(engine.attribute("version"), "3.1");
    EXPECT_EQ(cooling.attribute("version"), "2.6");
    struct Cell {
        const PageGroup* spec;
        size_t row, column;
        const char* text;
        const char* noteText;
        const char* rowSpan;
        const char* columnSpan;
        const char* alignment;
    };
    const Cell cells[] = {
        // The column headings make the engine table's first row (cells of no stored span).
        {&engine, 1, 2, "Specification", "", "0", "0", "Left"},
        {&engine, 2, 2, "30 then 60 then 115 N.m", "in sequence, in three passes", "1", "1",
         "Left"},
        {&cooling, 1, 1, "Coolant capacity", "", "2", "1", "Left"},
        {&cooling, 1, 3, "7.5 L", "", "1", "1", "Right"},
        {&cooling, 3, 2, "108 kPa", "", "1", "2", "Center"},  // its bare "Note:" is not shown
        {&cooling, 6, 2, "3 N.m",
         "Tighten the clamps with the engine cold, the screw on the top of the hose so that it "
         "can be reached from above.",
         "1", "1", "Left"},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        const PageGroup& data = specCell(*c.spec, c.row, c.column);
        EXPECT_EQ(data.attribute("text"), c.text);
        EXPECT_EQ(data.attribute("noteText"), c.noteText);
        EXPECT_EQ(data.attribute("rowSpan"), c.rowSpan);
        EXPECT_EQ(data.attribute("columnSpan"), c.columnSpan);
        EXPECT_EQ(data.attribute("horizontalAlignment"), c.alignment);
    }
    // The cell naming a figure counts it.
    EXPECT_EQ(specCell(cooling, 6, 3).attribute("imageCount"), "1");
}

TEST_F(BrimoltServer, EntriesBecomeGroupsNamedAfterTheirNodes)
{
    auto [vehicle, repair, root] = onCar1068(BRiSHOPRepairServer);
    ASSERT_TRUE(root);
    ASSERT_EQ(ask(*repair, elementOf(root.get(), "Brakes")).status, 200);
    ComPtr<IiSHOPNavSet> brakes = repair->currentNavCollection();
    LONG number = 0;
    brakes->get_Number(&number);
    rUVIRBrimoltMarkupPageInterface markup;

    PageGroup it = groupOf(markup, brakes.get(), 4);
    EXPECT_EQ(it.name(), "IT");
    EXPECT_EQ(it.attribute("ImageName"), "Service&Repair");
    EXPECT_EQ(it.attribute("ElementURL"), "NavCollection." + std::to_string(number) + ".4");
    EXPECT_EQ(it.attribute("Text"), "Service & Repair");
    EXPECT_EQ(it.attribute("ItemID"), "DbNode");
    EXPECT_FALSE(it.attribute("DbNode").empty());
    EXPECT_FALSE(it.attribute("ITID").empty());

    // The same node in a collection named "Information Type" is a table of contents.
    auto* renamed = new ComObject<rUVIRNavSet>();
    ComPtr<IiSHOPNavSet> held(static_cast<IiSHOPNavSet*>(renamed));
    renamed->initialize("BRIMOLTNavigation", "Information Type", "", 7, "");
    DbNodePtr node;
    ASSERT_EQ(rUVIRNavItem::nodeOf(itemAt(brakes.get(), 4).get(), node), S_OK);
    renamed->addItem(node, "Service & Repair", "DbNode");
    PageGroup toc = groupOf(markup, held.get(), 1);
    EXPECT_EQ(toc.name(), "TOC");
    EXPECT_EQ(toc.attribute("ImageName"), "");

    // The parts-and-labor entry comes first only when asked for.
    PageGroup page;
    markup.setNavSet(brakes.get());
    markup.setShowPartsAndLabor(false);
    markup.addPageElements(page);
    EXPECT_TRUE(page.children().empty());
    markup.setShowPartsAndLabor(true);
    markup.addPageElements(page);
    ASSERT_EQ(page.children().size(), 1u);
    EXPECT_EQ(page.children()[0].attribute("ElementURL"), "PLData." + std::to_string(number));

    // A vehicle question's entry names no node.
    ComPtr<IiSHOPNavSet> years;
    auto asking = vehicleWith({});
    auto fresh = server(BRiSHOPRepairServer, asking.get());
    navigateOnce(*fresh, years);
    ASSERT_TRUE(years);
    PageGroup year = groupOf(markup, years.get(), 1);
    EXPECT_EQ(year.name(), "Vehicle");
    EXPECT_EQ(year.attribute("DbNode"), "");

    // An entry of a data-base collection that this process did not make, and no entry.
    auto* foreign = new ComObject<rUVIRNavSet>();
    ComPtr<IiSHOPNavSet> other(static_cast<IiSHOPNavSet*>(foreign));
    foreign->initialize("BRIMOLTNavigation", "Other", "", 1, "");
    foreign->addItem(12345, "Engine", "DbNode");
    try {
        groupOf(markup, other.get(), 1);
        ADD_FAILURE() << "a foreign entry was taken";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.error(), E_INVALIDARG);
    }
    PageGroup none;
    EXPECT_THROW(markup.navItemGroup(none, nullptr, 1), platform::com::ComError);
}

TEST_F(BrimoltServer, AServiceIntervalCountThatCannotBeReadIsNone)
{
    class Unreadable : public rUVIRMaintenanceData {
    public:
        HRESULT get_Count(LONG* count) override
        {
            *count = 123456;
            return E_FAIL;
        }
    };
    auto* data = new ComObject<Unreadable>();
    ComPtr<IiSHOPMaintenanceData> held(static_cast<IiSHOPMaintenanceData*>(data));
    PageBuilder builder;
    builder.addServiceIntervals(held.get(), true);
    EXPECT_EQ(builder.root().name(), "ServiceIntervals");
    EXPECT_TRUE(builder.root().children().empty());
    EXPECT_EQ(builder.root().attribute("GroupName"), " Driving at  Miles");
}

TEST_F(BrimoltServer, AServerClosedWhileItsCallWaitsLivesUntilTheCallEnds)
{
    // A call waiting on another process lets the client's Close in; the call still has its
    // server, closed, and the server goes when the call ends.
    ServerCore core(CLSID_rUVIRRepairServer, BRiSHOPRepairServer, LoggedKind::RepairServer);
    ASSERT_EQ(core.open(Bstr::fromAnsi(thisComputer())), S_OK);
    std::weak_ptr<rUVIRServerImpl> watched;
    HRESULT answer = core.call([&](rUVIRServerImpl& impl) {
        watched = impl.weak_from_this();
        core.close();
        EXPECT_FALSE(watched.expired());
        return impl.HTTPAnswer("/NAVCOLLECTION").status == 404 ? S_OK : E_FAIL;
    });
    EXPECT_EQ(answer, S_OK);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(core.implementation(), nullptr);
}

TEST_F(BrimoltServer, ACatalogVehicleTheCatalogDoesNotKnowGoesOnToItsAaiaCode)
{
    // The sample's catalog answers any catalog vehicle with its list of years.
    auto vehicle = vehicleWith({{"VehicleID", "4711"}}, 12345, "QSVehicle");
    auto impl = server(BRiSHOPRepairServer, vehicle.get());
    ComPtr<IiSHOPNavSet> question;
    EXPECT_EQ(impl->brimoltVehicle().matchCatalogVehicle(4711, question), 0);
    EXPECT_FALSE(question);
    EXPECT_EQ(impl->brimoltVehicle().matchCatalogVehicle(0, question), 0);
    ComPtr<IiSHOPNavSet> collection;
    EXPECT_EQ(navigateOnce(*impl, collection).carId, 1068);
}

TEST(BrimoltText, StripMarkupAndIndent)
{
    const std::string esc = "\x9B";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a" + esc + "12Bb", "ab"},
        {esc + "1m" + esc + "2Mx\xE9", "x\xE9"},
        {"cut" + esc + "123", "cut"},  // a sequence without its letter runs to the end
        {"end" + esc, "end"},
        {std::string(40000, 'x') + esc + "1Ay", std::string(40000, 'x') + "y"},
        {"\xC1" + esc + "\xC1z", "\xC1z"},  // the final letter's high bit is ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripMarkup(c.in), c.out) << c.in.size();
    EXPECT_EQ(indentText(2, "x"), "\t\tx");
    EXPECT_EQ(indentText(0, "x"), "x");
}

}  // namespace
