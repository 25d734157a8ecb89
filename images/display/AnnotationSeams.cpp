/*
 * Connects the note library and the note windows to the shell by filling hooks and command seams
 * with functions. Nothing is looked up at registration: the functions capture no state and ask for
 * the current feature, data base or dialog service at each call, so they follow the user from one
 * data base to another. Lookups by node answer an empty node with a neutral result instead of
 * passing it on.
 */
#include "images/display/AnnotationSeams.h"

#include "data/DataFolders.h"
#include "data/DbNode.h"
#include "images/annotations/Annotations.h"
#include "images/display/AnnoNavigationDlg.h"
#include "images/display/AnnotationDialogs.h"
#include "images/display/ImagePage.h"
#include "images/display/ImageSettingsDlg.h"
#include "platform/framework/WinApp.h"
#include "shell/features/DbFeature.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// What a note made now takes from the current feature.
AnnotationFeature currentFeature()
{
    // Each part is filled only if the feature supplies it; without a feature the defaults go back
    // unchanged.
    AnnotationFeature out;
    FeatureStack* features = featureStack();
    Feature* feature = features ? features->currentFeature() : nullptr;
    if (!feature)
        return out;
    out.featureType = feature->type();
    DbNode itNode = feature->infoTypeNode();
    if (!itNode.empty())
        out.itId = itNode.IT_ID();
    // Only a DbFeature has a component node, so notes made in other features keep the default
    // component name.
    if (auto* db = dynamic_cast<DbFeature*>(feature)) {
        DbNode component = db->componentNode();
        if (!component.empty())
            out.componentName = component.qualifiedName();
    }
    return out;
}

}  // namespace

// Has to run before the shell or the note library uses any of these hooks.
void registerAnnotations()
{
    registerImagePage();
    // Only stores the function; the folder is set when the shell calls it.
    shellServices().createAnnotationFolder = [] {
        setAnnotationFolder(dataDirectory(AnnotationFolder));
    };
    currentAnnotationFeature() = &currentFeature;
    // The runner's codes are 1 store, 2 delete and 3 do nothing.
    annotateDialogRunner() = &runAnnotateDialog;
    annotationNavigatorRefresher() = [] {
        if (AnnotationDialogs* annotations = annotationDialogs())
            annotations->refreshAnnotationNavigator();
    };
    annotationProblemReporter() = [](const std::string& message) {
        AfxMessageBox(message.c_str(), MB_ICONERROR);
    };

    AppCommandSeams& seams = appCommandSeams();
    seams.loadAnnotationFile = [] {
        // Without an open data base no note file is loaded.
        OpenData* data = openData();
        if (KezDb* db = data ? data->currentDb() : nullptr)
            loadAnnotationFile(*db);
    };
    seams.countFeatureAnnotations = &countFeatureAnnotations;
    seams.chooseImageSettings = &chooseImageSettings;
    // Null also when the current feature has no notes, not just when the window fails.
    seams.createAnnotationNavigator = [](CWnd& owner) -> CWnd* {
        return AnnoNavigationDlg::open(owner);
    };
    seams.refreshAnnotationNavigator = [](CWnd& navigator) {
        // The seam passes a plain CWnd, so a window of another class is left alone.
        if (auto* dialog = dynamic_cast<AnnoNavigationDlg*>(&navigator))
            dialog->fillList();
    };
    seams.createAnnotationPlacer = [](CWnd& owner) -> CWnd* { return AnnoPlaceDlg::open(owner); };
    seams.nodeAnnotationCount = [](const DbNode& node) {
        return node.empty() ? 0 : countNodeAnnotations(node);
    };
    seams.nodeAnnotationTextOffset = [](const DbNode& node, int i) {
        Annotation* note = node.empty() ? nullptr : findNodeAnnotation(node, i);
        // Only article notes have a text offset; -1 stands for another kind of note, a missing
        // note or an empty node.
        auto* article = dynamic_cast<ArticleAnnotation*>(note);
        return article ? article->textOffset() : -1;
    };
    seams.editNodeAnnotation = [](const DbNode& node, int i) {
        Annotation* note = node.empty() ? nullptr : findNodeAnnotation(node, i);
        // True only when a note was found and its edit gave something other than 0.
        return note && note->edit() != 0;
    };
    seams.createArticleAnnotation = [](const DbNode& node, int textOffset, int imageId) {
        if (node.empty())
            return;
        ArticleAnnotation note(node, textOffset, imageId);
        note.create();
    };
}

}  // namespace kez
