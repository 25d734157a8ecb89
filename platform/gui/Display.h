#pragma once
// Display backends. Headless (the default, and what tests use): every top-level window paints
// into its off-screen surface and can be saved as PNG. X11: real top-level windows, expose
// events become WM_PAINT, mouse and keyboard input become window messages, resizing and closing
// work. Programs take --headless (the off-screen backend even when a display is there) and
// --screenshot FILE (the main window saved as PNG when the program ends).

#include <string>

#include "platform/gdi/GuiTypes.h"

namespace platform {

struct DisplayOptions {
    bool headless = false;
    std::string screenshot;
};

class Display {
public:
    // Takes --headless and --screenshot FILE out of the arguments.
    static DisplayOptions parseArguments(int& argc, char** argv);
    // Uses X11 when a display can be opened and headless is not asked; answers whether it does.
    static bool start(const DisplayOptions& options);
    static void stop();
    // A user can answer on screen (the X11 backend is in use).
    static bool interactive();
    // The window with its frame as a PNG file.
    static bool saveScreenshot(HWND hwnd, const std::string& path);
    // Writes the screenshot that --screenshot asked for; false when it could not be written.
    static bool finish(HWND mainWindow);
    // Whether a screenshot that --screenshot asked for failed to be written by finish().
    static bool screenshotFailed();
    // The file --screenshot named, as given; empty when none was asked for.
    static const std::string& screenshotFile();
};

}  // namespace platform
