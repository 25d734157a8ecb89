#pragma once
// The dialogs of a note: writing, changing or deleting its text, the warning that the data it
// was made on changed, and the small window shown while the user picks the place of a new note.

#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/AnnotationResources.h"

namespace kez {

class Annotation;

class AnnotateDialog : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ANNOTATE;
    static constexpr UINT kText = IDC_ANNO_TEXT;
    static constexpr UINT kDate = IDC_ANNO_DATE;
    static constexpr UINT kDelete = IDC_ANNO_DELETE;

    AnnotateDialog(Annotation& note, CWnd* parent = nullptr);

    bool textEdited() const { return edited_; }
    bool deleteChosen() const { return deleted_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDelete();
    void OnUpdateNote();
    DECLARE_MESSAGE_MAP()

private:
    std::string text() const;

    Annotation& note_;
    bool edited_ = false;
    bool deleted_ = false;
};

class AnnotationChangedDialog : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ANNO_CHANGED;
    explicit AnnotationChangedDialog(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

protected:
    BOOL OnInitDialog() override;
};

// The changed warning (for a changed note), then the note dialog: 1 store the note, 2 delete
// it, 3 do nothing.
int runAnnotateDialog(Annotation& note);

// Shown while a new note's place is picked; Cancel (and Esc) end placing through command 235
// of the main window, which destroys the dialog (and with it the object).
class AnnoPlaceDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ANNO_PLACE;
    static constexpr UINT kEndPlacingCommand = ID_ANNOTATION_PLACING_ENDED;

    explicit AnnoPlaceDlg(CWnd* owner) : CDialog(kTemplate, owner) {}
    // Makes the modeless window; null (the object deleted) when it could not be made.
    static AnnoPlaceDlg* open(CWnd& owner);

protected:
    void OnOK() override {}
    void OnCancel() override;
    void PostNcDestroy() override { delete this; }
};

}  // namespace kez
