#pragma once
// A private Kez installation for a benchmark: a folder of its own with the registry hive, the
// Windows folder and the COM runtime folder, the main edition's resource libraries and a
// settings file without the splash window, on a 1024 x 768 screen with message boxes answered
// quietly. KEZ_BIN names the folder of the built programs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "data/DataHost.h"
#include "platform/gui/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "platform/resources/Modules.h"
#include "shell/app/KezApp.h"

namespace kez::bench {

// Prepares the installation in a new temporary folder named after `name` and answers it.
inline std::filesystem::path prepareKezInstallation(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(root / "windows");
    ::setenv("KEZ_REGISTRY", (root / "registry.reg").c_str(), 1);
    ::setenv("KEZ_WINDIR", (root / "windows").c_str(), 1);
    ::setenv("KEZ_COM_RUNTIME_DIR", (root / "com").c_str(), 1);
    platform::MessageBoxes::setQuiet(true);
    platform::Screen::setSize(1024, 768);
    platform::ResourceModules::setProgramPack(std::string(KEZ_BIN) + "/kez.res");
    platform::Registry::writeString(kInstallationKey, "Path", root.string());
    platform::Registry::writeString(kInstallationKey, "ReleaseDate", "11/15/2026");
    for (const char* library : {"TELSVGA.DLL", "TELVGA.DLL"})
        fs::copy_file(std::string(KEZ_BIN) + "/" + library, root / library,
                      fs::copy_options::overwrite_existing);
    const std::string settings = (root / "kez.ini").string();
    WritePrivateProfileStringA("BRIMOLT", "INIFile", settings.c_str(),
                               (platform::windowsFolder() + "/win.ini").c_str());
    WritePrivateProfileStringA("Options", "NotSplash", "1", settings.c_str());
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

// Runs the benchmarks the command line names, then `end`, which ends Kez before the window
// system's own statics go.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& end)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    end();
    return 0;
}

}  // namespace kez::bench
