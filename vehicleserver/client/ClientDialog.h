#pragma once
// BRiShopClient's one window, dialog 102 "Brimolt rUvir Client": it creates a vehicle in the
// vehicle server (on this computer or a named one) and runs exchanges against the parts and
// repair servers registered under the AAIA key, each in its own modal dialog. At its end the
// vehicle's qualifiers are cleared and the vehicle is let go.

#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "vehicleserver/client/ExchangeServer.h"
#include "vehicleserver/client/ServerList.h"

namespace kez::client {

class CBRiShopClientDlg : public CDialog {
public:
    using ProviderInfo = client::ProviderInfo;

    // A dialog that closes on its own after `closeAfterMs` (0: only when the user closes it).
    explicit CBRiShopClientDlg(CWnd* parent = nullptr, unsigned closeAfterMs = 0);

    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, LPARAM lParam) override;
    void OnPaint() override;
    HCURSOR OnQueryDragIcon() override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnPartsServerChosen();
    void OnRepairServerChosen();
    void OnCreate();
    void OnPartsHtml();
    void OnPartsNavigation();
    void OnRepairHtml();
    void OnRepairNavigation();
    DECLARE_MESSAGE_MAP()

public:
    // The "Create" button.
    void createVehicle();
    // The four "Show" buttons: a parts or repair exchange, in the HTML dialog or not.
    void runExchange(bool parts, bool html);

    const std::vector<ProviderInfo>& partsServers() const { return partsServers_; }
    const std::vector<ProviderInfo>& repairServers() const { return repairServers_; }
    shop::IiSHOPVehicle* vehicle() const { return vehicle_.get(); }

private:
    void fillServerList(std::vector<ProviderInfo>& list, const char* kind, int listId, int hostId);
    void showHost(const std::vector<ProviderInfo>& list, int listId, int hostId);
    void showMessage(const std::string& text);
    std::string itemText(int id) const;

    std::vector<ProviderInfo> partsServers_;
    std::vector<ProviderInfo> repairServers_;
    ComPtr<shop::IiSHOPVehicle> vehicle_;
    std::string computerName_;
    HICON icon_ = nullptr;
    unsigned closeAfterMs_;
};

}  // namespace kez::client
