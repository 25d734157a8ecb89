#pragma once
// A Kez installation in a test's private folder: the installation key with its path and release
// date, the main edition's two resource libraries beside it, and a settings file, named through
// WIN.INI, in which the splash window is off.

#include <filesystem>
#include <string>

#include "data/DataHost.h"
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

}  // namespace kez::test
