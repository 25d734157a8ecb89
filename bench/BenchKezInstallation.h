#pragma once
// Kez in a benchmark: a private installation (a folder of its own with the registry hive, the
// Windows folder and the COM runtime folder, the main edition's resource libraries and a
// settings file without the splash window), Kez started on it once for the whole program, and
// the loops that open and close its windows. KEZ_BIN names the folder of the built programs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "data/DataHost.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"

namespace kez::bench {

// Points the process at the installation in `root`: its registry hive, Windows and COM runtime
// folders, the main edition's resource libraries copied in and no splash window (a settings file
// of its own when win.ini names none), on a 1024 x 768 screen with message boxes answered quietly.
inline void useKezInstallation(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    ::setenv("KEZ_REGISTRY", (root / "registry.reg").c_str(), 1);
    ::setenv("KEZ_WINDIR", (root / "windows").c_str(), 1);
    ::setenv("KEZ_COM_RUNTIME_DIR", (root / "com").c_str(), 1);
    platform::MessageBoxes::setQuiet(true);
    platform::Screen::setSize(1024, 768);
    platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
    for (const char* library : {"TELSVGA.DLL", "TELVGA.DLL"})
        fs::copy_file(std::string(KEZ_BIN) + "/" + library, root / library,
                      fs::copy_options::overwrite_existing);
    const std::string winIni = platform::windowsFolder() + "/win.ini";
    char settings[512] = "";
    GetPrivateProfileStringA("BRIMOLT", "INIFile", "", settings, sizeof settings, winIni.c_str());
    if (!*settings) {
        std::snprintf(settings, sizeof settings, "%s", (root / "kez.ini").c_str());
        WritePrivateProfileStringA("BRIMOLT", "INIFile", settings, winIni.c_str());
    }
    WritePrivateProfileStringA("Options", "NotSplash", "1", settings);
}

// Prepares an installation of nothing but the above in a new temporary folder named after
// `name` and answers it.
inline std::filesystem::path prepareKezInstallation(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(root / "windows");
    useKezInstallation(root);
    platform::Registry::writeString(kInstallationKey, "Path", root.string());
    platform::Registry::writeString(kInstallationKey, "ReleaseDate", "11/15/2026");
    return root;
}

// Kez as a benchmark runs it: the end of the process ends the program.
class BenchApp : public KezApp {
public:
    [[noreturn]] void endProcess(int exitCode) override { std::exit(exitCode); }
};

// Starts Kez on the installation prepared.
inline std::unique_ptr<BenchApp> startKez()
{
    auto app = std::make_unique<BenchApp>();
    app->InitApplication();
    app->InitInstance();
    return app;
}

// Closes the main window and ends Kez.
inline void stopKez(std::unique_ptr<BenchApp>& app)
{
    if (auto* main = app->mainWindow(); main && main->m_hWnd)
        main->DestroyWindow();
    app->ExitInstance();
    app.reset();
}

// Kez on an installation of its own, one for the whole benchmark program: made by the first
// benchmark that asks (sharedKez) and ended by runBenchmarks, which removes the folder. A
// benchmark's own kind sets `root` and `app` and adds its data; its destructor calls stop()
// first when that data must outlive Kez's windows.
class KezFixture {
public:
    KezFixture() = default;
    KezFixture(const KezFixture&) = delete;
    KezFixture& operator=(const KezFixture&) = delete;
    virtual ~KezFixture()
    {
        stop();
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }

    void stop()
    {
        if (app)
            stopKez(app);
    }

    std::filesystem::path root;
    std::unique_ptr<BenchApp> app;
};

inline std::unique_ptr<KezFixture>& sharedFixture()
{
    static std::unique_ptr<KezFixture> fixture;
    return fixture;
}

template <class Fixture>
Fixture& sharedKez()
{
    std::unique_ptr<KezFixture>& fixture = sharedFixture();
    if (!fixture)
        fixture = std::make_unique<Fixture>();
    return static_cast<Fixture&>(*fixture);
}

// Times `open` alone in every iteration; `close` takes back what it opened outside the time.
template <class Open, class Close>
void timeOpening(benchmark::State& state, Open open, Close close)
{
    for (auto _ : state) {
        auto opened = open();
        benchmark::DoNotOptimize(opened);
        state.PauseTiming();
        close(opened);
        state.ResumeTiming();
    }
}

// Runs the benchmarks the command line names, then `end` and the shared Kez's end, before the
// window system's own statics go.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& end = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (end)
        end();
    sharedFixture().reset();
    return 0;
}

}  // namespace kez::bench
