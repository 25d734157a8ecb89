/*
 * Turns an article's text into HTML for the browser control and answers the links clicked in it.
 * initialHtml() rewrites the text once, and html() adds the figure buttons and note marks to a
 * copy of it, so a change of pressed button, notes or placing mode shows after a reload. Clicked
 * links arrive in onAppLink(), which sends them on to a figure, a link target or a note. The image
 * map that html() fills is shared with the print sink, which is made anew when a document
 * completes.
 */
#include "html/article/HtmlArticleWnd.h"

#include <algorithm>

#include <boost/regex.hpp>

#include "data/NodePath.h"
#include "html/article/HtmlPrintWnd.h"
#include "platform/com/Bstr.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/AnnotationResources.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Page.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {


const boost::regex kFirstImage(R"(br:(\d+).image.offset)", boost::regex::icase);
// Not anchored at the start: in "br:1234.image.offset%piece=0%ID=430" it takes 1234 and "image",
// and what follows the match is left for kButtonRest.
const boost::regex kAppLink(R"((\d+)\.(image|meta|hyper)\.offset)");
// The minus sign is allowed because loadAnnotations() gives negative keys to notes without a place
// in the text.
const boost::regex kNoteLink(R"(show_anno\((-?\d+)\))");
const boost::regex kButtonRest(R"(^%piece=(\d+)%ID=(\d+))");

// The limit of ten characters keeps std::stoll within its range, and the second check then refuses
// numbers such as 2147483648. On false, value is left as it was.
bool toInt(const std::string& digits, std::int32_t& value)
{
    if (digits.empty() || digits.size() > 10)
        return false;
    long long n = std::stoll(digits);
    if (n > INT32_MAX || n < INT32_MIN)
        return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlArticleWnd, HtmlControl)
    ON_COMMAND_EX_RANGE(kFirstImageButtonId, kLastImageButtonId, OnImageButton)
    ON_COMMAND(ID_START_PLACING_ANNOTATION, OnStartAnnotation)
    ON_COMMAND(ID_END_PLACING_ANNOTATION, OnEndAnnotation)
END_MESSAGE_MAP()

HtmlArticleWnd::HtmlArticleWnd(const RECT& rect, const DbNode& node, PageShowImage* imageShower,
                               FeatureCommands* commands)
    : HtmlControl(rect, kNoControlId, nullptr),
      node_(node),
      imageShower_(imageShower),
      commands_(commands)
{
    setContextMenuToWindow(true);
    setNoBorder(true);
}

HtmlArticleWnd::~HtmlArticleWnd()
{
    // A window closed in the middle of placing notes would otherwise leave the place dialog open
    // and the tool bar in its placing state.
    if (placingAnnotations_) {
        if (AnnotationDialogs* annotations = annotationDialogs())
            annotations->closeAnnotationPlaceDialog();
        enableToolBarForPlacing(false);
    }
    sink_.reset();
}

void HtmlArticleWnd::onDocumentComplete(const std::string& url)
{
    // The old sink is tied to the previous document, so it goes even when no new one can be made.
    // The new one gets a pointer to imageMap_, which html() refills in place.
    sink_.reset();
    platform::com::ComPtr<IHTMLDocument2> document;
    platform::com::ComPtr<IHTMLWindow2> window;
    if (getDocument(document) && SUCCEEDED(document->get_parentWindow(window.out())) && window) {
        sink_ = std::make_unique<HtmlWindowEventsSink>(&imageMap_, document.get());
        if (!sink_->advise(window.get()))
            sink_.reset();
    }
    HtmlControl::onDocumentComplete(url);
}

HRESULT HtmlArticleWnd::printWithHeaderFooter(const std::string& title, bool textOnly)
{
    platform::com::ComPtr<IHTMLDocument2> document;
    if (!getDocument(document))
        return E_FAIL;
    // Without a sink (its connection failed) the document prints as shown.
    if (sink_)
        sink_->setTextOnly(textOnly);
    // Qualified because this member function hides the free function of the same name.
    return kez::printWithHeaderFooter(document.get(), title);
}

bool HtmlArticleWnd::create(CWnd* parent, POINT scrollOrigin)
{
    if (!HtmlControl::create(parent, scrollOrigin))
        return false;
    if (!node_.empty() && node_.imageCount() != 0) {
        // The first button counts as pressed from here on. Its figure is found in the article's
        // own text and shown as piece 0, without the search through built HTML and the reload that
        // selectImageButton() would bring.
        pressedImageId_ = kFirstImageButtonId;
        const std::string text = node_.text();
        boost::smatch match;
        std::int32_t offset = 0;
        if (boost::regex_search(text, match, kFirstImage) && toInt(match[1].str(), offset) &&
            imageShower_)
            imageShower_->showImagePage(offset, 0);
    }
    loadAnnotations();
    return true;
}

void HtmlArticleWnd::parentResized(int width, int height) { fitToView(width, height); }

std::string HtmlArticleWnd::initialHtml()
{
    std::string text = node_.empty() ? std::string() : node_.text();
    rewriteStyleSheets(text);
    rewriteHyperlinks(text, node_);
    rewriteMetalinks(text, node_);
    // Kept without buttons or marks, so that later calls of html() start from it and need not read
    // and rewrite the node's text again.
    rewrittenHtml_ = std::move(text);
    return html();
}

std::string HtmlArticleWnd::html()
{
    // Works on a copy, since buttons and marks added to rewrittenHtml_ itself would pile up with
    // each reload. The map is emptied so that it holds the figures of this build alone.
    std::string copy = rewrittenHtml_;
    imageMap_.clear();
    imageButtonCount_ = buildImageTables(copy, node_, pressedImageId_, imageMap_);
    addAnnotationButtons(copy, annotations_, placingAnnotations_);
    // selectImageButton() searches this text for the figure that belongs to a button id.
    builtHtml_ = copy;
    return copy;
}

bool HtmlArticleWnd::onAppLink(const std::string& link)
{
    boost::smatch match;
    if (boost::regex_search(link, match, kAppLink)) {
        std::int32_t offset = 0;
        // A number out of range still counts as handled, so the link does not go on to the base
        // class.
        if (!toInt(match[1].str(), offset))
            return true;
        const std::string kind = match[2].str();
        if (kind == "image")
            onImageLink(offset, std::string(match[0].second, link.cend()));
        else
            follow(offset, kind == "hyper");
        return true;
    }
    if (boost::regex_search(link, match, kNoteLink)) {
        std::int32_t paragraph = 0;
        if (toInt(match[1].str(), paragraph))
            showAnnotation(paragraph);
        return true;
    }
    return HtmlControl::onAppLink(link);
}

// The rest must begin with the piece and the button id, as in "%piece=2%ID=431"; an image link
// without them does nothing.
void HtmlArticleWnd::onImageLink(std::int32_t offset, const std::string& rest)
{
    boost::smatch match;
    std::int32_t piece = 0, id = 0;
    if (!boost::regex_search(rest, match, kButtonRest) || !toInt(match[1].str(), piece) ||
        !toInt(match[2].str(), id))
        return;
    selectImageButton(id, offset, piece);
}

void HtmlArticleWnd::follow(std::int32_t offset, bool hyperlink)
{
    if (node_.empty() || !commands_)
        return;
    DbNode target =
        linkTarget(node_, offset, hyperlink ? LinkKind::Hyperlink : LinkKind::Metalink);
    if (!target.empty())  // none for this vehicle: nothing to follow
        commands_->followLink(target);
}

BOOL HtmlArticleWnd::OnImageButton(UINT id)
{
    PaneViews* panes = paneViews();
    if (static_cast<int>(id) == pressedImageId_ && (!panes || panes->maximizedPane() == 0))
        return TRUE;
    selectImageButton(static_cast<int>(id));
    return TRUE;
}

void HtmlArticleWnd::selectImageButton(int id)
{
    // The text last built for the document: the document itself may still be loading.
    if (builtHtml_.empty())
        initialHtml();
    const std::string& document = builtHtml_;
    // The closing quote ends the id: without it, a search for 43 would also match "ID=430".
    const boost::regex button("br:(\\d+).image.offset%piece=(\\d+)%ID=" + std::to_string(id) +
                              "\"");
    boost::smatch match;
    std::int32_t offset = 0, piece = 0;
    if (boost::regex_search(document, match, button) && toInt(match[1].str(), offset) &&
        toInt(match[2].str(), piece))
        selectImageButton(id, offset, piece);
}

void HtmlArticleWnd::selectImageButton(int id, std::int32_t offset, int piece)
{
    // SendMessage returns after the main window has dealt with the command, so this comes before
    // the figure and the page change.
    if (placingAnnotations_)
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_ANNOTATION_PLACING_ENDED);
    if (id == pressedImageId_)
        return;
    if (imageShower_)
        imageShower_->showImagePage(offset, piece);
    // Set before the reload, because html() passes this id on for the button to be drawn pressed.
    pressedImageId_ = id;
    reloadKeepingScroll();
}

// Looks for the pressed button's anchor by its link and scrolls to the first match. Without a
// document, a body or such an anchor the view stays where it is.
void HtmlArticleWnd::scrollToCurrentImage()
{
    platform::com::ComPtr<IHTMLDocument2> document;
    platform::com::ComPtr<IHTMLElement> body;
    if (!getDocument(document) || FAILED(document->get_body(body.out())) || !body)
        return;
    platform::com::ComPtr<IHTMLDocument3> document3 = document.as<IHTMLDocument3>();
    if (!document3)
        return;
    platform::com::ComPtr<IHTMLElementCollection> anchors;
    if (FAILED(document3->getElementsByTagName(platform::com::Bstr::fromAnsi("a").get(),
                                                anchors.out())) ||
        !anchors)
        return;
    // The "$" does what the closing quote does in selectImageButton(): the id must be the end of
    // the link.
    const boost::regex pressed("br:\\d+.image.offset%piece=\\d+%ID=" +
                               std::to_string(pressedImageId_) + "$");
    LONG count = 0;
    anchors->get_length(&count);
    for (LONG i = 0; i < count; ++i) {
        platform::com::ComPtr<IDispatch> item;
        if (FAILED(anchors->item(platform::com::Variant(i), platform::com::Variant(), item.out())) ||
            !item)
            continue;
        auto element = item.as<IHTMLElement>();
        platform::com::Variant href;
        if (!element || FAILED(element->getAttribute(platform::com::Bstr::fromAnsi("href").get(), 0,
                                                     &href)) ||
            href.vt != VT_BSTR)
            continue;
        if (!boost::regex_search(platform::com::bstrToAnsi(href.bstrVal), pressed))
            continue;
        scrollDocumentTo(scrollPositionToShow(body.get(), element.get()));
        return;
    }
}

void HtmlArticleWnd::showAnnotation(int paragraph)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, ID_ANNOTATION_PLACING_ENDED);
    if (node_.empty())
        return;
    const AppCommandSeams& seams = appCommandSeams();
    bool changed = false;
    // The map gives the note's index within the node. A false result of editNodeAnnotation counts
    // as a change; for a new note, the counts before and after tell whether one was made.
    if (auto found = annotations_.find(paragraph); found != annotations_.end()) {
        changed = seams.editNodeAnnotation && !seams.editNodeAnnotation(node_, found->second);
    } else if (seams.createArticleAnnotation && seams.nodeAnnotationCount) {
        const int before = seams.nodeAnnotationCount(node_);
        seams.createArticleAnnotation(node_, paragraph, imageIdInOtherPane());
        changed = seams.nodeAnnotationCount(node_) != before;
    }
    if (changed) {
        // The map must be read again first, since the reload builds the marks from it.
        loadAnnotations();
        reloadKeepingScroll();
    }
}

void HtmlArticleWnd::loadAnnotations()
{
    if (auto& createFolder = shellServices().createAnnotationFolder)
        createFolder();
    annotations_.clear();
    const AppCommandSeams& seams = appCommandSeams();
    if (node_.empty() || !seams.nodeAnnotationCount || !seams.nodeAnnotationTextOffset)
        return;
    const int count = seams.nodeAnnotationCount(node_);
    int nextUnplaced = -1;
    for (int i = 0; i < count; ++i) {
        // Notes with the offset -1 get the keys -1, -2 and so on, so that they do not replace one
        // another: offsets 120, -1, -1 give {120: 0, -1: 1, -2: 2}. Of two notes with the same
        // other offset, the later one stays in the map.
        int key = seams.nodeAnnotationTextOffset(node_, i);
        if (key == -1)
            key = nextUnplaced--;
        annotations_[key] = i;
    }
}

void HtmlArticleWnd::setPlacing(bool placing)
{
    if (node_.empty() || node_.id() == -1)
        return;
    // Set before the reload because html() hands the flag to addAnnotationButtons().
    placingAnnotations_ = placing;
    reloadKeepingScroll();
    enableToolBarForPlacing(placing);
}

void HtmlArticleWnd::OnStartAnnotation() { setPlacing(true); }

void HtmlArticleWnd::OnEndAnnotation() { setPlacing(false); }

}  // namespace kez
