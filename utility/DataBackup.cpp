#include "utility/DataBackup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "estimates/EstimateFiles.h"
#include "estimates/EstimateLock.h"
#include "estimates/EstimateTime.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "platform/os/FolderEntries.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "settings/ProfileFunctions.h"
#include "utility/HeldFolder.h"

namespace kez {

struct DataBackup::FileKind {
    const char* caption;          // "Annotations", "Estimates"
    const char* noun;             // "Annotation", "Estimate"
    const char* nothingToBackUp;  // the message when no file counts
    std::vector<const char*> patterns;
    std::vector<const char*> counted;  // the patterns whose files make a backup worth doing
    const char* confirmCaption;
};

namespace {

const DataBackup::FileKind kAnnotations{
    "Annotations", "Annotation", "There are no Annotation files to backup.", {"*.ano"}, {"*.ano"},
    "Restore Annotation Files"};
const DataBackup::FileKind kEstimates{
    "Estimates", "Estimate", "There are no Estimates files to backup.",
    {"*.kez", "*.est", "*.dir", "*.dat"}, {"*.kez", "*.dat"}, "Restore Estimate Files"};

DataBackup::CopyFailureHook g_copyFailureHook;

// The entries of a folder (a host path) that match the patterns, pattern by pattern; with
// `kept`, only those it answers true for (given the entry's status, links not followed).
std::vector<std::string> matchingEntries(
    const std::string& hostFolder, const std::vector<const char*>& patterns,
    const std::function<bool(const struct stat&)>& kept = nullptr)
{
    std::vector<std::string> entries;
    std::error_code error;
    for (std::filesystem::directory_iterator it(hostFolder, error), end; !error && it != end;
         it.increment(error)) {
        std::string name = it->path().filename().string();
        struct stat st {};
        if (!kept || (::lstat(it->path().c_str(), &st) == 0 && kept(st)))
            entries.push_back(std::move(name));
    }
    std::vector<std::string> names;
    for (const char* pattern : patterns)
        for (const auto& name : entries)
            if (platform::wildcardMatch(pattern, name))
                names.push_back(name);
    return names;
}

// The files of a folder that match the patterns: every entry but folders.
std::vector<std::string> matchingFiles(const std::string& hostFolder,
                                       const std::vector<const char*>& patterns)
{
    return matchingEntries(hostFolder, patterns,
                           [](const struct stat& st) { return !S_ISDIR(st.st_mode); });
}

// The plain files of a folder that match none of the patterns.
std::vector<std::string> otherFiles(const std::string& hostFolder,
                                    const std::vector<const char*>& patterns)
{
    std::vector<std::string> others;
    for (auto& name : matchingEntries(hostFolder, {"*"},
                                      [](const struct stat& st) { return S_ISREG(st.st_mode); }))
        if (std::none_of(patterns.begin(), patterns.end(),
                         [&](const char* pattern) { return platform::wildcardMatch(pattern, name); }))
            others.push_back(std::move(name));
    return others;
}

// Whether a user is a member of a group (as its primary group or one of its others).
bool isMemberOf(uid_t user, gid_t group)
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(user, &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return false;
    if (found->pw_gid == group)
        return true;
    std::vector<gid_t> groups(64);
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    return std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// Whether a file of a folder is one its own files may be: a plain file (never a link, a folder
// or a device) with no other name (another name could be another user's file, linked in), whose
// owner may write the folder (the folder's owner, the running user, a member of the folder's
// group when its group may write it, anyone when all may). Only such files are copied from a
// folder others may write: what else stands there may lead to a file its user may not read.
bool isOwnFileOf(const struct stat& file, const struct stat& folder)
{
    if (!S_ISREG(file.st_mode) || file.st_nlink != 1)
        return false;
    if (file.st_uid == folder.st_uid || file.st_uid == ::geteuid() || (folder.st_mode & S_IWOTH))
        return true;
    return (folder.st_mode & S_IWGRP) && isMemberOf(file.st_uid, folder.st_gid);
}

// The entries matching the patterns that are files of the folder's own (copied), and the other
// matching entries (skipped, as links, folders or files of other owners).
struct FolderFiles {
    std::vector<std::string> copied;
    std::vector<std::string> skipped;
};

FolderFiles folderFiles(const std::string& hostFolder, const std::vector<const char*>& patterns)
{
    FolderFiles files;
    struct stat folder {};
    if (::stat(hostFolder.c_str(), &folder) != 0)
        return files;
    std::set<std::string> own;
    for (const auto& name : matchingEntries(hostFolder, patterns, [&](const struct stat& st) {
             return isOwnFileOf(st, folder);
         }))
        own.insert(name);
    for (auto& name : matchingEntries(hostFolder, patterns))
        (own.count(name) ? files.copied : files.skipped).push_back(std::move(name));
    return files;
}

// Copies what is left of `in` to `out`; the bytes copied, or -1 when a read or write failed.
off_t copyBytes(int in, int out)
{
    off_t length = 0;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return length;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return -1;
            done += w;
        }
        length += n;
    }
}

// Opens a file of a folder to copy it, when it is still a file of the folder's own (links are
// not followed); -1 otherwise. `file` gets its status.
int openOwnFile(const std::string& sourceFolder, const std::string& name, struct stat& file)
{
    struct stat folder {};
    if (::stat(sourceFolder.c_str(), &folder) != 0)
        return -1;
    std::string path = platform::joinPath(sourceFolder, name);
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in >= 0 && (::fstat(in, &file) != 0 || !isOwnFileOf(file, folder))) {
        ::close(in);
        return -1;
    }
    return in;
}

// Gives a copy its source's permissions: a copy is no easier to read than what it was copied
// from.
bool takeAccessOf(int out, const struct stat& source)
{
    return ::fchmod(out, source.st_mode & 0666) == 0;
}

// Copies an open file to a new file (a host path) that must not exist. False when any step
// fails, the partial target then removed.
bool copyToNewFile(int in, const struct stat& source, const std::string& to)
{
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source.st_mode & 0600);
    bool ok = out >= 0 && takeAccessOf(out, source);
    if (ok)
        ok = copyBytes(in, out) >= 0;
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (!ok && out >= 0)
        ::unlink(to.c_str());
    return ok;
}

bool sameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool isLink(const std::string& hostPath)
{
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Moves a file, copying it across file systems; what is not a plain file is only renamed,
// never read through.
bool moveFile(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    struct stat st {};
    if (errno != EXDEV || ::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !copyFileFlushed(from, to))
        return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

// Copies a file of a folder's own into a new file of the same name in another folder.
bool copyOne(const std::string& sourceFolder, const std::string& targetFolder,
             const std::string& name)
{
    if (g_copyFailureHook && g_copyFailureHook(name))
        return false;
    struct stat source {};
    int in = openOwnFile(sourceFolder, name, source);
    if (in < 0)
        return false;
    // Flushed once for the whole set (flushFolder), as a copy followed by sync would be.
    std::string to = platform::joinPath(targetFolder, name);
    bool copied = copyToNewFile(in, source, to);
    ::close(in);
    return copied;
}

// Writes what the file system holds of a folder's files to the disk.
bool flushFolder(const std::string& hostFolder)
{
    int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool flushed = ::syncfs(fd) == 0;
    ::close(fd);
    return flushed;
}

bool isFolder(const std::string& hostPath)
{
    struct stat st {};
    return ::lstat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Puts a complete new folder in the place of the folder it replaces: the two swap names in one
// step where the file system can, else the replaced one steps aside to `aside` first. Afterwards
// the replaced folder is at `staging` (or `aside`), for the caller to remove.
bool swapIn(const std::string& staging, const std::string& target, const std::string& aside)
{
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT)  // no previous backup
        return ::rename(staging.c_str(), target.c_str()) == 0;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::rename(target.c_str(), aside.c_str()) != 0)
        return false;
    if (::rename(staging.c_str(), target.c_str()) == 0)
        return true;
    ::rename(aside.c_str(), target.c_str());
    return false;
}

std::string timeText()
{
    std::time_t now = platform::Clock::now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
    return text;
}

std::string listOf(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += "\n    " + name;
    return text;
}

// The paragraph that says why a folder was not used: it is reached through another user's link.
std::string plantedLinkText(const std::string& folderText, const HeldFolder& folder)
{
    return "\n\nThe folder " + folderText + " is reached through the link " + folder.plantedLink() +
           ", which belongs to another user, and was not used.";
}

// The paragraph naming the entries a command left out; empty when there are none.
std::string skippedText(const std::vector<std::string>& skipped)
{
    if (skipped.empty())
        return {};
    return "\n\nThese entries are links, folders or files of another owner and were skipped:" +
           listOf(skipped);
}

}  // namespace

void DataBackup::setCopyFailureHook(CopyFailureHook hook) { g_copyFailureHook = std::move(hook); }

bool copyFileFlushed(const std::string& hostSource, const std::string& hostTarget)
{
    std::string bytes;
    return platform::readWholeFile(hostSource, bytes) &&
           platform::writeFileAtomically(hostTarget, bytes);
}

bool removeFolderTree(const std::string& hostFolder)
{
    if (isLink(hostFolder))
        return ::unlink(hostFolder.c_str()) == 0;
    for (const auto& entry : platform::folderEntries(hostFolder)) {
        std::string path = platform::joinPath(hostFolder, entry.name);
        if (entry.isFolder)
            removeFolderTree(path);
        else
            ::unlink(path.c_str());
    }
    return ::rmdir(hostFolder.c_str()) == 0 || errno == ENOENT;
}

int DataBackup::show(const std::string& text, const std::string& caption, UINT type) const
{
    return MessageBoxA(owner_, text.c_str(), caption.c_str(), type);
}

void DataBackup::backup(const FileKind& kind, const std::string& sourceText,
                        const std::string& targetText)
{
    std::string notBackedUp = std::string("The ") + kind.noun + " files were not backed up.";
    HeldFolder from(hostFolder(sourceText), HeldFolder::Missing::Fail);
    if (!from.plantedLink().empty()) {
        show(notBackedUp + plantedLinkText(sourceText, from), kind.caption, MB_OK);
        return;
    }
    const std::string& source = from.path();
    const FolderFiles files = folderFiles(source, kind.patterns);
    const auto& names = files.copied;
    if (folderFiles(source, kind.counted).copied.empty()) {
        show(kind.nothingToBackUp + skippedText(files.skipped), kind.caption, MB_OK);
        return;
    }
    HeldFolder backups(hostFolder(folders_.backup), HeldFolder::Missing::Made);
    if (!backups.valid()) {
        show(notBackedUp + (backups.plantedLink().empty()
                                ? "\n\nThe folder " + folders_.backup + " cannot be created."
                                : plantedLinkText(folders_.backup, backups)),
             kind.caption, MB_OK);
        return;
    }
    // The new backup is made whole beside the previous one and flushed before the two swap
    // places; only then is the previous one removed. What a run cut short left beside the backup
    // goes first (a link there as a link, never what it leads to); a backup that stepped aside
    // and was not replaced takes its place again.
    const std::string name = platform::namePart(hostFolder(targetText));
    const std::string target = platform::joinPath(backups.path(), name);
    const std::string staging = target + ".new";
    const std::string previous = target + ".old";
    if (sameFolder(source, target) || sameFolder(source, staging) || sameFolder(source, previous)) {
        show(notBackedUp + "\n\nThe folder to back up is the backup folder: " + sourceText,
             kind.caption, MB_OK);
        return;
    }
    removeFolderTree(staging);
    if (!isFolder(target) && isFolder(previous))
        ::rename(previous.c_str(), target.c_str());
    removeFolderTree(previous);
    if (::mkdir(staging.c_str(), 0777) != 0) {
        show(notBackedUp + "\n\nThe folder " + platform::joinPath(folders_.backup, name + ".new") +
                 " cannot be created.",
             kind.caption, MB_OK);
        return;
    }
    std::vector<std::string> failed;
    for (const auto& file : names)
        if (!copyOne(source, staging, file))
            failed.push_back(file);
    // Only the previous backup's files go: what else stands in the backup stays, linked across.
    for (const auto& other : isFolder(target) ? otherFiles(target, kind.patterns)
                                              : std::vector<std::string>{})
        if (::link(platform::joinPath(target, other).c_str(),
                   platform::joinPath(staging, other).c_str()) != 0)
            failed.push_back(other);
    bool placed = failed.empty() && flushFolder(staging) && swapIn(staging, target, previous);
    removeFolderTree(staging);  // the new backup that was not placed, or the one it replaced
    if (isFolder(target))
        removeFolderTree(previous);
    if (!placed) {
        std::string text = notBackedUp;
        if (!failed.empty())
            text += "\n\nThese files could not be copied:" + listOf(failed);
        show(text + "\n\nThe previous backup has been kept." + skippedText(files.skipped),
             kind.caption, MB_OK);
        return;
    }
    show(std::string("The ") + kind.noun + " files have been backed up." +
             skippedText(files.skipped),
         kind.caption, MB_OK);
}

void DataBackup::restore(const FileKind& kind, const std::string& sourceText,
                         const std::string& targetText)
{
    std::string notRestored = std::string("The ") + kind.noun + " files were not restored.";
    HeldFolder into(hostFolder(targetText), HeldFolder::Missing::Made);
    if (!into.valid()) {
        show(notRestored + (into.plantedLink().empty()
                                ? "\n\nThe folder " + targetText + " cannot be created."
                                : plantedLinkText(targetText, into)),
             kind.caption, MB_OK);
        return;
    }
    const std::string& target = into.path();
    HeldFolder from(hostFolder(sourceText), HeldFolder::Missing::Fail);
    if (!from.plantedLink().empty()) {
        show(notRestored + plantedLinkText(sourceText, from), kind.caption, MB_OK);
        return;
    }
    const std::string& source = from.path();
    const FolderFiles files = folderFiles(source, kind.patterns);
    const auto& names = files.copied;
    if (folderFiles(source, kind.counted).copied.empty()) {
        show(std::string("There are no ") + kind.noun + " files to restore." +
                 skippedText(files.skipped),
             kind.caption, MB_OK);
        return;
    }
    std::string question = std::string("Are you sure you want to replace any existing ") +
                           kind.noun + " files to restore the backed up " + kind.noun + " files?";
    if (show(question, kind.confirmCaption, MB_OKCANCEL) != IDOK)
        return;
    if (sameFolder(source, target)) {
        show(notRestored + "\n\nThe folder to restore into is the backup folder: " + targetText,
             kind.caption, MB_OK);
        return;
    }
    if (&kind == &kEstimates && refuseForOpenEstimates(target))
        return;

    // The current files step aside into the backup folder until the backup's files are all in
    // place and flushed; then they are deleted, and when a copy fails they come back.
    const std::string asideName = "before-restore-" + timeText();
    HeldFolder backups(hostFolder(folders_.backup), HeldFolder::Missing::Fail);
    const std::string aside = platform::joinPath(backups.path(), asideName);
    if (!backups.valid() || ::mkdir(aside.c_str(), 0777) != 0) {
        show(notRestored + (backups.plantedLink().empty()
                                ? "\n\nThe folder " + platform::joinPath(folders_.backup, asideName) +
                                      " cannot be created."
                                : plantedLinkText(folders_.backup, backups)),
             kind.caption, MB_OK);
        return;
    }
    std::vector<std::string> moved, copied, failed;
    auto putBack = [&] {
        for (const auto& name : copied)
            ::unlink(platform::joinPath(target, name).c_str());
        for (const auto& name : moved)
            moveFile(platform::joinPath(aside, name), platform::joinPath(target, name));
        ::rmdir(aside.c_str());  // kept when a file could not come back
    };
    for (const auto& name : matchingFiles(target, kind.patterns)) {
        if (!moveFile(platform::joinPath(target, name), platform::joinPath(aside, name))) {
            putBack();
            show(notRestored + "\n\nThe file " + name + " cannot be moved aside.", kind.caption,
                 MB_OK);
            return;
        }
        moved.push_back(name);
    }
    for (const auto& name : names) {
        if (copyOne(source, target, name))
            copied.push_back(name);
        else
            failed.push_back(name);
    }
    if (failed.empty() && !flushFolder(target))
        failed = names;
    if (!failed.empty()) {
        putBack();
        show(notRestored + "\n\n" + std::to_string(failed.size()) + " of " +
                 std::to_string(names.size()) + " files could not be copied:" + listOf(failed) +
                 "\n\nThe current files have been kept." + skippedText(files.skipped),
             kind.caption, MB_OK);
        return;
    }
    removeFolderTree(aside);  // the files the backup replaced
    show(std::string("The ") + kind.noun + " files have been restored." +
             skippedText(files.skipped),
         kind.caption, MB_OK);
}

bool DataBackup::refuseForOpenEstimates(const std::string& target)
{
    std::time_t now = folderNow(target);
    std::string self = computerName();
    // The lock files of the folder by their names in upper case ("00000012.loc" is a lock too).
    std::map<std::string, std::string> locks;
    for (const auto& name : matchingFiles(target, {"*.loc"})) {
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        locks.emplace(upper, name);
    }
    for (const auto& name : matchingFiles(target, {"*.kez"})) {
        auto number = estimateFileNumber(name);
        auto found = number ? locks.find(platform::namePart(lockFilePath(estimateFileName(*number)))) : locks.end();
        if (found == locks.end())
            continue;
        std::string lock = platform::joinPath(target, found->second);
        auto written = platform::fileModifiedTime(lock);
        if (!written || isStaleLock(now, *written))
            continue;
        std::string machine;
        if (std::FILE* file = std::fopen(lock.c_str(), "r")) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, file))
                machine = line;
            std::fclose(file);
        }
        while (!machine.empty() && (machine.back() == '\n' || machine.back() == '\r'))
            machine.pop_back();
        // This computer's locks are left behind: Kez does not run beside the utility.
        if (!machine.empty() && machine == self)
            continue;
        show("The Estimate files were not restored.\n\nThe computer " +
                 (machine.empty() ? std::string("(unknown)") : machine) + " has the estimate " +
                 estimateFileName(*number) + " open.",
             "Estimates", MB_OK);
        return true;
    }
    return false;
}

void DataBackup::backupAnnotations()
{
    backup(kAnnotations, folders_.annotations(), platform::joinPath(folders_.backup, "annotate"));
}

void DataBackup::backupEstimates()
{
    backup(kEstimates, folders_.estimates(), platform::joinPath(folders_.backup, "estimate"));
}

void DataBackup::restoreAnnotations()
{
    restore(kAnnotations, platform::joinPath(folders_.backup, "Annotate"), folders_.annotations());
}

void DataBackup::restoreEstimates()
{
    restore(kEstimates, platform::joinPath(folders_.backup, "Estimate"), folders_.estimates());
}

void DataBackup::backupSettings()
{
    std::string source = platform::joinPath(folders_.installation, "kez.ini");
    if (!platform::fileExists(source)) {
        show("There is no KEZ.INI file to backup.", "KEZ.INI", MB_OK);
        return;
    }
    bool copied = CopyFileA(source.c_str(), platform::joinPath(folders_.backup, "kez.ini").c_str(), TRUE);
    show(copied ? "The KEZ.INI file has been backed up." : "The KEZ.INI file was not backed up.",
         "KEZ.INI", MB_OK);
}

void DataBackup::restoreSettings()
{
    std::string source = platform::joinPath(folders_.backup, "kez.ini");
    if (!platform::fileExists(source)) {
        show("There is no KEZ.INI file to restore.", "KEZ.INI", MB_OK);
        return;
    }
    if (show("Are you sure you want to restore the KEZ.INI file?", "Restore KEZ.ini File",
             MB_OKCANCEL) != IDOK)
        return;
    bool copied = CopyFileA(source.c_str(),
                            platform::joinPath(folders_.installation, "kez.ini").c_str(), TRUE);
    show(copied ? "The KEZ.INI file has been restored." : "The KEZ.INI file was not restored.",
         "KEZ.INI", MB_OK);
}

void DataBackup::clearCache()
{
    auto keys = getProfileKeys("DeviceWindow");
    if (keys.empty()) {
        show("The Cache directory cannot be located.", "Cache Directory", MB_OK);
        return;
    }
    if (show("Are you sure you want to clear the Cache directory?", "Clear Cache", MB_OKCANCEL) !=
        IDOK)
        return;
    for (const auto& key : keys) {
        std::string value = getProfileString("DeviceWindow", key, "");
        if ((key + "=" + value).find(',') != std::string::npos)
            clearCacheFolder(value);
    }
    show("The Cache directory has been cleared.", "Cache Directory", MB_OK);
}

void DataBackup::clearCacheFolder(const std::string& location)
{
    std::string cache = platform::joinPath(folders_.installation, "cache");
    char drive = location.empty() ? '.' : location[0];
    // A location that starts with a separator or a dot has no drive letter: the whole cache.
    std::string folder = drive == '\\' || drive == '/' || drive == '.'
                             ? cache
                             : platform::joinPath(cache, std::string(1, drive));
    auto host = platform::hostPath(folder);
    if (host && (platform::folderExists(*host) || isLink(*host)))
        removeFolderTree(*host);
}

}  // namespace kez
