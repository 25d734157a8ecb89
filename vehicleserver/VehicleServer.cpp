/*
 * Takes one COM server process from its command line to its exit code. The command line selects
 * registering, unregistering or serving, and one object map, built from the registrar scripts,
 * carries out whichever it is. While serving, the main thread pumps messages and a detached
 * monitor thread waits on the state that markIdle changes under the mutex. The two threads meet
 * again when the monitor posts WM_QUIT, which ends the message loop.
 */
#include "vehicleserver/VehicleServer.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/com/Apartment.h"
#include "platform/com/local/LocalServer.h"
#include "platform/gui/Messages.h"
#include "platform/resources/Modules.h"
#include "vehicleserver/VehicleObjects.h"

namespace vehicleserver {

using namespace platform::com;

namespace {

constexpr int kFirstScript = 100;
constexpr int kLastScript = 106;
constexpr HRESULT kScriptsMissing = HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);

// Without its scripts (the resource pack beside the program) a registration would write
// nothing and report success.
bool scriptsPresent()
{
    for (int id = kFirstScript; id <= kLastScript; ++id)
        if (registrarScript(id).empty())
            return false;
    return true;
}

void onUnlocked() { CExeModule::instance().markIdle(); }

}  // namespace

std::string registrarScript(int id)
{
    // Tested before the cast to WORD, which would turn 65636 into 100 and return a script for a
    // wrong number.
    if (id < kFirstScript || id > kLastScript)
        return {};
    auto script = platform::ResourceModules::find(nullptr, platform::ResourceId("REGISTRY"),
                                                  platform::ResourceId(static_cast<WORD>(id)));
    return script ? std::string(*script) : std::string();
}

ObjectMap& vehicleServerMap()
{
    // Built on the first call, so the scripts are read once; a missing one stays in the map as an
    // empty string.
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
    // Atomic because it is written without the mutex. signalled_ changes under the mutex, so the
    // monitor cannot miss it between testing its predicate and going to sleep.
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
    // The caller must be the thread that runs the message loop, since WM_QUIT is posted to this
    // id.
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
            // Returns true as soon as a signal arrives and false after a full quiet window. With
            // 5000 ms, a signal at 3000 ms moves the earliest end to 8000 ms.
            signalledAgain = changed_.wait_for(lock, std::chrono::milliseconds(idleMilliseconds_),
                                               [this] { return signalled_; });
            signalled_ = false;
        } while (signalledAgain);
        // A lock taken during the window and still held gives no signal, so the count is tested
        // too; if it is not 0, the wait for the next drop starts over.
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
        // The whole text must be a number in range: "250" gives 250, while "250ms" and 3600001
        // both give the default.
        if (end && *end == '\0' && value <= 3600000)
            return static_cast<unsigned>(value);
    }
    return 5000;
}

int runVehicleServer(int argc, char** argv)
{
    const std::string commandLine = joinedCommandLine(argc, argv);
    CoInitialize(nullptr);
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_NONE,
                         RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    ObjectMap& map = vehicleServerMap();
    addInterfaceDescriptions(standardVehicleLibrary());

    HRESULT result = S_OK;
    switch (commandLineAction(commandLine)) {
    case ServerAction::Unregister:
        result = scriptsPresent() ? map.unregisterServer() : kScriptsMissing;
        break;
    case ServerAction::Register:
        result = scriptsPresent() ? map.registerServer() : kScriptsMissing;
        break;
    case ServerAction::Serve: {
        // Comes before the class objects are registered, so the unlock handler is in place when
        // the first client object is released.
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
    // Missing scripts, 0x80070716, give exit code 22 (0x16).
    return static_cast<int>(result & 0xFF);
}

}  // namespace vehicleserver
