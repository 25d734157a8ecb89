/*
 * Works out the maintenance utility's folders from the installation path and the settings section
 * "Directories", and asks the platform for host paths and the computer name. A folder set there
 * wins; an empty entry falls back to a fixed name.
 */
#include "utility/UtilityFolders.h"

#include "platform/os/Paths.h"
#include "platform/os/System.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string settingOr(const char* key, const std::string& installation, const char* name)
{
    std::string text = getProfileString("Directories", key, "");
    return text.empty() ? platform::joinPath(installation, name) : text;
}

}  // namespace

// The first loop drops the last element, the second the separators before it: "D:\Shop\Programs"
// is cut to "D:\Shop", and a bare name gives empty text.
std::string parentPath(std::string_view path)
{
    size_t end = path.size();
    while (end > 0 && !isSeparator(path[end - 1]))
        --end;
    while (end > 0 && isSeparator(path[end - 1]))
        --end;
    return std::string(path.substr(0, end));
}

std::string backupFolderFor(std::string_view installation)
{
    return platform::joinPath(parentPath(installation), "KIVBackup");
}

std::string UtilityFolders::annotations() const
{
    return settingOr("Annotation", installation, "annotate");
}

std::string UtilityFolders::estimates() const
{
    return settingOr("Estimate", installation, "estimate");
}

std::string lockAndMergeEstimates()
{
    std::string text = getProfileString("Directories", "Estimate", "");
    return text.empty() ? "estimate" : text;
}

std::string UtilityFolders::settingsFile() const
{
    return platform::joinPath(installation, "kez.ini");
}

std::string hostFolder(std::string_view path)
{
    // An empty path stands for the current folder.
    auto host = platform::hostPath(path.empty() ? std::string_view(".") : path);
    return host ? *host : std::string(path);
}

std::string computerName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // One byte per char makes sizeof the character count the call expects, closing NUL included.
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? std::string(name) : std::string();
}

}  // namespace kez
