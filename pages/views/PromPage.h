#pragma once
// The PROM page (page type 15): the calibration parts below a node in the PROM list window,
// under a two-line column heading bar beneath the title bar. The navigation commands first
// drop a selected part's chain; the developer dump (210) lists the parts' fields.

#include <memory>
#include <string>

#include "pages/CommandString.h"
#include "shell/features/Page.h"
#include "shell/frame/GuiBar.h"

namespace kez {

class GdiFont;
class LayoutContext;
class PromWnd;

// The column headings of the PROM list, drawn from a command string.
class HeadingBar : public GuiBar {
public:
    HeadingBar();
    ~HeadingBar() override;

    // Creates the bar as wide as the view, two lines high, and lays the heading out.
    bool create(CWnd* view, CCmdTarget* owner);
    const std::string& heading() const { return heading_; }

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string heading_;
    std::unique_ptr<GdiFont> fonts_;
    std::unique_ptr<LayoutContext> device_;
    std::unique_ptr<CommandString> layout_;
};

class PromPage : public DbPage {
public:
    PromPage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~PromPage() override;

    // The navigation commands reach the window before the feature.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void setNode(const DbNode& node) override;
    void reset() override;
    void print(PrinterManager* printer, const std::string& title) override;
    int helpId() const override;

    PromWnd* window() const { return window_; }
    HeadingBar* headingBar() const { return headingBar_.get(); }
    // The developer dump's text: the parts' fields, then the window's text and items.
    std::string dumpNodes();

protected:
    BOOL OnDebugDumpCommand(UINT id);
    void onFontChanged();
    void onViewHidden();
    DECLARE_MESSAGE_MAP()

private:
    void makeHeadingBar();

    std::unique_ptr<HeadingBar> headingBar_;
    PromWnd* window_ = nullptr;  // owned by the view
};

// Makes the factory build PROM pages.
void registerPromPage();

}  // namespace kez
