#pragma once
// A dialog that carries a tool bar and a status bar the way a frame window does: command prompts
// in the status bar, tool tips, the key indicators, idle updates of the buttons and panes, and
// showing and hiding either bar. Modeless by default (OK and Cancel destroy the window, and the
// owner deletes the object); DoModal makes it modal for good.
//
// The bars follow the framework's control-bar ids: the tool bar is 0xE800, the status bar
// 0xE801, and the commands of the same ids show and hide them.

#include <string>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Dialog.h"
#include "reusable/windows/StatusBarEx.h"

namespace BRReusable::MFCHelpers {

class TBDlgStatusBar : public StatusBarEx {};

class TBDlgToolBar : public CToolBar {
public:
    struct ButtonText {
        UINT command;
        const char* text;
    };

    // Once only (a later call does nothing): measures the buttons without texts, gives each
    // listed button its text, measures them with texts, then shows or hides the texts.
    void setButtonTexts(const ButtonText* texts, int count, bool show);
    // Sets the button size measured with texts or without; a bar made with TBSTYLE_LIST keeps
    // that style only while it shows texts. The image size stays.
    void showButtonTexts(bool show);

    CSize sizeWithoutTexts() const { return plainSize_; }
    CSize sizeWithTexts() const { return textSize_; }

private:
    CSize buttonSize() const;

    CSize plainSize_;
    CSize textSize_;
    bool textsSet_ = false;
    bool listStyle_ = false;
};

// The state an update handler sets on one tool-bar button.
class TBDlgToolBarCmdUI : public CCmdUI {
public:
    TBDlgToolBarCmdUI(CToolBar& toolBar, int index, UINT command);
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(const char*) override {}

private:
    void setState(BYTE add, BYTE remove);

    CToolBar& toolBar_;
};

class TBDialog : public CDialog {
public:
    static constexpr UINT kIdleTimer = 123;
    static constexpr UINT kIdleTimerMs = 100;

    TBDialog(UINT templateId, CWnd* parent);
    ~TBDialog() override;

    // Call from the dialog's initialisation. Indicators null: the message pane and Caps Lock,
    // Num Lock and Scroll Lock. A tool-bar id of 0 makes no tool bar. Grows the dialog by the
    // room the bars take, moving the designed controls below the tool bar. False when a bar
    // cannot be made; the dialog stays without it.
    bool createBars(bool toolTips, bool statusBar, const UINT* indicators = nullptr,
                    int indicatorCount = 0, UINT toolBarId = 0, DWORD toolBarStyle = 0);

    INT_PTR DoModal() override;

    TBDlgStatusBar& statusBar() { return statusBar_; }
    TBDlgToolBar& toolBar() { return toolBar_; }
    bool hasStatusBar() const { return hasStatusBar_; }
    bool hasToolBar() const { return hasToolBar_; }
    bool isModal() const { return modal_; }
    // The prompt id the status bar shows (0: none).
    UINT shownPromptId() const { return shownPromptId_; }

    // Updates the status bar's indicator panes and every tool-bar button through the dialog's
    // update handlers; buttons nobody handles are disabled.
    void updateBars();

protected:
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override {}

    LRESULT onSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT onPopMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT onKickIdle(WPARAM wParam, LPARAM lParam);
    void OnEnterIdle(UINT why, CWnd* who) override;
    void OnMenuSelect(UINT item, UINT flags, HMENU menu) override;
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;
    void onUpdateKeyIndicator(CCmdUI* ui);
    BOOL onBarCheck(UINT id);
    void onUpdateBarMenu(CCmdUI* ui);
    BOOL onToolTipText(UINT id, NMHDR* header, LRESULT* result);
    void onOkCommand();
    void onCancelCommand();
    DECLARE_MESSAGE_MAP()

private:
    void showPrompt(const std::string& text);
    // Moves every child but the bars by the offset.
    void moveChildren(int dx, int dy);
    void layoutBars();

    TBDlgStatusBar statusBar_;
    TBDlgToolBar toolBar_;
    bool hasStatusBar_ = false;
    bool hasToolBar_ = false;
    bool toolTips_ = false;
    bool promptShown_ = false;
    bool modal_ = false;
    UINT menuPromptId_ = 0;
    UINT shownPromptId_ = 0;
};

}  // namespace BRReusable::MFCHelpers
