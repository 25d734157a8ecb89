// A test local server, built twice: kez_com_testserver serves RemoteObject as CLSID_RemoteTest,
// kez_com_testserver2 as CLSID_RemoteTest2, so that tests can have objects in two server
// processes. It does what LocalServer.h says a local server does.

#include <cstdio>
#include <cstdlib>

#include "platform/com/Apartment.h"
#include "platform/com/RemoteApartment.h"
#include "platform/com/local/LocalServer.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/gui/Messages.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/com/RemoteTest.h"

namespace {

using namespace platform::com;
using namespace kez::test;

class ServedObject : public RemoteObject {
public:
    static constexpr CLSID clsid = KEZ_TEST_SERVED_CLASS == 1 ? CLSID_RemoteTest
                                                              : CLSID_RemoteTest2;
};

ObjectMap& serverMap()
{
    static ObjectMap map(
        {
            objectEntry<ServedObject>(classRegistrarScript(
                ServedObject::clsid,
                ClassRegistration("Remote Test Class")
                    .progIds(KEZ_TEST_SERVED_CLASS == 1 ? "KezTest.Remote.1" : "KezTest.Remote2.1",
                             KEZ_TEST_SERVED_CLASS == 1 ? "KezTest.Remote" : "KezTest.Remote2")
                    .typeLibrary(LIBID_RemoteTest)
                    .appId(APPID_RemoteTest)
                    .localServer())),
        },
        R"(
            HKCR
            {
                NoRemove AppID
                {
                    '{3D5B7E21-6A0C-4F8E-B1D2-7C9A0E4F6B21}' = s 'KezRemoteTest'
                }
            }
        )",
        &remoteTestLibrary());
    return map;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::MessageBoxes::setQuiet(true);
    ObjectMap& map = serverMap();
    if (auto s = registrationSwitch(argc, argv))
        return FAILED(*s == RegistrationSwitch::Register ? map.registerServer()
                                                         : map.unregisterServer())
                   ? 1
                   : 0;
    // A test that shortens the send deadline for itself has its servers shorten it too.
    if (const char* deadline = std::getenv("KEZ_TEST_SEND_DEADLINE_MS"); deadline && *deadline)
        remote::setSendDeadlineMs(std::atoi(deadline));
    CoInitialize(nullptr);
    if (HRESULT hr = map.registerClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
        FAILED(hr)) {
        std::fprintf(stderr, "kez_com_testserver: registering the class failed: 0x%08X\n",
                     static_cast<unsigned>(hr));
        return 1;
    }
    if (startedByCom(argc, argv))
        quitWhenLastObjectReleased();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    map.revokeClassObjects();
    CoUninitialize();
    return 0;
}
