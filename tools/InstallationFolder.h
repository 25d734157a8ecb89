#pragma once
// What the command-line tools do at start-up, as the programs do: enter the installation folder
// that the registry names and record the settings file.

#include <optional>
#include <string>

#include "data/DataHost.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "settings/ProfileFunctions.h"

namespace kez::tools {

// None when entered; else what failed.
inline std::optional<std::string> enterInstallationFolder()
{
    if (auto problem = platform::Registry::hiveProblem())
        return problem;
    auto folder = platform::Registry::readString(kInstallationKey, "Path");
    if (!folder)
        return "the registry hive " + platform::Registry::hivePath() +
               " names no installation folder";
    if (!SetCurrentDirectoryA(folder->c_str()))
        return "cannot enter the installation folder " + *folder;
    const std::string settings = settingsFileLocation(platform::programPath());
    if (!platform::fileExists(settings))
        return "the settings file " + settings + " does not exist";
    if (auto problem = settingsFileProblem(settings))
        return problem;
    setProfileFile(settings);
    return std::nullopt;
}

}  // namespace kez::tools
