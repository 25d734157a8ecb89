#pragma once
// The notes of the vehicle being looked at: one note file loaded at a time (the file of the data
// base last asked about), the lookups the windows make for the node they show, and the hooks
// through which the shell and the note dialogs reach this library without it knowing windows.

#include <cstdint>
#include <functional>
#include <string>

#include "images/annotations/AnnotationFile.h"

namespace kez {

class DbNode;
class KezDb;
class RealNode;

// --- Hooks the program fills (unset: no feature, no dialog, nothing refreshed)
// What a note made now takes from the current feature: its type, the IT id of its information
// type node (0 for none) and the qualified name of its component node (empty for none).
struct AnnotationFeature {
    int featureType = 0;
    std::int32_t itId = 0;
    std::string componentName;
};
std::function<AnnotationFeature()>& currentAnnotationFeature();
// The note dialogs on a note: 1 store it, 2 delete it, 3 do nothing.
std::function<int(Annotation& note)>& annotateDialogRunner();
// Rebuilds the navigator's list after a note was stored or deleted.
std::function<void()>& annotationNavigatorRefresher();

// --- Folder and file
// The annotations folder of the note files (remembered by the shell's start-up).
void setAnnotationFolder(const std::string& folder);
const std::string& annotationFolder();
// The folder, the vehicle id and ".ano".
std::string annotationFilePath(std::int32_t vehicleId);
// Makes the file of the data base's vehicle the loaded one (kept when its path is the same).
AnnotationFile& loadAnnotationFile(KezDb& db);
// The loaded file, or null.
AnnotationFile* loadedAnnotationFile();
void unloadAnnotationFile();

// --- Lookups
// The notes of a node (after loading the file of its data base).
int countNodeAnnotations(const DbNode& node);
int countNodeAnnotations(RealNode& node);
// Note n (from 0) of the node in file order, after the change test; null when there are fewer.
// The pointer is valid while the same file stays loaded; hold a handle across a reload.
Annotation* findNodeAnnotation(const DbNode& node, int n);
Annotation* findNodeAnnotation(RealNode& node, int n);
// The notes of the loaded file made in a feature type; nth counts from 1.
int countFeatureAnnotations(int featureType);
Annotation* nthFeatureAnnotation(int n, int featureType);

}  // namespace kez
