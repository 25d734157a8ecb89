// Kez: the application object and the program's entry.
//
// Usage: kez [--headless] [--screenshot FILE] [--quit-after SECONDS] [--vehicle CARID]...
//            [--commands ID,ID,...]
// Off-screen (the default without a display) the program starts, paints its main window and
// closes at the first idle moment unless --quit-after asks it to stay; --screenshot saves the
// main window when it closes. --vehicle answers the new-vehicle dialog with the car ids in turn,
// and --commands sends the commands to the main window once start-up has finished.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/gui/Display.h"
#include "apps/kez/Services.h"
#include "shell/app/KezApp.h"
#include "shell/features/StartupScript.h"
#include "tools/ToolArguments.h"

namespace {

// The folder the program was started from, taken before the application object below moves the
// working folder to the installation folder: file names on the command line are the caller's.
const std::filesystem::path startFolder = [] {
    std::error_code error;
    return std::filesystem::current_path(error);
}();

kez::KezApp theApp;

constexpr const char* kUsage =
    "usage: kez [--headless] [--screenshot FILE] [--quit-after SECONDS] [--vehicle CARID]...\n"
    "           [--commands ID,ID,...]\n";

// A file name of the command line as the caller meant it.
std::string callersPath(const char* name)
{
    std::filesystem::path path(name);
    return path.is_absolute() || startFolder.empty() ? path.string() : (startFolder / path).string();
}

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::RunOptions options;
    std::vector<char*> args(argv, argv + argc);
    kez::StartupScript script;
    std::string scriptError;
    if (!kez::takeStartupScript(args, script, scriptError)) {
        std::fprintf(stderr, "kez: %s\n", scriptError.c_str());
        return kez::tools::usageError(kUsage);
    }
    // What is left: the run's own options; anything else is a wrong command line.
    std::string screenshot;
    bool screen = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    std::vector<char*> run{args.front()};
    for (size_t i = 1; i < args.size(); ++i) {
        const bool last = i + 1 == args.size();
        if (std::strcmp(args[i], "--quit-after") == 0 && !last) {
            if (!kez::tools::parseNumber(args[++i], options.quitAfterSeconds, 0, 86400))
                return kez::tools::usageError(kUsage);
        } else if (std::strcmp(args[i], "--screenshot") == 0 && !last) {
            screenshot = callersPath(args[++i]);
        } else if (std::strcmp(args[i], "--headless") == 0) {
            screen = false;
            run.push_back(args[i]);
        } else {
            return kez::tools::usageError(kUsage);
        }
    }
    char screenshotOption[] = "--screenshot";
    if (!screenshot.empty()) {
        run.push_back(screenshotOption);
        run.push_back(screenshot.data());
    }
    run.push_back(nullptr);
    // Without a screen nobody can close the window: unless a time was given, the first idle
    // moment after start-up (the window painted) ends the run.
    options.closeWhenIdle = !screen && options.quitAfterSeconds == 0;
    theApp.setRunOptions(options);
    kez::registerServices();
    kez::installStartupScript(script);
    int status = AfxWinMain(static_cast<int>(run.size()) - 1, run.data());
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "kez: the screenshot %s could not be written\n", screenshot.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}
