#pragma once
// The modeless annotation dialogs as the pages see them: the dialog that places a note and the
// navigator through the notes. Each is null while it is not open.

class CWnd;

namespace kez {

class AnnotationDialogs {
public:
    virtual ~AnnotationDialogs() = default;
    virtual CWnd* annotationPlaceDialog() const = 0;
    virtual void setAnnotationPlaceDialog(CWnd* dialog) = 0;
    virtual void closeAnnotationPlaceDialog() = 0;
    virtual CWnd* annotationNavigator() const = 0;
    virtual void setAnnotationNavigator(CWnd* dialog) = 0;
    virtual void forgetAnnotationNavigator() = 0;
    // Rebuilds the open navigator's list after a note was stored or deleted.
    virtual void refreshAnnotationNavigator() = 0;
};

}  // namespace kez
