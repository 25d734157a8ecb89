#pragma once
// The main window of Kez: a single-document frame holding the tool bar, the title bar and the
// status bar around the view or the splitter panes. It restores and saves its placement,
// creates its bars from fixed tables, enables and hides commands on menu and tool bar, shows the
// current vehicle and progress in the status bar, flashes until activated, reacts to the
// registered data-location messages, refuses to close while work would be lost, and keeps the
// named bitmaps coloured for the current colour scheme.

#include <array>
#include <string>

#include "platform/framework/Frame.h"
#include "shell/frame/AToolBar.h"
#include "shell/frame/TitleBar.h"
#include "reusable/windows/StatusBarEx.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/MainMenuCommands.h"

namespace kez {

// One button of the tool bar: a command (0 for a separator) and whether it starts enabled.
struct ToolBarButton {
    UINT command;
    bool initiallyEnabled;
};

inline constexpr int kToolBarButtons = 30;
const std::array<ToolBarButton, kToolBarButtons>& toolBarTable();

inline constexpr UINT kTitleBarId = IDW_TITLE_BAR;
inline constexpr UINT kFlashTimer = 1;
inline constexpr UINT kFlashIntervalMs = 500;
inline constexpr UINT kQuitTimer = 2;
// Command 350 never shows on the menu.
inline constexpr UINT kHiddenMenuCommand = ID_ARTICLES;
inline constexpr UINT kCalculatorCommand = ID_CONVERSION_CALCULATOR;
inline constexpr UINT kDeleteCalculatorMessage = 0x9236;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    // Enables or greys each command of a list ending in 0 on the menu; on the tool bar a
    // disabled command's button becomes an invisible separator, an enabled one a button with
    // its own picture again.
    void enableCommands(const UINT* ids, BOOL enable);
    bool isCommandEnabled(UINT id) const;
    // The text of status pane 1 to 4 (null empties it), repainted at once.
    void setStatusText(const char* text, int pane);
    bool beginProgress(int lower, int upper, const std::string& text);
    void setProgressRange(int lower, int upper);
    void setProgressPos(int position);
    void endProgress();

    // The main window's own font: a window-font entry of a size and flags; 0 keeps the font.
    void setTitleFont(int entry, int value, bool recalc);
    TitleBar& titleBar() { return titleBar_; }
    AToolBar& toolBar() { return toolBar_; }
    BRReusable::MFCHelpers::StatusBarEx& statusBar() { return statusBar_; }
    void setTitleCaption(const char* text);
    void setTitleSideText(int side, const char* text);
    void setTitleSplit(int x);
    void setTitleHighlight(COLORREF background);
    void setTitleBitmap(const char* name);
    std::string titleCaption() const;
    // Shows or hides the title bar (the current feature decides).
    void showTitleBar(bool show);

    void startFlashing();
    bool isFlashing() const { return flashTimer_ != 0; }
    void openConversionCalculator();
    // Closes the window after this many seconds without input (0: never).
    void setQuitAfter(int seconds);

    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void GetMessageString(UINT id, CString& message) const override;

    // The registered messages of the data locations.
    static UINT devicesChangedMessage();
    static UINT resetMessage();

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnDestroy() override;
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    void OnActivateApp(BOOL active, DWORD threadId) override;
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaletteChanged(CWnd* focusWnd) override;
    void OnSysColorChange() override;
    void OnFontsChanged();
    void OnUpdatePaneCommand(CCmdUI* cmdUI);
    void OnCalculator();
    LRESULT OnDevicesChanged(WPARAM, LPARAM);
    LRESULT OnReset(WPARAM, LPARAM);
    LRESULT OnDeleteCalculator(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    int buttonIndex(UINT id) const;
    void devicesChanged(bool tell);

    BRReusable::MFCHelpers::StatusBarEx statusBar_;
    AToolBar toolBar_;
    TitleBar titleBar_;
    int fontEntry_ = 0;
    int fontValue_ = 0;
    HFONT font_ = nullptr;
    UINT_PTR flashTimer_ = 0;
    std::array<bool, kToolBarButtons> enabled_{};
    int quitAfterSeconds_ = 0;
};

// The main window as the main frame, or null.
CMainFrame* mainFrame();

// Whether the registered web browser is version 4 or later (only the version text's first
// character counts).
bool browserIsCurrent();

}  // namespace kez
