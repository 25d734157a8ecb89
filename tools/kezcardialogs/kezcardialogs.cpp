// kezcardialogs: shows one of the vehicle dialogs of the installation the environment names
// (KEZ_REGISTRY and the settings), on the screen or off it.
//
//   kezcardialogs [--headless] [--screenshot FILE] [--quit-after SECONDS] newcar
//       The new-vehicle dialog on the current vehicle file and history; prints the car id chosen.
//   kezcardialogs [--headless] [--screenshot FILE] [--quit-after SECONDS] disc LETTER [NAME]
//       The disc wait dialog over the bare drive LETTER: (only); prints its answer, and ends
//       with 0 when a disc arrived (kezdrive insert from another shell) or the user confirmed.
//
// --screenshot saves the dialog once it shows; with --quit-after it is cancelled after that time.
// Off the screen the new-vehicle dialog ends at once (nobody can answer it); the disc wait dialog
// still waits for the disc.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/CarHistory.h"
#include "data/ConnectionManager.h"
#include "data/CurrentVehicle.h"
#include "data/DataFolders.h"
#include "data/FindDlg.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Display.h"
#include "platform/gui/Modal.h"
#include "platform/gui/Window.h"
#include "platform/resources/Modules.h"
#include "shell/dialogs/vehicle/DataDialogs.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "tools/ToolInstallation.h"

namespace {

std::string g_screenshot;
bool g_screenshotFailed = false;

// Cancels the dialogs that are showing.
void quitNow(HWND, UINT, UINT_PTR, DWORD)
{
    for (HWND hwnd : platform::topLevelWindows())
        if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
            PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
}

int usage()
{
    std::fprintf(stderr, "usage: kezcardialogs [--headless] [--screenshot FILE] [--quit-after "
                         "SECONDS] newcar | disc LETTER [NAME]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    platform::DisplayOptions options = platform::Display::parseArguments(argc, argv);
    g_screenshot = options.screenshot;
    options.screenshot.clear();
    int quitAfter = 0;
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "--quit-after") == 0 && first + 1 < argc) {
        quitAfter = std::atoi(argv[first + 1]);
        first += 2;
    }
    if (first >= argc)
        return usage();
    const std::string what = argv[first];
    if (what != "newcar" && !(what == "disc" && first + 1 < argc && std::strlen(argv[first + 1]) == 1))
        return usage();

    static kez::DataHost host;
    if (std::string error = kez::tools::enterInstallation(host); !error.empty()) {
        std::fprintf(stderr, "kezcardialogs: %s\n", error.c_str());
        return 1;
    }
    platform::Display::start(options);
    HMODULE library = LoadLibraryA("TELSVGA.DLL");
    if (!library) {
        std::fprintf(stderr, "kezcardialogs: the resource library TELSVGA.DLL is missing\n");
        return 1;
    }
    AfxSetResourceHandle(library);
    kez::registerVehicleDialogs();
    if (quitAfter > 0)
        SetTimer(nullptr, 0, static_cast<UINT>(quitAfter) * 1000, quitNow);
    // The first dialog, once it has been shown and painted.
    platform::ModalLoops::setHandler([](HWND dialog) {
        if (!g_screenshot.empty() && !platform::Display::saveScreenshot(dialog, g_screenshot))
            g_screenshotFailed = true;
        g_screenshot.clear();
    });

    int status = 0;
    if (what == "newcar") {
        kez::CurrentVehicle vehicle(kez::dataFilePath(kez::LocalDataFolder, "brimolt.car"),
                                    kez::CarHistory::path());
        vehicle.setCoverageCallback(kez::showCoverage);
        std::printf("vehicle %d\n", vehicle.chooseNew());
    } else {
        const std::string drive = std::string(1, argv[first + 1][0]) + ":";
        kez::connectionManager().clearDevices();
        kez::connectionManager().addDevice(drive, false);
        kez::FindDlg dialog;
        dialog.setPromptAndDisc("Please Insert the Disc ", first + 2 < argc ? argv[first + 2] : "");
        dialog.DoModal();
        std::printf("answer %d\n", dialog.answer());
        status = dialog.answer() == 1 ? 0 : 1;
    }
    platform::Display::stop();
    if (g_screenshotFailed) {
        std::fprintf(stderr, "kezcardialogs: the screenshot %s could not be written\n",
                     platform::Display::screenshotFile().c_str());
        return 1;
    }
    return status;
}
