// Kez: the application object and the program's entry.
//
// Usage: kez [--headless] [--screenshot FILE] [--quit-after SECONDS] [--vehicle CARID]...
//            [--commands ID,ID,...]... [--click TEXT]...
// Off-screen (the default without a display) the program starts, paints its main window and
// closes at the first idle moment unless --quit-after asks it to stay; --screenshot saves the
// main window when it closes. --vehicle answers the new-vehicle dialog with the car ids in turn,
// and --commands and --click run their steps in the main window at the end of start-up, in the
// order given, ahead of the start-up tip, so that a tip waiting for a user holds them up no
// more than headless: a command, or a click on the row, link, caption or button that shows the
// text (what a user clicks where no command is fixed, as the rows of a contents page).
// A text nothing shows ends the script, and the run ends with exit code 1.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/kez/Services.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/app/StartupScript.h"
#include "tools/WindowedRun.h"

namespace {

// The folder the program was started from, taken before the application object below moves the
// working folder to the installation folder: file names on the command line are the caller's.
const std::filesystem::path startFolder = kez::tools::startingFolder();

kez::KezApp theApp;

constexpr const char* kUsage =
    "usage: kez [--headless] [--screenshot FILE] [--quit-after SECONDS] [--vehicle CARID]...\n"
    "           [--commands ID,ID,...]... [--click TEXT]...\n";

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::vector<char*> args(argv, argv + argc);
    kez::StartupScript script;
    std::string scriptError;
    if (!kez::takeStartupScript(args, script, scriptError)) {
        std::fprintf(stderr, "kez: %s\n", scriptError.c_str());
        return kez::tools::usageError(kUsage);
    }
    // What is left: the run's own options; anything else is a wrong command line.
    kez::tools::WindowedRun run;
    if (!run.read(args, startFolder))
        return kez::tools::usageError(kUsage);
    if (!kez::tools::hiveReadable("kez"))
        return 1;
    if (auto problem = kez::settingsFileProblem(kez::settingsFileLocation(platform::programPath()))) {
        std::fprintf(stderr, "kez: %s\n", problem->c_str());
        return 1;
    }
    if (!kez::tools::programResourcesLoad("kez"))
        return 1;
    run.noteWhenNoDisplay("kez");
    kez::RunOptions options;
    options.quitAfterSeconds = run.quitAfterSeconds();
    options.closeWhenIdle = run.closeWhenIdle();
    theApp.setRunOptions(options);
    kez::registerServices();
    kez::installStartupScript(script);
    std::vector<char*> frameworkArgs = run.frameworkArguments();
    int status = run.finish("kez", AfxWinMain(static_cast<int>(frameworkArgs.size()) - 1, frameworkArgs.data()));
    // A script step that found nothing to click leaves the run short of what it was asked.
    return status == 0 && kez::startupScriptFailed() ? 1 : status;
}
