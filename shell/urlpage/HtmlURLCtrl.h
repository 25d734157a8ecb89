#pragma once
// The browser control of a URL dialog. Its start address (and the blank page before it) loads
// in the control; each later navigation is offered to its container first, which may take it
// away. Program links ("br:") are not answered here. Downloads, progress and completed documents
// after the start address go to the container. Right clicks show no menu.

#include <string>

#include "shell/urlpage/HtmlControl.h"

namespace kez {

// What a URL dialog's control tells the window around it.
class IHtmlURLCtrlContainer {
public:
    virtual ~IHtmlURLCtrlContainer() = default;
    // True takes the navigation away from the control.
    virtual bool beforeNavigate(const std::string& url) = 0;
    virtual void documentComplete() = 0;
    virtual void downloadBegin() = 0;
    virtual void downloadComplete() = 0;
    virtual void progressChange(long progress, long maximum) = 0;
};

class HtmlURLCtrl : public HtmlControl {
public:
    HtmlURLCtrl(const RECT& rect, int controlId, const std::string& startUrl,
                IHtmlURLCtrlContainer* container);

    // Loads the address as a start address: its navigation is not offered to the container.
    void showStartUrl(const std::string& url);
    // Whether the start address last given has completed.
    bool startNavigated() const { return startNavigated_; }
    void refreshPage() { refreshCompletely(); }
    // Prints the document as the browser shows it, with its title ("&b" when it has none) as
    // the header and the program's footer; false without a document or when printing failed.
    bool print();

    void onDocumentComplete(const std::string& url) override;
    bool onBeforeNavigate(const std::string& url, LONG flags, const std::string& targetFrame,
                          const std::vector<BYTE>& postData, const std::string& headers) override;
    void onDownloadBegin() override;
    void onDownloadComplete() override;
    void onProgressChange(LONG progress, LONG progressMax) override;
    void onUrlLoaded() override { startNavigated_ = true; }

private:
    IHtmlURLCtrlContainer* container_;
    bool startNavigated_ = false;
};

}  // namespace kez
