#pragma once
// How a program becomes a local server: a program that COM starts for the classes it serves
// and that clients in other processes reach (Remote.h). tests/platform/com/RemoteTestServer.cpp
// is a complete example.
//
// 1. Registration switches. Given "-RegServer" or "/RegServer" (any case), the program writes
//    its classes' keys with ObjectMap::registerServer() and ends; "-UnregServer" removes them
//    with ObjectMap::unregisterServer(). Classes are listed with
//    ClassRegistration(...).localServer(), which writes LocalServer32 = the program's path.
// 2. The apartment and the class objects. CoInitialize, then
//    ObjectMap::registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE): one class object
//    per class serves every client, and the running-class table points clients at this
//    program. (REGCLS_SINGLEUSE serves one client, the next starts another server.)
// 3. How it ends. COM starts a server with "-Embedding" (startedByCom()); such a program ends
//    when its last object is released: quitWhenLastObjectReleased() posts WM_QUIT to the
//    calling thread each time the module's lock count (live objects and
//    IClassFactory::LockServer locks) drops to 0, and also when, looking every 5 seconds, it
//    finds the count 0 and no client holding one of its class objects (a server no client took
//    anything of: started for a client that another server of the class answered first). A
//    program started by hand keeps running until its user ends it, whatever objects clients
//    hold (they then get RPC_E_DISCONNECTED).
// 4. The message loop. Clients' calls are served by the thread that registered the class
//    objects, from its message loop (GetMessage and DispatchMessage, or the framework's
//    application loop), also while it shows a message box or a modal dialog.
// 5. At the end: ObjectMap::revokeClassObjects(), then CoUninitialize().
//
//     int main(int argc, char** argv)
//     {
//         ObjectMap& map = serverMap();
//         if (auto s = registrationSwitch(argc, argv))
//             return FAILED(*s == RegistrationSwitch::Register ? map.registerServer()
//                                                              : map.unregisterServer());
//         CoInitialize(nullptr);
//         map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
//         if (startedByCom(argc, argv))
//             quitWhenLastObjectReleased();
//         MSG msg;
//         while (GetMessageA(&msg, nullptr, 0, 0) > 0)
//             DispatchMessageA(&msg);
//         map.revokeClassObjects();
//         CoUninitialize();
//     }
//
// The kez_com_local library holding these helpers also joins the window system's message loop
// to the COM runtime (MessageLoopHooks in Remote.h) as soon as a program links it: every
// program that calls or serves objects across processes links kez_com_local.

#include <optional>
#include <string>
#include <string_view>

namespace platform::com {

enum class RegistrationSwitch { Register, Unregister };

enum class ServerAction { Register, Unregister, Serve };

// The switch rule of the shop servers, over the full command line (program path included): the
// rest of the line after a "-" or "/" that is "RegServer" or "UnregServer" in any case, so the
// switch must end the line; anything else serves.
ServerAction commandLineAction(std::string_view commandLine);
// The arguments joined by single blanks, as commandLineAction reads them.
std::string joinedCommandLine(int argc, char** argv);

// "-RegServer" or "/RegServer", "-UnregServer" or "/UnregServer" (any case) among the arguments.
std::optional<RegistrationSwitch> registrationSwitch(int argc, char** argv);

// Whether COM started the program: "-Embedding" or "-Automation" (or with "/", any case).
bool startedByCom(int argc, char** argv);

// From now on, the calling thread's message loop ends (WM_QUIT) when the module's lock count
// drops to 0, or is found 0 with no class object held by a client (the loop must dispatch the
// thread's timer messages).
void quitWhenLastObjectReleased();

}  // namespace platform::com
