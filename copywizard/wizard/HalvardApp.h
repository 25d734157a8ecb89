#pragma once
// Halvard, the data-disc copy wizard: the application object that holds the wizard's shared
// state and runs the wizard, and the property sheet of its seven pages.
//
// The application makes "kez.ini" of the installation folder its profile and the installation
// folder the working folder, runs the sheet modally and restores the former profile when the
// sheet closes. Help is HTML help: the program file's path with ".CHM".

#include <memory>
#include <string>
#include <vector>

#include "copywizard/WizardState.h"
#include "copywizard/wizard/ActionPage.h"
#include "copywizard/wizard/DiscPages.h"
#include "copywizard/wizard/DrivePages.h"
#include "copywizard/wizard/IntroPage.h"
#include "platform/framework/PropertySheet.h"
#include "platform/framework/WinApp.h"

namespace kez {

// How the program runs: on screen until the user closes it, or closed by itself after a time
// (off-screen, the first idle moment when no time is given) with the shown page photographed.
struct HalvardRunOptions {
    int quitAfterSeconds = 0;
    bool closeWhenIdle = false;
};

// The installation folder that the registry names; empty after showing why it cannot be read
// (`error` receives that text).
std::string readInstallPath(std::string* error = nullptr);

class CHalvardDlg : public CPropertySheet {
public:
    enum PageIndex { kIntro, kDiscs, kInstalled, kDevices, kMapping, kSummary, kAction };

    CHalvardDlg();

    BOOL OnInitDialog() override;
    // Makes the summary the shown page (after the network-data dialog).
    void showSummaryPage();

    IntroPage introPage;
    AvailableDiscsPage availableDiscsPage;
    InstalledDiscsPage installedDiscsPage;
    AvailableDevicesPage availableDevicesPage;
    MappingPage mappingPage;
    SummaryPage summaryPage;
    ActionPage actionPage;

protected:
    void OnPaint() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    HCURSOR OnQueryDragIcon() override;
    LRESULT OnQueryCancelAutoPlay(WPARAM, LPARAM);
    LRESULT OnKickIdle(WPARAM, LPARAM);
    // Writes the screenshot that --screenshot asked for, once.
    void photograph();
    HICON icon_ = nullptr;
    bool photographed_ = false;
    DECLARE_MESSAGE_MAP()
};

class CHalvardApp : public CWinApp {
public:
    CHalvardApp();
    ~CHalvardApp() override;

    // Runs the whole wizard; FALSE, so the program ends when the wizard closes.
    BOOL InitInstance() override;

    WizardState& state() { return *state_; }
    InstalledDiscs& getInstalledDiscs() { return state_->getInstalledDiscs(); }
    AvailableDiscs& getAvailableDiscs() { return state_->getAvailableDiscs(); }
    AvailableDevices& getAvailableDevices() { return state_->getAvailableDevices(); }
    CopyPlan& getCopyPlan() { return state_->getCopyPlan(); }
    void getNetworkDataFolders(std::vector<std::string>& folders) const
    {
        state_->getNetworkDataFolders(folders);
    }
    void setNetworkDataFolders(const std::vector<std::string>& folders)
    {
        state_->setNetworkDataFolders(folders);
    }
    bool networkMode() const;

    // The installation folder read at start-up, and why it could not be read.
    const std::string& installFolder() const { return installFolder_; }
    const std::string& installError() const { return installError_; }
    // What the sheet answered (ID_WIZFINISH or IDCANCEL).
    INT_PTR result() const { return result_; }
    CHalvardDlg* sheet() const { return sheet_; }
    void setRunOptions(const HalvardRunOptions& options) { options_ = options; }
    const HalvardRunOptions& runOptions() const { return options_; }

private:
    std::unique_ptr<WizardState> state_;
    std::string installFolder_;
    std::string installError_;
    INT_PTR result_ = IDCANCEL;
    CHalvardDlg* sheet_ = nullptr;
    HalvardRunOptions options_;
};

// The one application object.
CHalvardApp& halvardApp();

}  // namespace kez
