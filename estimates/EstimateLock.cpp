/*
 * Decides whether this computer may edit an estimate, using a lock file whose write time shows
 * that its owner is still running. takeEstimateLock creates the file and hands its path to the one
 * shared keeper, whose timer renews the write time until releaseEstimateLock stops it and deletes
 * the file. Ages are judged by serverNow() and not by the local clock, so computers with differing
 * clocks agree on what is stale.
 */
#include "estimates/EstimateLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "estimates/EstimateFiles.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateTime.h"
#include "platform/os/Clock.h"
#include "platform/os/MessageBox.h"
#include "platform/os/System.h"
#include "resources/estimates/EstimatesResources.h"

namespace kez {

namespace {

constexpr DWORD kLockedHelpId = IDH_ESTIMATE_LOCKED;
constexpr size_t kMaxComputerName = 15;

std::string lockFileText(std::time_t lockedAt)
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name;
    // On success size becomes the name's length without its terminator; on failure it is set to 0
    // and the first line of the text stays empty.
    if (!GetComputerNameA(name, &size))
        size = 0;
    std::string text(name, std::min<size_t>(size, kMaxComputerName));
    std::tm tm = platform::Clock::localTime(lockedAt);
    char when[64];
    std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text + "\r\n" + when + "\r\n";
}

void setWriteTime(int fd, std::time_t time)
{
    // futimens takes the access time first and the write time second; isStaleLock is given the
    // write time.
    timespec times[2] = {{time, 0}, {time, 0}};
    ::futimens(fd, times);
}

}  // namespace

std::string lockFilePath(const std::string& estimatePath)
{
    // Within the file name: a folder whose name holds ".KEZ" must not move the lock out of it.
    size_t name = estimatePath.rfind('/');
    auto at = estimatePath.find(".KEZ", name == std::string::npos ? 0 : name);
    // Everything from the first ".KEZ" on is dropped, so "/a.KEZ/7.KEZ" gives "/a.KEZ/7.LOC".
    return (at == std::string::npos ? estimatePath : estimatePath.substr(0, at)) + ".LOC";
}

EstimateLockResult takeEstimateLock(const std::string& estimatePath)
{
    std::string lockPath = lockFilePath(estimatePath);
    // Two rounds: a stale lock file removed in the first is replaced in the second, unless
    // another computer was quicker.
    for (int round = 0; round < 2; ++round) {
        std::time_t now = serverNow();
        announceFolderChange("estimate lock");
        if (createNewFile(lockPath, lockFileText(now != 0 ? now : platform::Clock::now()))) {
            int fd = ::open(lockPath.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                // With an unreadable folder clock the file keeps the write time it got at
                // creation; writing 0 would make it look stale at once.
                if (now != 0)
                    setWriteTime(fd, now);
                ::close(fd);
            }
            estimateLockKeeper().start(lockPath);
            return EstimateLockResult::Taken;
        }
        // Only an existing file leads on to the age check. Any other failure means that no lock
        // can be made here, and the caller may still view the estimate.
        if (errno != EEXIST)
            return EstimateLockResult::Unlocked;
        auto seen = FileIdentity::of(lockPath);
        if (!seen)
            continue;  // gone meanwhile
        // An age of 899 seconds still holds and 900 does not. As the keeper ticks every 300
        // seconds, a running owner has to miss about three ticks to lose its lock.
        if (!isStaleLock(now, seen->written.tv_sec))
            return EstimateLockResult::Locked;
        removeIfUnchanged(lockPath, *seen);
    }
    return EstimateLockResult::Locked;
}

void releaseEstimateLock(const std::string& lockPath)
{
    if (lockPath.empty())
        return;
    // The keeper may be refreshing a different lock, which must go on being refreshed.
    if (estimateLockKeeper().fileName() == lockPath)
        estimateLockKeeper().stop();
    ::unlink(lockPath.c_str());
}

void reportEstimateLocked()
{
    platform::showMessageBox(
        nullptr,
        "This estimate cannot be viewed because it is locked. (INFORMATIONAL MESSAGE #1059)", "",
        MB_OK | MB_ICONINFORMATION | MB_HELP, kLockedHelpId);
}

void EstimateLockKeeper::start(const std::string& lockPath)
{
    // Without this the old timer would go on ticking beside the new one, with its id lost.
    if (timer_ != 0)
        estimateHost().killTimer(timer_);
    path_ = lockPath;
    timer_ = estimateHost().startTimer(kIntervalMilliseconds, [this] { touch(); });
}

void EstimateLockKeeper::stop()
{
    path_.clear();
    if (timer_ != 0)
        estimateHost().killTimer(timer_);
    timer_ = 0;
}

void EstimateLockKeeper::touch()
{
    if (path_.empty())
        return;
    std::time_t now = serverNow();
    if (now == 0)
        return;
    // There is no O_CREAT, so a tick never brings back a lock file that has been deleted.
    int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    setWriteTime(fd, now);
    ::close(fd);
}

EstimateLockKeeper& estimateLockKeeper()
{
    static EstimateLockKeeper keeper;
    return keeper;
}

}  // namespace kez
