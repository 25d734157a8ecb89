// Halvard: the wizard that copies data discs to local or network drives and records where their
// data lies in the settings of the installation that the registry hive (KEZ_REGISTRY) names.
//
// Usage: halvard [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the wizard shows its first page and closes at the
// first idle moment unless --quit-after asks it to stay; --screenshot saves the page shown last.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "copywizard/wizard/HalvardApp.h"
#include "platform/gui/Display.h"
#include "platform/os/Registry.h"
#include "tools/ToolArguments.h"

namespace {

kez::CHalvardApp theApp;

constexpr const char* kUsage = "usage: halvard [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";

}  // namespace

int main(int argc, char** argv)
{
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    kez::HalvardRunOptions options;
    std::vector<char*> args{argv[0]};
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], options.quitAfterSeconds, 0, 86400))
                return kez::tools::usageError(kUsage);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            args.push_back(argv[i]);
            args.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
            args.push_back(argv[i]);
        } else {
            return kez::tools::usageError(kUsage);
        }
    }
    if (auto problem = platform::Registry::hiveProblem()) {
        std::fprintf(stderr, "halvard: %s\n", problem->c_str());
        return 1;
    }
    const char* display = std::getenv("DISPLAY");
    const bool screen = !headless && display && *display;
    if (!headless && !screen)
        kez::tools::noteNoDisplay("halvard");
    options.closeWhenIdle = !screen && options.quitAfterSeconds == 0;
    theApp.setRunOptions(options);
    args.push_back(nullptr);
    int status = AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "halvard: the screenshot could not be written\n");
        return status == 0 ? 1 : status;
    }
    return status;
}
