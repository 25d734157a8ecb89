#pragma once
// The page of an HTML article (page type 19): its one control is the article's window. It shows
// figures in the image page of the other pane, tells the image window how many figure buttons
// there are and which is pressed, steps through them, prints the article through the browser
// or its figures, and offers the developer's article dump (commands 210 to 212).

#include <cstdint>
#include <string>

#include "shell/debug/DebugDialogs.h"
#include "shell/features/Page.h"

namespace kez {

class HtmlArticleWnd;

class HtmlArticlePage : public DbPage, public PageShowImage, public ImageOwner {
public:
    HtmlArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation);
    ~HtmlArticlePage() override;

    void setNode(const DbNode& node) override;
    void reset() override;
    int helpId() const override;
    bool handleKey(UINT virtualKey) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    void printHtml(PrinterManager* printer, const std::string& title, int mode) override;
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

    HtmlArticleWnd* window() const { return window_; }

protected:
    BOOL OnDebugArticle(UINT id);
    BOOL OnDebugText(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    std::string debugText(UINT choice) const;
    void stepTo(int id);

    HtmlArticleWnd* window_ = nullptr;
    ArticleDebugDialog debugDialog_;
};

// Makes the page factory build this page for page type 19 and the printer manager print trees
// of HTML articles through the browser.
void registerHtmlArticlePage();

}  // namespace kez
