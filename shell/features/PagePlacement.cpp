/*
 * Chooses the pane for a page type, reshapes the split layout to suit it and puts the page there.
 * placePage derives the layout from the type's reuse class and from whether the estimate feature
 * is current, removes splitters that do not fit, then asks for the target view. A page of the same
 * type owned by the current feature is reset and returned; another page in that view is deleted
 * before the feature makes a new one.
 */
#include "shell/features/PagePlacement.h"

#include "platform/framework/Frame.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/PaneViews.h"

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

// Asking for the pane makes the split layout when there is none (the pane maximized).
Page* pageOfPane(PaneViews& panes, int pane)
{
    GuiView* view = panes.paneView(pane, panes.paneLayout());
    return view ? view->page() : nullptr;
}

}  // namespace

Page* placePage(Feature& feature, int type)
{
    PaneViews* panes = paneViews();
    FeatureStack* features = featureStack();
    MainWindowBars* bars = mainWindowBars();
    if (!panes || !features || !bars)
        return nullptr;
    Feature* current = features->currentFeature();
    bool estimate = current && current->type() == kEstimateFeature;
    int reuse = pageReuseClass(type);
    // Class 3 gives up the single view only while the estimate feature is current: type 7 then
    // goes to pane 0 of a split layout.
    bool single = reuse == 0 || (reuse == 3 && !estimate);
    bool three = reuse == 2;

    bool rows = false;
    if (type == kImagePageType) {
        Page* first = pageOfPane(*panes, 0);
        // An image page joins a specification page in rows; with anything else in pane 0 the panes
        // stand side by side.
        rows = first && first->type() == kSpecificationPageType;
    } else if (type == kSpecificationPageType) {
        rows = true;
    }

    if (!estimate) {
        if (type == kCompPageType || type == kMaintCompPageType) {
            Page* shown = pageOfPane(*panes, 0);
            if (!shown)
                shown = pageOfPane(*panes, 1);
            if (shown && (shown->type() != type || shown->feature() != current))
                panes->removeSplitters();
        }
        // A single page needs no splitter, and an existing one whose orientation differs from rows
        // has to go before paneView is asked for the pane with the new layout.
        if (single)
            panes->removeSplitters();
        else if (KezSplitter* main = panes->splitter(); main && main->rows() != rows)
            panes->removeSplitters();
    }

    int pane = type == kTablePageType || type == kImagePageType ? 1 : 0;
    PaneLayout layout = three  ? PaneLayout::ThreePanes
                        : rows ? PaneLayout::Rows
                               : PaneLayout::SideBySide;
    GuiView* view = single ? panes->activeView() : panes->paneView(pane, layout, PaneRetile::Tile);
    if (!view)
        return nullptr;

    Page* kept = nullptr;
    if (Page* shown = view->page()) {
        if (shown->type() == type && shown->feature() == current) {
            shown->reset();
            kept = shown;
        } else {
            // The old page goes first, since its destructor deletes the view's controls and would
            // take a new page's controls with them.
            delete shown;
        }
    }
    if (type == kEstCompPageType) {
        KezSplitter* main = panes->splitter();
        PaneLayout shown = three ? PaneLayout::ThreePanes : panes->paneLayout();
        GuiView* second = main ? panes->paneView(1, shown) : nullptr;
        if (main && (!second || !second->page()))
            panes->setSplitterMovable(false);
    }
    if (kept)
        return kept;
    if (panes->splitter(PaneSplitter::Sub) && type != kEstCompPageType && type != kTablePageType &&
        type != kImagePageType) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(bars->mainWindow()))
            frame->SetActiveView(view);
        if (!panes->swapImagePane(false))
            panes->resizeFirstPane(0x7fff);
    }
    return feature.createPage(view, type);
}

}  // namespace kez
