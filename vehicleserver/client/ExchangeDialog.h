#pragma once
// The dialogs of one exchange with a shop-system server. ExchangeDialog runs the user's actions
// (a failed call ends the dialog and the exchange reports it, except where a dialog shows the
// failure itself) and offers "View NavState..." and "Server Admin..."; NavigationDialog walks
// the server's navigation collections in list 1011 and the four collection edits;
// HtmlExchangeDialog shows the server's pages in a browser control.

#include <functional>
#include <optional>

#include "platform/browser/com/WebBrowser2.h"
#include "platform/framework/Dialog.h"
#include "vehicleserver/client/ExchangeServer.h"

namespace kez::client {

// The caption of the client's message boxes.
inline constexpr const char* kCaption = "BRiShopClient";

class ExchangeDialog : public CDialog {
public:
    ExchangeDialog(UINT templateId, ExchangeServer server, CWnd* parent);

    // The failure that ended the dialog, for the exchange to report.
    const std::optional<platform::com::ComError>& failure() const { return failure_; }
    // The exchange's server (the dialog holds no reference of its own).
    const ExchangeServer& server() const { return server_; }

    void OnViewNavState();
    void OnServerAdmin();
    DECLARE_MESSAGE_MAP()

protected:
    // Runs an action; a failed call ends the dialog with the failure.
    void act(const std::function<void()>& action);
    // Runs an action; a failed call shows the exchange's message and the dialog stays.
    bool actAndShow(const std::function<void()>& action);
    // "Error while using the Parts server...%s" or the repair server's text.
    void showFailure(const platform::com::ComError& error);

    ExchangeServer server_;

private:
    std::optional<platform::com::ComError> failure_;
};

class NavigationDialog : public ExchangeDialog {
public:
    using ExchangeDialog::ExchangeDialog;

    BOOL OnInitDialog() override;
    void OnNavigateForward();
    void OnBackup();
    void OnClearNavState();
    void OnChooseEntry();
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()

protected:
    // What else "Navigate Forward" does once the server navigated.
    virtual void afterNavigating() {}
    void showNavigationCollection(IiSHOPNavSet* collection);
    void navigateForward();
};

class HtmlExchangeDialog : public ExchangeDialog {
public:
    using ExchangeDialog::ExchangeDialog;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBack();
    void OnRefresh();
    void OnClearNavState();
    DECLARE_MESSAGE_MAP()

protected:
    CWebBrowser2 browser_;
};

// The server-admin dialog (130): what the server's admin object says, read as it opens.
class ServerAdminDialog : public CDialog {
public:
    ServerAdminDialog(IrOVEZIerverAdmin* admin, CWnd* parent);
    BOOL OnInitDialog() override;
    const std::optional<platform::com::ComError>& failure() const { return failure_; }

private:
    ComPtr<IrOVEZIerverAdmin> admin_;
    std::optional<platform::com::ComError> failure_;
};

// The navigation-state dialog (131): one line for each state of the server's collection.
class NavStateDialog : public CDialog {
public:
    NavStateDialog(IiSHOPNavStateSet* states, CWnd* parent);
    BOOL OnInitDialog() override;
    const std::optional<platform::com::ComError>& failure() const { return failure_; }

private:
    ComPtr<IiSHOPNavStateSet> states_;
    std::optional<platform::com::ComError> failure_;
};

// "Error while using the Parts server...<text>" (the repair server's for a repair exchange).
std::string exchangeFailureText(bool parts, const platform::com::ComError& error);

// The text of a navigation state's line: "%s %ld %s %15s %15s %s  ".
std::string navStateLine(IiSHOPNavItem* item);

}  // namespace kez::client
