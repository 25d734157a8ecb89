// kezshop: a shop-management system's side of BRiShop from the command line. It creates a
// server (BRiShop is started by COM when it does not run), opens it for a client computer, runs
// one command and closes it again:
//
//     kezshop [--progid P] [--client NAME] open | url | stores | store N
//                                        | admin add|remove TYPE NAME | admin list TYPE
//     kezshop object PROGID
//     kezshop [--progid P] [--client NAME] walk [--aaia N | --car ID] [--steps N] [--hold S]
//
// --progid defaults to "KIV.rUvirRepairServer", --client to this computer's name (what a shop
// system on this computer sends). "stores" prints "NUMBER TEXT" lines, then "current: TEXT";
// "admin list" one name a line. "object P" creates a data object of class P in BRiShop instead
// and prints one line per member as a client sees the empty object: "MEMBER RESULT VALUE".
// "walk" hands the server a vehicle made in BRiShopVehicleServer (with the AAIA code, or with
// the car id recorded as the qualifier "VehicleID" of "BRIMOLTVehicle"; otherwise the server's
// questions are answered with their first answers) and navigates: each step prints
// "step K: NAME (N entries)" and goes on to the first entry, --steps times (default 1); then
// "url: URL", the page of the current collection, and with --hold S the objects are kept for S
// seconds so that a browser can follow the pages. BRiShop must be registered in the registry
// hive (KEZ_REGISTRY) with "brishop -RegServer". A failed call prints its HRESULT and text and
// exits 1; a wrong command line exits 2.

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Property.h"
#include "platform/com/Variant.h"
#include "platform/os/System.h"
#include "shopserver/objects/interfaces/MemberReader.h"
#include "shopserver/objects/interfaces/ShopInterfaces.h"
#include "tools/ToolArguments.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

using namespace platform::com;
using namespace kez::shop;

namespace {

constexpr const char* kUsage =
    "usage: kezshop [--progid P] [--client NAME] open | url | stores | store N\n"
    "               | admin add|remove TYPE NAME | admin list TYPE\n"
    "       kezshop object PROGID\n"
    "       kezshop [--progid P] [--client NAME] walk [--aaia N | --car ID] [--steps N]\n"
    "               [--hold SECONDS]\n";

// What walk is asked for.
struct WalkOptions {
    std::int32_t aaia = 0;
    std::int32_t car = 0;
    std::int32_t steps = 1;
    std::int32_t hold = 0;
};

// A failed call: its HRESULT and the error object's description or the system's text.
class CallFailed {
public:
    // A failed read through the property helpers: the error object it carries, if any.
    CallFailed(std::string what, const ComError& error)
        : what_(std::move(what)), hr_(error.error()), text_(error.description())
    {
        if (text_.empty())
            text_ = error.errorMessage();
    }
    CallFailed(std::string what, HRESULT hr) : what_(std::move(what)), hr_(hr)
    {
        if (ComPtr<IErrorInfo> info = takeErrorInfo(nullptr, IID_NULL)) {
            Bstr text;
            info->GetDescription(text.out());
            text_ = text.ansi();
        }
        if (text_.empty())
            text_ = ComError(hr).errorMessage();
    }
    int report() const
    {
        std::fprintf(stderr, "kezshop: %s failed: 0x%08lX %s\n", what_.c_str(),
                     static_cast<unsigned long>(static_cast<std::uint32_t>(hr_)), text_.c_str());
        return 1;
    }

private:
    std::string what_;
    HRESULT hr_;
    std::string text_;
};

void check(const std::string& what, HRESULT hr)
{
    if (FAILED(hr))
        throw CallFailed(what, hr);
}

std::string thisComputer()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// The server's Open, Close and GetURL, through whichever of the two standard interfaces it has.
class Server {
public:
    explicit Server(IUnknown* object)
    {
        object->QueryInterface(IiSHOPRepairServer::iid, repair_.outVoid());
        if (!repair_)
            check("QueryInterface", object->QueryInterface(IiSHOPPartsLaborServer::iid,
                                                           parts_.outVoid()));
        object_ = object;
    }
    void open(const std::string& client)
    {
        Bstr name = Bstr::fromAnsi(client);
        check("Open", repair_ ? repair_->Open(name) : parts_->Open(name));
    }
    void close() { repair_ ? repair_->Close() : parts_->Close(); }
    void setVehicle(IiSHOPVehicle* vehicle)
    {
        check("SetVehicle", repair_ ? repair_->SetVehicle(vehicle) : parts_->SetVehicle(vehicle));
    }
    ComPtr<IiSHOPNavSet> navigate()
    {
        ComPtr<IiSHOPNavSet> collection;
        check("Navigate", repair_ ? repair_->Navigate(collection.out())
                                  : parts_->Navigate(collection.out()));
        return collection;
    }
    void addNavState(IiSHOPNavItem* item)
    {
        check("AddNavState", repair_ ? repair_->AddNavState(item) : parts_->AddNavState(item));
    }
    std::string url()
    {
        Bstr url;
        check("GetURL", repair_ ? repair_->GetURL(url.out()) : parts_->GetURL(url.out()));
        return url.ansi();
    }
    template <class I>
    ComPtr<I> as(const std::string& what)
    {
        ComPtr<I> result;
        check(what, object_->QueryInterface(I::iid, result.outVoid()));
        return result;
    }

private:
    ComPtr<IUnknown> object_;
    ComPtr<IiSHOPRepairServer> repair_;
    ComPtr<IiSHOPPartsLaborServer> parts_;
};

ComPtr<IiSHOPNavItem> itemAt(IiSHOPNavSet* set, LONG position)
{
    Variant entry;
    check("get_Item", set->get_Item(position, &entry));
    ComPtr<IiSHOPNavItem> item;
    if (entry.vt == VT_DISPATCH && entry.pdispVal)
        check("QueryInterface", entry.pdispVal->QueryInterface(IiSHOPNavItem::iid,
                                                                      item.outVoid()));
    return item;
}

// The stores the server offers, with their numbers.
std::vector<std::pair<LONG, ComPtr<IiSHOPNavItem>>> storesOf(IQSiSHOPCatalogConfig* config)
{
    ComPtr<IiSHOPNavSet> stores;
    check("get_Stores", config->get_Stores(stores.out()));
    LONG count = 0;
    if (stores)
        check("get_Count", stores->get_Count(&count));
    std::vector<std::pair<LONG, ComPtr<IiSHOPNavItem>>> items;
    for (LONG i = 1; i <= count; ++i) {
        auto item = itemAt(stores.get(), i);
        LONG number = 0;
        check("get_Value", item->get_Value(&number));
        items.emplace_back(number, item);
    }
    return items;
}

void printStores(Server& server)
{
    auto config = server.as<IQSiSHOPCatalogConfig>("QueryInterface IQSiSHOPCatalogConfig");
    for (const auto& [number, item] : storesOf(config.get())) {
        Bstr text;
        check("get_Text", item->get_Text(text.out()));
        std::printf("%ld %s\n", static_cast<long>(number), text.ansi().c_str());
    }
    Bstr current;
    check("get_CurrentStore", config->get_CurrentStore(current.out()));
    std::printf("current: %s\n", current.ansi().c_str());
}

void chooseStore(Server& server, LONG number)
{
    auto config = server.as<IQSiSHOPCatalogConfig>("QueryInterface IQSiSHOPCatalogConfig");
    for (const auto& [value, item] : storesOf(config.get()))
        if (value == number) {
            check("put_Store", config->put_Store(item.get()));
            return;
        }
    throw CallFailed("store", E_INVALIDARG);
}

void administer(Server& server, const std::vector<std::string>& words, LONG type)
{
    auto admin = server.as<IBRrOVEZIerverAdmin>("QueryInterface IBRrOVEZIerverAdmin");
    if (words[1] == "list") {
        LONG count = 0;
        check("Count", admin->Count(type, &count));
        for (LONG i = 0; i < count; ++i) {
            Bstr name;
            check("clientName", admin->clientName(type, i, name.out()));
            std::printf("%s\n", name.ansi().c_str());
        }
    } else if (words[1] == "add") {
        check("Add", admin->Add(type, Bstr::fromAnsi(words[3])));
    } else {
        check("Remove", admin->Remove(type, Bstr::fromAnsi(words[3])));
    }
}

// A text of the collection; a failed call is reported by the getter's name.
std::string textOf(IiSHOPNavSet* set, HRESULT (IiSHOPNavSet::*get)(BSTR*), const char* what)
{
    try {
        return textProperty(set, get).ansi();
    } catch (const ComError& error) {
        throw CallFailed(what, error);
    }
}

// A vehicle of the vehicle server, with the AAIA code or the recorded car.
ComPtr<IiSHOPVehicle> makeVehicle(const WalkOptions& options)
{
    CLSID clsid{};
    check("CLSIDFromProgID BRiSHOPVehicleServer.Vehicle",
          CLSIDFromProgID(Bstr::fromAnsi("BRiSHOPVehicleServer.Vehicle").get(), &clsid));
    ComPtr<IiSHOPVehicle> vehicle;
    check("CoCreateInstance vehicle", CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER,
                                                       IiSHOPVehicle::iid, vehicle.outVoid()));
    if (options.aaia)
        check("put_AAIAVehicleID", vehicle->put_AAIAVehicleID(options.aaia));
    if (options.car) {
        ComPtr<vehicleserver::IiSHOPVehicleQualifierSet> qualifiers;
        check("get_Qualifiers", vehicle->get_Qualifiers(qualifiers.out()));
        ComPtr<vehicleserver::IiSHOPVehicleQualifier> added;
        check("AddQualifier",
              qualifiers->AddQualifier(Bstr::fromAnsi("VehicleID"),
                                       Bstr::fromAnsi(std::to_string(options.car)),
                                       Bstr::fromAnsi("BRIMOLTVehicle"),
                                       Bstr::fromAnsi("BRIMOLT Vehicle ID"), 1, added.out()));
    }
    return vehicle;
}

// Navigates the server with the vehicle: questions answered with their first answers, then the
// steps, each printed and followed into its first entry.
void walk(Server& server, const WalkOptions& options)
{
    ComPtr<IiSHOPVehicle> vehicle = makeVehicle(options);
    server.setVehicle(vehicle.get());
    constexpr int kMaxQuestions = 8;
    int questions = 0;
    ComPtr<IiSHOPNavSet> collection = server.navigate();
    // A question of either flavour: the maker's or the parent firm's vehicle.
    auto isQuestion = [](IiSHOPNavSet* set) {
        const std::string owner = textOf(set, &IiSHOPNavSet::get_Owner, "get_Owner");
        return owner == "BRIMOLTVehicle" || owner == "QSVehicle";
    };
    while (collection && isQuestion(collection.get())) {
        LONG count = 0;
        check("get_Count", collection->get_Count(&count));
        if (count == 0 || ++questions > kMaxQuestions)
            throw CallFailed("vehicle question", E_FAIL);
        std::printf("question: %s\n",
                    textOf(collection.get(), &IiSHOPNavSet::get_Description, "get_Description")
                        .c_str());
        server.addNavState(itemAt(collection.get(), 1).get());
        collection = server.navigate();
    }
    for (std::int32_t step = 1; collection && step <= options.steps; ++step) {
        LONG count = 0;
        check("get_Count", collection->get_Count(&count));
        std::printf("step %d: %s (%ld entries)\n", step,
                    textOf(collection.get(), &IiSHOPNavSet::get_Name, "get_Name").c_str(),
                    static_cast<long>(count));
        if (count == 0 || step == options.steps)
            break;
        server.addNavState(itemAt(collection.get(), 1).get());
        collection = server.navigate();
    }
    std::printf("url: %s\n", server.url().c_str());
    std::fflush(stdout);
    if (options.hold > 0)
        ::sleep(static_cast<unsigned>(options.hold));
}

// Creates a data object in BRiShop and prints its members' answers.
void printObject(const std::string& progId)
{
    CLSID clsid{};
    check("CLSIDFromProgID " + progId, CLSIDFromProgID(Bstr::fromAnsi(progId).get(), &clsid));
    ComPtr<IUnknown> object;
    check("CoCreateInstance",
          CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, object.outVoid()));
    for (const MemberAnswer& answer : readMembers(object.get(), clsid))
        std::printf("%s\n", answer.line().c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::string progId = "KIV.rUvirRepairServer";
    std::string client = thisComputer();
    std::vector<std::string> words;
    WalkOptions walking;
    bool walkOption = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::int32_t* walkValue = arg == "--aaia"    ? &walking.aaia
                                  : arg == "--car"   ? &walking.car
                                  : arg == "--steps" ? &walking.steps
                                  : arg == "--hold"  ? &walking.hold
                                                     : nullptr;
        if ((arg == "--progid" || arg == "--client") && i + 1 < argc) {
            (arg == "--progid" ? progId : client) = argv[++i];
        } else if (walkValue) {
            const std::int32_t highest =
                walkValue == &walking.hold || walkValue == &walking.steps ? 86400 : INT32_MAX;
            if (i + 1 >= argc || !kez::tools::parseNumber(argv[++i], *walkValue, 0, highest))
                return kez::tools::usageError(kUsage);
            walkOption = true;
        } else if (kez::tools::isOption(arg))
            return kez::tools::usageError(kUsage);
        else
            words.push_back(arg);
    }
    std::int32_t number = 0;
    const bool valid =
        words.size() == 1 ? (words[0] == "open" || words[0] == "url" || words[0] == "stores" ||
                             words[0] == "walk")
        : words.size() == 2
            ? ((words[0] == "store" && kez::tools::parseNumber(words[1], number)) ||
               words[0] == "object")
        : words.size() == 3 ? (words[0] == "admin" && words[1] == "list" &&
                               kez::tools::parseNumber(words[2], number))
        : words.size() == 4 ? (words[0] == "admin" && (words[1] == "add" || words[1] == "remove") &&
                               kez::tools::parseNumber(words[2], number))
                            : false;
    if (!valid || (walkOption && words[0] != "walk") || (walking.aaia && walking.car) ||
        (words[0] == "walk" && walking.steps < 1))
        return kez::tools::usageError(kUsage);

    CoInitialize(nullptr);
    addShopInterfaceDescriptions();
    int exitCode = 0;
    try {
        if (words[0] == "object") {
            printObject(words[1]);
            CoUninitialize();
            return 0;
        }
        CLSID clsid{};
        check("CLSIDFromProgID " + progId,
              CLSIDFromProgID(Bstr::fromAnsi(progId).get(), &clsid));
        ComPtr<IUnknown> object;
        check("CoCreateInstance",
              CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, object.outVoid()));
        Server server(object.get());
        server.open(client);
        try {
            if (words[0] == "url")
                std::printf("%s\n", server.url().c_str());
            else if (words[0] == "stores")
                printStores(server);
            else if (words[0] == "store")
                chooseStore(server, number);
            else if (words[0] == "admin")
                administer(server, words, number);
            else if (words[0] == "walk")
                walk(server, walking);
            else
                std::printf("opened %s for %s\n", progId.c_str(), client.c_str());
        } catch (...) {
            server.close();
            throw;
        }
        server.close();
    } catch (const CallFailed& failure) {
        exitCode = failure.report();
    }
    CoUninitialize();
    return exitCode;
}
