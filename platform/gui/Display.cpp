// Backend selection, the window manager's calls into the backend, and screenshots.

#include "platform/gui/Display.h"

#include <atomic>
#include <cstring>
#include <memory>

#include "platform/gui/MessageBoxWindow.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gui/internal/DisplayBackend.h"
#include "platform/gdi/FontFace.h"
#include "platform/os/MessageBox.h"

namespace platform::gui {

namespace {

// Connects the window manager to an optional display backend, so that windows also work with none,
// drawing only into their surfaces. Start opens the backend and hands it the top-level windows
// that already exist; from then on the display calls forward window changes to it, and stop
// detaches those windows before releasing it. Except for creation and the cursor, these calls skip
// windows without displayData. The backend and the options are process-wide state, and screenshots
// read a window's surface directly, so they need no backend.
std::unique_ptr<DisplayBackend>& backend()
{
    static std::unique_ptr<DisplayBackend> b;
    return b;
}

DisplayOptions& options()
{
    static DisplayOptions o;
    return o;
}

// Set by finish alone; a failed direct call to saveScreenshot does not show up here.
std::atomic<bool> screenshotWriteFailed{false};

}  // namespace

DisplayBackend* displayBackend() { return backend().get(); }

void displayCreated(Window& window)
{
    if (auto* b = displayBackend())
        b->created(window);
}

void displayDestroyed(Window& window)
{
    if (auto* b = displayBackend(); b && window.displayData)
        b->destroyed(window);
}

void displayMoved(Window& window)
{
    if (auto* b = displayBackend(); b && window.displayData)
        b->moved(window);
}

void displayShown(Window& window, bool shown)
{
    if (auto* b = displayBackend(); b && window.displayData)
        b->shown(window, shown);
}

void displayTitle(Window& window)
{
    if (auto* b = displayBackend(); b && window.displayData)
        b->title(window);
}

void displayActivated(Window& window)
{
    if (auto* b = displayBackend(); b && window.displayData)
        b->activated(window);
}

void displayPresent(Window& window)
{
    if (window.dirty.empty())
        return;
    // The extents are taken before the region is cleared. Clearing happens even if nothing can be
    // presented, so a hidden window does not pile up old damage.
    RECT area = window.dirty.extents();
    window.dirty.clear();
    if (auto* b = displayBackend(); b && window.displayData && (window.style & WS_VISIBLE))
        b->present(window, area);
}

void displayCursor(HCURSOR cursor)
{
    if (auto* b = displayBackend())
        b->cursor(cursor);
}

}  // namespace platform::gui

namespace platform {

using namespace platform;
using namespace platform::gui;

// Takes out the options it knows and closes the gaps in argv, keeping the rest in order. With "app
// --headless file", argc drops from 3 to 2 and argv[2] becomes null. A final --screenshot without
// a file name is left in argv.
DisplayOptions Display::parseArguments(int& argc, char** argv)
{
    DisplayOptions result;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            result.headless = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            result.screenshot = argv[++i];
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[out] = nullptr;
    return result;
}

// Returns whether a backend is running, so a second call changes the options but keeps the open
// display.
bool Display::start(const DisplayOptions& opts)
{
    options() = opts;
    startReadingFonts();
    // A display that could not be opened is not asked again (it may take seconds to say no).
    static bool refused = false;
    if (opts.headless || backend() || refused)
        return backend() != nullptr;
    backend().reset(openX11Display());
    refused = !backend();
    if (backend()) {
        // Boxes are shown on the screen; scripts and the log keep working as before.
        MessageBoxes::setPresenter(showMessageBoxWindow);
        // Windows made before the display started get their X windows now.
        for (const auto& w : allWindows())
            if (!w->parent && w->surface) {
                backend()->created(*w);
                if (w->style & WS_VISIBLE)
                    backend()->shown(*w, true);
            }
    }
    return backend() != nullptr;
}

void Display::stop()
{
    if (!backend())
        return;
    // The presenter is removed before the backend goes, so no message box tries to open a window
    // on a display being closed.
    MessageBoxes::setPresenter({});
    for (const auto& w : allWindows())
        if (!w->parent && w->displayData)
            backend()->destroyed(*w);
    backend().reset();
}

bool Display::interactive() { return backend() != nullptr; }

bool Display::saveScreenshot(HWND hwnd, const std::string& path)
{
    // A child window's handle leads to a picture of its whole top-level window.
    auto w = findWindow(topLevelOf(hwnd));
    if (!w || !w->surface)
        return false;
    // Pending cairo drawing must reach the surface before its pixels are read.
    cairo_surface_flush(w->surface);
    return gui::writeSurfaceAsPng(w->surface, path);
}

bool Display::finish(HWND mainWindow)
{
    // With no screenshot requested there is nothing to fail, so this counts as success.
    if (options().screenshot.empty())
        return true;
    bool saved = saveScreenshot(mainWindow, options().screenshot);
    if (!saved)
        screenshotWriteFailed = true;
    return saved;
}

bool Display::screenshotFailed() { return screenshotWriteFailed; }

const std::string& Display::screenshotFile() { return options().screenshot; }

}  // namespace platform
