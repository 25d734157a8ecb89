#pragma once
// The splash window that covers the start-up of Kez: the "Splash" bitmap of the resource
// library in a top-most pop-up window in the middle of the screen, with the version in the main
// edition. It shows for at least one tick of its timer (4000 ms) and closes itself at the third.

#include <string>

#include "platform/gdi/Gdi.h"

namespace kez {

class SplashScreen {
public:
    static constexpr UINT kTimerId = 1200;
    static constexpr UINT kTickMs = 4000;
    static constexpr int kTicksShown = 3;

    // Loads the bitmap "Splash" from the module.
    explicit SplashScreen(HINSTANCE module);
    // Waits for the first tick when the window still shows, then closes it.
    virtual ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Shows the window centred on the screen and starts the timer; the edition flag decides
    // whether the version is drawn (main edition only).
    void show(int edition);
    // Stops the timer and destroys the window; false when there was none.
    bool close();
    // Runs the thread's messages until the first tick, then closes.
    void waitAndClose();

    HWND window() const { return hwnd_; }
    bool done() const { return done_; }
    int ticks() const { return ticks_; }
    SIZE size() const { return {width_, height_}; }

    // The splash window's procedure (the window class "splash").
    static LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void paint(HDC dc);

    HWND hwnd_ = nullptr;
    bool done_ = false;
    HPALETTE palette_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    HBITMAP bitmap_ = nullptr;
    HINSTANCE module_;
    int ticks_ = 0;
};

// The edition the splash window was shown for (0 main, 1 second).
int splashEdition();

}  // namespace kez
