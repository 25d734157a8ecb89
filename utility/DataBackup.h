#pragma once
// The utility's backups and restores of the annotations, the estimates and the settings file,
// and the clearing of the image caches. Each command tells its outcome in message boxes owned by
// the given window. The wait cursor shows while the backups and restores of the annotations
// and the estimates work on their files and while the caches are cleared; it is off again
// before any message box.
//
// A backup is copied whole into a new folder beside the previous one ("<folder>.new") and
// flushed; only then do the two swap places and the previous one is removed, so a backup that
// fails anywhere leaves the previous backup as it was and names the files that failed, and one
// that succeeds leaves the one backup. Files of the backup folder that match none of the
// command's patterns are no part of a backup and are kept. A restore first moves the current files aside (into the
// backup folder's "before-restore-<time>"), then copies the backup in; when a copy fails the
// files copied are removed and the current ones put back, else the ones set aside are deleted.
// Links standing beside the backup (where its new copy goes or the previous one steps aside) are
// removed as links, never followed. The backup folder is held open while a command works in it:
// the new copy and the restore's folder of current files are made there and used through their
// descriptors, a name that is not the folder made is never put in a backup's place, and what is
// removed is walked by descriptor, so names another user swaps meanwhile lead nowhere else.
//
// The estimates folder may be open to every user of the shop: only the folder's own files are
// copied, from either side: plain files with one name whose owner may write the folder, opened
// without following links. Links, folders and files of other owners are skipped, and each
// command's message names them. A copy gets its source's permissions. The annotations and
// estimates folders and the backup folder themselves are reached through no link of another
// user (HeldFolder): a command refuses such a folder and names the link.
//
// The settings file's name is matched without regard to case, as the system's searches match
// it. It is restored only from a plain file of one name that belongs to the running user or to
// root, never through a link, and only into an installation that holds no settings file under
// any case of its name; the copy gets a settings file's permissions (0644), so that the
// installation's users may read it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/WinTypes.h"
#include "utility/UtilityFolders.h"

class CWaitCursor;

namespace kez {

class DataBackup {
public:
    DataBackup(UtilityFolders folders, HWND owner);
    ~DataBackup();

    void backupAnnotations();
    void backupEstimates();
    void restoreAnnotations();
    void restoreEstimates();
    void backupSettings();
    void restoreSettings();
    void clearCache();

    // Tests make the copy of a file fail: the hook gets the file's name before each copy and
    // answers true to fail it. No hook is set outside tests.
    using CopyFailureHook = std::function<bool(const std::string& name)>;
    static void setCopyFailureHook(CopyFailureHook hook);

    // The renames that put a new backup in the previous one's place: the two exchanged in one
    // step where the file system can; else the previous one steps aside ("<backup>.old"), the new
    // one is put in its place, and when that fails the previous one is put back.
    enum class SwapStep { Exchange, StepAside, PutInPlace, PutBack };
    // Tests make a step fail: the hook answers the errno it fails with, 0 to let it run. No hook
    // is set outside tests.
    using SwapFailureHook = std::function<int(SwapStep step)>;
    static void setSwapFailureHook(SwapFailureHook hook);

    // The kind of files a command handles, with its texts.
    struct FileKind;

private:
    void backup(const FileKind& kind, const std::string& source, const std::string& target);
    void restore(const FileKind& kind, const std::string& source, const std::string& target);
    bool refuseForOpenEstimates(const std::string& target);
    void clearCacheFolder(const std::string& location);
    // The wait cursor from here to the next message box, which ends it.
    void beginWait();
    int show(const std::string& text, const std::string& caption, UINT type);

    UtilityFolders folders_;
    HWND owner_;
    std::unique_ptr<CWaitCursor> wait_;
};

// Removes a folder and everything below it without following links (platform::removeTreeAt): a
// link is removed, never what it points to. Answers whether the folder is gone.
bool removeFolderTree(const std::string& hostFolder);

// Copies a file to a new file and flushes it to disk; false when any step fails (nothing is
// left at the target then).
bool copyFileFlushed(const std::string& hostSource, const std::string& hostTarget);

}  // namespace kez
