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
#include "platform/framework/WinApp.h"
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
DataBackup::SwapFailureHook g_swapFailureHook;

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

// Copies an open file to a new file (a host path) that must not exist, with the permissions
// given. False when any step fails, the partial target then removed.
bool copyToNewFile(int in, mode_t mode, const std::string& to)
{
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0600);
    bool ok = out >= 0 && ::fchmod(out, mode) == 0;
    if (ok)
        ok = platform::copyBytes(in, out) >= 0;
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
    // Flushed once for the whole set (flushFolder), as a copy followed by sync would be. A copy
    // is no easier to read than what it was copied from.
    std::string to = platform::joinPath(targetFolder, name);
    bool copied = copyToNewFile(in, source.st_mode & 0666, to);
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

// Whether an entry of a held folder is a folder (a link is not).
bool isFolderAt(const HeldFolder& folder, const std::string& name)
{
    struct stat st {};
    return ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode);
}

// The names a backup uses in the backup folder: the backup, its new copy while it is made, and
// the previous one while it steps aside.
struct BackupNames {
    std::string backup;
    std::string staging;
    std::string aside;
};

// One rename of the swap, inside the backup folder; the test hook may fail it first.
bool swapStep(DataBackup::SwapStep step, const HeldFolder& folder, const std::string& from,
              const std::string& to, unsigned flags = 0)
{
    if (g_swapFailureHook)
        if (int error = g_swapFailureHook(step)) {
            errno = error;
            return false;
        }
    return ::renameat2(folder.fd(), from.c_str(), folder.fd(), to.c_str(), flags) == 0;
}

// Puts the new copy, made and held as `staging`, in the previous backup's place: the two swap
// names in one step where the file system can, else the previous one steps aside first and comes
// back when the new one cannot take its place. A name that is not the folder made (another
// user's put in its place) is never put in the backup's place: what such a swap moved goes back.
// Afterwards the previous backup stands at the staging or the aside name, for the caller to
// remove.
bool swapIn(const HeldFolder& backups, const HeldFolder& staging, const BackupNames& names)
{
    using Step = DataBackup::SwapStep;
    if (!staging.isNamed(backups, names.staging))
        return false;
    if (swapStep(Step::Exchange, backups, names.staging, names.backup, RENAME_EXCHANGE)) {
        if (staging.isNamed(backups, names.backup))
            return true;
        ::renameat2(backups.fd(), names.staging.c_str(), backups.fd(), names.backup.c_str(),
                    RENAME_EXCHANGE);
        return false;
    }
    const bool noPrevious = errno == ENOENT;
    if (!noPrevious && errno != EINVAL && errno != ENOSYS)
        return false;
    if (!noPrevious && !swapStep(Step::StepAside, backups, names.backup, names.aside))
        return false;
    if (swapStep(Step::PutInPlace, backups, names.staging, names.backup)) {
        if (staging.isNamed(backups, names.backup))
            return true;
        ::renameat(backups.fd(), names.backup.c_str(), backups.fd(), names.staging.c_str());
    }
    if (!noPrevious)
        swapStep(Step::PutBack, backups, names.aside, names.backup);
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

constexpr const char* kSettingsFile = "kez.ini";
constexpr mode_t kNewSettingsMode = 0644;  // as a settings file written anew

// The entries of a folder named as the settings file, without regard to case ("KEZ.INI" too),
// folders left out.
std::vector<std::string> settingsFilesIn(const std::string& hostFolder)
{
    return matchingFiles(hostFolder, {kSettingsFile});
}

// Why a backup's settings file, open at `in` (-1 when the open failed), may not be restored;
// empty when it may.
std::string settingsRefusal(int in, int openError, struct stat& file)
{
    if (in < 0)
        return openError == ELOOP ? "is a link" : "";
    if (::fstat(in, &file) != 0)
        return "";
    if (!S_ISREG(file.st_mode))
        return "is no plain file";
    if (file.st_nlink != 1)
        return "has a second name";
    if (file.st_uid != ::geteuid() && file.st_uid != 0)
        return "belongs to another user";
    return "";
}

// Copies the backup's settings file into the installation, where none may stand yet under any case
// of its name; the message that tells the outcome. The backup's file is the one entry of its name
// there, in whatever case. Both folders are reached through no other user's link, and only a plain
// file of one name that belongs to the running user or to root is copied: a link, or a file another
// user put in the backup folder, would give the installation that user's settings or the contents
// of a file they may not read. The copy gets the permissions a settings file gets when it is first
// written, so that an installation opened to its users' group stays readable to them (its inherited
// entry for the group is masked by the group's bits).
std::string restoreSettingsFile(const UtilityFolders& folders)
{
    const std::string notRestored = "The KEZ.INI file was not restored.";
    HeldFolder backups(hostFolder(folders.backup), HeldFolder::Missing::Fail);
    if (!backups.plantedLink().empty())
        return notRestored + plantedLinkText(folders.backup, backups);
    HeldFolder installation(hostFolder(folders.installation), HeldFolder::Missing::Fail);
    if (!installation.plantedLink().empty())
        return notRestored + plantedLinkText(folders.installation, installation);
    if (!backups.valid() || !installation.valid())
        return notRestored;
    const std::vector<std::string> backedUp = settingsFilesIn(backups.path());
    // Kez would read a settings file of the installation under any case of its name: none may
    // stand there, and a second one is never made beside it.
    if (backedUp.size() != 1 || !settingsFilesIn(installation.path()).empty())
        return notRestored;
    const std::string sourceText = platform::joinPath(folders.backup, backedUp.front());
    const int in = ::openat(backups.fd(), backedUp.front().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat file {};
    const std::string refusal = settingsRefusal(in, errno, file);
    if (in < 0 || !refusal.empty()) {
        if (in >= 0)
            ::close(in);
        return notRestored +
               (refusal.empty() ? "" : "\n\nThe file " + sourceText + " " + refusal +
                                           " and was not used.");
    }
    const std::string target = platform::joinPath(installation.path(), kSettingsFile);
    bool copied = copyToNewFile(in, kNewSettingsMode, target);
    ::close(in);
    if (copied) {
        const timespec times[2] = {file.st_atim, file.st_mtim};
        ::utimensat(installation.fd(), kSettingsFile, times, AT_SYMLINK_NOFOLLOW);
        if (!flushFolder(installation.path())) {
            ::unlinkat(installation.fd(), kSettingsFile, 0);
            copied = false;
        }
    }
    return copied ? "The KEZ.INI file has been restored." : notRestored;
}

}  // namespace

void DataBackup::setCopyFailureHook(CopyFailureHook hook) { g_copyFailureHook = std::move(hook); }

void DataBackup::setSwapFailureHook(SwapFailureHook hook) { g_swapFailureHook = std::move(hook); }

bool copyFileFlushed(const std::string& hostSource, const std::string& hostTarget)
{
    std::string bytes;
    return platform::readWholeFile(hostSource, bytes) &&
           platform::writeFileAtomically(hostTarget, bytes);
}

bool removeFolderTree(const std::string& hostFolder)
{
    const std::string name = platform::namePart(hostFolder);
    std::string parent = hostFolder.substr(0, hostFolder.size() - name.size());
    int folder = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errno == ENOENT;
    bool removed = platform::removeTreeAt(folder, name);
    ::close(folder);
    return removed;
}

DataBackup::DataBackup(UtilityFolders folders, HWND owner)
    : folders_(std::move(folders)), owner_(owner)
{
}

DataBackup::~DataBackup() = default;

void DataBackup::beginWait()
{
    if (!wait_)
        wait_ = std::make_unique<CWaitCursor>();
}

int DataBackup::show(const std::string& text, const std::string& caption, UINT type)
{
    wait_.reset();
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
    if (folderFiles(source, kind.counted).copied.empty()) {
        show(kind.nothingToBackUp + skippedText(files.skipped), kind.caption, MB_OK);
        return;
    }
    beginWait();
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
    BackupNames names;
    names.backup = platform::namePart(hostFolder(targetText));
    names.staging = names.backup + ".new";
    names.aside = names.backup + ".old";
    for (const std::string* name : {&names.backup, &names.staging, &names.aside})
        if (sameFolder(source, platform::joinPath(backups.path(), *name))) {
            show(notBackedUp + "\n\nThe folder to back up is the backup folder: " + sourceText,
                 kind.caption, MB_OK);
            return;
        }
    platform::removeTreeAt(backups.fd(), names.staging);
    if (!isFolderAt(backups, names.backup) && isFolderAt(backups, names.aside))
        ::renameat(backups.fd(), names.aside.c_str(), backups.fd(), names.backup.c_str());
    platform::removeTreeAt(backups.fd(), names.aside);
    HeldFolder staging(backups, names.staging, HeldFolder::Child::New);
    if (!staging.valid()) {
        show(notBackedUp + "\n\nThe folder " +
                 platform::joinPath(folders_.backup, names.staging) + " cannot be created.",
             kind.caption, MB_OK);
        return;
    }
    std::vector<std::string> failed;
    for (const auto& file : files.copied)
        if (!copyOne(source, staging.path(), file))
            failed.push_back(file);
    // Only the previous backup's files go: what else stands in the backup stays, linked across.
    HeldFolder previous(backups, names.backup, HeldFolder::Child::Existing);
    for (const auto& other : previous.valid() ? otherFiles(previous.path(), kind.patterns)
                                              : std::vector<std::string>{})
        if (::linkat(previous.fd(), other.c_str(), staging.fd(), other.c_str(), 0) != 0)
            failed.push_back(other);
    bool placed = failed.empty() && ::syncfs(staging.fd()) == 0 && swapIn(backups, staging, names);
    if (!placed) {
        // The new copy goes wherever it went; what stands at its name now is no backup, unless
        // the previous one could not leave it.
        staging.removeFrom(backups, names.staging);
        if (!previous.isNamed(backups, names.staging))
            platform::removeTreeAt(backups.fd(), names.staging);
        std::string text = notBackedUp;
        if (!failed.empty())
            text += "\n\nThese files could not be copied:" + listOf(failed);
        show(text + "\n\nThe previous backup has been kept." + skippedText(files.skipped),
             kind.caption, MB_OK);
        return;
    }
    // The previous backup is emptied wherever it went; what is left at the names beside the
    // backup goes by name, a link as a link.
    if (previous.valid())
        platform::emptyFolderAt(previous.fd());
    platform::removeTreeAt(backups.fd(), names.staging);
    platform::removeTreeAt(backups.fd(), names.aside);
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
    beginWait();

    // The current files step aside into the backup folder until the backup's files are all in
    // place and flushed; then they are deleted, and when a copy fails they come back.
    const std::string asideName = "before-restore-" + timeText();
    HeldFolder backups(hostFolder(folders_.backup), HeldFolder::Missing::Fail);
    HeldFolder asideFolder(backups, asideName, HeldFolder::Child::New);
    const std::string& aside = asideFolder.path();
    if (!asideFolder.valid()) {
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
        if (asideFolder.isNamed(backups, asideName))  // kept when a file could not come back
            ::unlinkat(backups.fd(), asideName.c_str(), AT_REMOVEDIR);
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
    asideFolder.removeFrom(backups, asideName);  // the files the backup replaced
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
    std::string source = platform::joinPath(folders_.installation, kSettingsFile);
    if (!platform::fileExists(source)) {
        show("There is no KEZ.INI file to backup.", "KEZ.INI", MB_OK);
        return;
    }
    const std::string notBackedUp = "The KEZ.INI file was not backed up.";
    HeldFolder backups(hostFolder(folders_.backup), HeldFolder::Missing::Fail);
    if (!backups.plantedLink().empty()) {
        show(notBackedUp + plantedLinkText(folders_.backup, backups), "KEZ.INI", MB_OK);
        return;
    }
    bool copied = backups.valid() &&
                  CopyFileA(source.c_str(),
                            platform::joinPath(backups.path(), kSettingsFile).c_str(), TRUE);
    show(copied ? "The KEZ.INI file has been backed up." : notBackedUp, "KEZ.INI", MB_OK);
}

void DataBackup::restoreSettings()
{
    if (settingsFilesIn(hostFolder(folders_.backup)).size() != 1) {
        show("There is no KEZ.INI file to restore.", "KEZ.INI", MB_OK);
        return;
    }
    if (show("Are you sure you want to restore the KEZ.INI file?", "Restore KEZ.ini File",
             MB_OKCANCEL) != IDOK)
        return;
    show(restoreSettingsFile(folders_), "KEZ.INI", MB_OK);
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
    beginWait();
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
    if (auto host = platform::hostPath(folder))
        removeFolderTree(*host);
}

}  // namespace kez
