#pragma once
// A screenshot of a window into the test's folder, and into KEZ_SCREENSHOTS when that is set.

#include <cstdlib>
#include <string>

#include "platform/gui/Robot.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline bool photograph(HWND window, const TempDir& dir, const std::string& name)
{
    UpdateWindow(window);
    bool taken = platform::Robot::screenshot(window, dir.file(name + ".png"));
    if (const char* folder = std::getenv("KEZ_SCREENSHOTS"))
        platform::Robot::screenshot(window, std::string(folder) + "/" + name + ".png");
    return taken;
}

}  // namespace kez::test
