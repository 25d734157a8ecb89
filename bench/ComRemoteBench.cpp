// Calls between two processes through the COM runtime's transport: a round trip of a method
// with two integer arguments and an [out, retval] result, and one that carries a 64 KB string
// to the server. The server is the test local server (started by COM on first use) in a
// registry hive and runtime folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "tests/platform/com/RemoteTest.h"

using namespace platform::com;
using kez::test::IRemoteTest;

namespace {

class RemoteServer {
public:
    RemoteServer()
    {
        char pattern[] = "/tmp/kez-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("KEZ_REGISTRY", (folder_ + "/hive.reg").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", (folder_ + "/com").c_str(), 1);
        std::system((std::string("'") + KEZ_COM_TESTSERVER + "' -RegServer").c_str());
        CoInitialize(nullptr);
        addInterfaceDescriptions(kez::test::remoteTestLibrary());
        CoCreateInstance(kez::test::CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                         IRemoteTest::iid, object_.outVoid());
    }
    ~RemoteServer()
    {
        object_.reset();
        CoUninitialize();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    IRemoteTest* object() const { return object_.get(); }

private:
    std::string folder_;
    ComPtr<IRemoteTest> object_;
};

IRemoteTest* server()
{
    static auto running = std::make_unique<RemoteServer>();
    return running->object();
}

}  // namespace

static void BM_RemoteCallTwoIntegers(benchmark::State& state)
{
    IRemoteTest* object = server();
    if (!object) {
        state.SkipWithError("the test server did not start");
        return;
    }
    LONG sum = 0;
    for (auto _ : state) {
        object->Add(20, 22, &sum);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RemoteCallTwoIntegers)->UseRealTime();

static void BM_RemoteCall64KString(benchmark::State& state)
{
    IRemoteTest* object = server();
    if (!object) {
        state.SkipWithError("the test server did not start");
        return;
    }
    Bstr text(std::u16string(32 * 1024, u'x'));  // 64 KB
    LONG bytes = 0;
    for (auto _ : state) {
        object->StringLength(text, &bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(SysStringByteLen(text)));
}
BENCHMARK(BM_RemoteCall64KString)->UseRealTime();

BENCHMARK_MAIN();
