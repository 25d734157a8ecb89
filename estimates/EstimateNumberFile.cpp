#include "estimates/EstimateNumberFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateSetup.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// A holder that keeps the lock this long in all is taken to be stuck, and the wait is given up.
constexpr std::uint64_t kGiveUpMilliseconds = 4 * EstimateFolderLock::kStaleMilliseconds;

// Waits until the holder's file is gone or has stood unchanged for the stale time; a stale file
// is removed (unless it changed at the last moment).
void waitForHolder(const std::string& path)
{
    auto seen = FileIdentity::of(path);
    if (!seen)
        return;
    std::uint64_t since = platform::Clock::ticks();
    for (;;) {
        estimateHost().waitBriefly(EstimateFolderLock::kPollMilliseconds);
        auto now = FileIdentity::of(path);
        if (!now || !(*now == *seen))
            return;
        if (platform::Clock::ticks() - since >= EstimateFolderLock::kStaleMilliseconds) {
            removeIfUnchanged(path, *seen);
            return;
        }
    }
}

std::int32_t following(std::int32_t number) { return number < INT32_MAX ? number + 1 : number; }

}  // namespace

EstimateFolderLock::EstimateFolderLock(const EstimateFiles& folder, WaitSign sign)
    : path_(folder.file(EstimateFiles::kNumberLockName))
{
    std::optional<EstimateWaitDialog> waiting;
    if (sign == WaitSign::Throughout)
        waiting.emplace();
    std::uint64_t start = platform::Clock::ticks();
    while (platform::Clock::ticks() - start < kGiveUpMilliseconds) {
        announceFolderChange("folder lock");
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st {};
            ::fstat(fd, &st);
            fd_ = fd;
            identity_ = {st.st_dev, st.st_ino, st.st_mtim};
            return;
        }
        if (errno != EEXIST) {
            const int error = errno;
            waiting.reset();
            errno = error;
            return;
        }
        // A lock left behind keeps the program waiting for seconds: the user sees why.
        if (!waiting)
            waiting.emplace();
        waitForHolder(path_);
    }
    waiting.reset();
    errno = EEXIST;  // held by another computer all the while
}

EstimateFolderLock::~EstimateFolderLock()
{
    if (fd_ < 0)
        return;
    // Only our own file goes: had another computer taken ours for stale, the file there is its.
    removeIfUnchanged(path_, identity_);
    ::close(fd_);
}

void EstimateFolderLock::require() const
{
    if (!held())
        throwFileError("the file is in use by another computer or cannot be made", path_);
}

EstimateNumberFile::EstimateNumberFile(const EstimateFiles& folder)
    : folder_(folder), lock_(folder, EstimateFolderLock::WaitSign::Throughout)
{
}

std::int32_t EstimateNumberFile::current()
{
    if (!lock_.held())
        return current_;
    std::string bytes;
    if (platform::readWholeFile(folder_.file(EstimateFiles::kNumberFileName), bytes) &&
        bytes.size() >= 4) {
        current_ = platform::getLEInt32(bytes.data());
        // A number no save hands out (a damaged file) is taken as no file.
        if (current_ > 0)
            return current_;
    }
    EstimateDirectory index(folder_);
    index.load();
    if (index.entries().empty()) {
        current_ = getProfileInt(EstimateSetup::kSection, "EstimateSerialNumber",
                                 kDefaultSerialNumber);
    } else {
        std::int32_t largest = 0;
        for (const auto& e : index.entries())
            largest = std::max(largest, e.serialNumber);
        current_ = following(largest);
    }
    return current_;
}

std::int32_t EstimateNumberFile::next()
{
    lock_.require();
    std::int32_t number = current();
    store(following(number));
    return number;
}

void EstimateNumberFile::set(std::int32_t number)
{
    lock_.require();
    store(following(number));
}

void EstimateNumberFile::store(std::int32_t number)
{
    char bytes[4];
    platform::putLE32(bytes, static_cast<std::uint32_t>(number));
    std::string path = folder_.file(EstimateFiles::kNumberFileName);
    announceFolderChange("serial number");
    if (!platform::writeFileAtomically(path, std::string_view(bytes, 4)))
        throwFileError(std::strerror(errno), path);
}

}  // namespace kez
