#pragma once
// Network mode's list of data folders that another computer holds on a drive mapped to a
// letter: Browse searches a chosen folder for data folders (those holding "brimolt.ver"), OK makes
// the list the wizard's network data folders.

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"

namespace kez {

class NetworkDataDialog : public CDialog {
public:
    explicit NetworkDataDialog(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    void fillList();
    void updateButtons();
    void onSelectionChange();
    void onRemove();
    void onMoveUp();
    void onMoveDown();
    void onBrowse();
    // Appends every folder below `folder`, at any depth, that holds "brimolt.ver", without
    // looking inside such a folder. Links are not followed.
    static void findDataFolders(const std::string& folder, std::vector<std::string>& found);

    // The folder the browser answers; the tests' robot answers the browser itself.
    virtual int browseForFolder(std::string& folder);

    CListBox folderList;
    const std::vector<std::string>& folders() const { return folders_; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void move(int step);
    std::vector<std::string> folders_;
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
