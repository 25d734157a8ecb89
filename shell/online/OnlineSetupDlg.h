#pragma once
// The online set-up dialog (command 5996): which provider serves the online page. The third
// provider is offered in the main edition only. OK stores the choice in the settings file.
//
// The Internet-provider dialog (command 40001): one option, kept as bit 4 of "Options" /
// "ISPprovider", which only this dialog reads and writes.

#include <memory>
#include <string>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/urlpage/OnlineSettings.h"

namespace kez {

class OnlineSetupDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ONLINE_SETUP;

    explicit OnlineSetupDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    // Copies the choice into the settings and writes them.
    void storeSettings();

    int choice = 0;
    std::string firstCaption;
    std::string secondCaption;
    std::string fleetCaption;

private:
    CButton fleetButton_;
    std::unique_ptr<OnlineSettings> settings_;
};

class IspDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_ISP;
    // The bit of "ISPprovider" the option sets.
    static constexpr int kOptionBit = 4;

    explicit IspDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    int ticked = 0;

protected:
    void OnHelp();
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
