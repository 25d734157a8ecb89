#pragma once
// The popup of a URL window: a URL dialog (HtmlURLDlg) that shows a page of the window's own
// site beside it. The start address and one given later with showUrl load in the popup; every
// link followed in it goes back to the window that opened it, which then draws attention to the
// main window. Its placement is kept as a URL dialog's ("URLDlg" by default); the first time it
// covers its parent, moved by a scroll bar's width and a caption's height. Without an opener the
// links followed in it load in it.

#include <string>

#include "shell/urlpage/HtmlURLDlg.h"

namespace kez {

// A window that shows an address another window hands it.
class IRemoteNavigatable {
public:
    virtual ~IRemoteNavigatable() = default;
    virtual void navigateTo(const std::string& url) = 0;
};

class HtmlImageDlg : public HtmlURLDlg {
public:
    HtmlImageDlg(const std::string& url, CWnd* parent, IHtmlURLDlgOwner* owner,
                 IRemoteNavigatable* opener, std::string name = {});

    // Loads the address in the popup as its new start address.
    void showUrl(const std::string& url) { control().showStartUrl(url); }

    // IHtmlURLCtrlContainer: a link followed in the popup goes to the opener.
    bool beforeNavigate(const std::string& url) override;

protected:
    void restorePlacement() override;

private:
    IRemoteNavigatable* opener_;
};

}  // namespace kez
