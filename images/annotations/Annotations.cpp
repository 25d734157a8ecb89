/*
 * Keeps one note file loaded for the whole program and runs the dialogs that change it. Node
 * lookups first load the file of the node's data base, while the feature lookups take whatever is
 * loaded. Both dialog methods run a hook, then pass its answer to the note file and refresh the
 * navigator. Loading another path frees the file before it, so note pointers must not outlive such
 * a call.
 */
#include "images/annotations/Annotations.h"

#include <memory>

#include "data/DbNode.h"
#include "data/KezDb.h"
#include "data/RealNode.h"
#include "platform/os/Paths.h"

namespace kez {

namespace {

struct LoadedNotes {
    // Kept apart from the file, so unloading does not forget it.
    std::string folder;
    std::unique_ptr<AnnotationFile> file;
};

LoadedNotes& loaded()
{
    static LoadedNotes notes;
    return notes;
}

// The data base is used only when a new file is made; a kept file goes on with the one it was
// given.
AnnotationFile& loadPath(const std::string& path, KezDb* db)
{
    auto& file = loaded().file;
    if (!file || file->path() != path)
        file = std::make_unique<AnnotationFile>(path, db);
    return *file;
}

int runDialog(Annotation& note)
{
    auto& run = annotateDialogRunner();
    return run ? run(note) : 3;
}

void refreshNavigator()
{
    if (auto& refresh = annotationNavigatorRefresher())
        refresh();
}

void reportGone()
{
    if (auto& reporter = annotationProblemReporter())
        reporter("This note is no longer in the note file: it was changed or deleted in another "
                 "window or by another Kez. Nothing was stored.");
}

}  // namespace

std::function<AnnotationFeature()>& currentAnnotationFeature()
{
    static std::function<AnnotationFeature()> hook;
    return hook;
}

std::function<int(Annotation&)>& annotateDialogRunner()
{
    static std::function<int(Annotation&)> hook;
    return hook;
}

std::function<void()>& annotationNavigatorRefresher()
{
    static std::function<void()> hook;
    return hook;
}

void setAnnotationFolder(const std::string& folder)
{
    loaded().folder = folder;
}

const std::string& annotationFolder()
{
    return loaded().folder;
}

std::string annotationFilePath(std::int32_t vehicleId)
{
    // Vehicle 1234 gives 1234.ano in that folder.
    return platform::joinPath(loaded().folder, std::to_string(vehicleId) + ".ano");
}

AnnotationFile& loadAnnotationFile(KezDb& db)
{
    return loadPath(annotationFilePath(db.carId()), &db);
}

AnnotationFile* loadedAnnotationFile()
{
    return loaded().file.get();
}

void unloadAnnotationFile()
{
    loaded().file.reset();
}

int countNodeAnnotations(RealNode& node)
{
    const std::string key = makeAnnotationKey(node);
    int count = 0;
    for (const auto& note : loadAnnotationFile(node.db()).notes())
        if (note->keyText == key)
            ++count;
    return count;
}

int countNodeAnnotations(const DbNode& node)
{
    return countNodeAnnotations(*node.getReal());
}

Annotation* findNodeAnnotation(RealNode& node, int n)
{
    const std::string key = makeAnnotationKey(node);
    for (const auto& note : loadAnnotationFile(node.db()).notes()) {
        // Only notes with the right key count n down: with n at 1 the first match is passed over
        // and n becomes 0, then the second is returned.
        if (note->keyText != key || n-- > 0)
            continue;
        // A node changed since the note last saw it: the note is marked (components never).
        if (node.typeCode() != 0) {
            const std::int32_t stamp = annotationTimestamp(node);
            if (stamp != note->timeStamp) {
                // Changes the loaded note only. Handles leave the stamp out, so they still find
                // it.
                note->timeStamp = stamp;
                note->changed = true;
            }
        }
        return note.get();
    }
    return nullptr;
}

Annotation* findNodeAnnotation(const DbNode& node, int n)
{
    return findNodeAnnotation(*node.getReal(), n);
}

int countFeatureAnnotations(int featureType)
{
    const AnnotationFile* file = loadedAnnotationFile();
    if (!file)
        return 0;
    int count = 0;
    for (const auto& note : file->notes())
        if (note->featureType == featureType)
            ++count;
    return count;
}

Annotation* nthFeatureAnnotation(int n, int featureType)
{
    const AnnotationFile* file = loadedAnnotationFile();
    if (!file || n < 1)
        return nullptr;
    for (const auto& note : file->notes())
        if (note->featureType == featureType && --n == 0)
            return note.get();
    return nullptr;
}

int Annotation::create()
{
    const int result = runDialog(*this);
    if (result == 3 || !db)
        return 0;
    // Asked for after the dialog, during which another file may have been loaded.
    AnnotationFile& file = loadAnnotationFile(*db);
    int stored = 0;
    if (result == 1)
        stored = file.add(*this, true) ? 1 : 0;
    else
        file.remove(this, true);
    refreshNavigator();
    return stored;
}

int Annotation::edit()
{
    // Read from the note now, because the note may be gone when the dialog returns.
    KezDb* base = db;
    if (!base)
        return 1;
    // Names the note by its content before the edit, which is what the file still holds.
    const AnnotationHandle handle = loadAnnotationFile(*base).handleOf(*this);
    // The dialog works on a copy: while it is open the file may be loaded anew.
    std::unique_ptr<Annotation> copy = clone();
    const int result = runDialog(*copy);
    if (result == 3)
        return 1;
    // The handle's path leads back to the file used before the dialog, even when another was
    // loaded meanwhile.
    AnnotationFile& file = loadPath(handle.path, base);
    const auto outcome = result == 1 ? file.replace(handle, *copy) : file.removeByHandle(handle);
    if (outcome == AnnotationFile::Outcome::NoteGone)
        reportGone();
    refreshNavigator();
    return result == 2 ? 0 : 1;
}

}  // namespace kez
