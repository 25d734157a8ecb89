#include "utility/EstimateLocks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "estimates/EstimateDirectory.h"
#include "estimates/EstimateFiles.h"
#include "estimates/EstimateLock.h"
#include "platform/os/Paths.h"
#include "utility/UtilityFolders.h"

namespace kez {

namespace {

// A lock file as it stands: its entry (a link is not followed) and, when that is a plain file
// that can be read, its text. The text is of the file the entry names: the file read is held
// open while the entry is looked at, so its inode number cannot pass to a file made meanwhile.
class LockFile {
public:
    explicit LockFile(const std::string& path)
    {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat opened {};
        std::optional<std::string> text;
        if (fd_ >= 0 && ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode))
            text = readText();
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0)
            return;
        if (text && (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino))
            text.reset();  // another file took the name while this one was read
        identity_ = FileIdentity{named.st_dev, named.st_ino, named.st_mtim};
        text_ = std::move(text);
    }
    ~LockFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    const std::optional<FileIdentity>& identity() const { return identity_; }
    const std::optional<std::string>& text() const { return text_; }

private:
    std::optional<std::string> readText() const
    {
        std::string text;
        char buffer[kLockTextBytes];
        while (text.size() < kLockTextBytes) {
            ssize_t n = ::read(fd_, buffer, kLockTextBytes - text.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

    int fd_ = -1;
    std::optional<FileIdentity> identity_;
    std::optional<std::string> text_;
};

std::string firstLine(const std::optional<std::string>& text)
{
    return text ? text->substr(0, text->find_first_of("\r\n")) : std::string();
}

// Deletes a listed lock only while its name holds the file listed (device and inode), with the
// text listed. The file stays open until it is deleted, so that the inode seen is no new file's.
void removeIfListedLock(const EstimateLockRow& row)
{
    if (!row.identity)
        return;
    LockFile now(row.path);
    if (now.identity() && now.identity()->device == row.identity->device &&
        now.identity()->inode == row.identity->inode && now.text() == row.text)
        ::unlink(row.path.c_str());
}

}  // namespace

std::string lockTimeText(std::time_t time)
{
    std::tm tm{};
    localtime_r(&time, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

EstimateLockList listEstimateLocks(const std::string& folder)
{
    EstimateLockList list;
    EstimateDirectory index{EstimateFiles(hostFolder(folder))};
    try {
        index.load();
    } catch (const std::exception& e) {
        list.error = e.what();
    }
    for (const auto& entry : index.entries()) {
        // Only names the program writes lead to a lock file.
        auto number = estimateFileNumber(entry.fileName);
        if (!number)
            continue;
        std::string lock =
            hostFolder(lockFilePath(index.folder().file(estimateFileName(*number))));
        if (!platform::fileExists(lock))
            continue;
        EstimateLockRow row;
        row.name = entry.name;
        row.vid = entry.vid;
        row.number = entry.serialNumber;
        row.path = lock;
        const LockFile listed(lock);
        row.identity = listed.identity();
        row.text = listed.text();
        if (::access(lock.c_str(), R_OK) == 0) {
            row.written = platform::fileModifiedTime(lock);
            row.machine = firstLine(row.text);
            if (row.written)
                row.lockedText = lockTimeText(*row.written);
        }
        auto at = list.rows.end();
        if (row.written)
            at = std::find_if(list.rows.begin(), list.rows.end(), [&](const EstimateLockRow& r) {
                return !r.written || *r.written > *row.written;
            });
        list.rows.insert(at, std::move(row));
    }
    return list;
}

std::vector<std::string> removeEstimateLocks(const std::vector<EstimateLockRow>& rows)
{
    std::vector<std::string> failed;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const auto& row = *it;
        removeIfListedLock(row);
        if (platform::fileExists(row.path))
            failed.push_back(row.name.empty() ? row.path : row.name);
    }
    return failed;
}

}  // namespace kez
