// The wizard's copy against kezcopy in the same run: the sample installation's import disc grown
// to 1 GB (KEZ_BENCH_DISC_BYTES), copied once through the progress page of the running wizard,
// driven by the robot, and once by kezcopy; both copies go to C:. While the wizard copies, the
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
    auto timeKezcopy = [&] {
        fs::remove_all(copy);
        auto start = Clock::now();
        int status = std::system(command.c_str());
        double seconds = secondsSince(start);
        fs::remove_all(copy);
        return status == 0 ? seconds : -1.0;
    };
    // kezcopy before and after the wizard: the faster run counts.
    const double kezcopyBefore = timeKezcopy();
    double wizardSeconds = 0;
    double longestTurn = 0;
    std::string log;
    {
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
            wizardSeconds = secondsSince(start);
            log = sheet->actionPage.logText();
            platform::Robot::click(sheet->m_hWnd, static_cast<int>(ID_WIZFINISH));
        });
        app.InitInstance();
        platform::Robot::onModal({});
    }
    std::printf("%s", log.c_str());

    const double kezcopyAfter = timeKezcopy();
    const double kezcopySeconds = std::min(kezcopyBefore, kezcopyAfter);

    std::printf("wizard copy   %8.3f s\nkezcopy       %8.3f s (runs %.3f and %.3f)\nratio         "
                "%8.3f (target 1.2 or less)\nlongest turn  %8.1f ms (target 50 or less)\n",
                wizardSeconds, kezcopySeconds, kezcopyBefore, kezcopyAfter,
                wizardSeconds / kezcopySeconds, longestTurn * 1000);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
