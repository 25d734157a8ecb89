/*
 * Runs the BRiShop process as a COM local server, and adds or removes its registration. runBRiShop
 * chooses by the command line: a registration action goes through registerBRiShop and returns,
 * while serving enters the installation, registers the class objects and pumps messages until told
 * to quit. Both ways use the registry scripts held as resources, which the object map pairs with
 * its classes by their position in registryScriptIds. The thread that initializes COM also runs
 * the message loop, since the clients' calls arrive through its queue.
 */
#include "shopserver/objects/BRiShopServer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "data/DataLocationList.h"
#include "data/DataHost.h"
#include "platform/com/Apartment.h"
#include "platform/com/local/LocalServer.h"
#include "platform/com/Registrar.h"
#include "platform/gui/Display.h"
#include "platform/gui/Messages.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "settings/ProfileFunctions.h"
#include "shopserver/objects/LineFiltering.h"
#include "shopserver/objects/ServerClasses.h"
#include "shopserver/objects/ShopObjects.h"

namespace kez::shop {

using namespace platform::com;

namespace {

constexpr HRESULT kScriptMissing = HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
constexpr const char* kInstallationKey =
    "HKEY_LOCAL_MACHINE\\Software\\Brimolt Corporation\\Brimolt for Windows\\CurrentVersion";

// BRiShop answers the data layer as a server: no current vehicle, no disc dialog.
class ServerHost : public DataHost {
public:
    Mode mode() const override { return Mode::Server; }
};

void runMessageLoop()
{
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 for an error; comparing with 0 ends the loop on both,
    // where a plain truth test would spin on -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

// Must run before clients can reach the server, because it sets the process-wide current
// directory, profile file and data host. Without the registry value the current directory stays as
// it was.
void enterInstallation()
{
    // Static because setDataHost receives its address and the host is needed long after this
    // function returns.
    static ServerHost host;
    std::string folder = platform::Registry::readString(kInstallationKey, "Path").value_or("");
    if (!folder.empty())
        SetCurrentDirectoryA(folder.c_str());
    setProfileFile(folder + "\\kez.ini");
    setDataHost(&host);
    reloadDevices();
}

const std::vector<int>& registryScriptIds()
{
    // The order matters: brishopObjectMap takes the ids by index, so ids[1], 22014, is the script
    // of rUVIRNavItem. An id inserted in the middle shifts the scripts of all classes behind it.
    static const std::vector<int> ids = {22006, 22014, 22015, 22013, 22020, 22008, 22007, 22009,
                                         22010, 22018, 22011, 22012, 22016, 22019, 22017, 22021,
                                         22025, 22023, 22024, 22027, 22026, 22029, 22028};
    return ids;
}

// A missing resource gives an empty text, which registerBRiShop tests for before it changes
// anything.
std::string registryScript(int id)
{
    auto script = platform::ResourceModules::find(nullptr, platform::ResourceId("REGISTRY"),
                                                  platform::ResourceId(static_cast<WORD>(id)));
    return script ? std::string(*script) : std::string();
}

ObjectMap& brishopObjectMap()
{
    const auto& ids = registryScriptIds();
    // Built on the first call and shared afterwards, so the class objects that runBRiShop
    // registers and later revokes belong to the same map.
    static ObjectMap map(
        {
            objectEntry<rUVIRServerAdmin>(registryScript(ids[0])),
            objectEntry<rUVIRNavItem>(registryScript(ids[1])),
            objectEntry<rUVIRNavStateSet>(registryScript(ids[2])),
            objectEntry<rUVIRNavSet>(registryScript(ids[3])),
            objectEntry<rUVIRTireFitmentData>(registryScript(ids[4])),
            objectEntry<rUVIRFluidCapacityData>(registryScript(ids[5])),
            objectEntry<rUVIRBatteryData>(registryScript(ids[6])),
            objectEntry<rUVIRMaintenanceData>(registryScript(ids[7])),
            objectEntry<rUVIRManufacturer>(registryScript(ids[8])),
            objectEntry<rUVIRPrice>(registryScript(ids[9])),
            objectEntry<rUVIRMessage>(registryScript(ids[10])),
            objectEntry<rUVIRMessageSet>(registryScript(ids[11])),
            objectEntry<rUVIRPartsLaborDataItemList>(
                registryScript(ids[12])),
            objectEntry<rUVIRRepairServer>(registryScript(ids[13])),
            objectEntry<rUVIRPartsServer>(registryScript(ids[14])),
            objectEntry<iSHOPQSCatalogServer>(registryScript(ids[15])),
            objectEntry<iSHOPQSRepairServer>(registryScript(ids[16])),
            objectEntry<rUVIRBuyersGuideData>(registryScript(ids[17])),
            objectEntry<QSrOvezIpecificationData>(
                registryScript(ids[18])),
            objectEntry<rUVIRLineFilteringStore>(registryScript(ids[19])),
            objectEntry<rUVIRLineFiltering>(registryScript(ids[20])),
            objectEntry<rUVIRPhoto>(registryScript(ids[21])),
            objectEntry<rUVIRPhotoSet>(registryScript(ids[22])),
        },
        registryScript(kApplicationScript), &kivLibrary());
    return map;
}

HRESULT registerBRiShop(bool unregister, std::string& error)
{
    // The application's script runs before those of the classes, when unregistering too.
    std::vector<int> ids = {kApplicationScript};
    ids.insert(ids.end(), registryScriptIds().begin(), registryScriptIds().end());
    // Without its scripts a registration would write nothing and report success: nothing is
    // touched unless all are there.
    for (int id : ids)
        if (registryScript(id).empty()) {
            error = "registry script " + std::to_string(id) + " is missing";
            return kScriptMissing;
        }
    const RegistrarVariable variables[] = {{"MODULE", modulePath()}};
    const RegistrarMode mode = unregister ? RegistrarMode::Unregister : RegistrarMode::Register;
    for (int id : ids) {
        std::string reason;
        // The first failure ends the run. Scripts that already ran are not undone: if the third
        // fails, the first two stay applied and the type library is not touched.
        if (HRESULT hr = runRegistrarScript(registryScript(id), variables, mode, &reason);
            FAILED(hr)) {
            error = "registry script " + std::to_string(id) + " failed" +
                    (reason.empty() ? std::string() : ": " + reason);
            return hr;
        }
    }
    // Reached only when every script succeeded. The type library is registered under the same
    // module path that the scripts received as MODULE.
    HRESULT hr = unregister ? unregisterTypeLibrary(kivLibrary())
                            : registerTypeLibrary(kivLibrary(), variables[0].value);
    if (FAILED(hr))
        error = "the type library KIVLib could not be " +
                std::string(unregister ? "unregistered" : "registered");
    return hr;
}

int runBRiShop(int argc, char** argv)
{
    const platform::DisplayOptions display = platform::Display::parseArguments(argc, argv);
    const std::string commandLine = joinedCommandLine(argc, argv);
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    // Calls from another user stay refused by the runtime.
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE,
                         RPC_C_IMP_LEVEL_IDENTIFY, nullptr, EOAC_NONE, nullptr);
    ObjectMap& map = brishopObjectMap();
    addShopInterfaceDescriptions();

    const ServerAction action = commandLineAction(commandLine);
    // Registering and unregistering need no installation folder and no class objects, so this
    // branch leaves before either is set up.
    if (action != ServerAction::Serve) {
        std::string error;
        HRESULT hr = registerBRiShop(action == ServerAction::Unregister, error);
        CoUninitialize();
        if (FAILED(hr)) {
            // The value passes through 32 unsigned bits first, so that a 64-bit long is not
            // sign-extended: a missing script prints as 0x80070716, not 0xffffffff80070716.
            std::fprintf(stderr, "brishop: %s (0x%08lx)\n", error.c_str(),
                         static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
            return 1;
        }
        return 0;
    }

    // Done before the class objects are registered, since a client may connect as soon as they
    // are.
    enterInstallation();
    // Registration may fail after some classes were accepted, so the failure branch revokes them
    // before COM is closed.
    if (FAILED(map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE))) {
        map.revokeClassObjects();
        CoUninitialize();
        return 1;
    }
    // Only a process that COM started ends with its last object; one started by hand keeps serving
    // until its box is closed or a signal arrives.
    if (startedByCom(argc, argv)) {
        quitWhenLastObjectReleased();
        runMessageLoop();
    } else if (platform::Display::start(display) && platform::Display::interactive()) {
        // The box's own loop serves the clients until it is closed (SIGINT and SIGTERM close
        // it too).
        platform::quitOnSignals();
        MessageBoxA(nullptr, kStartedByHandText, "BRiShop", MB_OK);
    } else {
        std::fprintf(stderr, "%s\n", kStartedByHandText);
        std::fflush(stderr);
        platform::quitOnSignals();
        runMessageLoop();
    }
    // Class objects are revoked first, so that no client can create a new object during the
    // shutdown; the log client is dropped while COM is still initialized.
    map.revokeClassObjects();
    ExternalLogClient::instance().drop();
    CoUninitialize();
    // Objects that clients still hold, and the HTTP server with its sockets and timers, belong
    // to this thread's message queue, which is gone before static objects are destroyed: the
    // process ends here, whatever is left.
    std::fflush(nullptr);
    // _Exit need not flush stdio buffers, hence the fflush of all streams just before it.
    std::_Exit(0);
}

}  // namespace kez::shop
