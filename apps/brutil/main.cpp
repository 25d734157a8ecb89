// BRUTIL: the maintenance utility of a Kez installation (backups and restores, cache clearing,
// usage logging, estimate locks and merging).
//
// Usage: brutil [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the program starts, paints its window and closes
// at the first idle moment unless --quit-after asks it to stay; --screenshot saves the window
// when it closes.

#include <filesystem>
#include <vector>

#include "tools/WindowedRun.h"
#include "utility/BrutilApp.h"

namespace {

// Taken before the application object exists: file names on the command line are the caller's.
const std::filesystem::path startFolder = kez::tools::startingFolder();

kez::CBrutilApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: brutil [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::tools::WindowedRun run;
    if (!run.read({argv, argv + argc}, startFolder))
        return kez::tools::usageError(kUsage);
    if (!kez::tools::programResourcesLoad("brutil"))
        return 1;
    run.noteWhenNoDisplay("brutil");
    kez::BrutilRunOptions options;
    options.quitAfterSeconds = run.quitAfterSeconds();
    options.closeWhenIdle = run.closeWhenIdle();
    theApp.setRunOptions(options);
    std::vector<char*> args = run.frameworkArguments();
    return run.finish("brutil", AfxWinMain(static_cast<int>(args.size()) - 1, args.data()));
}
