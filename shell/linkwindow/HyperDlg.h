#pragma once
// The followed-links window: a modeless list in which a data-base feature shows the places the
// user left by following hyperlinks, so that the user can go back to any of them. The window
// only lists and asks; every answer is a command posted to the main window, which routes it to
// the current feature.

#include <string>

#include "platform/framework/Dialog.h"
#include "shell/features/DbFeature.h"

namespace kez {

class HyperDlg : public CDialog, public LinkWindow {
public:
    static constexpr UINT kTemplate = 113;
    static constexpr UINT kList = 920;
    static constexpr UINT kAutoShow = 207;
    static constexpr UINT kGoTo = 214;
    static constexpr UINT kBackToStart = 212;
    // Commands posted to the owner.
    static constexpr UINT kCloseCommand = 1001;
    static constexpr UINT kGoToSelectedCommand = 1002;
    static constexpr UINT kRestoreFirstCommand = 366;
    static constexpr UINT kClearCommand = 32749;
    // Shown when the user turns the automatic opening off.
    static constexpr UINT kAutoShowOffMessage = 5;
    static constexpr UINT kAutoShowOffHelpId = 3066;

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
    int selectedIndex();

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
    void OnClose() { post(kCloseCommand); }
    void OnBackToStart() { post(kRestoreFirstCommand); }
    void OnClear() { post(kClearCommand); }
    DECLARE_MESSAGE_MAP()

private:
    void post(UINT command);
};

// Registers the window as the data-base features' link window, owned by the main window.
void registerFollowedLinksWindow();

}  // namespace kez
