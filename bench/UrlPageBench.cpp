// The online page's items in a headless Kez, a page of 500 parts from kezonline (the service's
// stand-in) side by side with the same page in a window that keeps no items (counter target_ms):
//   UrlPagePlainLoad    a new URL window loading the page, without items
//   UrlPageItemsLoad    the same with the items: their fields' sinks and the ticks from the
//                       estimate (target: under 50 ms beyond the plain load)
//   UrlPageTick         a part's box ticked: its estimate line, the shown quantity field and the
//                       page laid out again (target: under 30 ms)

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchKezInstallation.h"
#include "data/DataFolders.h"
#include "estimates/CurrentEstimate.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "platform/com/Bstr.h"
#include "platform/gui/Robot.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/frame/MainFrame.h"
#include "settings/ProfileFunctions.h"
#include "shell/urlpage/HtmlURLWnd.h"
#include "tools/sample/SampleVehicles.h"

namespace {

using namespace kez;
namespace fs = std::filesystem;

constexpr std::int32_t kCarId = 1068;
constexpr int kItems = 500;

// kezonline on a free port for the length of the run.
class OnlineService {
public:
    OnlineService()
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            const std::string program = std::string(KEZ_BIN) + "/kezonline";
            ::execlp("python3", "python3", program.c_str(), "--port", "0", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            base_ += c;
        ::close(out[0]);
    }
    ~OnlineService()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& base() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
};

struct Kez {
    Kez()
    {
        root = bench::prepareKezInstallation("kez-bench-urlpage");
        registerFeatureServices();
        platform::browser::com::registerWebBrowserControl();
        std::string vehicles = dataFilePath(LocalDataFolder, "brimolt.car");
        fs::create_directories(fs::path(vehicles).parent_path());
        sample::sampleVehicleFile().write(vehicles);
        app = bench::startKez();
        writeProfileString("Online", "URL", service.base());
        app->setCurrentCar(kCarId, nullptr);
        platform::Robot::pump();
    }
    ~Kez()
    {
        currentEstimate().discard();
        bench::stopKez(app);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    std::string pageUrl() const
    {
        return service.base() + "/brimolt/items.htm?count=" + std::to_string(kItems);
    }

    OnlineService service;
    fs::path root;
    std::unique_ptr<bench::BenchApp> app;
};

std::unique_ptr<Kez>& kezInstance()
{
    static std::unique_ptr<Kez> kez;
    if (!kez)
        kez = std::make_unique<Kez>();
    return kez;
}

bool waitForPage(HtmlURLWnd& window)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!window.isComplete() && std::chrono::steady_clock::now() < deadline) {
        platform::pumpMessages();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return window.isComplete();
}

// A URL window of the main window's size showing the page; with `items` it keeps the items.
std::unique_ptr<HtmlURLWnd> showPage(Kez& kez, bool items)
{
    auto window = std::make_unique<HtmlURLWnd>(kez.pageUrl(), RECT{0, 0, 0, 0}, nullptr, items);
    if (!window->create(kez.app->mainFrame(), POINT{0, 0}) || !waitForPage(*window))
        return nullptr;
    return window;
}

void loadPage(benchmark::State& state, bool items, double targetMs)
{
    Kez& kez = *kezInstance();
    for (auto _ : state) {
        auto window = showPage(kez, items);
        if (!window) {
            state.SkipWithError("the page did not load");
            return;
        }
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["target_ms"] = targetMs;
}

void BM_UrlPagePlainLoad(benchmark::State& state) { loadPage(state, false, 0); }
BENCHMARK(BM_UrlPagePlainLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The target is the plain load's time plus 50 ms.
void BM_UrlPageItemsLoad(benchmark::State& state) { loadPage(state, true, 50); }
BENCHMARK(BM_UrlPageItemsLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UrlPageTick(benchmark::State& state)
{
    Kez& kez = *kezInstance();
    auto window = showPage(kez, true);
    platform::com::ComPtr<IHTMLDocument2> document;
    if (!window || !window->getDocument(document)) {
        state.SkipWithError("the page did not load");
        return;
    }
    platform::com::ComPtr<IHTMLElement> box, field;
    if (auto byId = document.as<IHTMLDocument3>()) {
        byId->getElementById(platform::com::Bstr::fromUtf8("c1250"), box.out());
        byId->getElementById(platform::com::Bstr::fromUtf8("t1250"), field.out());
    }
    if (!box || !field) {
        state.SkipWithError("the page has no part 1250");
        return;
    }
    // Reading the field's place lays the page out again.
    LONG top = 0;
    for (auto _ : state) {
        box->click();
        field->get_offsetTop(&top);
        state.PauseTiming();
        box->click();
        field->get_offsetTop(&top);
        state.ResumeTiming();
    }
    state.counters["target_ms"] = 30;
}
BENCHMARK(BM_UrlPageTick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return kez::bench::runBenchmarks(argc, argv, [] { kezInstance().reset(); });
}
