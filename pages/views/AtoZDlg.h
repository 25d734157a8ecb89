#pragma once
// The A-to-Z dialog: a search field, the list of the index groups whose names begin with the
// typed text, and the tree of all entries. A tree item chosen, directly or through a list line,
// and confirmed takes the feature to its node. The filling, searching and going are the index's
// (AtoZ); the dialog handles the controls.

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/AtoZResources.h"

namespace kez {

class AtoZ;

class AtoZDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ATOZ;
    enum Control : int {
        SearchField = IDC_ATOZ_SEARCH,
        GroupList = IDC_ATOZ_LIST,
        IndexTree = IDC_ATOZ_TREE,
    };

    AtoZDlg(AtoZ& index, std::string searchText, CWnd* parent);

    CTreeCtrl& tree() { return tree_; }
    CListBox& list() { return list_; }
    CEdit& searchField() { return search_; }
    // The search text as the last data exchange took it.
    const std::string& searchText() const { return searchText_; }

    virtual void onSearchChanged();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void onListSelChange();
    void onTreeDblClk(NMHDR* header, LRESULT* result);
    void onTreeClick(NMHDR* header, LRESULT* result);
    void onTreeItemExpanded(NMHDR* header, LRESULT* result);
    void onTreeSetFocus(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    AtoZ& index_;
    bool chosen_ = false;             // a tree item counts as chosen
    bool doubleClickConfirms_ = false;  // armed by a click, disarmed by a branch opening
    CTreeCtrl tree_;
    CListBox list_;
    CEdit search_;
    std::string searchText_;
    CString listText_;
};

}  // namespace kez
