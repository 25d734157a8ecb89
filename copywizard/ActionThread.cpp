#include "copywizard/ActionThread.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <system_error>
#include <unistd.h>

#include "copywizard/FileCopier.h"
#include "platform/os/FolderEntries.h"
#include "copywizard/ShowMessage.h"
#include "platform/os/Paths.h"

namespace kez {

using platform::folderEntries;
using platform::withBackslash;

ActionThread::~ActionThread() { wait(); }

bool ActionThread::start()
{
    try {
        std::function<void()> job = [this] { Run(); };
        thread_ = makeThread_ ? makeThread_(std::move(job)) : std::thread(std::move(job));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ActionThread::wait()
{
    if (thread_.joinable())
        thread_.join();
}

int ActionThread::Run()
{
    std::vector<std::string> networkFolders;
    page_.getNetworkDataFolders(networkFolders);
    if (!networkFolders.empty()) {
        page_.finish();
        return 0;
    }
    const std::string sourceDrive = page_.getSourceDrive();

    InstalledDiscs& installed = page_.getInstalledDiscs();
    for (int i = 0; i < installed.count(); ++i) {
        auto& copy = installed.disc(i);
        if (copy.shown && copy.remove && removeInstalledData(copy))
            copy.removed = true;
    }

    // Discs are copied in the order of the disc list file.
    CopyPlan& plan = page_.getCopyPlan();
    std::vector<int> order(static_cast<size_t>(page_.getAvailableDiscs().count()), -1);
    for (int e = 0; e < plan.entryCount(); ++e) {
        auto listIndex = static_cast<size_t>(plan.entry(e).disc.listIndex);
        if (listIndex < order.size())
            order[listIndex] = e;
    }
    for (int e : order) {
        if (e < 0)
            continue;
        CopyPlan::Entry entry = plan.entry(e);
        if (entry.noRoom)
            continue;
        if (copyDisc(sourceDrive, entry.root, entry.folder, entry)) {
            plan.markCopied(e);
            page_.endAction(true);
        } else {
            abandonDisc();
            page_.endAction(false);
        }
    }
    page_.finish();
    return 0;
}

void ActionThread::abandonDisc()
{
    for (const auto& [folder, name] : copiedFiles_) {
        ::unlinkat(folder->fd(), name.c_str(), 0);
        ::unlinkat(folder->fd(), partialFileOf(name).c_str(), 0);
    }
    if (!copiedFiles_.empty() && discFolder_ && discFolder_->valid())
        ::unlinkat(discFolder_->fd(), discFolder_->entryName("brimolt.ver").c_str(), 0);
    copiedFiles_.clear();
    folders_.clear();
    discFolder_.reset();
}

bool ActionThread::removeInstalledData(const InstalledDiscs::InstalledDisc& copy)
{
    logStart("Removing", copy.description, "from", copy.folder);
    page_.setProgressRange(copy.entryCount);
    int counter = 0;
    bool removed;
    if (!isRemovableCopy(copy.folder, page_.wizardState().installFolder())) {
        // Only a data copy's own folder is removed: never a drive's root, the installation or a
        // folder without a disc's marker.
        showMessage("ERROR: Unable to remove " + copy.folder +
                        ".  You will need to remove this directory manually!",
                    MB_OK | MB_ICONEXCLAMATION, kHelpFolderNotRemoved);
        removed = false;
    } else {
        removed = removeTree(copy.folder, counter) && RemoveDirectoryA(copy.folder.c_str());
    }
    page_.endAction(true);
    return removed;
}

bool ActionThread::removeTree(const std::string& folder, int& counter)
{
    for (const auto& entry : folderEntries(folder)) {
        if (entry.isFolder) {
            if (!removeTree(withBackslash(entry.path), counter))
                return false;
            if (!RemoveDirectoryA(entry.path.c_str())) {
                showMessage("ERROR: Unable to remove " + entry.path +
                                ".  You will need to remove this directory manually!",
                            MB_OK | MB_ICONEXCLAMATION, kHelpFolderNotRemoved);
                return false;
            }
        } else {
            if (!DeleteFileA(entry.path.c_str())) {
                showMessage("ERROR: Unable to remove " + entry.path +
                                ".  You will need to remove this file manually!",
                            MB_OK | MB_ICONEXCLAMATION, kHelpFileNotRemoved);
                return false;
            }
            page_.setProgressPos(++counter);
        }
    }
    return true;
}

void ActionThread::logStart(const std::string& verb, const std::string& object,
                            const std::string& preposition, const std::string& place)
{
    page_.appendLog(verb + " " + object + " " + preposition + " " + place + "... In Progress");
}

bool ActionThread::copyDisc(const std::string& sourceDrive, const std::string& root,
                            const std::string& folder, const CopyPlan::Entry& entry)
{
    cancelRequested_ = false;
    const std::string& name = entry.disc.name;
    const std::string destination = root + folder + "\\" + name;
    logStart("Copying", name, "to", destination);
    page_.setProgressRangeBytes(entry.disc.size);
    copiedFiles_.clear();

    FileCopier copier;
    FileCopier::makeFolder(root + folder);
    sourceDrive_ = sourceDrive;
    targetFolder_ = root + folder;
    discName_ = name;
    folders_.clear();
    discFolder_.reset();
    copier.setSourceRoot(sourceDrive);
    while (!copier.sourceExists(entry.disc.idFile)) {
        int answer = showMessage("Please insert the " + name + " disc into the " + sourceDrive +
                                     " DVD drive and press 'OK' when ready.  To skip this disc, "
                                     "press 'Cancel'",
                                 MB_OKCANCEL, kHelpInsertDisc);
        if (answer == IDCANCEL)
            return false;
    }
    discFolder_ = std::make_shared<FolderBelow>(targetFolder_, name, FolderBelow::Missing::Made);
    if (!discFolder_->valid()) {
        showMessage("Error creating the destination directory, " + destination +
                        ".  Make sure the directory's parent is writeable.  This disc will be "
                        "skipped.",
                    MB_OK | MB_ICONSTOP, kHelpDestinationFolder);
        return false;
    }
    copier.setDestinationRoot(destination);
    bytesDone_ = 0;

    std::string sourceRoot = copier.getSourceRoot();
    sourceRoot.pop_back();
    // The disc's files are flushed and named together once all are copied.
    CopyBatch batch;
    for (const auto& path : entry.disc.files) {
        const CopyFolders& into = foldersOf(path);
        copiedFiles_.emplace_back(into.destination,
                                  into.destination->entryName(platform::namePart(path)));
        std::int64_t size = 0;
        if (!copyOrGiveUp(sourceRoot + path, destination, path, &batch, size))
            return false;
        bytesDone_ += size;
    }
    // A file that could not be flushed or named is copied again on its own, or the disc given up.
    for (std::string failed; !batch.commit(failed);) {
        const std::string path = failed.substr(destination.size());
        std::int64_t size = 0;
        bytesDone_ -= FileCopier::fileSize(sourceRoot + path);
        if (!reportError(destination, path) ||
            !copyOrGiveUp(sourceRoot + path, destination, path, nullptr, size))
            return false;
        bytesDone_ += size;
    }
    // The files are on the disk; their names in the folders must be too.
    if (!FileCopier::flushFolder(targetFolder_) || ::fsync(discFolder_->fd()) != 0)
        return false;
    for (const auto& [path, made] : folders_)
        if (::fsync(made.destination->fd()) != 0)
            return false;
    return true;
}

const CopyFolders& ActionThread::foldersOf(const std::string& path)
{
    const std::string folder = platform::folderPart(path);
    auto found = folders_.find(folder);
    if (found != folders_.end())
        return found->second;
    CopyFolders made;
    made.source = std::make_shared<FolderBelow>(withBackslash(sourceDrive_), folder,
                                                FolderBelow::Missing::Fail);
    made.destination = std::make_shared<FolderBelow>(targetFolder_, discName_ + "\\" + folder,
                                                     FolderBelow::Missing::Made);
    return folders_.emplace(folder, std::move(made)).first->second;
}

bool ActionThread::reportError(const std::string& destination, const std::string& path)
{
    int answer = showMessage("Error copying " + path + " to " + destination +
                                 ".  Please check that the disc is OK, and that the "
                                 "destination directory is not full.  Press OK to retry, "
                                 "or 'Cancel' to quit.",
                             MB_OKCANCEL, kHelpCopyError);
    return answer != IDCANCEL;
}

bool ActionThread::copyOrGiveUp(const std::string& sourceFile, const std::string& destination,
                                const std::string& path, CopyBatch* batch, std::int64_t& size)
{
    const std::string destinationFile = destination + path;
    std::int32_t cancelled = 0;
    for (;;) {
        const CopyFolders& folders = foldersOf(path);
        // A folder of the disc that is a link holds nothing the disc may copy.
        if (!folders.source->valid() &&
            (folders.source->error() == ELOOP || folders.source->error() == ENOTDIR)) {
            fileBytes_ = 0;
            break;
        }
        if (folders.source->valid() && folders.destination->valid() &&
            copyFileWithProgress(sourceFile, destinationFile, copyProgress, this, &cancelled, 0,
                                 batch, &folders))
            break;
        if (cancelled == 1 || !reportError(destination, path))
            return false;
        folders_.erase(platform::folderPart(path));  // opened again for the next try
    }
    size = static_cast<std::int64_t>(fileBytes_);
    return true;
}

DWORD ActionThread::copyProgress(std::uint64_t totalSize, std::uint64_t totalTransferred,
                                 std::uint64_t streamSize, std::uint64_t streamTransferred,
                                 DWORD streamNumber, DWORD reason, HANDLE source,
                                 HANDLE destination, void* context)
{
    auto* worker = static_cast<ActionThread*>(context);
    worker->fileBytes_ = totalTransferred;
    worker->page_.setProgressPosBytes(worker->bytesDone_ +
                                      static_cast<std::int64_t>(totalTransferred));
    return worker->cancelRequested_ ? kProgressCancel : kProgressContinue;
}

}  // namespace kez
