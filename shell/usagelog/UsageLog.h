#pragma once
// The usage log: which repair information is looked at, for the shop's own statistics. One
// file a day in the log folder ("MMDDYYYY.AUL"), a 9-byte header and then a 15-byte entry per
// page viewed, all numbers little-endian. Settings, section "Logging": "AllowLogging" (0: off
// for the run), "Active" (0: no entries), "Directory" (empty: "LogFiles\" in the working
// folder), "MaxDiskSpace" (KB for all log files together), "MaxDaysTracked" (older files go
// when a new day's file starts).
//
// Appends survive a crash: an entry is one write, and a file whose end was cut off in the middle
// of an entry is cut back to its last whole entry (or rewritten from its header) when the next
// run opens it.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

class DbNode;

// What the log reads of the running program.
struct UsageLogSource {
    // The car id of the current vehicle record (0: none).
    std::function<std::int32_t()> currentCarId;
    // The block offset of the current data base's root with that id; none without one.
    std::function<std::optional<std::int32_t>(std::int32_t id)> rootOffset;
    // The number that identifies the installation in each file's header.
    std::function<std::uint32_t()> installationNumber;
};

// One node on the way from a viewed node up to its top, as the entry needs it.
struct ViewedStep {
    int type = 0;                 // 0 component, 2 information type, ...
    std::int32_t compId = 0;      // of a component
    std::int32_t itId = -1;       // of an information type
    std::int32_t offset = 0;      // block offset
};

struct UsageEntry {
    std::uint8_t hour = 255;
    std::uint8_t minute = 255;
    std::int32_t carId = 0;
    std::uint8_t kind = 0;
    std::int32_t compId = -1;
    std::int32_t itId = -1;
};

inline constexpr std::uint8_t kUsageLogVersion = 2;
inline constexpr int kUsageHeaderSize = 9;
inline constexpr int kUsageEntrySize = 15;
// Entry kinds.
inline constexpr std::uint8_t kViewOutside = 0;
inline constexpr std::uint8_t kViewRoot0 = 1;
inline constexpr std::uint8_t kViewRoot2 = 2;
inline constexpr std::uint8_t kViewRoot1 = 3;
inline constexpr std::uint8_t kWhatsNewEntry = 4;
inline constexpr std::uint8_t kTechnicianHelpEntry = 5;
inline constexpr std::uint8_t kLogFull = 127;

// The entry for a viewed node, from the steps from the node (first) up to its top (last).
UsageEntry viewEntry(const std::vector<ViewedStep>& upwards, std::int32_t carId,
                     const std::function<std::optional<std::int32_t>(std::int32_t)>& rootOffset);

std::string encodeUsageEntry(const UsageEntry& entry);
std::optional<UsageEntry> decodeUsageEntry(std::string_view bytes);

class UsageLog {
public:
    // Reads the settings, makes sure the folder exists and names the day's file.
    explicit UsageLog(UsageLogSource source = {});
    ~UsageLog();
    UsageLog(const UsageLog&) = delete;
    UsageLog& operator=(const UsageLog&) = delete;

    // An entry for a node viewed (kinds 0 to 3).
    void recordView(const std::shared_ptr<DbNode>& node);
    // An entry for a feature's list entry chosen: kind 4 for type 3, 5 for type 7, else 0.
    void writeEntry(std::int32_t featureType);
    // Opens the day's file and prunes the folder; the first entry of the run calls it.
    void deleteOldFiles();

    const std::string& folder() const { return folder_; }
    const std::string& dayFile() const { return dayFile_; }
    bool isOpen() const { return fd_ >= 0; }
    bool stopped() const { return stopped_; }

private:
    struct LogFile {
        std::string path;
        long long size = 0;
        std::time_t created = 0;
    };
    std::vector<LogFile> logFiles() const;
    void append(UsageEntry entry);
    void close();

    UsageLogSource source_;
    int fd_ = -1;
    int active_ = 1;
    int allowLogging_ = 0;
    std::string folder_;
    std::uint32_t byteLimit_ = 0;
    std::int64_t ageLimit_ = 0;
    std::string dayFile_;
    std::uint32_t total_ = 0;
    bool stopped_ = false;
};

}  // namespace kez
