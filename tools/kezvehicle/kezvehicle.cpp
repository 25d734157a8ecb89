// kezvehicle: creates a vehicle in the vehicle server (started by COM when it does not run),
// sets its vehicle id, adds qualifiers, lists them and prints the server-admin texts: the steps
// a shop system makes before it hands a vehicle to BRiShop.
//
//     kezvehicle [--id N] [--qualifier TYPE NAME VALUE [DESCRIPTION]]...
//
// The server must be registered in the registry hive (KEZ_REGISTRY) with
// "BRiShopVehicleServer -RegServer". Exit codes: 0 done, 1 usage, 2 a call failed (its HRESULT
// and the error object's description are printed).

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"
#include "tools/ToolArguments.h"
#include "vehicleserver/interfaces/VehicleInterfaces.h"

using namespace platform::com;
using namespace vehicleserver;

namespace {

struct QualifierArgument {
    std::string type, name, value, description;
};

constexpr const char* kUsage =
    "usage: kezvehicle [--id N] [--qualifier TYPE NAME VALUE [DESCRIPTION]]...\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

// Prints the failed step with its HRESULT and returns exit code 2, so a caller can report and
// leave in one return statement. The error object's description is preferred; the built-in hint is
// used only when there is none.
int failed(const char* what, HRESULT hr)
{
    std::string description;
    if (ComPtr<IErrorInfo> info = takeErrorInfo(nullptr, IID_NULL)) {
        Bstr text;
        info->GetDescription(text.out());
        description = text.ansi();
    }
    // A code alone tells a user nothing: the failures a first run meets are put in words.
    if (description.empty() && (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG))
        description = "(the vehicle server is not registered: register it with "
                      "BRiShopVehicleServer -RegServer)";
    std::fprintf(stderr, "kezvehicle: %s failed: 0x%08X %s\n", what, static_cast<unsigned>(hr),
                 description.c_str());
    return 2;
}

// A single dash does not count, so a description such as "-5" is accepted while one starting with
// "--" is read as the next switch.
bool isSwitch(const char* argument) { return std::strncmp(argument, "--", 2) == 0; }

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::int32_t vehicleId = 0;
    bool setId = false;
    std::vector<QualifierArgument> qualifiers;
    for (int i = 1; i < argc; ++i) {
        // Without a value behind it, "--id" fails this test and falls through to the usage error.
        // If it is given twice, the last one wins.
        if (std::strcmp(argv[i], "--id") == 0 && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], vehicleId))
                return usage();
            // Kept apart from the number because 0 is also an id that can be asked for.
            setId = true;
        } else if (std::strcmp(argv[i], "--qualifier") == 0 && i + 3 < argc) {
            // These three words are taken as they stand, even if one starts with "--"; only the
            // optional description is checked for being a switch.
            QualifierArgument q{argv[i + 1], argv[i + 2], argv[i + 3], {}};
            i += 3;
            // In "--qualifier T N V --id 5" the word after V is a switch, so the description stays
            // empty and the loop reads "--id" next.
            if (i + 1 < argc && !isSwitch(argv[i + 1]))
                q.description = argv[++i];
            qualifiers.push_back(q);
        } else {
            return usage();
        }
    }

    // Arguments are parsed before this point, so a usage error returns without COM having been
    // started.
    CoInitialize(nullptr);
    addVehicleInterfaceDescriptions();
    // The work sits in a lambda so that its interface pointers and strings are gone, on each early
    // return too, before CoUninitialize runs below. Moving them out to main's scope would release
    // them after COM has shut down.
    int code = [&] {
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(u"BRiSHOPVehicleServer.Vehicle", &clsid);
        if (FAILED(hr))
            return failed("looking up BRiSHOPVehicleServer.Vehicle", hr);
        ComPtr<IiSHOPVehicle> vehicle;
        // CLSCTX_LOCAL_SERVER asks for a server in its own process, so an in-process registration
        // of the class would not be used.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IiSHOPVehicle::iid,
                              vehicle.outVoid());
        if (FAILED(hr))
            return failed("creating the vehicle", hr);
        // Without "--id" nothing is written, and the id printed later is the one the new vehicle
        // already had.
        if (setId && FAILED(hr = vehicle->put_AAIAVehicleID(vehicleId)))
            return failed("put_AAIAVehicleID", hr);
        ComPtr<IiSHOPVehicleQualifierSet> set;
        if (FAILED(hr = vehicle->get_Qualifiers(set.out())))
            return failed("get_Qualifiers", hr);
        for (const QualifierArgument& q : qualifiers) {
            ComPtr<IiSHOPVehicleQualifier> added;
            // The value goes before the name here, while the command line and QualifierArgument
            // have the name first. Both are strings, so swapping them would still compile.
            hr = set->AddQualifier(Bstr::fromAnsi(q.type), Bstr::fromAnsi(q.value),
                                   Bstr::fromAnsi(q.name), Bstr::fromAnsi(q.description), 0,
                                   added.out());
            if (FAILED(hr))
                return failed("AddQualifier", hr);
        }

        LONG id = 0, count = 0;
        // The id is read back from the server, so the output shows what the vehicle holds and not
        // just what was passed.
        if (FAILED(hr = vehicle->get_AAIAVehicleID(&id)))
            return failed("get_AAIAVehicleID", hr);
        if (FAILED(hr = set->get_Count(&count)))
            return failed("get_Count", hr);
        std::printf("vehicle id %ld\nqualifiers %ld\n", static_cast<long>(id),
                    static_cast<long>(count));
        // The set is indexed from 1 to count inclusive; with a count of 0 nothing is listed.
        for (LONG i = 1; i <= count; ++i) {
            Variant index(i);
            ComPtr<IDispatch> item;
            ComPtr<IiSHOPVehicleQualifier> q;
            // get_Item hands out a plain IDispatch, so the qualifier's own interface is queried
            // from it. The || keeps item from being used when get_Item failed.
            if (FAILED(hr = set->get_Item(index, item.out())) ||
                FAILED(hr = item->QueryInterface(IiSHOPVehicleQualifier::iid, q.outVoid())))
                return failed("get_Item", hr);
            Bstr type, name, text, description;
            LONG value = 0;
            // The chain stops at the first failing call, so hr still holds that call's code when
            // it is reported.
            if (FAILED(hr = q->get_Type(type.out())) || FAILED(hr = q->get_Name(name.out())) ||
                FAILED(hr = q->get_ValueText(text.out())) ||
                FAILED(hr = q->get_Description(description.out())) ||
                FAILED(hr = q->get_Value(&value)))
                return failed("a qualifier's value", hr);
            // One tab-separated row for each qualifier: index, type, name, value as text, value as
            // a number, description.
            std::printf("%ld\t%s\t%s\t%s\t%ld\t%s\n", static_cast<long>(i), type.ansi().c_str(),
                        name.ansi().c_str(), text.ansi().c_str(), static_cast<long>(value),
                        description.ansi().c_str());
        }

        ComPtr<IrOVEZIerverAdmin> admin;
        if (FAILED(hr = vehicle->get_ServerAdmin(admin.out())))
            return failed("get_ServerAdmin", hr);
        Bstr company, dataVersion, serverVersion, standardVersion;
        VARIANT_BOOL enforced = 0;
        if (FAILED(hr = admin->get_CompanyName(company.out())) ||
            FAILED(hr = admin->get_DataVersion(dataVersion.out())) ||
            FAILED(hr = admin->get_ServerVersion(serverVersion.out())) ||
            FAILED(hr = admin->get_rUvirVersion(standardVersion.out())) ||
            FAILED(hr = admin->get_DataExpirationEnforced(&enforced)))
            return failed("the server's admin texts", hr);
        // The last figure is the raw VARIANT_BOOL, in which true is -1, so an enforced expiration
        // prints as -1 and not 1.
        std::printf("company %s\ndata version %s\nserver version %s\nrUvir version %s\n"
                    "data expiration enforced %d\n",
                    company.ansi().c_str(), dataVersion.ansi().c_str(),
                    serverVersion.ansi().c_str(), standardVersion.ansi().c_str(), enforced);
        return 0;
    }();
    // Reached after success and after a failed call alike, since the returns above leave only the
    // lambda; code is then 0 or 2.
    CoUninitialize();
    return code;
}
