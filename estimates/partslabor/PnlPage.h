#pragma once
// The parts-and-labor page (page type 7): the node whose parts and labor operations are listed,
// its groups read as trees (parts, third and labor group for a component; the node itself
// otherwise), one PnlWnd that lists them, the print choices by what the second pane shows and
// the developer text of the trees and the list.

#include <memory>
#include <string>

#include "shell/features/Page.h"

namespace kez {

class PnlNode;
class PnlWnd;

class PnlPage : public DbPage {
public:
    // Indentation of the developer text stops at this depth.
    static constexpr int kDeepestIndent = 20;

    PnlPage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~PnlPage() override;

    // Reads the trees and makes the list window; a node without children shows nothing.
    void setNode(const DbNode& node) override;
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override;
    bool canLeave() override;
    bool handleKey(UINT virtualKey) override;
    // The list window first, then the page's route.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    PnlWnd* window() const { return window_; }
    const PnlNode* partsTree() const { return parts_.get(); }
    const PnlNode* laborTree() const { return labor_.get(); }
    const PnlNode* thirdTree() const { return third_.get(); }
    // The developer text: the node's path, the trees and the list window's text.
    std::string debugText() const;
    // The list printed as it is laid out on the printer.
    void printList(PrinterManager& printer, const std::string& title);

protected:
    BOOL OnDebugText(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void deleteTrees();
    static void dumpNode(std::string& out, const PnlNode* tree, int depth);

    std::unique_ptr<PnlNode> parts_;
    std::unique_ptr<PnlNode> labor_;
    std::unique_ptr<PnlNode> third_;
    PnlWnd* window_ = nullptr;  // owned by the view
};

// Makes the factory build parts-and-labor pages, and the application run their display options
// and report a read-only estimate to the items of HTML pages.
void registerPnlPage();

}  // namespace kez
