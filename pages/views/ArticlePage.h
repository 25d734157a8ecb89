#pragma once
// The article page (page type 9): an article node's ArticleWnd in the pane, its figures shown
// in the other pane's image page, the image page's questions about the figures answered, the
// help topic by the information type, and the developer dialog of the raw text and the laid-out
// items.

#include <memory>
#include <string>

#include "shell/debug/DebugDialogs.h"
#include "shell/features/Page.h"

namespace kez {

class ArticleWnd;

class ArticlePage : public DbPage, public PageShowImage, public ImageOwner {
public:
    ArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~ArticlePage() override;

    // Makes the article's window; without images the first pane fills the window.
    void setNode(const DbNode& node) override;
    void reset() override;
    int helpId() const override;
    bool handleKey(UINT virtualKey) override;
    // The window first (notes and figure buttons), then the page's route.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    int figureCount() const override;
    void printWithFigures(PrinterManager* printer, const std::string& title) override;

    // PageShowImage
    void selectImage(const std::string& key, int piece) override;
    void showImagePage(std::int32_t imageOffset, int piece) override;
    // ImageOwner
    int imageCount() override { return figureCount(); }
    void previousImage() override;
    void nextImage() override;
    int currentImageId() override;
    void printImages(PrinterManager* printer, const std::string& title) override;

    ArticleWnd* window() const { return window_; }
    // The developer dialog's text for choice 211 (raw text) or 212 (laid-out items).
    std::string debugText(UINT choice) const;

protected:
    // A page of another type that shows its node in an article window of its own.
    ArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation, int pageType);
    // Adds the window to the view; a window whose layout failed (reported) is dropped and the
    // page stays empty.
    void showWindow(ArticleWnd* window);

    BOOL OnDeveloperDialog(UINT id);
    BOOL OnDeveloperChoice(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    void sendFigureCommand(int id);

    ArticleWnd* window_ = nullptr;  // owned by the view
    ArticleDebugDialog debugDialog_;
};

// Makes the factory build article pages.
void registerArticlePage();

}  // namespace kez
