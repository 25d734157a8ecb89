// A test client in a process of its own:
//
//     kez_com_testclient pid              creates a RemoteTest object, prints its server's id
//     kez_com_testclient add DELAY_MS     waits, creates one and prints Add(2, 3)
//     kez_com_testclient hold             creates one and keeps it until killed
//     kez_com_testclient sleep MS         creates one and calls its Sleep(MS)
//     kez_com_testclient peersleep MS     creates one in each test server and has the first
//                                         wait MS on the second (PeerSleep)
//     kez_com_testclient hello SOCKET     connects to an apartment's socket, prints the answer
//
// Failures print the HRESULT and end with exit code 1.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/RemoteApartment.h"
#include "tests/platform/com/RemoteTest.h"

using namespace platform::com;
using namespace kez::test;

namespace {

int failed(const char* what, HRESULT hr)
{
    std::printf("%s failed: 0x%08X\n", what, static_cast<unsigned>(hr));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CoInitialize(nullptr);
    addInterfaceDescriptions(remoteTestLibrary());
    int code = 0;
    if (std::strcmp(argv[1], "pid") == 0 || std::strcmp(argv[1], "add") == 0) {
        bool add = argv[1][0] == 'a';
        if (add && argc > 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        ComPtr<IRemoteTest> object;
        HRESULT hr = CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                                      IRemoteTest::iid, object.outVoid());
        LONG value = 0;
        if (SUCCEEDED(hr))
            hr = add ? object->Add(2, 3, &value) : object->get_ProcessId(&value);
        if (FAILED(hr))
            code = failed(argv[1], hr);
        else
            std::printf("%s %ld\n", add ? "sum" : "pid", static_cast<long>(value));
    } else if (std::strcmp(argv[1], "hold") == 0 ||
               (std::strcmp(argv[1], "sleep") == 0 && argc > 2) ||
               (std::strcmp(argv[1], "peersleep") == 0 && argc > 2)) {
        ComPtr<IRemoteTest> object, peer;
        HRESULT hr = CoCreateInstance(CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                                      IRemoteTest::iid, object.outVoid());
        if (SUCCEEDED(hr) && argv[1][0] == 's')
            hr = object->Sleep(std::atoi(argv[2]));
        if (SUCCEEDED(hr) && argv[1][0] == 'p') {
            hr = CoCreateInstance(CLSID_RemoteTest2, nullptr, CLSCTX_LOCAL_SERVER,
                                  IRemoteTest::iid, peer.outVoid());
            if (SUCCEEDED(hr))
                hr = object->put_Peer(peer.get());
            peer.reset();
            if (SUCCEEDED(hr))
                hr = object->PeerSleep(std::atoi(argv[2]));
        }
        if (FAILED(hr))
            return failed(argv[1], hr);
        for (;;)
            ::pause();
    } else if (std::strcmp(argv[1], "hello") == 0 && argc > 2) {
        std::shared_ptr<remote::Channel> channel;
        HRESULT hr = remote::Apartment::current()->connect(argv[2], channel);
        std::printf("hello 0x%08X\n", static_cast<unsigned>(hr));
    } else {
        code = 2;
    }
    CoUninitialize();
    return code;
}
