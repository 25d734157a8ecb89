#include "vehicleserver/VehicleServer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/com/Apartment.h"
#include "platform/gui/Messages.h"
#include "platform/os/Text.h"
#include "vehicleserver/VehicleObjects.h"

namespace vehicleserver {

using namespace platform::com;

namespace {

constexpr const char* kAppIdScript = R"(
HKCR
{
    NoRemove AppID
    {
        '{BB072C5E-824E-412C-8015-44DCCCD814D3}' = s 'BRiSHOPVehicleServer'
        'BRiSHOPVehicleServer.EXE'
        {
            val AppID = s '{BB072C5E-824E-412C-8015-44DCCCD814D3}'
        }
    }
}
)";

struct ServedClass {
    int script;
    const char* name;
    CLSID clsid;
};

constexpr ServedClass kClasses[] = {
    {101, "Vehicle", CLSID_Vehicle},
    {102, "Qualifier", CLSID_Qualifier},
    {103, "QualifierCollection", CLSID_QualifierCollection},
    {104, "ChoiceGroupCollection", CLSID_ChoiceGroupCollection},
    {105, "ChoiceGroup", CLSID_ChoiceGroup},
    {106, "Navigator", CLSID_Navigator},
};

void onUnlocked() { CExeModule::instance().markIdle(); }

}  // namespace

ServerAction commandLineAction(std::string_view commandLine)
{
    std::size_t at = 0;
    while ((at = commandLine.find_first_of("-/", at)) != std::string_view::npos) {
        std::string_view token = commandLine.substr(at + 1);
        if (platform::equalsIgnoreCase(token, "UnregServer"))
            return ServerAction::Unregister;
        if (platform::equalsIgnoreCase(token, "RegServer"))
            return ServerAction::Register;
        ++at;
    }
    return ServerAction::Serve;
}

std::string registrarScript(int id)
{
    if (id == 100)
        return kAppIdScript;
    for (const ServedClass& c : kClasses)
        if (c.script == id) {
            const std::string name = c.name;
            return classRegistrarScript(
                c.clsid, ClassRegistration(name + " Class")
                             .progIds("BRiSHOPVehicleServer." + name + ".1",
                                      "BRiSHOPVehicleServer." + name)
                             .typeLibrary(LIBID_BRISHOPVehicleServerLib)
                             .appId(APPID_BRiSHOPVehicleServer)
                             .localServer());
        }
    return {};
}

ObjectMap& vehicleServerMap()
{
    static ObjectMap map(
        {
            objectEntry<CVehicle>(registrarScript(101)),
            objectEntry<CQualifier>(registrarScript(102)),
            objectEntry<CQualifierCollection>(registrarScript(103)),
            objectEntry<CChoiceGroupCollection>(registrarScript(104)),
            objectEntry<CChoiceGroup>(registrarScript(105)),
            objectEntry<CNavigator>(registrarScript(106)),
        },
        registrarScript(100), &vehicleServerLibrary());
    return map;
}

// ---- Server module ------------------------------------------------------------------------

CExeModule& CExeModule::instance()
{
    static CExeModule module;
    return module;
}

long CExeModule::Lock() { return moduleLock().lock(); }

long CExeModule::Unlock() { return moduleLock().unlock(); }

void CExeModule::markIdle()
{
    activity_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_all();
}

bool CExeModule::startMonitor(unsigned idleMilliseconds)
{
    idleMilliseconds_ = idleMilliseconds;
    mainThread_ = GetCurrentThreadId();
    moduleLock().setUnlockedHandler(&onUnlocked);
    try {
        std::thread([this] { monitorShutdown(); }).detach();
    } catch (const std::system_error&) {
        moduleLock().setUnlockedHandler(nullptr);
        return false;
    }
    return true;
}

void CExeModule::monitorShutdown()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Until the count has dropped to 0.
        changed_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
        // Idle windows: each signal within one starts another.
        bool signalledAgain = false;
        do {
            activity_ = false;
            signalledAgain = changed_.wait_for(lock, std::chrono::milliseconds(idleMilliseconds_),
                                               [this] { return signalled_; });
            signalled_ = false;
        } while (signalledAgain);
        if (!activity_ && moduleLock().count() == 0)
            break;
    }
    lock.unlock();
    PostThreadMessageA(static_cast<DWORD>(mainThread_), WM_QUIT, 0, 0);
}

unsigned idleShutdownMilliseconds()
{
    if (const char* setting = std::getenv("KEZ_VEHICLESERVER_IDLE_MS"); setting && *setting) {
        char* end = nullptr;
        unsigned long value = std::strtoul(setting, &end, 10);
        if (end && *end == '\0' && value <= 3600000)
            return static_cast<unsigned>(value);
    }
    return 5000;
}

int runVehicleServer(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i)
            commandLine += ' ';
        commandLine += argv[i];
    }
    CoInitialize(nullptr);
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    ObjectMap& map = vehicleServerMap();
    addInterfaceDescriptions(standardVehicleLibrary());

    HRESULT result = S_OK;
    switch (commandLineAction(commandLine)) {
    case ServerAction::Unregister:
        result = map.unregisterServer();
        break;
    case ServerAction::Register:
        result = map.registerServer();
        break;
    case ServerAction::Serve: {
        CExeModule::instance().startMonitor(idleShutdownMilliseconds());
        map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        map.revokeClassObjects();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        break;
    }
    }
    CoUninitialize();
    // The exit code is the result; a failure whose low byte is 0 must not read as success.
    if (FAILED(result) && (result & 0xFF) == 0)
        return 1;
    return static_cast<int>(result & 0xFF);
}

}  // namespace vehicleserver
