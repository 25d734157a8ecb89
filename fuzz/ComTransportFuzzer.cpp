// Sends arbitrary frames to an apartment that serves the remote test class, as a peer process
// would after a proper greeting: requests for class objects, calls with arguments of any form,
// object references naming any apartment, releases and transfers. The apartment must answer or
// drop the connection, and end cleanly afterwards: no crash, no hang, no leak.
//
// Each input gets an apartment of its own on a new thread (so object ids start at 1, as in the
// seeds), served until the connection ends. Input: the bytes that follow the greeting.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <atomic>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/objects/ObjectMap.h"
#include "platform/com/RemoteApartment.h"
#include "platform/os/Guid.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/com/RemoteTest.h"

namespace {

using namespace platform::com;
using namespace kez::test;

// The test class without the members that wait, and holding only peers in other processes (a
// peer in this process could make a cycle of references, which no runtime can break).
class FuzzObject : public RemoteObject {
public:
    HRESULT Sleep(LONG) override { return E_NOTIMPL; }
    HRESULT WaitInMessageBox(LONG, LONG*) override { return E_NOTIMPL; }
    HRESULT put_Peer(IRemoteTest* peer) override
    {
        if (peer && !remote::proxyManagerOf(peer))
            return E_INVALIDARG;
        return RemoteObject::put_Peer(peer);
    }
};

std::string runtimeFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/kez-fuzz-com-XXXXXX";
        static std::string made = ::mkdtemp(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        ::setenv("KEZ_COM_RUNTIME_DIR", (made + "/com").c_str(), 1);
        ::setenv("KEZ_REGISTRY", (made + "/hive.reg").c_str(), 1);
        platform::MessageBoxes::setQuiet(true);
        return made + "/com";
    }();
    return folder;
}

std::string frame(std::uint8_t type, std::uint32_t callId, const std::string& payload)
{
    std::string out(9, '\0');
    std::uint32_t length = static_cast<std::uint32_t>(5 + payload.size());
    std::memcpy(out.data(), &length, 4);
    out[4] = static_cast<char>(type);
    std::memcpy(out.data() + 5, &callId, 4);
    return out + payload;
}

// The apartment: registers the class, serves until told to stop, ends.
void serve(std::promise<bool>& ready, const std::atomic<bool>& stop)
{
    CoInitialize(nullptr);
    addInterfaceDescriptions(remoteTestLibrary());
    ComPtr<IUnknown> factory;
    DWORD cookie = 0;
    bool ok = SUCCEEDED(createClassObject<FuzzObject>(IID_IUnknown, factory.outVoid())) &&
              SUCCEEDED(CoRegisterClassObject(CLSID_RemoteTest, factory.get(), CLSCTX_LOCAL_SERVER,
                                              REGCLS_MULTIPLEUSE, &cookie));
    ready.set_value(ok);
    if (ok)
        while (!stop)
            remote::Apartment::current()->pump(1);
    CoRevokeClassObject(cookie);
    factory.reset();
    CoUninitialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string entry = runtimeFolder() + "/class-" + platform::guidText(CLSID_RemoteTest);
    std::promise<bool> ready;
    std::atomic<bool> stop{false};
    std::thread server(serve, std::ref(ready), std::cref(stop));
    if (ready.get_future().get()) {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, entry.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string name = "1-1-fade";
            std::string hello(2, '\0');
            std::uint16_t version = remote::kProtocolVersion;
            std::memcpy(hello.data(), &version, 2);
            std::uint32_t length = static_cast<std::uint32_t>(name.size());
            hello.append(reinterpret_cast<const char*>(&length), 4);
            hello += name;
            std::string bytes = frame(1, 1, hello);
            bytes.append(reinterpret_cast<const char*>(data), size);
            // Written from a thread of its own while this one drains the answers, so that
            // neither side can block the other.
            std::thread writer([fd, &bytes] {
                for (std::size_t at = 0; at < bytes.size();) {
                    ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    at += static_cast<std::size_t>(n);
                }
                ::shutdown(fd, SHUT_WR);
            });
            char buffer[65536];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            writer.join();
        }
        ::close(fd);
    }
    stop = true;
    server.join();
    return 0;
}
