/*
 * Helpers for article pages: they set the title line, pick a help topic, show a table or image and
 * read back the image in the second pane. Those that touch windows get them from the application's
 * services at each call and do nothing, or return 0, when one is not there. Failures of the data
 * while a figure is shown go to OpenData instead of the caller.
 */
#include "shell/features/ArticlePageRules.h"

#include <string>
#include <utility>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/HelpTopics.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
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
    // Without images there is no figure to show beside the text, so the first pane gets the whole
    // room.
    if (article.imageCount() < 1)
        panes->OnMaximizeFirstPane();
    std::string name = article.name(true);
    // A name that is already part of the caption is not repeated: "Brakes" under a caption
    // "Testing Brakes" leaves the line empty.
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
        // A feature that is not a DbFeature gives an empty node and so ends at the general article
        // topic.
        DbNode current = dbFeature ? dbFeature->currentNode() : DbNode();
        if (current.empty() || current.type() != InformationTypeBlock)
            return IDH_ARTICLE_PAGE;
        static constexpr std::pair<int, int> kTopics[] = {
            {kItPrec, IDH_PRECAUTIONS_ARTICLE},
            {kItApps, IDH_APPLICATIONS_ARTICLE},
            {kItDesc, IDH_DESCRIPTION_ARTICLE},
            {kItAdj, IDH_ADJUSTMENTS_ARTICLE},
            {kItTest, IDH_TESTING_ARTICLE},
            {kItDiag, IDH_DIAGNOSIS_ARTICLE},
            {kItLoc, IDH_LOCATIONS_ARTICLE},
            {kItSpec, IDH_SPECIFICATION_PAGE},
            {kItServ, IDH_SERVICE_ARTICLE},
            {kItParts, IDH_PARTS_ARTICLE},
            {kItTsb, IDH_BULLETIN_ARTICLE},
            {kItLabor, IDH_LABOR_ARTICLE},
            {kItField, IDH_FIELD_FIX_ARTICLE},
            {kItTool, IDH_TOOLS_ARTICLE},
            {kItMaint, IDH_MAINTENANCE_INFO_ARTICLE},
            {kItExplodedDiagrams, IDH_EXPLODED_DIAGRAMS_ARTICLE},
            {kItPartsInformation, IDH_PARTS_INFORMATION_ARTICLE},
            {kItRelatedBulletins, IDH_RELATED_BULLETINS_ARTICLE},
            {kItSupNews, IDH_SUPPLIER_NEWS_ARTICLE},
            {kItSupProm, IDH_SUPPLIER_PROMOTIONS_ARTICLE},
            {kItSrvIntr, IDH_SERVICE_INTERVALS_ARTICLE},
            {kItDtc, IDH_TROUBLE_CODES_ARTICLE},
            {kItEmergency, IDH_EMERGENCY_ARTICLE},
            {kItRetrofitting, IDH_RETROFITTING_ARTICLE},
        };
        std::int32_t it = current.IT_ID();
        // The first matching pair decides; a type that is not in the table gets the general
        // article topic below.
        for (auto [itId, topic] : kTopics)
            if (itId == it)
                return topic;
        return IDH_ARTICLE_PAGE;
    }
    case kWhatsNewFeature: return IDH_WHATS_NEW_ARTICLE;
    case kMaintenanceFeature: return IDH_MAINTENANCE_ARTICLE;
    case kTechHelpFeature: return IDH_TECH_HELP_ARTICLE;
    default: return IDH_DEFAULT_PAGE;
    }
}

// A negative piece asks for the table page, 0 and above for that piece of an image. The OpenData
// object is needed only to report an exception, yet without it nothing is shown.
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
            // Showing the page can change the panes, so the layout is brought up to date before
            // the table gets its node.
            if (KezSplitter* splitter = panes->splitter())
                splitter->RecalcLayout();
            table->setTableOffset(offset);
            table->setNode(article);
            return;
        }
        auto* image = dynamic_cast<DbPage*>(feature->showPage(kImagePageType));
        if (!image)
            return;
        // Offset and piece are handed over before the node, as with the table; setNode comes last.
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
    // Tables are DbPages too, so the cast alone is not enough and the page type is tested as well.
    // 0 means no image.
    if (!image || page->type() != kImagePageType || image->node().empty())
        return 0;
    return image->node().id();
}

// The tool bar stays disabled until a second call with false.
void enableToolBarForPlacing(bool placing)
{
    if (MainWindowBars* bars = mainWindowBars())
        if (CToolBar* bar = bars->toolBar())
            bar->EnableWindow(placing ? FALSE : TRUE);
}

}  // namespace kez
