// BRUTIL: the maintenance utility of a Kez installation (backups and restores, cache clearing,
// usage logging, estimate locks and merging).
//
// Usage: brutil [--headless] [--screenshot FILE] [--quit-after SECONDS]
// Off-screen (the default without a display) the program starts, paints its window and closes
// at the first idle moment unless --quit-after asks it to stay; --screenshot saves the window
// when it closes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gui/Display.h"
#include "tools/ToolArguments.h"
#include "utility/BrutilApp.h"

namespace {

kez::CBrutilApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kUsage = "usage: brutil [--headless] [--screenshot FILE] [--quit-after SECONDS]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    std::vector<char*> args{argv[0]};
    bool headless = false;
    kez::BrutilRunOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            if (!kez::tools::parseNumber(argv[++i], options.quitAfterSeconds, 1, 86400))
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
    const char* display = std::getenv("DISPLAY");
    bool screen = !headless && display && *display;
    options.closeWhenIdle = !screen && options.quitAfterSeconds == 0;
    theApp.setRunOptions(options);
    args.push_back(nullptr);
    int status = AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "brutil: the screenshot could not be written\n");
        return status == 0 ? 1 : status;
    }
    return status;
}
