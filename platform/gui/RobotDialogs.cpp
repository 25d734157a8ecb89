// The robot's answers for the common dialogs: each waits for its kind of dialog to be shown
// modally, then works it through the mouse and the keyboard.

#include <string>

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Robot.h"
#include "platform/gui/Window.h"
#include "platform/gui/internal/TreeItems.h"

namespace platform {

namespace {

// Runs `answer` with the next modal dialog that has all the controls named.
void whenShown(std::initializer_list<int> controls, std::function<void(HWND)> answer)
{
    std::vector<int> ids(controls);
    Robot::onModal([ids, answer](HWND dialog) {
        for (int id : ids)
            if (!GetDlgItem(dialog, id))
                return;
        Robot::onModal({});
        answer(dialog);
    });
}

// The tree's path of texts ("KEZDATA (K:)/data/old") to a Windows path's folder, or empty when
// its drive is not in the tree.
std::string treePathOf(HWND tree, const std::string& folder)
{
    if (folder.size() < 2 || folder[1] != ':')
        return {};
    std::string drive = folder.substr(0, 2);
    for (HTREEITEM item = gui::treeItem(tree, TVGN_ROOT); item; item = gui::treeItem(tree, TVGN_NEXT, item)) {
        std::string shown = gui::treeItemText(tree, item);
        if (shown == drive || shown.ends_with("(" + drive + ")")) {
            std::string path = shown;
            for (char c : folder.substr(2))
                path += c == '\\' ? '/' : c;
            while (path.ends_with("/"))
                path.pop_back();
            return path;
        }
    }
    return {};
}

}  // namespace

void Robot::answerFileDialog(std::string name)
{
    whenShown({edt1, lst1, lst2}, [name](HWND dialog) {
        if (name.empty()) {
            click(dialog, IDCANCEL);
            return;
        }
        typeInto(dialog, edt1, name);
        click(dialog, IDOK);
    });
}

void Robot::answerFolderBrowser(std::string folder)
{
    whenShown({kFolderBrowserTree}, [folder](HWND dialog) {
        if (folder.empty()) {
            click(dialog, IDCANCEL);
            return;
        }
        HWND edit = GetDlgItem(dialog, kFolderBrowserEdit);
        if (edit && IsWindowVisible(edit)) {
            typeInto(dialog, kFolderBrowserEdit, folder);
        } else {
            std::string path = treePathOf(GetDlgItem(dialog, kFolderBrowserTree), folder);
            if (path.empty() || !pickTreeItem(dialog, kFolderBrowserTree, path))
                return;
        }
        click(dialog, IDOK);
    });
}

void Robot::answerFontDialog(std::string face, std::string size)
{
    whenShown({cmb1, cmb2, cmb3}, [face, size](HWND dialog) {
        if (face.empty()) {
            click(dialog, IDCANCEL);
            return;
        }
        auto index = SendDlgItemMessageA(dialog, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(face.c_str()));
        if (index == CB_ERR || !chooseComboItem(dialog, cmb1, static_cast<int>(index)))
            return;
        typeInto(dialog, cmb3, size);
        click(dialog, IDOK);
    });
}

}  // namespace platform
