#pragma once
// The window of an HTML article: the article's text rewritten for the browser, a table of
// figure buttons for each figure (ids from 430, the pressed one drawn pressed) and a mark for
// each note; every "br:" link of the document is handled here. A figure button shows its
// figure in the image page of the other pane; hyperlinks and metalinks go to the feature.

#include <cstdint>
#include <memory>
#include <string>

#include "data/DbNode.h"
#include "html/article/ArticleHtml.h"
#include "html/article/HtmlWindowEventsSink.h"
#include "shell/urlpage/HtmlControl.h"

namespace kez {

class FeatureCommands;
class PageShowImage;

class HtmlArticleWnd : public HtmlControl {
public:
    HtmlArticleWnd(const RECT& rect, const DbNode& node, PageShowImage* imageShower,
                   FeatureCommands* commands);
    ~HtmlArticleWnd() override;

    // Creates the window, shows the first figure and loads the article.
    bool create(CWnd* parent, POINT scrollOrigin) override;
    void parentResized(int width, int height) override;

    std::string html() override;
    std::string initialHtml() override;
    bool onAppLink(const std::string& link) override;
    // Each completed document gets the sink that prepares it for printing.
    void onDocumentComplete(const std::string& url) override;

    // Prints the article through the browser without a dialog, the title as the header and the
    // page number in the footer; text only leaves the figures out. A failure of the browser's
    // print command is answered; without a document nothing is printed (E_FAIL).
    HRESULT printWithHeaderFooter(const std::string& title, bool textOnly);
    HtmlWindowEventsSink* printSink() const { return sink_.get(); }

    // Reads the node's notes again into the marks' map.
    void loadAnnotations();
    const ArticleAnnotationMap& annotations() const { return annotations_; }

    int pressedImageId() const { return pressedImageId_; }
    int imageButtonCount() const { return imageButtonCount_; }
    bool placingAnnotations() const { return placingAnnotations_; }
    // Presses the button with the id (any made, also past the command range), showing its
    // figure; an id no button has changes nothing.
    void selectImageButton(int id);
    // Scrolls the pressed button into view.
    void scrollToCurrentImage();

protected:
    BOOL OnImageButton(UINT id);
    void OnStartAnnotation();
    void OnEndAnnotation();
    DECLARE_MESSAGE_MAP()

private:
    void selectImageButton(int id, std::int32_t offset, int piece);
    void onImageLink(std::int32_t offset, const std::string& rest);
    void follow(std::int32_t offset, bool hyperlink);
    // A note mark clicked: edits the paragraph's note or makes one.
    void showAnnotation(int paragraph);
    void setPlacing(bool placing);

    bool placingAnnotations_ = false;
    int pressedImageId_ = 0;
    DbNode node_;
    std::string rewrittenHtml_;
    std::string builtHtml_;
    int imageButtonCount_ = 0;
    ArticleImageMap imageMap_;
    ArticleAnnotationMap annotations_;
    std::unique_ptr<HtmlWindowEventsSink> sink_;
    PageShowImage* imageShower_;
    FeatureCommands* commands_;
};

}  // namespace kez
