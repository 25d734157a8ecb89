#include "shell/features/ArticlePageRules.h"

#include <string>
#include <utility>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/WinApp.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/KezSplitter.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"

namespace kez {

void showArticleTitle(const DbNode& article)
{
    PaneViews* panes = paneViews();
    MainWindowBars* bars = mainWindowBars();
    if (!panes || !bars)
        return;
    if (article.imageCount() < 1)
        panes->OnMaximizeFirstPane();
    std::string name = article.name(true);
    if (bars->titleCaption().find(name) != std::string::npos)
        bars->setTitleLine(0, "");
    else
        bars->setTitleLine(0, name.c_str());
}

int articleHelpId(Feature* feature)
{
    int type = feature ? feature->type() : 0;
    switch (type) {
    case kDescriptionsFeature: {
        auto* dbFeature = dynamic_cast<DbFeature*>(feature);
        DbNode current = dbFeature ? dbFeature->currentNode() : DbNode();
        if (current.empty() || current.type() != InformationTypeBlock)
            return 2100;
        static constexpr std::pair<int, int> kTopics[] = {
            {1, 2104},   {2, 2105},   {3, 2106},   {5, 2107},   {6, 2108},   {7, 2109},
            {8, 2110},   {9, 2111},   {10, 2112},  {12, 2113},  {13, 2114},  {38, 2115},
            {39, 2116},  {42, 2117},  {50, 2118},  {83, 2119},  {90, 2120},  {283, 2121},
            {332, 2122}, {333, 2123}, {334, 2124}, {344, 2125}, {341, 2126}, {342, 2127},
        };
        std::int32_t it = current.IT_ID();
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

void showArticleFigure(Feature* feature, const DbNode& article, std::int32_t offset, int piece)
{
    PaneViews* panes = paneViews();
    OpenData* data = openData();
    if (!panes || !data || !feature)
        return;
    CWaitCursor wait;
    try {
        if (piece < 0) {
            auto* table = dynamic_cast<DbPage*>(feature->showPage(kTablePageType));
            if (!table)
                return;
            if (KezSplitter* splitter = panes->splitter())
                splitter->RecalcLayout();
            table->setTableOffset(offset);
            table->setNode(article);
            return;
        }
        auto* image = dynamic_cast<DbPage*>(feature->showPage(kImagePageType));
        if (!image)
            return;
        image->setImageOffset(offset);
        image->setPiece(piece);
        image->setNode(article);
    } catch (const KezException& e) {
        data->handleDbError(&e);
    }
}

int imageIdInOtherPane()
{
    PaneViews* panes = paneViews();
    if (!panes || !panes->splitter())
        return 0;
    GuiView* second = panes->paneView(1);
    Page* page = second ? second->page() : nullptr;
    auto* image = dynamic_cast<DbPage*>(page);
    if (!image || page->type() != kImagePageType || image->node().empty())
        return 0;
    return image->node().id();
}

void enableToolBarForPlacing(bool placing)
{
    if (MainWindowBars* bars = mainWindowBars())
        if (CToolBar* bar = bars->toolBar())
            bar->EnableWindow(placing ? FALSE : TRUE);
}

}  // namespace kez
