/*
 * Keeps the estimate index in memory and on disk. A change takes the folder lock, reads the index
 * afresh, alters entries_ and replaces the index file before the lock goes, so it works on what
 * the last writer left. The steps between reading and saving that update() and updateAll() share
 * settle the file names, let the caller write the estimate file and only then touch the entry.
 * Reading and writing the records needs neither lock nor file. Of the two marks that load()
 * resets, only tooLarge_ stops a change.
 */
#include "estimates/EstimateDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <unistd.h>

#include "data/DataStream.h"
#include "data/KezException.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateNumberFile.h"
#include "estimates/EstimateTime.h"
#include "estimates/RecordStream.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

// Value ids of record 32005.
enum EntryValue : std::int16_t {
    NameValue = 1,
    VidValue = 2,
    SavedValue = 3,
    FileNameValue = 4,
    SerialNumberValue = 5,
    GuidValue = 6,
    CreatedValue = 7,
    ReadOnlyValue = 8,
};

bool isText(const DataStreamValue& value) { return value.type() == DataStreamValue::String; }

bool isInt(const DataStreamValue& value)
{
    // An Int of another length is ignored like a wrong type, so takeValue() calls getInt() only on
    // four-byte values.
    return value.type() == DataStreamValue::Int && value.length() == 4;
}

std::string timeTextOrNone(const std::string& text)
{
    return parseTimeStampFields(text) ? text : std::string();
}

// The index file; its name ignores case ("dir.kez" is the same file).
std::string indexPath(const EstimateFiles& folder)
{
    // When hostPath() gives nothing, the path is used as spelled, so load() and save() still have
    // one to try.
    std::string path = folder.file(EstimateFiles::kIndexName);
    auto resolved = platform::hostPath(path);
    return resolved ? *resolved : path;
}

}  // namespace

std::time_t EstimateDirEntry::created() const
{
    // An empty text and one that does not parse both give 0, which displayTime() takes as no
    // creation time.
    return createdText_.empty() ? 0 : parseTimeStampText(createdText_).value_or(0);
}

void EstimateDirEntry::setCreated(std::time_t time)
{
    createdText_ = time == 0 ? std::string() : timeStampText(time);
}

// Values of the wrong type are left out.
void EstimateDirectory::takeValue(EstimateDirEntry& entry, const DataStreamValue& value)
{
    // Only the low 16 bits of the id choose the field. An id not listed here is dropped, and as
    // bytes() writes just the known ones, it is gone from the file after the next save.
    switch (value.id() & 0xFFFF) {
    case NameValue:
        if (isText(value))
            entry.name = value.getString();
        break;
    case VidValue:
        if (isText(value))
            entry.vid = value.getString();
        break;
    case SavedValue:
        // A text that is no time is kept as none; the load dialog sorts and shows by it.
        if (isText(value))
            entry.savedText = timeTextOrNone(value.getString());
        break;
    case FileNameValue:
        if (isText(value))
            entry.fileName = value.getString();
        break;
    case SerialNumberValue:
        if (isInt(value))
            entry.serialNumber = value.getInt();
        break;
    case ReadOnlyValue:
        if (isInt(value))
            entry.readOnly = value.getInt();
        break;
    case GuidValue:
        if (isText(value))
            entry.guid = platform::parseGuid(value.getString()).value_or(GUID{});
        break;
    case CreatedValue:
        if (isText(value)) {
            // An empty text becomes the time of this reading, whereas a text that is no time
            // leaves the entry without one.
            std::string text = value.getString();
            if (text.empty())
                entry.setCreated(platform::Clock::now());
            else
                entry.createdText_ = timeTextOrNone(text);
        }
        break;
    default:
        break;
    }
}

std::time_t EstimateDirEntry::displayTime(const EstimateFiles& folder)
{
    if (auto saved = parseTimeStampText(savedText))
        return *saved;
    if (std::time_t time = created(); time != 0)
        return time;
    // Only a numbered estimate name is looked up in the folder; an entry with another kind of name
    // goes straight to the current time.
    auto written = estimateFileNumber(fileName)
                       ? platform::fileModifiedTime(folder.file(fileName))
                       : std::nullopt;
    // Kept in the entry, so the next call answers from created() without asking the file system.
    // It reaches the index file only if the index is saved later.
    setCreated(written.value_or(platform::Clock::now()));
    return created();
}

void EstimateDirectory::load()
{
    EstimateWaitCursor wait;
    // Everything is reset before the file is opened, so a missing index leaves no entries and
    // neither mark set.
    entries_.clear();
    damaged_ = false;
    tooLarge_ = false;
    EstimateFileStream file(indexPath(folder_));
    if (!file.isOpen())
        return;
    read(file.in());
    // Asked after reading, because the stream finds out only when the reader runs into the bound.
    // A value cut there can set damaged_ as well.
    tooLarge_ = file.pastBound();
}

void EstimateDirectory::read(const std::string& bytes)
{
    std::istringstream in(bytes, std::ios::binary);
    read(in);
}

// Appends to entries_ without clearing it or the marks; load() does that first. inEntry tells
// whether the last entry is still open: after begin, name, end, begin, name and the end of the
// stream, one entry remains and damaged_ is set.
void EstimateDirectory::read(std::istream& in)
{
    DataStreamValue value;
    bool inEntry = false;
    try {
        for (;;) {
            // Looked at before a value is read, so that an index ending cleanly after its last
            // entry does not count as damaged.
            if (in.peek() == std::istream::traits_type::eof())
                break;
            in >> value;
            if (value.type() == DataStreamValue::None) {
                damaged_ = true;  // bytes that are no value
                break;
            } else if (!inEntry) {
                // An end marker with no entry open ends the reading without marking damage. Other
                // values between entries are passed over.
                if (value.type() == kEndMarker)
                    break;
                if (value.type() == kBeginMarker && (value.id() & 0xFFFF) == kRecordId) {
                    entries_.emplace_back();
                    inEntry = true;
                }
            } else if (value.type() == kEndMarker) {
                inEntry = false;
            } else {
                takeValue(entries_.back(), value);
            }
        }
    } catch (const DataStreamException&) {
        damaged_ = true;  // a damaged value ends the index
    }
    if (inEntry) {
        entries_.pop_back();  // an entry cut short is left out
        damaged_ = true;
    }
}

std::string EstimateDirectory::bytes() const
{
    // Ten values of a 12-byte head each, texts with their terminators, "0000" of the markers.
    constexpr size_t kFixed = 10 * 12 + 2 * 4 + 2 * 4 + platform::kGuidTextLength + 1 + 15 + 15;
    // The total only sizes the reservation, so a wrong figure would cost a reallocation and not
    // bytes. The 3 added for each entry is for the terminators of the three texts of varying
    // length.
    size_t size = 0;
    for (const auto& e : entries_)
        size += kFixed + e.name.size() + e.vid.size() + e.fileName.size() + 3;
    std::string out;
    out.reserve(size);
    DataStreamValue value;
    // Refills the one shared value and appends its bytes, so the order of the calls below is the
    // order on disk.
    auto put = [&](auto&& set) {
        set();
        value.appendTo(out);
    };
    for (const auto& e : entries_) {
        put([&] { value.init(kBeginMarker, kRecordId); });
        put([&] { value.setString(NameValue, e.name); });
        put([&] { value.setString(VidValue, e.vid); });
        put([&] { value.setString(SavedValue, e.savedText); });
        put([&] { value.setString(FileNameValue, e.fileName); });
        put([&] { value.setInt(SerialNumberValue, e.serialNumber); });
        put([&] { value.setInt(ReadOnlyValue, e.readOnly); });
        put([&] { value.setString(GuidValue, platform::guidText(e.guid)); });
        put([&] { value.setString(CreatedValue, e.createdText_); });
        put([&] { value.init(kEndMarker, kRecordId); });
    }
    return out;
}

// Takes no lock and does not reload: entries_ replaces whatever the file holds. A caller must have
// held the folder lock since its load, or another computer's change is overwritten.
void EstimateDirectory::save() const
{
    std::string path = indexPath(folder_);
    // The hook runs before the file is touched, so an exception from it leaves the old index in
    // place.
    announceFolderChange("index");
    if (!platform::writeFileAtomically(path, bytes()))
        throwFileError(std::strerror(errno), path);
}

// The pointer leads into entries_, so adding or erasing entries or loading again makes it invalid.
EstimateDirEntry* EstimateDirectory::find(std::string_view fileName)
{
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const EstimateDirEntry& e) { return e.fileName == fileName; });
    return it == entries_.end() ? nullptr : &*it;
}

std::string EstimateDirectory::reserveFileName()
{
    std::vector<std::int32_t> listed;
    listed.reserve(entries_.size());
    for (const auto& e : entries_)
        if (auto n = estimateFileNumber(e.fileName))
            listed.push_back(*n);
    // Sorted, the listed numbers can be walked along with n in one pass. With 0, 0, 1 and 3
    // listed, n = 0 and n = 1 are passed over, the second 0 is skipped by the inner loop, and 2 is
    // the first number tried.
    std::sort(listed.begin(), listed.end());
    auto next = listed.begin();
    for (std::int32_t n = 0; n <= kLastFileNumber; ++n) {
        while (next != listed.end() && *next < n)
            ++next;
        if (next != listed.end() && *next == n)
            continue;
        // A number the index does not list may still have a file another computer made.
        std::string name = estimateFileName(n);
        std::string path = folder_.file(name);
        announceFolderChange("file number");
        // The new file is empty and stays in the folder as the claim on the number; whoever does
        // not use it has to delete it.
        if (createNewFile(path))
            return name;
        // Only a name already taken moves on to the next number. Another failure, such as a folder
        // without write permission, would repeat for each of them.
        if (errno != EEXIST)
            throwFileError(std::strerror(errno), path);
    }
    throwFileError("no free file number", folder_.file(estimateFileName(kLastFileNumber)));
}

void EstimateDirectory::loadForChange()
{
    // A missing index passes with no entries, so the first update in a folder creates it.
    load();
    // Saved again, the index would lose the entries past what was read.
    if (tooLarge_)
        throwFileTooLarge(indexPath(folder_));
}

void EstimateDirectory::update(Update& estimate, const WriteFile& writeFile, SaveTime saveTime)
{
    // Declared first and so released last, after the index is saved or an exception leaves.
    EstimateFolderLock lock(folder_);
    lock.require();
    loadForChange();
    enter(estimate, writeFile, saveTime);
    save();
}

void EstimateDirectory::updateAll(std::vector<Update>& estimates, const WriteEach& writeFile,
                                  SaveTime saveTime, const Failed& failed)
{
    EstimateFolderLock lock(folder_);
    lock.require();
    loadForChange();
    // The files created in this run, remembered so that a failing save() can take them back.
    std::vector<std::string> reserved;
    for (std::size_t i = 0; i < estimates.size(); ++i) {
        // A failure leaves entries_ as it was, because enter() changes the entry only after the
        // file is written. The next estimate can therefore go on with the same index in memory.
        try {
            std::string name = enter(
                estimates[i], [&](const Update& named) { writeFile(i, named); }, saveTime);
            if (!name.empty())
                reserved.push_back(std::move(name));
        } catch (const std::exception& e) {
            failed(i, e);
        }
    }
    try {
        save();
    } catch (...) {
        // Only files reserved here are deleted; an estimate that already had a file name keeps its
        // file.
        for (const std::string& name : reserved)
            ::unlink(folder_.file(name).c_str());
        throw;
    }
}

std::string EstimateDirectory::enter(Update& estimate, const WriteFile& writeFile,
                                     SaveTime saveTime)
{
    std::string reserved;
    if (estimate.fileName.empty()) {
        reserved = estimate.fileName = reserveFileName();
        // A new number brings a new older name too: for 00000012.KEZ the step below fills in
        // 00000012.EST.
        estimate.olderFileName.clear();
    }
    // Checked before writeFile runs, so that nothing is written under a name of another form.
    auto number = estimateFileNumber(estimate.fileName);
    if (!number)
        throwFileError("not an estimate file name", folder_.file(estimate.fileName));
    if (estimate.olderFileName.empty())
        estimate.olderFileName = olderFileName(*number);
    // Set before writeFile, which can then store the same time in the estimate file that the index
    // gets.
    if (saveTime == SaveTime::Now)
        estimate.savedText = timeStampText(platform::Clock::now());

    // An empty writeFile is allowed; then just the index entry changes.
    if (writeFile) {
        try {
            writeFile(estimate);
        } catch (...) {
            // Without this the empty file would hold its number for good, since reserveFileName()
            // passes over existing files.
            if (!reserved.empty())
                ::unlink(folder_.file(reserved).c_str());
            throw;
        }
    }

    EstimateDirEntry* entry = find(estimate.fileName);
    if (!entry) {
        entry = &entries_.emplace_back();
        entry->fileName = estimate.fileName;
        // The GUID is set only for a new entry; an update of a listed file leaves the entry's GUID
        // alone.
        entry->guid = estimate.guid;
    }
    entry->name = estimate.name;
    entry->savedText = estimate.savedText;
    entry->vid = estimate.vid;
    entry->serialNumber = estimate.serialNumber;
    entry->setCreated(estimate.created);
    entry->readOnly = estimate.readOnly;
    return reserved;
}

void EstimateDirectory::remove(const std::string& fileName)
{
    {
        // The inner block ends the lock before the file is deleted. The index goes first: if it
        // cannot be saved, the exception leaves here and the file is still there for its entry.
        EstimateFolderLock lock(folder_);
        lock.require();
        loadForChange();
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const EstimateDirEntry& e) { return e.fileName == fileName; });
        if (it != entries_.end()) {
            entries_.erase(it);
            save();
        }
    }
    if (estimateFileNumber(fileName) || olderFileNumber(fileName))
        ::unlink(folder_.file(fileName).c_str());
}

}  // namespace kez
