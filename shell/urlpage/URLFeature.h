#pragma once
// The features that show an address in a hosted browser page rather than a data-base node, and
// the address source through which such a page reads and keeps its feature's addresses. The
// feature owns the address and its history for the life of the program; the page it shows is
// made again at every activation.

#include <string>
#include <vector>

#include "shell/features/Feature.h"

namespace kez {

class HtmlURLPage;

// The address source of a hosted browser page. The history is a list of addresses, newest last.
class IURLSource {
public:
    virtual ~IURLSource() = default;
    // The address to show.
    virtual std::string url() = 0;
    // The start address.
    virtual std::string homeUrl() = 0;
    virtual void setUrl(const std::string& url) = 0;
    // Drops the newest address while more than one is left; answers the newest address then
    // (empty for an empty history).
    virtual std::string back() = 0;
    virtual void clearHistory() = 0;
    // Whether the history holds exactly one address.
    virtual bool isAtStart() = 0;
    // Appends the address unless it repeats the newest one, compared without regard to case.
    virtual void pushUrl(const std::string& url) = 0;
};

// Commands an address feature enables while it is current.
enum URLFeatureCommand : UINT {
    kBrowserRefreshCommand = ID_PAGE_REFRESH,
    kBrowserStopCommand = ID_PAGE_STOP,
};

class URLFeature : public Feature, public IURLSource {
public:
    URLFeature(int type, UINT nameId, bool returnsToPrevious) : Feature(type, nameId, returnsToPrevious) {}

    // Feature
    FeatureEntry activate() override;
    void deactivate() override;
    bool canLeave() override;
    bool showsTitleBar() override { return false; }

    // The page the feature shows its address in (made in the right pane), or null.
    virtual HtmlURLPage* createMainPage() = 0;

    // IURLSource
    std::string url() override { return url_; }
    void setUrl(const std::string& url) override { url_ = url; }
    std::string back() override;
    void clearHistory() override { history_.clear(); }
    bool isAtStart() override { return history_.size() == 1; }
    void pushUrl(const std::string& url) override;

    const std::vector<std::string>& history() const { return history_; }
    // The page shown since the last activation (not owned), or null.
    HtmlURLPage* page() const { return page_; }

private:
    std::string url_;
    HtmlURLPage* page_ = nullptr;
    std::vector<std::string> history_;
};

// Shows one local file (or any single address) in a local-HTML page (page type 22).
class LocalHTMLFeature : public URLFeature {
public:
    static constexpr const char* kNoFile = "about:blank";

    explicit LocalHTMLFeature(int type = kLocalHtmlFeature, UINT nameId = 0)
        : URLFeature(type, nameId, true)
    {
    }

    HtmlURLPage* createMainPage() override;
    std::string url() override { return homeUrl(); }
    std::string homeUrl() override { return fileName_; }
    void setFileName(const std::string& fileName) { fileName_ = fileName; }

private:
    std::string fileName_ = kNoFile;
};

}  // namespace kez
