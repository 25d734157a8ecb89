// Halvard: the wizard that copies data discs to local or network drives and records where their
// data lies in the settings of the installation that the registry hive (KEZ_REGISTRY) names.
//
// Usage: halvard [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the wizard shows its first page and closes at the
// first idle moment unless --quit-after asks it to stay; --screenshot saves the page shown last.

#include <filesystem>
#include <vector>

#include "copywizard/wizard/HalvardApp.h"
#include "tools/WindowedRun.h"

namespace {

// Taken before the application object exists: file names on the command line are the caller's.
const std::filesystem::path startFolder = kez::tools::startingFolder();

kez::CHalvardApp theApp;

constexpr const char* kUsage = "usage: halvard [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::tools::WindowedRun run;
    if (!run.read({argv, argv + argc}, startFolder))
        return kez::tools::usageError(kUsage);
    if (!kez::tools::hiveReadable("halvard"))
        return 1;
    if (!kez::tools::programResourcesLoad("halvard"))
        return 1;
    run.noteWhenNoDisplay("halvard");
    kez::HalvardRunOptions options;
    options.quitAfterSeconds = run.quitAfterSeconds();
    options.closeWhenIdle = run.closeWhenIdle();
    theApp.setRunOptions(options);
    std::vector<char*> args = run.frameworkArguments();
    return run.finish("halvard", AfxWinMain(static_cast<int>(args.size()) - 1, args.data()));
}
