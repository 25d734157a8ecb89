#pragma once
// The page that shows an address of its feature in a browser window (HtmlURLWnd) filling the
// view. The feature hands over its address source with showSource; the page forwards the
// window's history operations to it. Commands reach the window first (Back through the
// address history), then the feature and the page's own handlers, as on every page.

#include <memory>

#include "shell/debug/DebugDialogs.h"
#include "shell/features/Page.h"
#include "shell/urlpage/HtmlURLWnd.h"

namespace kez {

class IURLSource;

class HtmlURLPage : public Page, public IHtmlURLWndOwner {
public:
    HtmlURLPage(GuiView* view, Feature* feature, int pageType) : Page(view, feature, pageType) {}

    // Keeps the source and shows its address in a new browser window.
    virtual void showSource(IURLSource* source);
    // Whether the window keeps the links of its site inside; a local page keeps only its file.
    virtual bool keepsHttpLinksInside() const { return true; }

    // Deletes the view's controls with the window.
    void reset() override;
    // The window prints its page as the browser shows it; the program's title is not used.
    void print(PrinterManager* printer, const std::string& title) override;
    // IDH_PARTNER_PAGE on the partner feature, IDH_ONLINE_PAGE on the online feature, else
    // IDH_DEFAULT_PAGE.
    int helpId() const override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // IHtmlURLWndOwner: the source's operations; without a source the address is "about:blank".
    void setUrl(const std::string& url) override;
    std::string homeUrl() override;
    std::string url() override;
    std::string back() override;
    void clearHistory() override;
    bool isAtHistoryStart() override;
    void pushHistory(const std::string& url) override;

    IURLSource* source() const { return source_; }
    // The text of the debug view: the address, then the page's HTML.
    std::string debugText();
    // The window, owned by the view; null before showSource and after reset.
    HtmlURLWnd* window() const { return window_; }

protected:
    BOOL OnDebugView(UINT id);
    BOOL OnDebugChoice(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    IURLSource* source_ = nullptr;
    HtmlURLWnd* window_ = nullptr;
    std::unique_ptr<DebugDlg> debugDialog_;
};

// The local-HTML page (page type 22) of the local-HTML and partner features.
class LocalHTMLPage : public HtmlURLPage {
public:
    LocalHTMLPage(GuiView* view, Feature* feature) : HtmlURLPage(view, feature, kLocalHtmlPageType) {}
    bool keepsHttpLinksInside() const override { return false; }
};

// Makes the page factory build local-HTML pages.
void registerLocalHtmlPage();

}  // namespace kez
