#include "html/article/HtmlArticlePage.h"

#include <utility>
#include <vector>

#include <boost/regex.hpp>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "html/article/HtmlArticleWnd.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "platform/framework/WinApp.h"
#include "shell/app/KezApp.h"
#include "shell/app/ShellCommands.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"

namespace kez {

namespace {

constexpr UINT kRawTextChoice = kDebugChoice1;
constexpr UINT kHtmlChoice = kDebugChoice1 + 1;

const boost::regex kImageReference(R"(br:(\d+).image.offset)");
const boost::regex kImageAnchor(R"re(<a href\s*=\s*"br:(\d+).image.offset">)re",
                                boost::regex::icase);

// The figures the text refers to, in order, each a figure of the data base.
std::vector<std::pair<std::int32_t, std::shared_ptr<ImageNode>>> referencedImages(
    const DbNode& node, const std::string& text, const boost::regex& expression)
{
    std::vector<std::pair<std::int32_t, std::shared_ptr<ImageNode>>> images;
    for (boost::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
        const std::string digits = (*it)[1].str();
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
    if (KezApp* app = KezApp::instance())
        app->enableCommand(kPlaceAnnotationCommand, TRUE);
}

HtmlArticlePage::~HtmlArticlePage()
{
    delete dialog_;
    if (KezApp* app = KezApp::instance())
        app->enableCommand(kPlaceAnnotationCommand, FALSE);
}

BOOL HtmlArticlePage::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                               AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (window_ && window_->m_hWnd && window_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void HtmlArticlePage::setNode(const DbNode& node)
{
    DbPage::setNode(node);
    KezApp* app = KezApp::instance();
    if (app && node.imageCount() < 1)
        app->OnMaximizeFirstPane();
    if (app) {
        std::string name = node.name(true);
        if (app->titleCaption().find(name) != std::string::npos)
            app->setTitleLine(0, "");
        else
            app->setTitleLine(0, name.c_str());
    }
    GuiView* v = view();
    if (!v)
        return;
    v->beginUpdate();
    window_ = new HtmlArticleWnd(RECT{0, 0, 0, 0}, node, this, navigation());
    v->addControl(window_);
    v->endUpdate();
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
    window_ = nullptr;
    if (KezApp* app = KezApp::instance())
        app->setTitleLine(0, "");
    focusList()->reset(true);
}

int HtmlArticlePage::helpId() const
{
    int type = feature() ? feature()->type() : 0;
    switch (type) {
    case kDescriptionsFeature: {
        auto* dbFeature = dynamic_cast<DbFeature*>(feature());
        DbNode current = dbFeature ? dbFeature->currentNode() : DbNode();
        if (current.empty() || current.type() != InformationTypeBlock)
            return 2100;
        static constexpr std::pair<int, int> kTopics[] = {
            {1, 2104}, {2, 2105}, {3, 2106}, {5, 2107}, {6, 2108}, {7, 2109}, {8, 2110},
            {9, 2111}, {10, 2112}, {12, 2113}, {13, 2114}, {38, 2115}, {39, 2116}, {42, 2117},
            {50, 2118}, {83, 2119}, {90, 2120}, {283, 2121}, {332, 2122}, {333, 2123},
            {334, 2124}, {344, 2125}, {341, 2126}, {342, 2127},
        };
        const std::int32_t it = current.IT_ID();
        for (auto [itId, topic] : kTopics)
            if (itId == it)
                return topic;
        return 2100;
    }
    case kWhatsNewFeature: return 2101;
    case kMaintenanceFeature: return 2102;
    case kTechHelpFeature: return 2103;
    default: return 2000;
    }
}

bool HtmlArticlePage::handleKey(UINT virtualKey)
{
    if (window_ && window_->placingAnnotations()) {
        window_->handleKey(virtualKey);
        return true;
    }
    return DbPage::handleKey(virtualKey);
}

int HtmlArticlePage::figureCount() const { return window_ ? window_->imageButtonCount() : 0; }

int HtmlArticlePage::currentImageId() { return window_ ? window_->pressedImageId() : 0; }

// Every button is reached directly, also those past the command range of the window, so no
// step sends another handler's command id.
void HtmlArticlePage::stepTo(int id)
{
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
    if (!window_ || (node().imageCount() <= 1 && piece == 0))
        return;
    if (key.empty()) {
        window_->UpdateWindow();
        stepTo(kFirstImageButtonId + piece);
        return;
    }
    for (const auto& [offset, image] : referencedImages(node(), window_->html(), kImageAnchor))
        if ("name_" + image->name() == key) {
            showImagePage(offset, piece);
            return;
        }
}

void HtmlArticlePage::showImagePage(std::int32_t imageOffset, int piece)
{
    KezApp* app = KezApp::instance();
    Feature* owner = feature();
    if (!app || !owner)
        return;
    if (app->maximizedPane() == 1 && window_)
        window_->reapplyFont();
    CWaitCursor wait;
    try {
        if (piece < 0) {
            if (auto* table = dynamic_cast<DbPage*>(owner->showPage(kTablePageType)))
                table->setNode(node());
            return;
        }
        auto* image = dynamic_cast<DbPage*>(owner->showPage(kImagePageType));
        if (!image)
            return;
        image->setImageOffset(imageOffset);
        image->setPiece(piece);
        image->setNode(node());
    } catch (const KezException& e) {
        app->handleDbError(&e);
    }
}

void HtmlArticlePage::printImages(PrinterManager* printer, const std::string& title)
{
    if (!printer)
        return;
    std::vector<PrintedFigure> figures;
    for (const auto& [offset, image] : referencedImages(node(), node().text(), kImageReference))
        figures.push_back(PrintedFigure{offset, image->splitPieces()});
    printer->printArticleImages(node(), title, 0, "", figures);
}

void HtmlArticlePage::printWithFigures(PrinterManager* printer, const std::string& title)
{
    printImages(printer, title);
}

void HtmlArticlePage::printHtml(PrinterManager* printer, const std::string& title, int mode)
{
    // The browser's own printing of the shown article comes with the print preparation; until
    // then the article prints as a tree of one node.
    if (printer)
        printer->printHtmlArticleTree(node(), title);
}

std::string HtmlArticlePage::debugText(UINT choice) const
{
    std::string text;
    if (KezApp* app = KezApp::instance(); app && !node().empty())
        app->dumpDbPath(text, node());
    if (choice == kRawTextChoice)
        text += node().text();
    else if (window_)
        text += window_->html();
    return text;
}

BOOL HtmlArticlePage::OnDebugArticle(UINT)
{
    KezApp* app = KezApp::instance();
    if ((app && app->maximizedPane() == 2) || node().empty() || !view())
        return FALSE;
    delete dialog_;
    dialog_ = new DebugDlg(view());
    dialog_->showModal("Debug Article", debugText(kRawTextChoice), "Raw Article Text",
                       "Command String ", "", 1);
    delete dialog_;
    dialog_ = nullptr;
    return TRUE;
}

BOOL HtmlArticlePage::OnDebugText(UINT id)
{
    if (!dialog_)
        return FALSE;
    CWaitCursor wait;
    dialog_->setText(debugText(id));
    return TRUE;
}

void registerHtmlArticlePage()
{
    PageFactory::instance().registerPage(
        kHtmlArticlePageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new HtmlArticlePage(view, feature, navigation);
        });
}

}  // namespace kez
