#pragma once
// A Kez installation in a test's private folder: the installation key with its path and release
// date, the main edition's two resource libraries beside it, and a settings file, named through
// WIN.INI, in which the splash window is off; and the end of a Kez a test started.

#include <filesystem>
#include <memory>
#include <string>

#include "data/DataHost.h"
#include "platform/gui/Messages.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"
#include "tests/support/TempDir.h"

namespace kez::test {

inline void prepareKezInstallation(const TempDir& dir, const std::string& releaseDate)
{
    platform::Registry::writeString(kInstallationKey, "Path", dir.path());
    platform::Registry::writeString(kInstallationKey, "ReleaseDate", releaseDate);
    for (const char* library : {"TELSVGA.DLL", "TELVGA.DLL"})
        std::filesystem::copy_file(std::string(KEZ_BIN) + "/" + library, dir.file(library),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string settings = dir.file("kez.ini");
    WritePrivateProfileStringA("BRIMOLT", "INIFile", settings.c_str(),
                               (platform::windowsFolder() + "/win.ini").c_str());
    WritePrivateProfileStringA("Options", "NotSplash", "1", settings.c_str());
}

// Closes the main window and ends the application as the framework does after its loop; the
// quit message that the main window's end posts is taken out of the queue. Nothing without one.
template <class App>
void stopKezApp(std::unique_ptr<App>& app)
{
    if (!app)
        return;
    if (auto* main = app->mainWindow(); main && main->m_hWnd)
        main->DestroyWindow();
    app->ExitInstance();
    app.reset();
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

}  // namespace kez::test
