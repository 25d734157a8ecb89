#include "shell/features/PagePlacement.h"

#include "platform/framework/Frame.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/frame/KezSplitter.h"

namespace kez {

int pageReuseClass(int pageType)
{
    switch (pageType) {
    case kCompPageType: case kMaintCompPageType: case kTablePageType: case kArticlePageType:
    case kImagePageType: case kSpecificationPageType: case kHtmlArticlePageType:
        return 1;
    case kEstCompPageType:
        return 2;
    case kPnlPageType:
        return 3;
    default:
        return 0;
    }
}

namespace {

Page* pageOfPane(KezApp& app, int pane)
{
    KezSplitter* main = app.splitter();
    if (!main)
        return nullptr;
    GuiView* view = app.paneView(pane, app.paneLayout());
    return view ? view->page() : nullptr;
}

}  // namespace

Page* placePage(Feature& feature, int type)
{
    KezApp* app = KezApp::instance();
    if (!app)
        return nullptr;
    Feature* current = app->currentFeature();
    bool estimate = current && current->type() == kEstimateFeature;
    int reuse = pageReuseClass(type);
    bool single = reuse == 0 || (reuse == 3 && !estimate);
    bool three = reuse == 2;

    bool rows = false;
    if (type == kImagePageType) {
        Page* first = pageOfPane(*app, 0);
        rows = first && first->type() == kSpecificationPageType;
    } else if (type == kSpecificationPageType) {
        rows = true;
    }

    if (!estimate) {
        if (type == kCompPageType || type == kMaintCompPageType) {
            Page* shown = pageOfPane(*app, 0);
            if (!shown)
                shown = pageOfPane(*app, 1);
            if (shown && (shown->type() != type || shown->feature() != current))
                app->removeSplitters();
        }
        if (single)
            app->removeSplitters();
        else if (KezSplitter* main = app->splitter(); main && main->rows() != rows)
            app->removeSplitters();
    }

    int pane = type == kTablePageType || type == kImagePageType ? 1 : 0;
    PaneLayout layout = three  ? PaneLayout::ThreePanes
                        : rows ? PaneLayout::Rows
                               : PaneLayout::SideBySide;
    GuiView* view = single ? app->activeView() : app->paneView(pane, layout, PaneRetile::Tile);
    if (!view)
        return nullptr;

    Page* kept = nullptr;
    if (Page* shown = view->page()) {
        if (shown->type() == type && shown->feature() == current) {
            shown->reset();
            kept = shown;
        } else {
            delete shown;
        }
    }
    if (type == kEstCompPageType) {
        KezSplitter* main = app->splitter();
        PaneLayout shown = three ? PaneLayout::ThreePanes : app->paneLayout();
        GuiView* second = main ? app->paneView(1, shown) : nullptr;
        if (main && (!second || !second->page()))
            app->setSplitterMovable(false);
    }
    if (kept)
        return kept;
    if (app->splitter(true) && type != kEstCompPageType && type != kTablePageType &&
        type != kImagePageType) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(app->mainWindow()))
            frame->SetActiveView(view);
        if (!app->swapImagePane(false))
            app->resizeFirstPane(0x7fff);
    }
    return feature.createPage(view, type);
}

}  // namespace kez
