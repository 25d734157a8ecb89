#pragma once
// What the application commands need of parts of the program built elsewhere: the features'
// and pages' own answers, the dialogs the commands open and the annotations.
// Each part sets its members when the program starts; a member nobody set does nothing (its
// command has no effect, its update query disables the command), so the program shows no sign
// of a part it lacks.

#include <functional>
#include <optional>
#include <string>

#include "platform/os/WinTypes.h"

class CWnd;

namespace kez {

class DbNode;
class Feature;
class Page;

struct AppCommandSeams {
    // --- Features and pages
    // Whether the feature has an A-to-Z map (a nonzero map offset).
    std::function<bool(Feature&)> hasAtoZMap;
    // Whether the aftermarket-parts feature allows its parts command (21200).
    std::function<bool()> aftermarketAllowsParts;
    // The page's own answer whether it can print (page types 5, 11 and 20).
    std::function<bool(Page&)> pageCanPrint;

    // --- Dialogs the commands open (modal unless said)
    std::function<void()> showIspDialog;              // 40001
    std::function<void()> showFolders;                // 32920: estimates and annotations folders
    std::function<void()> showFaxDialog;              // 32929
    std::function<void()> showDeviceList;             // 32815
    std::function<void()> runInformationAccessSetup;  // 32924
    std::function<void()> showAtoZIndex;              // 32927: reports its own failures
    // 32732: the size choice (0 to 2) and the mode choice (0 or 1) on OK, nothing on Cancel.
    std::function<std::optional<std::pair<int, int>>()> chooseImageSettings;
    // 5998: told whether worksheets are available; true on OK.
    std::function<bool(bool worksheets)> panelDisplayOptions;
    // 5996: the online set-up dialog; stores its settings itself on OK.
    std::function<void()> onlineSetup;

    // --- Annotations
    // Loads the current vehicle's annotation file.
    std::function<void()> loadAnnotationFile;
    // How many annotations the vehicle has for a feature type.
    std::function<int(int featureType)> countFeatureAnnotations;
    // The modeless annotation navigator (dialog 118) and annotation-placing dialog (dialog
    // 146), owned by the main window; null when they could not be made.
    std::function<CWnd*(CWnd& owner)> createAnnotationNavigator;
    std::function<CWnd*(CWnd& owner)> createAnnotationPlacer;
    // Rebuilds the open navigator's list (KezApp::refreshAnnotationNavigator).
    std::function<void(CWnd& navigator)> refreshAnnotationNavigator;
    // The notes of a node that the windows showing it draw marks for, counted from 0 in the
    // note file's order (after loading the file of the node's data base).
    std::function<int(const DbNode& node)> nodeAnnotationCount;
    // Note i's text offset (-1 for a note without one; also -1 when there is no note i).
    std::function<int(const DbNode& node, int i)> nodeAnnotationTextOffset;
    // Runs the note dialog on note i; false when the note was deleted (or is gone).
    std::function<bool(const DbNode& node, int i)> editNodeAnnotation;
    // Runs the note dialog on a new note at a text offset of an article, with the id of the
    // image shown beside it (0 for none); stores the note on OK.
    std::function<void(const DbNode& node, int textOffset, int imageId)> createArticleAnnotation;
};

// The process-wide seams; parts set their members, the command handler calls them.
AppCommandSeams& appCommandSeams();

}  // namespace kez
