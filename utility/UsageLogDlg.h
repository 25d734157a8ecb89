#pragma once
// "Logging Configuration": switches the main program's usage log on or off, sets its two
// limits in section "Logging" of the settings file, clears old logs and copies the logs to the
// floppy drive A:. The dialog opens in its compact size; a copy shows its lower part with the
// file being copied and the progress.

#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "utility/UsageLogs.h"

namespace kez {

class CUsageLogDlg : public CDialog, private FloppyBackupUser {
public:
    static constexpr int kMinDiskSpace = 300, kMaxDiskSpace = 25000;
    static constexpr int kMinDays = 1, kMaxDays = 365;

    CUsageLogDlg(std::string installation, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBackup();
    void OnClear();
    void OnDestroy() override;

    void loadSettings();
    bool saveSettings();
    // True when every folder of the path exists or was made; tells the first that could not be.
    bool createFolderPath(const std::string& path);
    DECLARE_MESSAGE_MAP()

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool retryWithoutFloppy() override;
    void tell(const std::string& text, bool icon) override;
    bool askForNewDisc(const std::string& prompt) override;
    void progress(const std::string& from, const std::string& to, int percent) override;
    void starting() override;
    int show(const std::string& text, UINT type);

    std::string installation_;
    CProgressCtrl progress_;
    CSpinButtonCtrl daysSpin_;
    CSpinButtonCtrl spaceSpin_;
    int active_ = 0;
    int maxDays_ = 100;
    CString logFolder_;
    int maxSpace_ = 300;
    CString from_;
    CString to_;
    RECT fullRect_{};
    RECT compactRect_{};
};

}  // namespace kez
