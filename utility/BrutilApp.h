#pragma once
// BRUTIL, the maintenance utility: the application object with its start-up and the
// single-instance rule it shares with Kez, the empty document, the frame with its command
// table and status bar, the view that shows the logo, and the About box.

#include <string>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/Document.h"
#include "platform/framework/Frame.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/os/GlobalMemory.h"
#include "utility/DataBackup.h"
#include "utility/UtilityFolders.h"

namespace kez {

// How a run ends without a user: headless runs close once the window is painted, unless a
// time on screen is given.
struct BrutilRunOptions {
    int quitAfterSeconds = 0;
    bool closeWhenIdle = false;
};

class CBrutilApp : public CWinApp {
public:
    CBrutilApp();

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;

    // Non-zero when BRUTIL must not run: another program holds the single-instance mutex.
    int checkSingleInstance();

    const UtilityFolders& folders() const { return folders_; }
    bool installed() const { return installed_ != 0; }
    void setRunOptions(const BrutilRunOptions& options) { runOptions_ = options; }
    const BrutilRunOptions& runOptions() const { return runOptions_; }

    void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    std::string settingsPath_;
    UtilityFolders folders_;
    int installed_ = 0;
    int win32s_ = 0;
    HANDLE mutex_ = nullptr;
    BrutilRunOptions runOptions_;
};

CBrutilApp* brutilApp();

class CBrutilDoc : public CDocument {
    DECLARE_DYNCREATE(CBrutilDoc)
public:
    void Serialize(CArchive&) override {}
};

// The logo in the lower right corner of a white client area.
class CBrutilView : public CView {
    DECLARE_DYNCREATE(CBrutilView)
public:
    CBrutilView();
    ~CBrutilView() override;
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    bool hasLogo() const { return dib_ != nullptr; }
    DECLARE_MESSAGE_MAP()

private:
    HGLOBAL dib_ = nullptr;
    HPALETTE palette_ = nullptr;
    HBRUSH white_ = nullptr;
    RECT paintRect_{};
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

    void OnBackupAnnotations();
    void OnRestoreAnnotations();
    void OnBackupIni();
    void OnRestoreIni();
    void OnBackupEstimates();
    void OnRestoreEstimates();
    void OnInvertedImagePrinting();
    void OnClearCacheDirectories();
    void OnCustomerUsageLogging();
    void OnEstimateLockManagement();
    void OnMergeEstimateData();
    void OnUpdateInstalledOnly(CCmdUI* cmdUI);

    CStatusBar& statusBar() { return statusBar_; }
    DECLARE_MESSAGE_MAP()

private:
    DataBackup backup();
    CStatusBar statusBar_;
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};

}  // namespace kez
