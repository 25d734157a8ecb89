#pragma once
// The vehicle server program: its command line, its registration and its life as a local
// server. The program (apps/BRiShopVehicleServer) is runVehicleServer() and nothing else.
//
// Started by COM (or by hand) it registers the class objects of its six classes for every
// client and serves calls from its message loop. A monitor thread ends it once no object has
// lived for the idle time (5000 ms; the environment variable KEZ_VEHICLESERVER_IDLE_MS sets
// another, for tests): the server module's Unlock flags activity and signals an event each time
// the lock count (live objects and class-factory locks) drops to 0, and the monitor posts
// WM_QUIT to the main thread after a whole idle time without such a signal and with no lock.
// A server that never had an object never ends on its own.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/com/objects/ObjectMap.h"

namespace vehicleserver {

// The registrar script of a resource number, from the program's resources (type "REGISTRY" in
// BRiShopVehicleServer.res beside the program): 100 the application id, 101 to 106 the classes
// (Vehicle, Qualifier, QualifierCollection, ChoiceGroupCollection, ChoiceGroup, Navigator);
// empty for another number or a missing resource, and -RegServer and -UnregServer then fail
// with HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND) without touching the registry.
std::string registrarScript(int id);

// The classes the server registers and serves, with the scripts and the type library.
platform::com::ObjectMap& vehicleServerMap();

class CExeModule {
public:
    static CExeModule& instance();

    long Lock();
    // When the count drops to 0 (markIdle): sets the activity flag and signals the shutdown event.
    long Unlock();
    void markIdle();
    // Starts the monitor thread, which posts WM_QUIT to the calling thread when the server has
    // been idle; false when it could not start.
    bool startMonitor(unsigned idleMilliseconds);

private:
    CExeModule() = default;
    void monitorShutdown();

    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;  // the auto-reset shutdown event
    std::atomic<bool> activity_{false};
    unsigned idleMilliseconds_ = 5000;
    unsigned long mainThread_ = 0;
};

// The idle time: KEZ_VEHICLESERVER_IDLE_MS when it holds a number, else 5000 ms.
unsigned idleShutdownMilliseconds();

// The program: registers, unregisters or serves; the exit code.
int runVehicleServer(int argc, char** argv);

}  // namespace vehicleserver
