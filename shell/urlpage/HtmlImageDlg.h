#pragma once
// The popup of a URL window: a modeless dialog (template 128, the browser in the place of its
// placeholder 955, growing with the dialog) that shows a page of the window's own site beside
// it. The start address and one given later with showUrl load in the popup; every link followed
// in it goes back to the window that opened it, which then draws attention to the main window.
// Its placement is kept under "WindowPlacement" with the dialog's name ("URLDlg" by default);
// the first time it covers its opener, moved by a scroll bar's width and a caption's height.
// When its window goes, it tells its owner, which deletes it later. Without an opener the links
// followed in it load in it.

#include <memory>
#include <string>

#include "platform/browser/BrowserWindow.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/urlpage/HtmlURLDlg.h"

namespace kez {

// A window that shows an address another window hands it.
class IRemoteNavigatable {
public:
    virtual ~IRemoteNavigatable() = default;
    virtual void navigateTo(const std::string& url) = 0;
};

class HtmlImageDlg : public CDialog, private platform::browser::BrowserEvents {
public:
    static constexpr UINT kTemplate = IDD_URL_DIALOG;
    static constexpr const char* kDefaultName = "URLDlg";

    HtmlImageDlg(std::string url, CWnd* parent, IHtmlURLDlgOwner* owner, IRemoteNavigatable* opener,
                 std::string name = {});
    ~HtmlImageDlg() override;

    // Makes the modeless window (the desktop its parent); false when it cannot be made.
    bool createWindow();
    void showUrl(const std::string& url);
    platform::browser::BrowserWindow* browserWindow() const { return browser_.get(); }
    // Whether the address last given has completed.
    bool startNavigated() const { return startNavigated_; }

    BOOL OnInitDialog() override;

protected:
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    void beforeNavigate(platform::browser::Frame& frame,
                        const platform::browser::NavigationRequest& request, bool& cancel) override;
    void documentComplete(platform::browser::Frame& frame, const std::string& url) override;
    void restorePlacement();

    std::string url_;
    CWnd* parent_;
    IHtmlURLDlgOwner* owner_;
    IRemoteNavigatable* opener_;
    std::string name_;
    std::unique_ptr<platform::browser::BrowserWindow> browser_;
    bool startNavigated_ = false;
};

}  // namespace kez
