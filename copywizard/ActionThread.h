#pragma once
// The copy worker: on a thread of its own it removes the installed copies marked for removal,
// copies every planned disc from the DVD drive into its target folder (in the order of the disc
// list, asking for each disc, offering retry or cancel on errors, deleting what it copied of a
// disc it did not finish) and ends with the page's finish, which writes the configuration. In
// network mode it only finishes.
//
// A disc counts as copied only when every file is complete, flushed to the disk and in place. A
// disc the plan found room for is copied whatever the drive holds by then: a drive that filled
// since fails the copy of a file, and the user may make room and retry it. An abandoned disc's folder
// loses its marker "brimolt.ver" together with the files begun, so that neither this run's
// settings update nor the main program take it for a data folder.
//
// The target folder the plan names (a drive's root and folder) is trusted; the disc's folder in
// it and every folder and file below are made, opened, renamed and removed one name at a time
// without following links (FolderBelow), and so are the disc's own folders and files: a link on
// the disc is copied as nothing.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "copywizard/ActionPageInterface.h"
#include "copywizard/CopyPlan.h"
#include "copywizard/FileCopier.h"
#include "copywizard/InstalledDiscs.h"
#include "platform/os/Paths.h"
#include "platform/os/WinTypes.h"

namespace kez {

class ActionThread {
public:
    // Makes the thread that runs the job (a std::thread unless given); it may throw
    // std::system_error as std::thread does when the system has no room for another thread.
    using ThreadMaker = std::function<std::thread(std::function<void()>)>;

    explicit ActionThread(ActionPageInterface& page, ThreadMaker makeThread = {})
        : page_(page), makeThread_(std::move(makeThread))
    {
    }
    // Waits for the thread.
    ~ActionThread();
    ActionThread(const ActionThread&) = delete;
    ActionThread& operator=(const ActionThread&) = delete;

    // Runs `Run` on a new thread; false when the thread could not be made.
    bool start();
    void wait();

    // The whole job, on the calling thread; 0.
    int Run();

    // "Cancel Current Operation": abandons the disc being copied (from any thread).
    void requestCancel() { cancelRequested_ = true; }

    // True when the copy's folder was emptied and removed.
    bool removeInstalledData(const InstalledDiscs::InstalledDisc& copy);
    // Removes everything inside the folder, counting the files removed.
    bool removeTree(const std::string& folder, int& counter);
    // True when every file of the entry's disc was copied.
    bool copyDisc(const std::string& sourceDrive, const std::string& root,
                  const std::string& folder, const CopyPlan::Entry& entry);
    void logStart(const std::string& verb, const std::string& object,
                  const std::string& preposition, const std::string& place);

    // The progress routine of every file copy, with the worker as its context.
    static DWORD copyProgress(std::uint64_t totalSize, std::uint64_t totalTransferred,
                              std::uint64_t streamSize, std::uint64_t streamTransferred,
                              DWORD streamNumber, DWORD reason, HANDLE source, HANDLE destination,
                              void* context);

private:
    // Deletes the files of an abandoned disc and its folder's marker.
    void abandonDisc();
    // Asks the user about a file that could not be copied: true to try again.
    bool reportError(const std::string& destination, const std::string& path);
    // Copies a disc file (into the batch, when there is one) until it succeeds; false when the
    // copy is cancelled or the user gives the disc up. `size` receives the file's size.
    bool copyOrGiveUp(const std::string& sourceFile, const std::string& destination,
                      const std::string& path, CopyBatch* batch, std::int64_t& size);
    // The folders of a disc file's path ("\data\x.adb") on the disc and in the disc's copy,
    // opened once for all the files of a folder.
    const CopyFolders& foldersOf(const std::string& path);

    std::atomic<bool> cancelRequested_{false};
    ActionPageInterface& page_;
    std::int64_t bytesDone_ = 0;
    std::uint64_t fileBytes_ = 0;  // of the file being copied, as its copy last reported
    // The files begun of the disc being copied: their folder and name.
    std::vector<std::pair<std::shared_ptr<const FolderBelow>, std::string>> copiedFiles_;
    // Of the disc being copied: the drive it is read from, the folder its copy goes into, and
    // the folders opened for its files.
    std::string sourceDrive_;
    std::string targetFolder_;
    std::string discName_;
    std::shared_ptr<const FolderBelow> discFolder_;
    std::map<std::string, CopyFolders> folders_;
    ThreadMaker makeThread_;
    std::thread thread_;
};

}  // namespace kez
