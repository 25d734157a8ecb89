#pragma once
// The followed-links window: a modeless list in which a data-base feature shows the places the
// user left by following hyperlinks, so that the user can go back to any of them. The window
// only lists and asks; every answer is a command posted to the main window, which routes it to
// the current feature.

#include <string>

#include "platform/framework/Dialog.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/LinkWindowResources.h"
#include "shell/features/DbFeature.h"

namespace kez {

class HyperDlg : public CDialog, public LinkWindow {
public:
    static constexpr UINT kTemplate = IDD_LINK_WINDOW;
    static constexpr UINT kList = IDC_LINK_LIST;
    static constexpr UINT kAutoShow = IDC_LINK_AUTO_SHOW;
    static constexpr UINT kGoTo = IDC_LINK_GO_TO;
    static constexpr UINT kBackToStart = IDC_LINK_BACK_TO_START;
    // Commands posted to the owner.
    static constexpr UINT kCloseCommand = ID_LINKS_CLOSE;
    static constexpr UINT kGoToSelectedCommand = ID_LINKS_GO_TO_SELECTED;
    static constexpr UINT kRestoreFirstCommand = ID_LINKS_RESTORE_FIRST;
    static constexpr UINT kClearCommand = ID_LINKS_CLEAR;
    // Shown when the user turns the automatic opening off.
    static constexpr UINT kAutoShowOffMessage = IDS_LINK_AUTO_SHOW_OFF;
    static constexpr UINT kAutoShowOffHelpId = IDH_LINK_AUTO_SHOW_OFF;

    // The commands go to `owner` (the main window), the dialog's parent.
    explicit HyperDlg(CWnd* owner);
    ~HyperDlg() override;

    // Makes the window; false when it could not be made.
    bool open();

    void clearList();
    void addLink(const std::string& text);
    // Removes entry `index`; the last one gone, the window asks to be closed.
    void removeLink(int index);
    // The selected entry, or -1.
    int selectedIndex() override;

    // LinkWindow
    void addEntry(const std::string& text) override { addLink(text); }
    void removeEntry(int index) override { removeLink(index); }
    void clearEntries() override { clearList(); }
    void focus() override;

protected:
    BOOL OnInitDialog() override;
    // Escape and the close box close through the feature like the Close button.
    void OnCancel() override { post(kCloseCommand); }
    void OnOK() override {}
    void OnAutoShow();
    void OnSelectionChange();
    void OnGoTo() { post(kGoToSelectedCommand); }
    void OnClose() override { post(kCloseCommand); }
    void OnBackToStart() { post(kRestoreFirstCommand); }
    void OnClear() { post(kClearCommand); }
    DECLARE_MESSAGE_MAP()

private:
    void post(UINT command);
};

// Registers the window as the data-base features' link window, owned by the main window.
void registerFollowedLinksWindow();

}  // namespace kez
