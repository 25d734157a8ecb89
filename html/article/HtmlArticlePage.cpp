/*
 * Shows one article in a browser window inside a view and connects it to the page's commands for
 * stepping through figures, opening them, printing and debugging. Setting a node creates the
 * window and hands it to the view; resetting has the view delete its controls and clears the
 * page's pointer, so the other methods check that pointer first. Figures are addressed in two
 * ways: by button id, which counts pieces through the whole article, and by data-base offset,
 * found by searching the text for image references. The printing of figures reads the node's text,
 * while the printing of the article itself needs the window.
 */
#include "html/article/HtmlArticlePage.h"

#include <utility>
#include <vector>

#include <boost/regex.hpp>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "html/article/HtmlArticleWnd.h"
#include "html/article/HtmlPrintWnd.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "platform/framework/WinApp.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

constexpr UINT kRawTextChoice = ArticleDebugDialog::kRawText;
constexpr UINT kHtmlChoice = ArticleDebugDialog::kWindowText;

// Finds the bare reference wherever it stands in the article's own text, whatever surrounds it.
const boost::regex kImageReference(R"(br:(\d+).image.offset)");
// The quote right after "offset" limits this to placeholder anchors; a finished button's address
// goes on with "%piece=" and does not match.
const boost::regex kImageAnchor(R"re(<a href\s*=\s*"br:(\d+).image.offset">)re",
                                boost::regex::icase);

// The figures the text refers to, in order, each a figure of the data base.
std::vector<std::pair<std::int32_t, std::shared_ptr<ImageNode>>> referencedImages(
    const DbNode& node, const std::string& text, const boost::regex& expression)
{
    std::vector<std::pair<std::int32_t, std::shared_ptr<ImageNode>>> images;
    for (boost::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
        const std::string digits = (*it)[1].str();
        // Nine digits always fit an int, so stoi cannot overflow; longer numbers are passed over.
        // A figure referred to twice is listed twice.
        if (digits.size() > 9)
            continue;
        const std::int32_t offset = std::stoi(digits);
        try {
            images.emplace_back(offset, DbImage::imageNodeAt(node.kezDb(), offset));
        } catch (const KezException&) {
            // Not a figure: left out.
        }
    }
    return images;
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlArticlePage, DbPage)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugArticle)
    ON_COMMAND_EX_RANGE(kRawTextChoice, kHtmlChoice, OnDebugText)
END_MESSAGE_MAP()

HtmlArticlePage::HtmlArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kHtmlArticlePageType)
{
    // The command for placing notes is enabled for the lifetime of the page; the destructor turns
    // it off again. The bars can be null, so both places check.
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kPlaceAnnotationCommand, TRUE);
}

HtmlArticlePage::~HtmlArticlePage()
{
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kPlaceAnnotationCommand, FALSE);
}

BOOL HtmlArticlePage::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                               AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The article window is offered each command before the page, but only while it has a window
    // handle; what it does not handle goes on to the base class.
    if (window_ && window_->m_hWnd && window_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void HtmlArticlePage::setNode(const DbNode& node)
{
    DbPage::setNode(node);
    showArticleTitle(node);
    GuiView* v = view();
    if (!v)
        return;
    v->beginUpdate();
    // The page keeps a plain pointer and does not delete the window itself; the view disposes of
    // it with its other controls in reset. It starts with an empty rectangle and gets its size
    // below.
    window_ = new HtmlArticleWnd(RECT{0, 0, 0, 0}, node, this, navigation());
    v->addControl(window_);
    v->endUpdate();
    // Without a handle there is nothing to size or to focus, so the page stays without an entry
    // for it in the focus list.
    if (!window_->m_hWnd)
        return;
    RECT client{};
    v->GetClientRect(&client);
    window_->parentResized(client.right, client.bottom);
    focusList()->add(window_);
    focusList()->setView(v);
}

void HtmlArticlePage::reset()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        v->deleteAllControls();
    }
    // The controls were deleted above, so the pointer would dangle; it is cleared even when there
    // is no view.
    window_ = nullptr;
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(0, "");
    focusList()->reset(true);
}

int HtmlArticlePage::helpId() const { return articleHelpId(feature()); }

bool HtmlArticlePage::handleKey(UINT virtualKey)
{
    // While notes are being placed the window gets the key and the page reports it as handled
    // whatever the window did with it, so the base class's keys do not act in this mode.
    if (window_ && window_->placingAnnotations()) {
        window_->handleKey(virtualKey);
        return true;
    }
    return DbPage::handleKey(virtualKey);
}

// Counts buttons, not figures: a figure split into four pieces adds four.
int HtmlArticlePage::figureCount() const { return window_ ? window_->imageButtonCount() : 0; }

int HtmlArticlePage::currentImageId() { return window_ ? window_->pressedImageId() : 0; }

// Every button is reached directly, also those past the command range of the window, so no
// step sends another handler's command id.
void HtmlArticlePage::stepTo(int id)
{
    // Ids outside the article's buttons are ignored, so stepping stops at both ends without
    // wrapping. With three buttons the ids are 430 to 432; a step to 429 or 433 does nothing.
    if (!window_ || id < kFirstImageButtonId ||
        id >= kFirstImageButtonId + window_->imageButtonCount())
        return;
    window_->selectImageButton(id);
    window_->scrollToCurrentImage();
}

void HtmlArticlePage::previousImage()
{
    if (window_)
        stepTo(window_->pressedImageId() - 1);
}

void HtmlArticlePage::nextImage()
{
    if (window_)
        stepTo(window_->pressedImageId() + 1);
}

void HtmlArticlePage::selectImage(const std::string& key, int piece)
{
    // With at most one figure and piece 0 there is nothing to choose between.
    if (!window_ || (node().imageCount() <= 1 && piece == 0))
        return;
    // Without a key, piece counts through all buttons of the article: piece 2 selects id 432.
    // UpdateWindow carries out any pending painting before the selection changes.
    if (key.empty()) {
        window_->UpdateWindow();
        stepTo(kFirstImageButtonId + piece);
        return;
    }
    // With a key, piece belongs to the named figure. The key "name_Pump" opens the first figure
    // whose name is "Pump"; a key that fits none changes nothing.
    for (const auto& [offset, image] : referencedImages(node(), window_->html(), kImageAnchor))
        if ("name_" + image->name() == key) {
            showImagePage(offset, piece);
            return;
        }
}

void HtmlArticlePage::showImagePage(std::int32_t imageOffset, int piece)
{
    PaneViews* panes = paneViews();
    Feature* owner = feature();
    if (!panes || !owner)
        return;
    if (panes->maximizedPane() == 1 && window_)
        window_->reapplyFont();
    showArticleFigure(owner, node(), imageOffset, piece);
}

void HtmlArticlePage::printImages(PrinterManager* printer, const std::string& title)
{
    if (!printer)
        return;
    std::vector<PrintedFigure> figures;
    // Reads the node's text and not the window's HTML, so this works without a window. Each figure
    // goes to the printer with its offset and its number of pieces, in the order of the text.
    for (const auto& [offset, image] : referencedImages(node(), node().text(), kImageReference))
        figures.push_back(PrintedFigure{offset, image->splitPieces()});
    printer->printArticleImages(node(), title, 0, "", figures);
}

void HtmlArticlePage::printWithFigures(PrinterManager* printer, const std::string& title)
{
    printImages(printer, title);
}

void HtmlArticlePage::printHtml(PrinterManager*, const std::string& title, int mode)
{
    // Without a window nothing is printed and no error is raised; a print that fails is thrown as
    // a printer exception.
    if (!window_)
        return;
    if (FAILED(window_->printWithHeaderFooter(title, mode != 0)))
        throw PrinterException(MessageCode::PrinterFailed, 0);
    // The article printed, but without figures that could not be written.
    if (const HtmlWindowEventsSink* sink = window_->printSink())
        reportFiguresLeftOut(sink->figuresLeftOut());
}

std::string HtmlArticlePage::debugText(UINT choice) const
{
    // The HTML is passed as a function, so the window is looked at only when the text is asked
    // for; a page without a window then gives an empty string.
    return articleDebugText(node(), choice,
                            [this] { return window_ ? window_->html() : std::string(); });
}

BOOL HtmlArticlePage::OnDebugArticle(UINT)
{
    return debugDialog_.show(view(), !node().empty(),
                             [this](UINT choice) { return debugText(choice); });
}

BOOL HtmlArticlePage::OnDebugText(UINT id) { return debugDialog_.choose(id); }

void registerHtmlArticlePage()
{
    // Has to run before a page of this type is requested from the factory. It also installs the
    // function that prints article trees and clears away figure folders left behind by printing.
    setHtmlArticleTreePrinter(printHtmlArticleTree);
    removeStalePrintFigureFolders();
    PageFactory::instance().registerPage(
        kHtmlArticlePageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new HtmlArticlePage(view, feature, navigation);
        });
}

}  // namespace kez
