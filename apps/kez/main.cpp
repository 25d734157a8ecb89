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
#include <string>
#include <vector>

#include "platform/gui/Display.h"
#include "apps/kez/Services.h"
#include "shell/app/KezApp.h"
#include "shell/features/StartupScript.h"

namespace {

kez::KezApp theApp;

}  // namespace

int main(int argc, char** argv)
{
    kez::RunOptions options;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit-after") == 0 && i + 1 < argc) {
            options.quitAfterSeconds = std::atoi(argv[++i]);
            continue;
        }
        args.push_back(argv[i]);
    }
    kez::StartupScript script;
    std::string scriptError;
    if (!kez::takeStartupScript(args, script, scriptError)) {
        std::fprintf(stderr, "kez: %s\n", scriptError.c_str());
        return 2;
    }
    args.push_back(nullptr);
    // Without a screen nobody can close the window: unless a time was given, the first idle
    // moment after start-up (the window painted) ends the run.
    bool screen = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    for (char* arg : args)
        if (arg && std::strcmp(arg, "--headless") == 0)
            screen = false;
    options.closeWhenIdle = !screen && options.quitAfterSeconds == 0;
    theApp.setRunOptions(options);
    kez::registerServices();
    kez::installStartupScript(script);
    int status = AfxWinMain(static_cast<int>(args.size()) - 1, args.data());
    if (platform::Display::screenshotFailed()) {
        std::fprintf(stderr, "kez: the screenshot could not be written\n");
        return status == 0 ? 1 : status;
    }
    return status;
}
