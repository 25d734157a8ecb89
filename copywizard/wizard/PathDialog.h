#pragma once
// The folder dialog of network mode: the shell's folder browser with an edit box for a typed
// path over its tree. Only drive-letter paths are accepted; a missing folder is created when the
// user agrees.

#include <string>

#include "platform/framework/Wnd.h"
#include "platform/gui/FolderBrowser.h"

namespace kez {

class CPathDialog;

// Hooks the browser window: its OK and the edit box's changes come here.
class CPathDialogSub : public CWnd {
public:
    explicit CPathDialogSub(CPathDialog& dialog) : dialog_(dialog) {}
    void onOK();
    void onEditChange();

private:
    CPathDialog& dialog_;
    DECLARE_MESSAGE_MAP()
};

class CPathDialog {
public:
    enum FolderCheck { kValid = 0, kInvalid = 1, kCannotCreate = 2 };
    enum class FolderMode { checkOnly, create };

    CPathDialog(std::string caption, std::string instruction, std::string initialFolder,
                CWnd* parent);
    virtual ~CPathDialog() = default;

    // 1 when a folder was accepted, -1 otherwise.
    virtual int browse();
    std::string chosenFolder() const { return chosen_; }

    static int browseCallback(HWND browser, UINT event, LPARAM data, LPARAM dialog);
    // 0 when the folder exists or was created; otherwise not 0, after telling the user why.
    static int confirmFolder(const std::string& folder);
    static FolderCheck checkOrCreateFolder(const std::string& folder, FolderMode mode);
    // One folder name: not empty, no blank, tab or '.' at either end, none of " * / : < > ? \ |.
    static bool isValidFolderName(const std::string& name);

private:
    friend class CPathDialogSub;
    void onInitialized(HWND browser);
    void onSelectionChanged(PCIDLIST_ABSOLUTE item);

    std::string caption_;
    std::string initialFolder_;
    std::string instruction_;
    std::string chosen_;
    char displayName_[MAX_PATH] = {};
    HWND browser_ = nullptr;
    HWND owner_ = nullptr;
    bool accepted_ = false;
    CPathDialogSub sub_{*this};
};

// A folder path below a drive's folder, such as "BRIMOLTData" or "Data\Copies": every name
// between backslashes passes CPathDialog::isValidFolderName.
bool isValidFolderPath(const std::string& path);

}  // namespace kez
