/*
 * Reads and writes the program's settings through one recorded file path. setProfileFile records
 * the path, and each read or write builds a ProfileFile from it; while none is recorded, reads
 * give the default and writes return 0. settingsFileLocation works out which path to use and
 * settingsFileProblem tells why a file should not be read, but neither records anything.
 */
#include "settings/ProfileFunctions.h"

#include <mutex>
#include <sys/stat.h>

#include "platform/os/Paths.h"
#include "platform/os/Profile.h"
#include "platform/os/Text.h"
#include "platform/os/TrustedFiles.h"

namespace kez {

namespace {

std::mutex fileMutex;

// Made at its first use: a library's objects made while it loads record the file before the
// statics of this file would be made.
std::string& settingsFile()
{
    static std::string file;
    return file;
}

// The lock covers only the copying of the path. It is released before the caller reads or writes,
// so it does not order accesses to the file itself.
std::optional<platform::ProfileFile> recorded()
{
    std::lock_guard lock(fileMutex);
    if (settingsFile().empty())
        return std::nullopt;
    return platform::ProfileFile(settingsFile());
}

constexpr size_t kMaxValue = 4095;

}  // namespace

void setProfileFile(const std::string& path)
{
    std::lock_guard lock(fileMutex);
    settingsFile() = path;
}

void clearProfileFile() { setProfileFile(""); }

std::string profileFile()
{
    std::lock_guard lock(fileMutex);
    return settingsFile();
}

int getProfileInt(const std::string& section, const std::string& key, int defaultValue)
{
    auto file = recorded();
    return file ? file->readInt(section, key, defaultValue) : defaultValue;
}

std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue)
{
    auto file = recorded();
    if (!file)
        return defaultValue;
    std::string value = file->readString(section, key, defaultValue);
    // Applies to what came through the file; a default returned for want of a file is not cut.
    if (value.size() > kMaxValue)
        value.resize(kMaxValue);
    return value;
}

std::vector<std::string> getProfileKeys(const std::string& section)
{
    auto file = recorded();
    return file ? file->keys(section) : std::vector<std::string>{};
}

int writeProfileInt(const std::string& section, const std::string& key, int value)
{
    return writeProfileString(section, key, std::to_string(value));
}

int writeProfileString(const std::string& section, const std::string& key,
                       const std::string& value)
{
    auto file = recorded();
    return file && file->write(section, key, value) ? 1 : 0;
}

int deleteProfileEntry(const std::string& section, const std::string& key)
{
    auto file = recorded();
    return file && file->removeKey(section, key) ? 1 : 0;
}

int writeProfileChanges(const std::vector<platform::ProfileChange>& changes)
{
    auto file = recorded();
    // The whole list goes to the file in a single apply call, with one result for all of it.
    return file && file->apply(changes) ? 1 : 0;
}

std::string settingsFileLocation(const std::string& programFile)
{
    std::string name = platform::namePart(programFile);
    // Only the last extension is replaced: "tool.exe" and "tool" both give "tool.ini", and
    // "a.b.exe" gives "a.b.ini".
    auto dot = name.rfind('.');
    std::string defaultName = (dot == std::string::npos ? name : name.substr(0, dot)) + ".ini";
    std::string configured = platform::ProfileFile("win.ini").readString("BRIMOLT", "INIFile", "");
    // The configured name is returned as it stands, without a folder added. One equal to the
    // default name, compared with case, counts as not configured, so the file beside the program
    // is used.
    if (!configured.empty() && configured != defaultName)
        return configured;
    return platform::joinPath(platform::folderPart(programFile), defaultName);
}

std::optional<std::string> settingsFileProblem(const std::string& settingsFile)
{
    // win.ini is checked too because settingsFileLocation reads it. The first problem found is the
    // one returned.
    for (const std::string& file : {platform::windowsFolder() + "/win.ini", settingsFile}) {
        // Looked at before it is read: a FIFO in its place would hold the program until someone
        // wrote to it.
        struct stat entry {};
        auto host = platform::hostPath(file);
        // A file that does not exist is no problem; reads then fall back to their defaults.
        if (!host || ::stat(host->c_str(), &entry) != 0)
            continue;
        // stat follows symbolic links, so a link is judged by the file it leads to.
        if (!S_ISREG(entry.st_mode))
            return "the settings file " + file + " is not read: it is not a regular file";
        if (std::string reason = platform::untrustedReason(*host, platform::FileUse::Settings); !reason.empty())
            return "the settings file " + file + " is not read: " + reason;
    }
    return std::nullopt;
}

}  // namespace kez
