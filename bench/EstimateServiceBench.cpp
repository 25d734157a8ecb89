// Kez's estimate service between threads of one process, each with its own message loop and
// conversation ends (the same sockets as between processes):
//   - a request refused as busy, from the execute to its acknowledgement (target: under 1 ms);
//   - the answer of a 500-line estimate built and delivered to three linked clients, from the
//     post to the third arrival (target: under 20 ms).
// The targets are reported beside each measurement as the counter "target ms".

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/DataFolders.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/EstimateService.h"
#include "estimates/service/EstimateDdeService.h"
#include "platform/dde/Dde.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Messages.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> g_arrived{0};

HDDEDATA clientCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, DdeCallbackUlong,
                        DdeCallbackUlong)
{
    if (type == XTYP_ADVDATA && data)
        ++g_arrived;
    return reinterpret_cast<HDDEDATA>(std::uintptr_t{DDE_FACK});
}

void pumpOnce()
{
    platform::pumpMessages();
    if (platform::isIdle())
        ::poll(nullptr, 0, 0);
}

// The service on a thread of its own, with an open hand-over and an estimate of `lines` lines.
// A byte on the control pipe posts the advise.
class ServiceThread {
public:
    explicit ServiceThread(int lines)
    {
        folder_ = fs::temp_directory_path() / ("kez-bench-service-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        ::setenv("KEZ_COM_RUNTIME_DIR", (folder_ / "com").c_str(), 1);
        kez::setDataBaseFolder(folder_.string());
        if (::pipe(control_) != 0)
            return;
        thread_ = std::thread([this, lines] { run(lines); });
        while (!ready_)
            std::this_thread::yield();
    }
    ~ServiceThread()
    {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        ::close(control_[0]);
        ::close(control_[1]);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void post()
    {
        char byte = 'p';
        [[maybe_unused]] auto written = ::write(control_[1], &byte, 1);
    }

private:
    void run(int lines)
    {
        kez::Estimate* estimate = kez::currentEstimate().estimate(true);
        for (int i = 0; i < lines; ++i) {
            auto line = std::make_unique<kez::EstimateNode>();
            line->setKind(i % 3 == 0 ? kez::EstimateNode::LaborKind : kez::EstimateNode::PartKind);
            line->setDescription("Line " + std::to_string(i));
            line->setQuantity("2");
            line->setTypedPrice("12.50");
            estimate->root().addChild(std::move(line));
        }
        auto& state = kez::estimateServiceState();
        state.handOverOpen = true;
        state.storedRequestId = 1;
        state.answerKind = 2;
        state.pathFlag = true;
        kez::startEstimateService();
        platform::watchDescriptor(control_[0], [this] {
            char byte = 0;
            [[maybe_unused]] auto got = ::read(control_[0], &byte, 1);
            kez::notifyEstimateService();
        });
        threadId_ = GetCurrentThreadId();
        ready_ = true;
        // The program's own loop: it sleeps until a message or a conversation wakes it.
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        platform::unwatchDescriptor(control_[0]);
        kez::stopEstimateService();
        kez::currentEstimate().discard();
    }

    fs::path folder_;
    int control_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<bool> ready_{false};
    DWORD threadId_ = 0;
};

struct Client {
    DWORD instance = 0;
    std::vector<HCONV> conversations;
    HSZ item = nullptr;

    explicit Client(int links)
    {
        DdeInitializeA(&instance, &clientCallback, APPCMD_CLIENTONLY, 0);
        HSZ service = DdeCreateStringHandleA(instance, "KIV", CP_WINANSI);
        HSZ topic = DdeCreateStringHandleA(instance, "ESTIMATESERVICE", CP_WINANSI);
        item = DdeCreateStringHandleA(instance, "ESTIMATE", CP_WINANSI);
        for (int i = 0; i < links; ++i) {
            HCONV c = DdeConnect(instance, service, topic, nullptr);
            if (c && DdeClientTransaction(nullptr, 0, c, item, CF_TEXT, XTYP_ADVSTART, 5000,
                                          nullptr))
                conversations.push_back(c);
        }
    }
    ~Client() { DdeUninitialize(instance); }
};

void BM_RefusedExecuteRoundTrip(benchmark::State& state)
{
    ServiceThread service(10);
    Client client(1);
    if (client.conversations.empty()) {
        state.SkipWithError("no estimate service");
        return;
    }
    std::int32_t request[3] = {2, 0, 0};
    for (auto _ : state) {
        DWORD status = 0;
        DdeClientTransaction(reinterpret_cast<LPBYTE>(request), sizeof request,
                             client.conversations[0], nullptr, CF_TEXT, XTYP_EXECUTE, 5000,
                             &status);
        if (status != DDE_FACK)
            state.SkipWithError("not acknowledged");
    }
    state.counters["target ms"] = 1;
}
BENCHMARK(BM_RefusedExecuteRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_AdviseOf500LinesToThreeClients(benchmark::State& state)
{
    ServiceThread service(500);
    Client clients(3);
    if (clients.conversations.size() != 3) {
        state.SkipWithError("no estimate service");
        return;
    }
    for (auto _ : state) {
        g_arrived = 0;
        service.post();
        while (g_arrived < 3)
            pumpOnce();
    }
    state.counters["target ms"] = 20;
}
BENCHMARK(BM_AdviseOf500LinesToThreeClients)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
