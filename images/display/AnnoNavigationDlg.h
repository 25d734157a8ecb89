#pragma once
// The annotation navigator: a modeless list of the notes made in the current feature (in the
// note file's order), from which the user jumps to a note's place in the repair data.

#include <memory>

#include "data/AtoZList.h"
#include "data/DbNode.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/AnnotationResources.h"

namespace kez {

class Annotation;
class DbFeature;

class AnnoNavigationDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ANNO_NAVIGATOR;
    static constexpr UINT kList = IDC_ANNO_LIST;
    static constexpr UINT kJump = IDC_ANNO_JUMP;
    static constexpr UINT kClose = IDC_ANNO_CLOSE;

    AnnoNavigationDlg() = default;
    // Makes the modeless window owned by the main window; null (the object deleted) when it
    // could not be made or the current feature has no notes.
    static AnnoNavigationDlg* open(CWnd& owner);

    // Rebuilds the list; destroys the window when the current feature has no notes.
    void fillList();

    // The node below `from` that the note names, depth first (the node itself first).
    static DbNode findAnnotatedNode(const Annotation& note, const DbNode& from);
    static bool matchesAnnotation(const Annotation& note, const DbNode& node);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override { OnJump(); }
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;
    void OnJump();
    void OnDblClk(NMHDR* header, LRESULT* result);
    void OnItemChanged(NMHDR* header, LRESULT* result);
    void OnHelpButton();
    DECLARE_MESSAGE_MAP()

private:
    // Jumps to the place of note `index` (from 0) of the list.
    void jumpTo(int index);
    // Through the feature's A-to-Z index: whether an entry led to the note's place.
    bool searchAtoZ(const Annotation& note, DbFeature& feature);
    bool tryAtoZEntry(const Annotation& note, const CComNames& entry, DbFeature& feature);
    // Through the tree from the root of the data base of the note's feature.
    void searchTree(const Annotation& note, DbFeature* feature);

    CListCtrl list_;
    int item_ = -1;
    std::unique_ptr<AtoZList> atoZ_;
};

}  // namespace kez
