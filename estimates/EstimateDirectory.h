#pragma once
// The estimate index "DIR.KEZ": one entry per saved estimate, with its name, vehicle
// identification text, save time, file name, serial number, GUID, creation time and read-only
// mark. Every computer of a shop reads and rewrites the same index; each change reloads it and
// saves it again while holding the folder's "ENF.LOC", and the file is replaced whole, so a
// change is neither lost to another computer's nor half written.
//
// On disk: a plain sequence of records 32005, one per entry: begin marker; texts 1 name, 2 VID,
// 3 save time ("%Y%m%d%H%M%S"), 4 file name; ints 5 serial number, 8 read-only mark; text 6 the
// GUID in registry form; text 7 the creation time ("%Y%m%d%H%M%S"); end marker.

#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "estimates/EstimateFiles.h"
#include "platform/os/Guid.h"

namespace kez {

class DataStreamValue;

struct EstimateDirEntry {
    std::string name;
    std::string vid;
    std::string savedText;  // empty, or the 14-digit time of the latest save
    std::string fileName;   // "%08d.KEZ"
    std::int32_t serialNumber = 0;
    GUID guid;
    std::int32_t readOnly = 0;

    // The creation time; 0 when none. It is kept as the text the index stores, so that reading
    // and writing a large index converts no times.
    std::time_t created() const;
    void setCreated(std::time_t time);

    // The time the load dialog shows: the save time, else the creation time, else the estimate
    // file's write time, else now (the last two are kept in `created`).
    std::time_t displayTime(const EstimateFiles& folder);

private:
    friend class EstimateDirectory;
    std::string createdText_;  // empty, or 14 digits of a valid time
};

class EstimateDirectory {
public:
    static constexpr std::int16_t kRecordId = 32005;

    // The index of the folder; nothing is read yet.
    explicit EstimateDirectory(EstimateFiles folder) : folder_(std::move(folder)) {}

    // Reads the index file (entries read before are dropped); a missing file gives none. The file is outside input:
    // a value of the wrong type is ignored, an unreadable time is taken as none, and reading
    // stops where the stream is damaged.
    void load();
    // Whether the file last read was damaged (cut short, or bytes that are no index): the
    // entries are those before the damage.
    bool damaged() const { return damaged_; }
    // Whether the file last read holds more than the program reads of a file
    // (kMaxEstimateFileBytes): the entries are those within it.
    bool tooLarge() const { return tooLarge_; }
    // Replaces the index file with every entry; FileException 2018 when it cannot.
    void save() const;

    // The first entry with the file name (exact), or null.
    EstimateDirEntry* find(std::string_view fileName);
    const EstimateFiles& folder() const { return folder_; }
    const std::vector<EstimateDirEntry>& entries() const { return entries_; }
    std::vector<EstimateDirEntry>& entries() { return entries_; }
    void removeAll() { entries_.clear(); }

    // What a save enters into the index.
    struct Update {
        std::string fileName;       // in and out: empty for an estimate without a file yet
        std::string olderFileName;  // in and out
        std::string name;
        std::string vid;
        std::int32_t serialNumber = 0;
        GUID guid;
        std::time_t created = 0;
        std::int32_t readOnly = 0;
        std::string savedText;      // out: the time of this save (in with SaveTime::AsGiven)
    };
    // The save time an update enters: now, or the one the update carries (an estimate copied
    // from another folder keeps the time it was saved there).
    enum class SaveTime { Now, AsGiven };
    using WriteFile = std::function<void(const Update&)>;
    // Enters an estimate while holding the folder's lock: reloads the index; an empty file name
    // takes the lowest number that neither the index nor the folder holds (its file is created
    // exclusively, so no other computer takes it too); an empty older file name takes the
    // number of the file name; the save time is now (or as given). Then `writeFile` writes the
    // estimate with these names, and only when it returns is the entry updated (or appended)
    // and the index saved; when it throws, a file reserved here is removed again and the index
    // stays as it was. FileException 2018 when the lock, a file name or the index cannot be had.
    void update(Update& estimate, const WriteFile& writeFile, SaveTime saveTime = SaveTime::Now);
    // Enters several estimates as `update` does, in order, under one hold of the lock and one
    // reading and saving of the index. An estimate whose `writeFile` (or name) fails is left
    // out, its reserved file removed, and `failed` hears of it; the others go on. When the
    // index cannot be saved, the files reserved here are removed and the FileException leaves.
    using WriteEach = std::function<void(std::size_t index, const Update&)>;
    using Failed = std::function<void(std::size_t index, const std::exception& error)>;
    void updateAll(std::vector<Update>& estimates, const WriteEach& writeFile, SaveTime saveTime,
                   const Failed& failed);
    // Takes the file's entry out of the index (when listed) and deletes the file from the folder,
    // also when it is not listed. Only names of the forms "%08d.KEZ" and "%08d.EST" delete a
    // file.
    void remove(const std::string& fileName);

    // The records alone, for readers and writers of other sources.
    void read(const std::string& bytes);
    void read(std::istream& in);
    std::string bytes() const;

private:
    static void takeValue(EstimateDirEntry& entry, const DataStreamValue& value);
    // load(), refusing an index too large to be written back whole (FileException 2018).
    void loadForChange();
    std::string reserveFileName();
    // The steps of `update` between reading and saving the index; answers the file name it
    // reserved, or an empty one.
    std::string enter(Update& estimate, const WriteFile& writeFile, SaveTime saveTime);

    EstimateFiles folder_;
    bool damaged_ = false;
    bool tooLarge_ = false;
    std::vector<EstimateDirEntry> entries_;
};

}  // namespace kez
