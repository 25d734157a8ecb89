/*
 * Turns notes into tagged values and back, and saves changes under a lock. Reading runs from the
 * file's bytes through parse and assign into the list, and readBytes_ keeps those bytes. A saving
 * method hands its change to commit, which compares the disk with readBytes_, reads anew on a
 * difference, applies the change and writes the whole list. Since a re-read frees the loaded
 * notes, a note is found again by comparing records without their time stamps.
 */
#include "images/annotations/AnnotationFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "data/DataStream.h"
#include "data/KezException.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

constexpr std::int16_t kFileRecord = 32004;
constexpr std::int16_t kArticleRecord = 32007;
constexpr std::int16_t kImageRecord = 32008;
// Serves as the id of the version value; the number written with it is 1.
constexpr std::int16_t kVersion = 150;
constexpr std::int32_t kOpen = 1;
constexpr std::int32_t kClose = 10;

void putMark(std::string& out, std::int32_t type, std::int16_t id)
{
    DataStreamValue value;
    value.init(type, id);
    value.appendTo(out);
}

void putInt(std::string& out, std::int16_t id, std::int32_t number)
{
    DataStreamValue value;
    value.setInt(id, number);
    value.appendTo(out);
}

void putShort(std::string& out, std::int16_t id, std::int16_t number)
{
    DataStreamValue value;
    value.setShort(id, number);
    value.appendTo(out);
}

void putText(std::string& out, std::int16_t id, const std::string& text)
{
    DataStreamValue value;
    value.setString(id, text);
    value.appendTo(out);
}

// A note's record; without the time stamp's value for a handle.
std::string record(const Annotation& note, bool withTimeStamp)
{
    std::string out;
    const bool image = note.kind() == Annotation::kImage;
    putMark(out, kOpen, image ? kImageRecord : kArticleRecord);
    putInt(out, 300, 1);
    if (image) {
        const auto& at = static_cast<const ImageAnnotation&>(note);
        putShort(out, 302, at.x());
        putShort(out, 303, at.y());
        putShort(out, 304, at.piece());
    } else {
        putInt(out, 301, static_cast<const ArticleAnnotation&>(note).textOffset());
    }
    putText(out, 305, note.keyText);
    putText(out, 306, note.date);
    // A zero is written instead of leaving the value out, so handle records of one note made at
    // stamps 500 and 700 come out equal byte for byte.
    putInt(out, 307, withTimeStamp ? note.timeStamp : 0);
    putText(out, 308, note.note);
    // Stored in 16 bits and read back with getShort, so a feature type must fit in that range to
    // survive.
    putShort(out, 309, static_cast<std::int16_t>(note.featureType));
    putText(out, 310, note.componentName);
    putInt(out, 311, note.itId);
    putInt(out, 312, note.nodeId);
    putInt(out, 313, note.extraId);
    // Both kinds close as an article note does; readers rely on it.
    putMark(out, kClose, kArticleRecord);
    return out;
}

// Assigns a field of a note by the value's id; a value of another type throws.
void assign(Annotation& note, const DataStreamValue& value)
{
    const bool image = note.kind() == Annotation::kImage;
    switch (value.id()) {
    case 301:
        // A field of the other kind is skipped before its value is touched, so its type is not
        // checked either.
        if (!image)
            static_cast<ArticleAnnotation&>(note).textOffset_ = value.getInt();
        break;
    case 302:
        if (image)
            static_cast<ImageAnnotation&>(note).x_ = value.getShort();
        break;
    case 303:
        if (image)
            static_cast<ImageAnnotation&>(note).y_ = value.getShort();
        break;
    case 304:
        if (image)
            static_cast<ImageAnnotation&>(note).piece_ = value.getShort();
        break;
    case 305: note.keyText = value.getString(); break;
    case 306: note.date = value.getString(); break;
    case 307: note.timeStamp = value.getInt(); break;
    case 308: note.note = value.getString(); break;
    case 309: note.featureType = value.getShort(); break;
    case 310: note.componentName = value.getString(); break;
    case 311: note.itId = value.getInt(); break;
    case 312: note.nodeId = value.getInt(); break;
    case 313: note.extraId = value.getInt(); break;
    default: break;
    }
}

std::string resolved(const std::string& path)
{
    auto host = platform::hostPath(path);
    return host ? *host : path;
}

void report(const std::string& message)
{
    if (auto& reporter = annotationProblemReporter())
        reporter(message);
}

}  // namespace

std::function<void(const std::string&)>& annotationProblemReporter()
{
    static std::function<void(const std::string&)> reporter;
    return reporter;
}

// path_ must stay declared before hostPath_: members are initialised in that order, and the host
// path is made from path_ after the argument was moved into it. A file that cannot be read leaves
// readBytes_ empty, which matches what commit sees while the file is absent.
AnnotationFile::AnnotationFile(std::string path, KezDb* db)
    : path_(std::move(path)), hostPath_(resolved(path_)), db_(db)
{
    std::string bytes;
    if (platform::readWholeFile(hostPath_, bytes))
        readFrom(bytes);
}

void AnnotationFile::readFrom(const std::string& bytes)
{
    status_ = {};
    notes_ = parse(bytes, db_, status_);
    readBytes_ = bytes;
}

std::string AnnotationFile::recordOf(const Annotation& note)
{
    return record(note, true);
}

std::string AnnotationFile::serialize(const Notes& notes)
{
    std::string out;
    putMark(out, kOpen, kFileRecord);
    putInt(out, kVersion, 1);
    for (const auto& note : notes)
        out += record(*note, true);
    putMark(out, kClose, kFileRecord);
    return out;
}

AnnotationFile::Notes AnnotationFile::parse(const std::string& bytes, KezDb* db,
                                            AnnotationFileStatus& status)
{
    Notes notes;
    if (bytes.empty())
        return notes;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    size_t pos = 0;
    DataStreamValue value;
    std::unique_ptr<Annotation> current;
    auto damaged = [&](const std::string& fault) {
        if (!status.damaged)
            status.fault = fault;
        status.damaged = true;
    };
    try {
        value.readFrom(data, bytes.size(), pos);
        // A wrong opening is noted but reading goes on, so that notes further in can still be
        // recovered.
        if (value.type() != kOpen || value.id() != kFileRecord)
            damaged("it does not open with the note file's record");
        while (value.type() != DataStreamValue::None && value.type() != kClose) {
            if (value.id() == kArticleRecord || value.id() == kImageRecord) {
                if (value.id() == kArticleRecord)
                    current = std::make_unique<ArticleAnnotation>();
                else
                    current = std::make_unique<ImageAnnotation>();
                current->db = db;
                current->date.clear();
                for (;;) {
                    value.readFrom(data, bytes.size(), pos);
                    if (value.type() == kClose || value.type() == DataStreamValue::None)
                        break;
                    assign(*current, value);
                }
                // Bytes that end inside a record still give a note with the fields read so far;
                // the type stays None, so the check after the loop marks the file damaged.
                const bool ended = value.type() == DataStreamValue::None;
                // The move leaves current null, so a later fault cannot add the same note twice.
                notes.push_back(std::move(current));
                if (ended)
                    break;
            }
            value.readFrom(data, bytes.size(), pos);
        }
        if (value.type() != kClose)
            damaged("the file ends before its close");
        else if (value.id() != kFileRecord)
            damaged("a record closes the file that it did not open");
    } catch (const DataStreamException& e) {
        // The note being read keeps the fields read before the fault.
        if (current)
            notes.push_back(std::move(current));
        damaged(std::string("a bad value at byte ") + std::to_string(pos) + ": " + e.what());
    }
    return notes;
}

AnnotationHandle AnnotationFile::handleOf(const Annotation& note) const
{
    return {path_, record(note, false)};
}

Annotation* AnnotationFile::find(const AnnotationHandle& handle) const
{
    if (handle.path != path_)
        return nullptr;
    for (const auto& note : notes_)
        if (record(*note, false) == handle.record)
            return note.get();
    return nullptr;
}

AnnotationFile::Outcome AnnotationFile::commit(const std::function<bool(Notes&)>& change)
{
    // The lock sits on a file of its own because the note file itself may be renamed below. It is
    // held until commit returns, so the read, the change and the write are one step to others
    // taking it.
    platform::FileLock lock(hostPath_ + ".lock", platform::FileLock::Mode::Exclusive);
    std::string disk;
    if (!platform::readWholeFile(hostPath_, disk))
        disk.clear();
    // Reading anew also drops notes that were added or removed in memory only.
    if (disk != readBytes_)
        readFrom(disk);
    if (status_.damaged) {
        // Keep what could not be read for whoever can mend it; the notes read are written anew.
        const std::string fault = status_.fault;
        std::string aside = hostPath_ + ".damaged";
        // Tries .damaged, then .damaged1, .damaged2 and so on, so an earlier kept file is not
        // overwritten.
        for (int n = 1; platform::fileExists(aside); ++n)
            aside = hostPath_ + ".damaged" + std::to_string(n);
        if (std::rename(hostPath_.c_str(), aside.c_str()) != 0) {
            report("The note file " + path_ + " is damaged and could not be set aside (" +
                   std::strerror(errno) + "); the change was not saved.");
            return Outcome::WriteFailed;
        }
        // The list is now all there is of the file.
        readBytes_.clear();
        // With readBytes_ empty and the file renamed away, a commit after a failed write finds no
        // difference and keeps the notes that were read; the cleared status stops a second rename.
        status_ = {};
        report("The note file " + path_ + " was damaged (" + fault +
               "). It was kept as " + aside + "; the notes that could be read are saved anew.");
    }
    // Taken after any re-read, so a rollback returns to what the file holds now. The copies are
    // new objects: after a failed write, pointers to the old ones no longer hold.
    Notes before;
    for (const auto& note : notes_)
        before.push_back(note->clone());
    // A change that returns false must leave the list alone, since there is no rollback on this
    // path.
    if (!change(notes_))
        return Outcome::NoteGone;
    std::string bytes = serialize(notes_);
    if (!platform::writeFileAtomically(hostPath_, bytes)) {
        // Saved at once, as the calls that follow may overwrite errno.
        const int error = errno;
        notes_ = std::move(before);
        report("The notes could not be saved to " + path_ + " (" + std::strerror(error) +
               "); the file keeps its notes as they were.");
        return Outcome::WriteFailed;
    }
    // Keeps the next commit from taking its own output for a change by someone else.
    readBytes_ = std::move(bytes);
    status_ = {};
    return Outcome::Done;
}

bool AnnotationFile::add(const Annotation& note, bool save)
{
    if (!save) {
        // In memory only; the file learns of it with the next save that finds the disk unchanged.
        notes_.push_back(note.clone());
        return true;
    }
    return commit([&](Notes& notes) {
               notes.push_back(note.clone());
               return true;
           }) == Outcome::Done;
}

bool AnnotationFile::remove(const Annotation* note, bool save)
{
    // The note is found by identity now; a re-read under the lock finds it again by content.
    AnnotationHandle handle;
    for (auto it = notes_.begin(); it != notes_.end(); ++it) {
        if (it->get() == note) {
            // Taken before commit, where a re-read may free the note.
            handle = handleOf(*note);
            if (!save) {
                notes_.erase(it);
                return true;
            }
            break;
        }
    }
    if (!save)
        return true;
    return commit([&](Notes& notes) {
               // An empty handle means the note was not found above; the list is then written
               // unchanged.
               for (auto it = notes.begin(); !handle.empty() && it != notes.end(); ++it)
                   if (record(**it, false) == handle.record) {
                       notes.erase(it);
                       break;
                   }
               return true;
           }) == Outcome::Done;
}

bool AnnotationFile::save()
{
    // If the disk has changed, the list read from it is what gets written, not the one in memory.
    return commit([](Notes&) { return true; }) == Outcome::Done;
}

AnnotationFile::Outcome AnnotationFile::replace(const AnnotationHandle& handle,
                                                const Annotation& note)
{
    return commit([&](Notes& notes) {
        for (auto it = notes.begin(); it != notes.end(); ++it)
            if (record(**it, false) == handle.record) {
                // This frees the list's own note, so the caller must pass another object as the
                // new one.
                notes.erase(it);
                notes.push_back(note.clone());
                return true;
            }
        return false;
    });
}

AnnotationFile::Outcome AnnotationFile::removeByHandle(const AnnotationHandle& handle)
{
    return commit([&](Notes& notes) {
        for (auto it = notes.begin(); it != notes.end(); ++it)
            if (record(**it, false) == handle.record) {
                notes.erase(it);
                return true;
            }
        return false;
    });
}

}  // namespace kez
