#pragma once
// The dialogs of a repair exchange: RepairDisplayDialog (134) walks the repair server's
// navigation and lists the maintenance data of the current selection (or the parent firm's
// specification data when there is none); RepairDisplayHTMLDialog (132) shows its pages.

#include "vehicleserver/client/ExchangeDialog.h"

namespace kez::client {

class RepairDisplayDialog : public NavigationDialog {
public:
    RepairDisplayDialog(IiSHOPRepairServer* server, CWnd* parent = nullptr);

    void OnViewData();
    DECLARE_MESSAGE_MAP()

private:
    void viewData();
};

class RepairDisplayHTMLDialog : public HtmlExchangeDialog {
public:
    RepairDisplayHTMLDialog(IiSHOPRepairServer* server, CWnd* parent = nullptr);
};

}  // namespace kez::client
