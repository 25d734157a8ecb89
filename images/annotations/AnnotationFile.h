#pragma once
// A vehicle's note file (".ano"): its notes in file order, read whole and written whole.
//
// The file is a sequence of tagged values (DataStreamValue): the file record (32004) holds a
// version value and one record per note (article notes 32007, image notes 32008; both close
// with 32007). Reading never throws: a file that ends before the file record's close or holds
// a value of the wrong type for a field is damaged; the notes read up to the fault stay.
//
// Every change is written under a lock on the file (another Kez may share the folder): a file
// changed since it was read is read again and the change applied to what is there now; the
// file is replaced whole (a crash leaves the old file or the new one); a failed write keeps the
// old file and the list as they were. A damaged file is renamed aside before the first write.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "images/annotations/Annotation.h"

namespace kez {

class KezDb;

// A note as found again after the file was read anew: the file and the note's record without
// its time stamp (which lookups may change in memory).
struct AnnotationHandle {
    std::string path;
    std::string record;
    bool empty() const { return record.empty(); }
};

// What reading found.
struct AnnotationFileStatus {
    bool damaged = false;
    std::string fault;  // a description of the first fault
};

class AnnotationFile {
public:
    using Notes = std::vector<std::unique_ptr<Annotation>>;

    // Reads the file at the path (Windows form or host); a file that cannot be opened gives an
    // empty list. Every note read gets the data base.
    AnnotationFile(std::string path, KezDb* db);

    const std::string& path() const { return path_; }
    const Notes& notes() const { return notes_; }
    const AnnotationFileStatus& status() const { return status_; }

    // Appends a copy of the note and saves when asked. False when the save failed: the list
    // and the file are then as before.
    bool add(const Annotation& note, bool save);
    // Takes this very note out of the list (the list frees it) and saves when asked.
    bool remove(const Annotation* note, bool save);
    // Writes the list as it is.
    bool save();

    // The change by handle: the note found again takes the new note's place at the end of the
    // file (replace) or leaves it (remove). False (with the reason) when the note is no longer
    // in the file or the file could not be written.
    enum class Outcome { Done, NoteGone, WriteFailed };
    Outcome replace(const AnnotationHandle& handle, const Annotation& note);
    Outcome removeByHandle(const AnnotationHandle& handle);

    AnnotationHandle handleOf(const Annotation& note) const;
    // The loaded note a handle names, or null.
    Annotation* find(const AnnotationHandle& handle) const;

    // The file's bytes for a list (the writer's exact form).
    static std::string serialize(const Notes& notes);
    // The notes of a file's bytes; never throws.
    static Notes parse(const std::string& bytes, KezDb* db, AnnotationFileStatus& status);
    // One note's record.
    static std::string recordOf(const Annotation& note);

private:
    // Runs a change of the list under the file's lock on what the file holds now, and writes
    // the result; the change says whether there was anything to change.
    Outcome commit(const std::function<bool(Notes&)>& change);
    void readFrom(const std::string& bytes);

    std::string path_;
    std::string hostPath_;
    KezDb* db_;
    Notes notes_;
    AnnotationFileStatus status_;
    std::string readBytes_;  // the bytes the list was read from or last written
};

// Where a file's problems are told to the user (the shell shows a message box; unset: nothing
// is shown). Called at most once per problem, never from a paint's lookups.
std::function<void(const std::string& message)>& annotationProblemReporter();

}  // namespace kez
