/*
 * Writes usage records of a fixed size into a day file and prunes the log folder by age and total
 * size. recordView and writeEntry build an entry and pass it to append, which adds the time and
 * writes it at the end of the file. The file is opened late: an append that finds no descriptor
 * calls deleteOldFiles, which repairs the file's tail, removes older logs and sums the sizes into
 * total_. From then on append keeps total_ current, and stopped_ ends logging once the limit is
 * reached, or from the start when logging is not allowed.
 */
#include "shell/usagelog/UsageLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "data/DbNode.h"
#include "data/KezException.h"
#include "platform/framework/WinApp.h"
#include "platform/os/ByteCodec.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/ShellToolResources.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

constexpr char kSection[] = "Logging";
constexpr std::int32_t kWhatsNewFeature = 3;
constexpr std::int32_t kTechnicianHelpFeature = 7;

// A file error while opening, pruning or writing the log.
struct LogFileError {};

bool writeAt(int fd, const std::string& bytes, off_t offset)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may take only part of the bytes, so the loop goes on behind what is done. An
        // interrupted call is repeated; a result of 0 counts as a failure, or the loop might never
        // end.
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

off_t fileLength(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw LogFileError{};
    return st.st_size;
}

std::string upper(const std::string& text)
{
    return platform::toUpper(text);
}

}  // namespace

// The steps run from the viewed node up to the root, so each search finds the match nearest the
// node and back() is the top. The kind comes from comparing the top's offset with the offsets of
// roots 0, 2 and 1, in that order. An id without a root matches nothing, and an empty path, an
// unset rootOffset or no match leaves kViewOutside.
UsageEntry viewEntry(const std::vector<ViewedStep>& upwards, std::int32_t carId,
                     const std::function<std::optional<std::int32_t>(std::int32_t)>& rootOffset)
{
    UsageEntry entry;
    entry.carId = carId;
    entry.compId = 0;
    auto component = std::find_if(upwards.begin(), upwards.end(),
                                  [](const ViewedStep& s) { return s.type == 0; });
    if (component != upwards.end())
        entry.compId = component->compId;
    auto infoType = std::find_if(upwards.begin(), upwards.end(),
                                 [](const ViewedStep& s) { return s.type == 2; });
    if (infoType != upwards.end())
        entry.itId = infoType->itId;
    entry.kind = kViewOutside;
    if (!upwards.empty() && rootOffset) {
        std::int32_t top = upwards.back().offset;
        auto is = [&](std::int32_t id) {
            std::optional<std::int32_t> root = rootOffset(id);
            return root && *root == top;
        };
        if (is(0))
            entry.kind = kViewRoot0;
        else if (is(2))
            entry.kind = kViewRoot2;
        else if (is(1))
            entry.kind = kViewRoot1;
    }
    return entry;
}

// Fields are placed byte by byte, so the struct's padding and the machine's byte order do not
// reach the file: hour at 0, minute at 1, carId at 2 to 5, kind at 6, compId at 7 to 10, itId at
// 11 to 14. A carId of 258 is stored as 02 01 00 00. decodeUsageEntry has to keep the same
// offsets.
std::string encodeUsageEntry(const UsageEntry& e)
{
    std::string bytes(kUsageEntrySize, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(bytes.data());
    p[0] = e.hour;
    p[1] = e.minute;
    platform::putLE32(p + 2, static_cast<std::uint32_t>(e.carId));
    p[6] = e.kind;
    platform::putLE32(p + 7, static_cast<std::uint32_t>(e.compId));
    platform::putLE32(p + 11, static_cast<std::uint32_t>(e.itId));
    return bytes;
}

std::optional<UsageEntry> decodeUsageEntry(std::string_view bytes)
{
    // A short record gives none; bytes beyond one entry are ignored.
    if (bytes.size() < static_cast<size_t>(kUsageEntrySize))
        return std::nullopt;
    auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
    UsageEntry e;
    e.hour = p[0];
    e.minute = p[1];
    e.carId = static_cast<std::int32_t>(platform::getLE32(p + 2));
    e.kind = p[6];
    // The cast back to signed restores negative ids: FF FF FF FF reads as the -1 that writeEntry
    // stores.
    e.compId = static_cast<std::int32_t>(platform::getLE32(p + 7));
    e.itId = static_cast<std::int32_t>(platform::getLE32(p + 11));
    return e;
}

UsageLog::UsageLog(UsageLogSource source) : source_(std::move(source))
{
    allowLogging_ = getProfileInt(kSection, "AllowLogging", 0);
    active_ = getProfileInt(kSection, "Active", 1);
    folder_ = getProfileString(kSection, "Directory", "");
    if (folder_.empty())
        folder_ = "LogFiles\\";
    // The added separator follows the folder's own style: "/logs" becomes "/logs/" and "Logs"
    // becomes "Logs\".
    if (folder_.back() != '\\' && folder_.back() != '/')
        folder_ += folder_.front() == '/' ? '/' : '\\';
    int maxSpace = getProfileInt(kSection, "MaxDiskSpace", 1200);
    int maxDays = getProfileInt(kSection, "MaxDaysTracked", 120);
    // Kilobytes become bytes and days become seconds: the defaults give 1200 * 1024 = 1228800 and
    // 120 * 86400 = 10368000.
    byteLimit_ = static_cast<std::uint32_t>(maxSpace) * 1024u;
    ageLimit_ = static_cast<std::int64_t>(maxDays) * 86400;
    stopped_ = allowLogging_ == 0;
    // The folder is made whether or not logging is allowed; a failure shows at the first entry.
    if (!platform::folderExists(folder_))
        CreateDirectoryA(folder_.c_str(), nullptr);
    char date[16] = {};
    std::tm now = platform::Clock::localTime(platform::Clock::now());
    std::strftime(date, sizeof date, "%m%d%Y", &now);
    // Month and day come before the year, so these names do not sort by age; deleteOldFiles goes
    // by file time instead.
    dayFile_ = folder_ + upper(std::string(date) + ".AUL");
}

UsageLog::~UsageLog()
{
    if (allowLogging_ && active_)
        close();
}

void UsageLog::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Back to -1, so a second close does nothing and a later append opens the file again.
    fd_ = -1;
}

std::vector<UsageLog::LogFile> UsageLog::logFiles() const
{
    std::vector<LogFile> files;
    std::optional<std::string> host = platform::hostPath(folder_);
    if (!host)
        return files;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(*host, ec)) {
        std::string name = item.path().filename().string();
        if (!item.is_regular_file(ec) || !platform::wildcardMatch("*.AUL", name))
            continue;
        struct stat st {};
        if (::stat(item.path().c_str(), &st) != 0)
            continue;
        // The file system keeps no creation time everywhere; the last write stands for it.
        files.push_back({folder_ + name, st.st_size, st.st_mtime});
    }
    // Directory order is unspecified; sorting by path gives the fixed order that the stable sort
    // in deleteOldFiles keeps for equal times.
    std::sort(files.begin(), files.end(),
              [](const LogFile& a, const LogFile& b) { return a.path < b.path; });
    return files;
}

void UsageLog::deleteOldFiles()
{
    if (stopped_ || fd_ >= 0)
        return;
    std::optional<std::string> host = platform::hostPath(dayFile_);
    if (!host)
        return;
    int fd = ::open(host->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;  // tried again at the next entry
    try {
        // With a header of H bytes and entries of E bytes, a length of H + 2E + 1 is cut back to H
        // + 2E, while exactly H is kept as a file without entries.
        off_t length = fileLength(fd);
        // The end of an entry cut off by a crash goes; a cut header starts the file again.
        if (length > 0 && length < kUsageHeaderSize)
            length = 0;
        else if (length > kUsageHeaderSize)
            length -= (length - kUsageHeaderSize) % kUsageEntrySize;
        if (length != fileLength(fd) && ::ftruncate(fd, length) != 0)
            throw LogFileError{};
        std::time_t now = platform::Clock::now();
        // Length 0 means a new or restarted day file, so the age check runs when a file is begun,
        // not at every opening.
        if (length == 0) {
            for (const LogFile& file : logFiles())
                if (upper(file.path) != upper(dayFile_) && now - file.created > ageLimit_)
                    DeleteFileA(file.path.c_str());  // one that cannot go stays
            std::tm today = platform::Clock::localTime(now);
            // Header layout: version at 0, installation number at 1 to 4, month at 5, day at 6,
            // year at 7 to 8. tm counts months from 0 and years from 1900, hence the additions.
            std::string header(kUsageHeaderSize, '\0');
            auto* p = reinterpret_cast<std::uint8_t*>(header.data());
            p[0] = kUsageLogVersion;
            platform::putLE32(p + 1, source_.installationNumber ? source_.installationNumber() : 0);
            p[5] = static_cast<std::uint8_t>(today.tm_mon + 1);
            p[6] = static_cast<std::uint8_t>(today.tm_mday);
            platform::putLE16(p + 7, static_cast<std::uint16_t>(today.tm_year + 1900));
            if (!writeAt(fd, header, 0))
                throw LogFileError{};
        }
        // Listed anew after the age check, so files deleted there no longer count and the day file
        // counts with its header.
        std::vector<LogFile> files = logFiles();
        total_ = 0;
        for (const LogFile& file : files)
            total_ += static_cast<std::uint32_t>(file.size);
        if (total_ > byteLimit_) {
            // Oldest first; equal times keep their order.
            std::stable_sort(files.begin(), files.end(),
                             [](const LogFile& a, const LogFile& b) { return a.created < b.created; });
            for (const LogFile& file : files) {
                if (total_ <= byteLimit_)
                    break;
                // The day file is about to be written, so it stays even when it alone exceeds the
                // limit.
                if (upper(file.path) == upper(dayFile_))
                    continue;
                DeleteFileA(file.path.c_str());
                total_ -= static_cast<std::uint32_t>(file.size);
            }
        }
        // Set last: an error above closes the local descriptor and leaves fd_ at -1, so append
        // drops this entry and the next one tries again.
        fd_ = fd;
    } catch (const LogFileError&) {
        ::close(fd);
        AfxMessageBox(IDS_USAGE_LOG_NOT_PREPARED, MB_HELP | MB_ICONERROR, IDH_USAGE_LOG_NOT_PREPARED);
    }
}

void UsageLog::append(UsageEntry entry)
{
    if (stopped_ || !active_)
        return;
    if (fd_ < 0)
        deleteOldFiles();
    if (fd_ < 0)
        return;
    try {
        off_t at = fileLength(fd_);
        // The entry that would reach the limit is not added. Its ids and time go over the last
        // entry, with the kind kLogFull. deleteOldFiles left only whole entries, so one entry size
        // back from the end is where an entry starts.
        if (total_ + kUsageEntrySize >= byteLimit_) {
            // With the header alone there is no entry to overwrite, so nothing is written and
            // stopped_ stays false.
            if (at < kUsageHeaderSize + 1)
                return;
            at -= kUsageEntrySize;  // the last entry makes room for the mark
            stopped_ = true;
        }
        std::tm now = platform::Clock::localTime(platform::Clock::now());
        entry.hour = static_cast<std::uint8_t>(now.tm_hour);
        entry.minute = static_cast<std::uint8_t>(now.tm_min);
        if (stopped_)
            entry.kind = kLogFull;
        if (!writeAt(fd_, encodeUsageEntry(entry), at))
            throw LogFileError{};
        total_ += kUsageEntrySize;
    } catch (const LogFileError&) {
        AfxMessageBox(IDS_USAGE_LOG_NOT_WRITTEN, MB_HELP | MB_ICONERROR, IDH_USAGE_LOG_NOT_WRITTEN);
    }
}

void UsageLog::recordView(const std::shared_ptr<DbNode>& node)
{
    if (stopped_ || !active_ || !node)
        return;
    std::vector<ViewedStep> upwards;
    try {
        // If a step throws, those gathered before it are still logged, and the last one reached
        // then counts as the top.
        for (DbNode n = *node; !n.empty(); n = n.parent()) {
            ViewedStep step;
            step.type = n.type();
            step.offset = n.offset();
            if (step.type == 0)
                step.compId = n.compId();
            else if (step.type == 2)
                step.itId = n.IT_ID();
            upwards.push_back(step);
        }
    } catch (const KezException&) {
        // The walk ends where the path does.
    }
    // An unset currentCarId gives car 0; an unset rootOffset is handled in viewEntry.
    append(viewEntry(upwards, source_.currentCarId ? source_.currentCarId() : 0, source_.rootOffset));
}

void UsageLog::writeEntry(std::int32_t featureType)
{
    UsageEntry entry;
    entry.carId = 0;
    // No node is involved, so both ids are -1, which differs from a view without a component,
    // whose compId is 0.
    entry.compId = -1;
    entry.itId = -1;
    entry.kind = featureType == kWhatsNewFeature         ? kWhatsNewEntry
                 : featureType == kTechnicianHelpFeature ? kTechnicianHelpEntry
                                                         : kViewOutside;
    append(entry);
}

}  // namespace kez
