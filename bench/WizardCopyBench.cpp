// The wizard's copy against kezcopy in the same run: the sample installation's import disc grown
// to 1 GB (KEZ_BENCH_DISC_BYTES), copied once through the progress page of the running wizard,
// driven by the robot, and once by kezcopy, in turn (KEZ_BENCH_RUNS rounds, 3 unless given; the
// best run of each counts); both copies go to C:, each after the last copy's removal reached the
// disk. While the wizard copies, the
// interface thread's longest stretch between two turns of its loop is the lateness a timer of
// the page would see (the target: within 1.2 times kezcopy's time, never more than 50 ms late).
// Usage: build/bench/bench_wizard_copy (after building halvard's resources and kezcopy).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "copywizard/wizard/HalvardApp.h"
#include "platform/gui/Robot.h"
#include "platform/os/MessageBox.h"
#include "platform/resources/Modules.h"
#include "tools/sample/SampleInstallation.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main()
{
    const char* sizeText = std::getenv("KEZ_BENCH_DISC_BYTES");
    const std::int64_t bytes = sizeText ? std::atoll(sizeText) : 1'000'000'000;
    const fs::path root =
        fs::temp_directory_path() / ("kez-bench-wizard-" + std::to_string(::getpid()));
    kez::sample::SampleOptions options;
    options.importDiscBytes = bytes;
    kez::sample::writeSampleInstallation((root / "install").string(), options);
    kez::sample::SampleInstallation installation((root / "install").string());
    ::setenv("KEZ_REGISTRY", installation.hivePath().c_str(), 1);
    ::setenv("KEZ_WINDIR", installation.windowsFolder().c_str(), 1);
    platform::MessageBoxes::setQuiet(true);
    platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/halvard.res");
    const std::string copy = installation.file("drive_c/BRIMOLTData/BRIMP2611");

    const std::string command = std::string(KEZ_BIN) + "/kezcopy --to C: BRIMP2611 >/dev/null";
    // Every run starts alike: no copy, and nothing of the last one's removal left to write.
    auto clean = [&] {
        fs::remove_all(copy);
        ::sync();
    };
    auto timeKezcopy = [&] {
        clean();
        auto start = Clock::now();
        int status = std::system(command.c_str());
        double seconds = secondsSince(start);
        return status == 0 ? seconds : -1.0;
    };
    double longestTurn = 0;
    std::string log;
    auto timeWizard = [&] {
        clean();
        double seconds = -1;
        kez::CHalvardApp app;
        app.InitApplication();
        platform::Robot::onModal([&](HWND window) {
            kez::CHalvardDlg* sheet = app.sheet();
            if (!sheet || window != sheet->m_hWnd)
                return;
            platform::Robot::pump();
            while (sheet->GetActiveIndex() < kez::CHalvardDlg::kSummary) {
                int before = sheet->GetActiveIndex();
                platform::Robot::click(sheet->m_hWnd, static_cast<int>(ID_WIZNEXT));
                platform::Robot::pump();
                if (sheet->GetActiveIndex() == before)
                    return;
            }
            auto start = Clock::now();
            platform::Robot::click(sheet->m_hWnd, static_cast<int>(ID_WIZNEXT));
            while (!sheet->actionPage.finished()) {
                auto turn = Clock::now();
                platform::Robot::pump();
                longestTurn = std::max(longestTurn, secondsSince(turn));
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            seconds = secondsSince(start);
            log = sheet->actionPage.logText();
            platform::Robot::click(sheet->m_hWnd, static_cast<int>(ID_WIZFINISH));
        });
        app.InitInstance();
        platform::Robot::onModal({});
        MSG quit;
        while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        return seconds;
    };
    // The two in turn; the best run of each counts.
    const char* runsText = std::getenv("KEZ_BENCH_RUNS");
    const int runs = std::max(1, runsText ? std::atoi(runsText) : 3);
    std::vector<double> kezcopyRuns, wizardRuns;
    for (int i = 0; i < runs; ++i) {
        kezcopyRuns.push_back(timeKezcopy());
        wizardRuns.push_back(timeWizard());
    }
    clean();
    std::printf("%s", log.c_str());
    auto best = [](const std::vector<double>& times) {
        double found = -1;
        for (double t : times)
            if (t >= 0 && (found < 0 || t < found))
                found = t;
        return found;
    };
    auto list = [](const std::vector<double>& times) {
        std::string text;
        for (double t : times)
            text += (text.empty() ? "" : ", ") + std::to_string(t).substr(0, 5);
        return text;
    };
    const double kezcopySeconds = best(kezcopyRuns);
    const double wizardSeconds = best(wizardRuns);
    std::printf("wizard copy   %8.3f s (runs %s)\nkezcopy       %8.3f s (runs %s)\nratio         "
                "%8.3f (target 1.2 or less)\nlongest turn  %8.1f ms (target 50 or less)\n",
                wizardSeconds, list(wizardRuns).c_str(), kezcopySeconds, list(kezcopyRuns).c_str(),
                wizardSeconds / kezcopySeconds, longestTurn * 1000);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
