/*
 * Tidies the daily usage logs and copies them to drive A:. A backup gathers stray logs into the
 * log folder, deletes the logs marked by earlier backups, checks the drive, then copies one log
 * after another, smallest first. A copied log stays in the log folder under its marked name until
 * a later backup or a clearing deletes it. The log folder text must end with a separator, as
 * usageLogFolder makes it, because the copy step appends names to it directly.
 */
#include "utility/UsageLogs.h"

#include <algorithm>
#include <strings.h>

#include "platform/os/FolderEntries.h"
#include "platform/os/Paths.h"

namespace kez {

const char* const kDiscCopyProblem =
    "There is a problem copying your file(s) to the disk in the A: drive.  Please verify that the "
    "disk is not write protected.  If the problem persists, contact  BRIMOLT's Customer Resource "
    "Center at 1-800-555-0142.  Thank you.";

namespace {

constexpr const char* kUsageLogs = "*.AUL";
constexpr const char* kMarkedLogs = "*.BUL";
constexpr const char* kFloppy = "A:\\";
constexpr size_t kMaxFolderPath = 1024;  // a longer path is looked at up to here

struct LogFile {
    std::string name;
    std::uint64_t size = 0;
};

std::vector<LogFile> filesOf(const std::string& folder, const char* pattern)
{
    std::vector<LogFile> files;
    for (const auto& entry : platform::folderEntries(folder))
        if (!entry.isFolder && platform::wildcardMatch(pattern, entry.name))
            files.push_back({entry.name, static_cast<std::uint64_t>(entry.size)});
    return files;
}

// The bytes free to the caller, or 0 when the drive cannot be read, so an absent disc looks full
// to a log that is not empty.
std::uint64_t freeBytes(const char* root)
{
    ULARGE_INTEGER free{};
    return GetDiskFreeSpaceExA(root, &free, nullptr, nullptr) ? free.QuadPart : 0;
}

// Only the first letter of a three-letter extension changes: "03052024.AUL" has 12 characters, so
// index 9 is replaced and gives "03052024.bUL".
std::string markedName(std::string name)
{
    if (name.size() >= 3)
        name[name.size() - 3] = 'b';
    return name;
}

}  // namespace

std::string usageLogFolder(const std::string& installation)
{
    std::string folder = platform::joinPath(installation, "LogFiles");
    return folder + (!folder.empty() && folder.front() == '/' ? '/' : '\\');
}

// The day is taken in local time; 5 March 2024 gives "03052024.AUL". The eight digits and the
// closing NUL fit the 16 characters.
std::string usageLogName(std::time_t day)
{
    std::tm tm{};
    localtime_r(&day, &tm);
    char name[16];
    std::strftime(name, sizeof name, "%m%d%Y", &tm);
    return std::string(name) + ".AUL";
}

void moveStrayLogs(const std::string& installation, const std::string& logFolder)
{
    for (const auto& log : filesOf(installation, kUsageLogs)) {
        std::string from = platform::joinPath(installation, log.name);
        // The stray log is deleted only after its copy succeeded, so a failed copy leaves it for
        // the next run.
        if (CopyFileA(from.c_str(), platform::joinPath(logFolder, log.name).c_str(), FALSE))
            DeleteFileA(from.c_str());
    }
}

void deleteBackedUpLogs(const std::string& logFolder)
{
    for (const auto& log : filesOf(logFolder, kMarkedLogs))
        DeleteFileA(platform::joinPath(logFolder, log.name).c_str());
}

int clearUsageLogs(const std::string& logFolder, std::time_t today)
{
    std::string todays = usageLogName(today);
    int deleted = 0;
    // Today's log is spared whatever the case of its name, and a log that cannot be deleted is not
    // counted.
    for (const auto& log : filesOf(logFolder, kUsageLogs))
        if (::strcasecmp(log.name.c_str(), todays.c_str()) != 0 &&
            DeleteFileA(platform::joinPath(logFolder, log.name).c_str()))
            ++deleted;
    for (const auto& log : filesOf(logFolder, kMarkedLogs))
        if (DeleteFileA(platform::joinPath(logFolder, log.name).c_str()))
            ++deleted;
    return deleted;
}

bool createFolderPath(const std::string& path, const std::function<void(const std::string&)>& tell)
{
    if (path.empty() || platform::folderExists(path))
        return true;
    auto make = [&](const std::string& folder) {
        if (platform::folderExists(folder) || CreateDirectoryA(folder.c_str(), nullptr))
            return true;
        tell("Could not create directory '" + folder + "'");
        return false;
    };
    // For "C:\a\b" this makes "C:" and "C:\a", and the last line makes the whole path. Starting at
    // 1 skips a leading separator, which would give an empty folder name.
    for (size_t i = 1; i < path.size() && i < kMaxFolderPath; ++i)
        if ((path[i] == '\\' || path[i] == '/') && !make(path.substr(0, i)))
            return false;
    char last = path.back();
    return last == '\\' || last == '/' || make(path);
}

std::string floppyBackupEnd(FloppyBackupResult result)
{
    switch (result) {
    case FloppyBackupResult::Complete:
        return "Operation has been completed successfully";
    case FloppyBackupResult::Incomplete:
        return "Operation was incomplete";
    case FloppyBackupResult::NothingToCopy:
    case FloppyBackupResult::NotStarted:
        break;
    }
    return {};
}

FloppyBackupResult backupLogsToFloppy(const std::string& installation, const std::string& logFolder,
                                      FloppyBackupUser& user)
{
    moveStrayLogs(installation, logFolder);
    deleteBackedUpLogs(logFolder);
    const char* const noFiles = "There are no files to backup";
    if (filesOf(logFolder, kUsageLogs).empty()) {
        user.tell(noFiles, true);
        return FloppyBackupResult::NothingToCopy;
    }
    if (!platform::folderExists(kFloppy) && !user.retryWithoutFloppy())
        return FloppyBackupResult::NotStarted;
    if (!createFolderPath(kFloppy, [&](const std::string& text) { user.tell(text, true); }))
        return FloppyBackupResult::Incomplete;
    const std::string prompt = "Insert new disk into drive A:";
    UINT type = GetDriveTypeA(kFloppy);
    if (type != DRIVE_REMOVABLE && type != DRIVE_FIXED && type != DRIVE_REMOTE) {
        user.tell("You cannot use this drive to backup files", true);
        return FloppyBackupResult::NotStarted;
    }
    std::uint64_t free = freeBytes(kFloppy);
    auto logs = filesOf(logFolder, kUsageLogs);
    std::uint64_t total = 0;
    for (const auto& log : logs)
        total += log.size;
    // Logs that are all empty count as no files, which also keeps the percentages below from
    // dividing by zero.
    if (total == 0) {
        user.tell(noFiles, true);
        return FloppyBackupResult::NothingToCopy;
    }
    // A removable drive is not held to the total, because its discs can be changed during the
    // copy.
    if (type != DRIVE_REMOVABLE && free < total) {
        user.tell("Not enough space to backup files", false);
        return FloppyBackupResult::NotStarted;
    }
    std::stable_sort(logs.begin(), logs.end(),
                     [](const LogFile& a, const LogFile& b) { return a.size < b.size; });
    user.starting();
    user.progress("", "", 0);
    bool carryOn = true;
    std::uint64_t done = 0;
    // The index moves on only after a copy attempt, so OK at the prompt checks the same log again
    // on the new disc, while a refusal ends the loop as incomplete.
    for (size_t next = 0; next < logs.size() && carryOn;) {
        const LogFile& log = logs[next];
        if (freeBytes(kFloppy) < log.size) {
            if (!user.askForNewDisc(prompt))
                carryOn = false;
            continue;
        }
        std::string from = logFolder + log.name;
        std::string to = std::string(kFloppy) + log.name;
        // With logs of 100 and 300 bytes, the second starts at 100 * 100 / 400 = 25 percent.
        user.progress(from, to, static_cast<int>(done * 100 / total));
        if (CopyFileA(from.c_str(), to.c_str(), FALSE)) {
            // The original goes only once its marked copy exists; if marking fails, the log stays
            // and the next backup copies it again.
            if (CopyFileA(from.c_str(), (logFolder + markedName(log.name)).c_str(), FALSE))
                DeleteFileA(from.c_str());
        } else {
            user.tell(kDiscCopyProblem, false);
            carryOn = false;
        }
        done += log.size;
        ++next;
        user.progress(from, to, static_cast<int>(done * 100 / total));
    }
    return carryOn ? FloppyBackupResult::Complete : FloppyBackupResult::Incomplete;
}

}  // namespace kez
