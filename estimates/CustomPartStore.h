#pragma once
// The shop's jobs (custom items), kept in "custom.dat" of the custom-items folder: each job a
// line of kind 6 with its lines as children, held in name order, its lines carrying negative
// ids unique among the stored jobs, a deleted job kept in place (and left out of counts and the
// file) until the store is saved.
//
// The file is a value stream: record start 32003, the integer 1 = 2 (the format version), one
// line record 32001 per job, record end 32003. Version 1 files were written with every line
// feed as CR LF and are read so. The file is read as the estimates folder's other files are
// (EstimateFiles.h `readFile`): never through a link, only a plain file, never past
// kMaxEstimateFileBytes. A file that could not be read to its end is kept as "custom.dat.bad"
// before the first save replaces it (one that was not read at all is moved there as it stands);
// every save replaces the file whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "estimates/EstimateNode.h"

namespace kez {

struct CustomPart {
    std::unique_ptr<EstimateNode> job;
    bool deleted = false;
};

class CustomPartStore {
public:
    static constexpr std::int16_t kFileRecordId = 32003;
    static constexpr std::int16_t kVersionId = 1;
    static constexpr std::int32_t kVersion = 2;
    static constexpr std::int32_t kTextVersion = 1;
    static constexpr const char* kFileName = "custom.dat";
    static constexpr const char* kBadSuffix = ".bad";

    // How a load ended.
    enum class Load {
        Whole,         // the file was read to its end marker
        NoFile,        // no file, or an empty one: nothing to keep
        StoppedEarly,  // what was read is kept; the file is kept as ".bad" before a save
    };
    // Told when a job cannot be read, or the file is a link, another kind of file or one past
    // the bound (IDS_SHOP_JOB_UNREADABLE, naming the file); the default shows nothing. A file
    // that cannot be opened or read otherwise (one closed to the user) is kept without a word.
    using ReadErrorReport = std::function<void()>;

    explicit CustomPartStore(std::string path);
    // The store of the custom-items folder.
    static std::string defaultPath();

    Load load(const ReadErrorReport& report = {});
    // Writes the jobs that are not deleted; false (errno set) when the file could not be
    // written (the old one then stays).
    bool save();

    int count() const;
    // The i-th job that is not deleted (null out of range), its amounts recomputed with the
    // current estimate's rates and its new lines given ids.
    CustomPart* entry(int index);
    // The same without recomputing (tools).
    CustomPart* storedEntry(int index) const;
    CustomPart* add(std::unique_ptr<EstimateNode> job);
    void reposition(CustomPart* part);
    void markDeleted(CustomPart* part) { part->deleted = true; }
    std::int32_t nextFreeId() const;
    void assignIds(EstimateNode& job);
    const std::string& path() const { return path_; }
    Load lastLoad() const { return lastLoad_; }

private:
    Load readFrom(const std::string& bytes, const ReadErrorReport& report);

    std::string path_;
    std::vector<std::unique_ptr<CustomPart>> entries_;
    Load lastLoad_ = Load::NoFile;
    bool badKept_ = false;
};

// A job's display text: its description, or its first line's when it has none.
std::string customJobName(const EstimateNode& job);

}  // namespace kez
