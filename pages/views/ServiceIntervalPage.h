#pragma once
// The maintenance service-interval page (page type 16): the service intervals under a node in
// one ServiceIntervalWnd, titled with the component, the node's parent and the node. Print and
// the developer dump (210) go to the window.

#include <string>

#include "shell/features/Page.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

class ServiceIntervalWnd;

class ServiceIntervalPage : public DbPage {
public:
    static constexpr int kHelpId = IDH_SERVICE_INTERVAL_PAGE;

    ServiceIntervalPage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~ServiceIntervalPage() override;

    // Commands go to the window first.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A node without children shows only the title.
    void setNode(const DbNode& node) override;
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override { return kHelpId; }

    ServiceIntervalWnd* window() const { return window_; }
    // The page's title: the feature's component (when there is one), the node's parent and the
    // node.
    std::string title(const DbNode& node) const;
    // The developer dump's text: the intervals' fields, then the window's text and items.
    std::string dumpNodes();

protected:
    BOOL OnDebugDumpCommand(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    ServiceIntervalWnd* window_ = nullptr;  // owned by the view
};

// Makes the factory build service-interval pages.
void registerServiceIntervalPage();

}  // namespace kez
