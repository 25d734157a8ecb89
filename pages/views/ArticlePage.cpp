#include "pages/views/ArticlePage.h"

#include <utility>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/DbImage.h"
#include "pages/views/ArticleWnd.h"
#include "resources/kez/AnnotationResources.h"
#include "platform/framework/WinApp.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/ImgInfo.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

constexpr UINT kRawTextChoice = ArticleDebugDialog::kRawText;
constexpr UINT kItemsChoice = ArticleDebugDialog::kWindowText;

}  // namespace

BEGIN_MESSAGE_MAP(ArticlePage, DbPage)
    ON_COMMAND_EX(kDebugDumpCommand, OnDeveloperDialog)
    ON_COMMAND_EX_RANGE(kRawTextChoice, kItemsChoice, OnDeveloperChoice)
END_MESSAGE_MAP()

ArticlePage::ArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : ArticlePage(view, feature, navigation, kArticlePageType)
{
}

ArticlePage::ArticlePage(GuiView* view, Feature* feature, FeatureCommands* navigation,
                         int pageType)
    : DbPage(view, feature, navigation, pageType)
{
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kPlaceAnnotationCommand, TRUE);
}

ArticlePage::~ArticlePage()
{
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kPlaceAnnotationCommand, FALSE);
}

BOOL ArticlePage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    bool windowCommand = ArticleWnd::isFigureCommand(nID) || nID == ID_START_PLACING_ANNOTATION ||
                         nID == ID_END_PLACING_ANNOTATION;
    if (window_ && window_->m_hWnd && windowCommand && nCode == CN_COMMAND && !pHandlerInfo) {
        window_->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
        return TRUE;
    }
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void ArticlePage::setNode(const DbNode& node)
{
    DbPage::setNode(node);
    showArticleTitle(node);
    showWindow(new ArticleWnd(RECT{0, 5, 410, 500}, node, this, navigation()));
}

void ArticlePage::showWindow(ArticleWnd* window)
{
    GuiView* v = view();
    if (!v) {
        delete window;
        return;
    }
    v->beginUpdate();
    window_ = window;
    v->addControl(window_);
    if (!window_->m_hWnd) {
        // The layout failed and was reported; the page stays empty.
        v->deleteControl(window_);
        window_ = nullptr;
        v->endUpdate();
        return;
    }
    v->endUpdate();
    focusList()->add(window_);
    focusList()->setView(v);
}

void ArticlePage::reset()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        v->deleteAllControls();
    }
    window_ = nullptr;
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(0, "");
    focusList()->reset(true);
}

bool ArticlePage::handleKey(UINT virtualKey)
{
    if (window_ && window_->isPlacingNote() && tabWhilePlacingNote(virtualKey))
        return true;
    if (window_ && window_->keyWhilePlacingNote(virtualKey))
        return true;
    return DbPage::handleKey(virtualKey);
}

int ArticlePage::helpId() const { return articleHelpId(feature()); }

int ArticlePage::figureCount() const
{
    return window_ ? window_->figureButtonCount() : 0;
}

// The image window counts the figures from 430 whatever ids the buttons past the 70th have.
int ArticlePage::currentImageId()
{
    const int index = window_ ? figureButtonIndex(window_->pressedFigureId()) : -1;
    return index < 0 ? 0 : ArticleWnd::kFirstFigureId + index;
}

void ArticlePage::sendFigureCommand(int id)
{
    if (id < 0)
        return;
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, static_cast<WPARAM>(id));
    else if (window_)
        window_->pressFigure(id);
    if (window_)
        window_->scrollToFigure();
}

void ArticlePage::previousImage()
{
    if (window_)
        sendFigureCommand(figureButtonId(figureButtonIndex(window_->pressedFigureId()) - 1));
}

void ArticlePage::nextImage()
{
    if (window_)
        sendFigureCommand(figureButtonId(figureButtonIndex(window_->pressedFigureId()) + 1));
}

void ArticlePage::showImagePage(std::int32_t imageOffset, int piece)
{
    PaneViews* panes = paneViews();
    Feature* owner = feature();
    if (!panes || !owner)
        return;
    if (panes->maximizedPane() == 1 && window_)
        window_->changeFont();
    showArticleFigure(owner, node(), imageOffset, piece);
}

void ArticlePage::selectImage(const std::string& key, int piece)
{
    if (!window_ || (node().imageCount() <= 1 && piece == 0))
        return;
    if (key.empty()) {
        window_->UpdateWindow();
        sendFigureCommand(figureButtonId(piece));
        return;
    }
    int count = 0;
    for (auto [number, pieces] : window_->figures()) {
        std::string name;
        try {
            DbImage image(node(), number);
            name = "name_" + image.node()->name();
        } catch (const KezException&) {
        }
        if (name == key) {
            int id = figureButtonId(count + piece);
            if (window_->pressedFigureId() != id || count + piece != 0) {
                window_->UpdateWindow();
                sendFigureCommand(id);
            }
            return;
        }
        count += pieces;
    }
}

void ArticlePage::printImages(PrinterManager* printer, const std::string& title)
{
    if (!printer || !window_)
        return;
    // The article's figures are its images: a table's or a node's entry among them would take
    // the place of an image, and the printout would end before the last images.
    std::vector<PrintedFigure> figures;
    for (auto [number, pieces] : window_->printedFigures()) {
        auto figure = number > 0 ? node().nodeAt(number) : nullptr;
        if (figure && figure->typeCode() == ImageRecordBlock &&
            static_cast<int>(figures.size()) < node().imageCount())
            figures.push_back(PrintedFigure{number, pieces});
    }
    printer->printArticleImages(node(), title, 0, "", figures);
}

void ArticlePage::printWithFigures(PrinterManager* printer, const std::string& title)
{
    printImages(printer, title);
}

std::string ArticlePage::debugText(UINT choice) const
{
    return articleDebugText(node(), choice,
                            [this] { return window_ ? window_->itemLines() : std::string(); });
}

BOOL ArticlePage::OnDeveloperDialog(UINT)
{
    return debugDialog_.show(view(), !node().empty(),
                             [this](UINT choice) { return debugText(choice); });
}

BOOL ArticlePage::OnDeveloperChoice(UINT id) { return debugDialog_.choose(id); }

void registerArticlePage()
{
    PageFactory::instance().registerPage(
        kArticlePageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new ArticlePage(view, feature, navigation);
        });
}

}  // namespace kez
