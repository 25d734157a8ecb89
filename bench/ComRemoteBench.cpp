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

#include "bench/ServerFolder.h"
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
        std::system((std::string("'") + KEZ_COM_TESTSERVER + "' -RegServer").c_str());
        CoInitialize(nullptr);
        addInterfaceDescriptions(kez::test::remoteTestLibrary());
        CoCreateInstance(kez::test::CLSID_RemoteTest, nullptr, CLSCTX_LOCAL_SERVER,
                         IRemoteTest::iid, object_.outVoid());
        folder_.noteServers();
    }
    ~RemoteServer()
    {
        object_.reset();
        CoUninitialize();
    }
    IRemoteTest* object() const { return object_.get(); }

private:
    kez::bench::ServerFolder folder_;  // first made, last gone
    ComPtr<IRemoteTest> object_;
};

// Ended by main (runBenchmarks).
std::unique_ptr<RemoteServer> running;

IRemoteTest* server()
{
    if (!running)
        running = std::make_unique<RemoteServer>();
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

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv, [] { running.reset(); });
}
