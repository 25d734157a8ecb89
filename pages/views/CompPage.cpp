/*
 * Shows a node's information classes as buttons in one view and its sub-components as a list in a
 * second view. setNode drives the work: it clears the old content, turns the children of type 2
 * into buttons, has buildRows place them with headings and links, sets the pane split and creates
 * the component list. Clicks come back as commands whose ids lead to nodes, and from there to the
 * navigation. The views own the placed controls while the page keeps bare pointers, so both must
 * go together. The estimate and maintenance variants bring their own class table and pane.
 */
#include "pages/views/CompPage.h"

#include <algorithm>
#include <cstdio>

#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "images/dbimage/DbImage.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/ComponentControl.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/MarkupWnd.h"
#include "shell/features/PageFactory.h"
#include "shell/owncontrols/ITButton.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"
#include "shell/usagelog/UsageLog.h"

namespace kez {

namespace {

constexpr int kMargin = 16;
// The component class of a component (as against a system).
constexpr std::int32_t kComponentClass = 'C';
// The bold flag of the window-font entries controls take (setFont).
constexpr int kBoldRowFont = 1;
constexpr char kAdditional[] = "There are %d additional entries";
// Only measured, never shown. Its width sets the button width, the right edge of the rows and the
// width of the first pane, so these three stay in step.
constexpr char kAdditionalWidest[] = "There are XX additional entries";
// Places where a link text that is too wide may be cut. The full stop is among them, which is why
// addLinkRow takes its own dots off before it searches.
constexpr char kShorteners[] = "-.,/ ;:&";
constexpr int kButtonHeightWithoutPicture = 44;
constexpr std::uint32_t kLinkRowStyle = TocText::kClickable | TocText::kVisitedMarking;

// The vertical space around headings and between link rows: 4 pixels on screens at least 1024
// wide, else 2.
int gap()
{
    return GetSystemMetrics(SM_CXSCREEN) >= 1024 ? 4 : 2;
}

}  // namespace

// A button's command is kFirstButtonCommand plus its table row. kDiagramCommand is the diagram
// button itself and the ids after it are the lines of its menu. Link rows use the ids of the
// TocText pool.
BEGIN_MESSAGE_MAP(CompPage, DbPage)
    ON_COMMAND_EX(kShowFeaturePageCommand, onShowFeaturePage)
    ON_COMMAND_EX(kFrameResizedCommand, onFrameResized)
    ON_COMMAND_EX(kFontsChangedCommand, onLayoutChanged)
    ON_COMMAND_EX(kViewResizedCommand, onLayoutChanged)
    ON_COMMAND_EX_RANGE(CompPage::kFirstButtonCommand, CompPage::kLastButtonCommand, onButton)
    ON_COMMAND_EX_RANGE(CompPage::kDiagramCommand, CompPage::kLastDiagramCommand, onDiagram)
    ON_COMMAND_EX_RANGE(TocText::kFirstPooledId, TocText::kLastPooledId, onLinkRow)
END_MESSAGE_MAP()

CompPage::CompPage(GuiView* view, Feature* feature, FeatureCommands* navigation, int pageType)
    : DbPage(view, feature, navigation, pageType)
{
    fonts_ = makeFonts(0);
}

CompPage::~CompPage()
{
    // Both views outlive this step, so the page takes its controls out of them itself. The
    // component list must go as well, because its callback holds this page.
    removeRows();
    if (second_) {
        second_->deleteAllControls();
        GuiView* second = second_;
        // Forgotten before setPage, so that a call back into this page finds no second view. A
        // view that already shows another page is left alone.
        second_ = nullptr;
        if (second->page() == this)
            second->setPage(nullptr, false);
    }
}

// Called from the first setNode and not from the constructor, where the virtual call would not
// reach a derived class. partsRow_ is the table row that parts and labor share, and paneColumn_
// picks the pane view that becomes the second view.
void CompPage::setup()
{
    table_ = componentClassTable(kDescriptionsFeature);
    partsRow_ = 10;
    paneColumn_ = 1;
}

void EstCompPage::setup()
{
    table_ = componentClassTable(kEstimateFeature);
    partsRow_ = 0;
    paneColumn_ = 3;
}

void MaintCompPage::setup()
{
    table_ = componentClassTable(kMaintenanceFeature);
    partsRow_ = 10;
    paneColumn_ = 1;
}

int CompPage::textWidth(const std::string& text)
{
    // Leaves the bold 10-point font current. A caller that needs the line height of another font
    // must read it before it measures a text.
    fonts_->setCurrentFont(fonts_->selectFont(10, kProportionalFamily, kBold));
    return fonts_->textWidth(text);
}

ITButton* CompPage::button(int row) const
{
    // Placed buttons are looked up first: once buildRows has handed a button to the view, its slot
    // in buttons_ is null.
    for (size_t n = 0; n < placed_.size(); ++n)
        if (placedRows_[n] == row)
            return placed_[n];
    if (row < 0 || static_cast<size_t>(row) >= buttons_.size())
        return nullptr;
    return buttons_[static_cast<size_t>(row)].get();
}

// Finds the table row of an information type, or -1, and notes parts and labor on the way. Parts,
// parts information and labor share one row; bit 1 of partsFlags_ records the first two and bit 2
// labor, so a node with both ends at 3. setPartsCaption reads the result.
int CompPage::classIndex(std::int32_t itId)
{
    if (itId == kItParts || itId == kItPartsInformation) {
        partsFlags_ |= 1;
        itId = kItParts;
    } else if (itId == kItLabor) {
        partsFlags_ |= 2;
        itId = kItParts;
    }
    for (size_t row = 0; row < table_.size(); ++row)
        if (table_[row].itId == itId)
            return static_cast<int>(row);
    return -1;
}

void CompPage::setNode(const DbNode& node)
{
    // An empty table marks the first call. The second view is looked up only here, and a pane that
    // is the page's own view does not count as a second one.
    if (table_.empty()) {
        setup();
        PaneViews* panes = paneViews();
        second_ = panes ? panes->paneView(paneColumn_) : nullptr;
        if (second_ == view())
            second_ = nullptr;
        if (second_)
            second_->setPage(this, false);
    }
    // The same node again keeps the page as it is, without a rebuild.
    if (!this->node().empty() && this->node() == node)
        return;
    // Must come before DbPage::setNode, because clear also clears the node.
    clear();
    DbPage::setNode(node);
    partsFlags_ = 0;
    classRows_ = 0;
    buttons_.clear();
    buttons_.resize(table_.size());
    buttonNodes_.clear();
    GuiView* own = view();
    if (own)
        own->beginUpdate();
    // The matching endUpdate is in createComponentList, on both of its ways out, so that call has
    // to be reached.
    if (second_)
        second_->beginUpdate();

    const bool vehicle = node.qualifiedName() == "Vehicle";
    std::string caption = vehicle ? (type() == kCompPageType ? "Systems Information" : " ")
                                  : "SubSystem/Component Information";
    DbNode diagrams;
    try {
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0)) {
            if (child.type() != 2)
                continue;
            const std::int32_t itId = child.IT_ID();
            // Diagrams get no button from this loop; the node is set aside for
            // addExplodedDiagrams. With several such children the last one counts.
            if (itId == kItExplodedDiagrams) {
                diagrams = child;
                continue;
            }
            int row = classIndex(itId);
            if (row < 0)
                continue;
            // Each recognized child is kept and counted, also when its row already has a button.
            // Parts and labor together add 2 to classRows_ but make one button, which leads to
            // whichever came first.
            nodes().push_back(child);
            ++classRows_;
            if (buttons_[static_cast<size_t>(row)])
                continue;
            std::string name = node.kezDb().itName(table_[static_cast<size_t>(row)].itId, &node);
            makeButton(row, name, kFirstButtonCommand + row, child.id());
        }
    } catch (const KezException& error) {
        // A failed walk is reported and the page goes on with the children found so far, so the
        // updates begun above are still ended.
        error.report();
    }
    // Keeps the children that buildRows will offer as link rows, so the test for children of their
    // own and the limit of kLinkRows must match the ones there.
    if (type() == kCompPageType) {
        for (auto& made : buttons_) {
            if (!made)
                continue;
            DbNode itNode = findNode(buttonNodes_[made->controlId()]);
            int listed = 0;
            for (DbNode child = itNode.firstChild(); !child.empty(); child = child.sibling(0)) {
                if (!child.hasChildren())
                    continue;
                if (++listed > kLinkRows)
                    break;
                nodes().push_back(child);
            }
        }
    }
    // Has to run before buildRows, since it may add a button that still needs placing.
    if (addExplodedDiagrams(diagrams))
        ++classRows_;
    if (classRows_ > 0) {
        buildRows();
        // Searches the placed buttons, so it can only follow buildRows.
        setPartsCaption();
    }
    if (own)
        own->endUpdate();
    setPaneSplit(node.nChildrenOfType(0), classRows_);
    createComponentList(caption);
}

// Makes the button for a table row at the origin; buildRows moves it into place later. buttons_
// owns it until then, and buttonNodes_ ties its command to the node it opens. The row must lie
// within both table_ and buttons_, as neither index is checked.
ITButton* CompPage::makeButton(int row, const std::string& caption, int controlId,
                               std::int32_t nodeId)
{
    fonts_->setCurrentFont(fonts_->selectFont(10, kProportionalFamily, kBold));
    // Room for the parts picture beside the widest caption, and for two lines of it.
    const HBITMAP parts = findBitmap("PARTSU");
    const SIZE picture = parts ? bitmapSize(parts) : SIZE{};
    // With a picture 40 high and lines of 16, the height is the larger of 46 and 32, so 46.
    const int height = parts ? std::max<int>(picture.cy + 6, 2 * fonts_->lineHeight())
                             : kButtonHeightWithoutPicture;
    const int width = textWidth(kAdditionalWidest) + picture.cx + 6;
    auto made = std::make_unique<ITButton>(RECT{0, 0, width, height},
                                           table_[static_cast<size_t>(row)].name, caption,
                                           controlId);
    buttonNodes_[controlId] = nodeId;
    buttons_[static_cast<size_t>(row)] = std::move(made);
    return buttons_[static_cast<size_t>(row)].get();
}

bool CompPage::addExplodedDiagrams(const DbNode&) { return false; }

// Collects diagrams along the path to the node, so a component also offers those of the levels
// above it. Images at the node's own level or deeper are dropped first: with images of levels 1, 2
// and 3, a node of level 2 keeps only that of level 1. Its own diagrams are then added, skipping
// titles already present.
bool EstCompPage::addExplodedDiagrams(const DbNode& diagrams)
{
    const std::int16_t level = node().level();
    std::erase_if(partImages_, [level](const PartImage& image) { return image.level >= level; });
    if (!diagrams.empty()) {
        for (DbNode child = diagrams.firstChild(); !child.empty(); child = child.sibling(0)) {
            if (child.type() != 5)
                continue;
            const std::string title = child.title();
            if (std::none_of(partImages_.begin(), partImages_.end(),
                             [&](const PartImage& image) { return image.node.title() == title; }))
                partImages_.push_back(PartImage{child, level});
        }
    }
    // The button takes table row 1, so a shorter table has no place for it.
    if (partImages_.empty() || table_.size() < 2)
        return false;
    std::string caption = partImages_.size() > 1 ? "Exploded Diagrams" : "Exploded Diagram";
    // Node id 0, because onDiagram answers this command from partImages_ and not from a node.
    makeButton(1, caption, kDiagramCommand, 0);
    return true;
}

TocText* CompPage::addHeading(const std::string& text, const RECT& place)
{
    auto heading = std::make_unique<TocText>(place, text, kNoControlId, nullptr, 0, "", 0, 0, 0);
    heading->setFont(12, kBoldRowFont, false);
    TocText* made = heading.get();
    // The view takes ownership here; rows_ keeps the bare pointer so that removeRows can delete
    // the heading.
    view()->addControl(heading.release());
    rows_.push_back(made);
    return made;
}

// Adds a link to a child, shortened until it ends before the right edge. Each round drops the
// earlier dots, cuts at the last separator, or by one character without one, and adds the dots
// again. "Brakes, Front/Rear" becomes "Brakes, Front...", then "Brakes,...", then "Brakes...",
// then "Brake...".
TocText* CompPage::addLinkRow(const DbNode& child, int x, int y, int right)
{
    std::string text = child.qualifiedName();
    bool shortened = false;
    while (x + textWidth(text) > right && !text.empty()) {
        std::string kept = shortened ? text.substr(0, text.size() - 3) : text;
        size_t cut = kept.find_last_of(kShorteners);
        kept = cut == std::string::npos ? kept.substr(0, kept.size() - 1) : kept.substr(0, cut);
        text = kept + "...";
        shortened = true;
        // A text that starts with a separator can be cut down to nothing; the row then shows only
        // the dots.
        if (kept.empty())
            break;
    }
    auto row = TocText::pooled(true, RECT{x, y, right, y + 20}, text, nullptr, colors().jump,
                               "arrow", 2, kLinkRowStyle, child.id());
    row->setFont(10, kBoldRowFont, false);
    // The full name stays within reach as a tooltip when the row could not show it.
    if (shortened)
        row->setTooltip(child.qualifiedName(), true);
    TocText* made = row.get();
    view()->addControl(row.release());
    rows_.push_back(made);
    return made;
}

// Places the waiting buttons from top to bottom, with y as the running position. The first pass
// takes the rows that plain accepts, the second all others, so a button is placed exactly once. On
// pages of type kCompPageType the second pass also puts links below a button.
void CompPage::buildRows()
{
    const int x = kMargin, g = gap();
    fonts_->setCurrentFont(fonts_->selectFont(10, kProportionalFamily, kBold));
    // Read while the 10-point font is current. The starting y then comes from the 14-point font,
    // and textWidth below switches back.
    const int h = fonts_->lineHeight();
    fonts_->setCurrentFont(fonts_->selectFont(14, kProportionalFamily, kBold));
    int y = g + fonts_->lineHeight();
    const DbNode& shown = node();
    const bool hasSubComponents = shown.nChildrenOfType(0) > 0;
    // Link rows start at x + 36, so this edge leaves them exactly the widest text: with a width of
    // 200 they run from 52 to 252. Without sub-components there is no list beside the rows and the
    // edge is 1200.
    const int b = hasSubComponents ? textWidth(kAdditionalWidest) + x + 36 : 1200;
    int mode = 0;
    if (shown.qualifiedName() == "Vehicle")
        mode = 1;
    else if (!shown.parent().empty() && shown.componentClass() == kItExplodedDiagrams)
        mode = 2;
    // Decides which rows come first. Outside modes 1 and 2 it accepts none, so the first pass
    // places nothing; mode 1 looks no further than row 4.
    auto plain = [&](size_t row) {
        const std::vector<ComponentClassRow>& repair = componentClassTable(kDescriptionsFeature);
        std::int32_t id = repair[std::min(row, repair.size() - 1)].itId;
        if (mode == 1)
            return row <= 4 && (id == kItDtc || id == kItDiag || id == kItTsb ||
                                id == kItSpec || id == kItLoc);
        if (mode == 2 && hasSubComponents)
            return id == kItTsb || id == kItSpec;
        return false;
    };
    bool shortcuts = false, section = false;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t row = 0; row < buttons_.size(); ++row) {
            ITButton* made = buttons_[row].get();
            if (!made || plain(row) != (pass == 0))
                continue;
            // The two headings are made with the first shortcut button, so a vehicle without one
            // gets neither. With h 16 and g 4, p is 24 and the buttons start at y 52.
            if (pass == 0 && mode == 1 && !shortcuts) {
                addHeading("Shortcuts to ", RECT{x, g + 4, b, h + 4});
                int p = g + h + 4;
                addHeading("Popular Information", RECT{x, p + g, b, p + h});
                y = p + 3 * g + h;
                shortcuts = true;
            }
            // Also made only once a button needs it. After shortcuts it goes below them and moves
            // y on; otherwise it sits at the top, where the starting y has left room.
            if (pass == 1 && !section) {
                std::string heading = "System Information";
                if (mode == 1)
                    heading = "Overall Vehicle Information";
                else if (shown.componentClass() == kComponentClass)
                    heading = "Component Information";
                if (shortcuts) {
                    addHeading(heading, RECT{x, y + g, b, y + h});
                    y += 3 * g + h;
                } else {
                    addHeading(heading, RECT{16, 4, 16 + b, 34});
                }
                section = true;
            }
            RECT* r = made->rect();
            int bw = r->right - r->left, bh = r->bottom - r->top;
            *r = RECT{x, y, x + bw, y + bh};
            // Ownership passes to the view with addControl. placed_ and placedRows_ must grow
            // together, since button() reads them by the same index.
            ITButton* placed = buttons_[row].release();
            buttons_[row].reset();
            placed_.push_back(placed);
            placedRows_.push_back(static_cast<int>(row));
            view()->addControl(placed);
            placed->setFont(10, kBoldRowFont, false);
            y += bh + 1;
            bool linked = false;
            if (pass == 1 && type() == kCompPageType) {
                DbNode itNode = findNode(buttonNodes_[placed->controlId()]);
                std::vector<DbNode> listed;
                // Collects one child more than kLinkRows at most, which is enough to tell that
                // some will not fit.
                for (DbNode child = itNode.firstChild();
                     !child.empty() && listed.size() <= static_cast<size_t>(kLinkRows);
                     child = child.sibling(0))
                    if (child.hasChildren())
                        listed.push_back(child);
                // With links below it the button itself is disabled, and the links take its place
                // in the focus list.
                if (!listed.empty())
                    placed->enable(false);
                const bool more = listed.size() > static_cast<size_t>(kLinkRows);
                for (size_t n = 0; n < listed.size() && n < static_cast<size_t>(kLinkRows); ++n) {
                    TocText* row = nullptr;
                    // When not all children fit, the last row leads to the information type's own
                    // node instead of a child. One child too many thus gives kLinkRows - 1 links
                    // to children and this row.
                    if (more && n + 1 == static_cast<size_t>(kLinkRows)) {
                        char text[64];
                        std::snprintf(text, sizeof text, kAdditional, itNode.nChildren() - 4);
                        auto additional =
                            TocText::pooled(true, RECT{x + 36, y, b, y + h}, text, nullptr,
                                            colors().jump, "arrow", 2, TocText::kClickable,
                                            itNode.id());
                        additional->setFont(10, kBoldRowFont, false);
                        row = additional.get();
                        view()->addControl(additional.release());
                        rows_.push_back(row);
                    } else {
                        row = addLinkRow(listed[n], x + 36, y, b);
                    }
                    focusList()->add(row);
                    linked = true;
                    y += h + g;
                }
            }
            if (!linked)
                focusList()->add(placed);
        }
    }
}

// Names the shared parts button after what the node really has: the parts name for flags 1, the
// labor name for 2, "Parts and Labor" for 3. Pages of type kCompPageType keep the caption from
// setNode.
void CompPage::setPartsCaption()
{
    if (type() == kCompPageType)
        return;
    std::string caption = "Parts and Labor";
    if (partsFlags_ == 1)
        caption = node().kezDb().itName(kItParts, nullptr);
    else if (partsFlags_ == 2)
        caption = node().kezDb().itName(kItLabor, nullptr);
    for (ITButton* placed : placed_)
        if (placed->controlId() == kFirstButtonCommand + partsRow_) {
            placed->setCaption(caption);
            placed->Invalidate();
        }
}

// Sizes the first pane by what there is to show: nothing without class rows, everything (32767)
// without sub-components, and otherwise enough for the rows. A text width of 200 and a scroll bar
// of 17 give 285, but a client area 300 wide limits that to 240.
void CompPage::setPaneSplit(int subComponents, int classRows)
{
    PaneViews* panes = paneViews();
    if (!panes)
        return;
    int width = 0;
    if (classRows == 0) {
        width = 0;
    } else if (subComponents == 0) {
        width = 32767;
    } else {
        width = textWidth(kAdditionalWidest) + kMargin + GetSystemMetrics(SM_CXVSCROLL) + 52;
        if (CWnd* main = AfxGetMainWnd()) {
            CRect client;
            main->GetClientRect(&client);
            width = std::min(width, client.Width() * 4 / 5);
        }
    }
    // The last width is remembered, so the panes are touched only when the result changes.
    if (width != firstPaneWidth_) {
        firstPaneWidth_ = width;
        panes->resizeFirstPane(width);
    }
}

void CompPage::createComponentList(const std::string& caption)
{
    // Without sub-components the second view stays empty, but the update begun in setNode still
    // has to end.
    if (!second_ || node().nChildrenOfType(0) == 0) {
        focusList()->setView(view());
        if (second_)
            second_->endUpdate();
        return;
    }
    // The second view owns the list once it is added. Its callback uses this page, so clear and
    // the destructor delete the list along with that view's other controls.
    componentList_ = new ComponentControl(this, RECT{0, 0, 1000, 500},
                                          [this](std::int32_t id) { showNodeById(id); });
    second_->addControl(componentList_);
    componentList_->setCaption(caption);
    componentList_->setNode(node());
    second_->endUpdate();
    // The second view gets a focus list of its own; handleKeyFrom chooses between the two by the
    // view a key came from.
    secondList_ = std::make_unique<ControlFocusList>();
    secondList_->add(componentList_);
    secondList_->setView(second_);
    focusList()->setView(view());
    // The keys start among the buttons when there are any.
    if (classRows_ > 0)
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            frame->SetActiveView(view());
}

void CompPage::showNodeById(std::int32_t id)
{
    DbNode target = findNode(id);
    if (target.empty())
        return;
    // Logged before the navigation starts, with a copy of the node for the log to keep.
    if (ProgramSession* session = programSession())
        if (UsageLog* log = session->usageLog())
            log->recordView(std::make_shared<DbNode>(target));
    if (navigation())
        navigation()->goTo(target);
}

// The three shell notices go on to the other windows after the page has seen them (FALSE).
BOOL CompPage::onShowFeaturePage(UINT)
{
    // clear leaves the diagrams alone, because they carry over from node to node; here they have
    // to go explicitly.
    partImages_.clear();
    clear();
    return FALSE;
}

BOOL CompPage::onFrameResized(UINT)
{
    // The limit of four fifths depends on the main window's width, so the split is worked out
    // again.
    if (!node().empty())
        setPaneSplit(node().nChildrenOfType(0), classRows_);
    return FALSE;
}

BOOL CompPage::onLayoutChanged(UINT id)
{
    CWaitCursor wait;
    if (componentList_)
        componentList_->layout();
    // A view resize ends here, while a font change goes on to the other windows.
    return id == kViewResizedCommand;
}

BOOL CompPage::onButton(UINT id)
{
    // The count test keeps an unknown command from adding an entry to the map; it is passed on as
    // node 0.
    showNodeById(buttonNodes_.count(static_cast<int>(id)) ? buttonNodes_[static_cast<int>(id)] : 0);
    return TRUE;
}

BOOL CompPage::onLinkRow(UINT id)
{
    for (TocText* row : rows_) {
        if (row->controlId() != static_cast<int>(id))
            continue;
        DbNode target = findNode(row->key());
        if (target.empty())
            break;
        // Has to precede goTo, while node() is still the node being left.
        if (auto* owner = dynamic_cast<DbFeature*>(feature());
            owner && owner->type() == kDescriptionsFeature && target.type() == 1)
            owner->currentState()->record(node(), owner->type());
        if (navigation())
            navigation()->goTo(target);
        // Leaves the loop at once, since going to another node can clear rows_ and delete the row
        // just used.
        break;
    }
    return TRUE;
}

// One diagram shows at once; of several, the one chosen from a menu of their captions.
BOOL CompPage::onDiagram(UINT id)
{
    if (!navigation() || partImages_.empty())
        return FALSE;
    if (id == kDiagramCommand && partImages_.size() == 1) {
        navigation()->showImage(partImages_.front().node);
        return TRUE;
    }
    // The menu sends its choice to the main window as a new command, which comes back to this
    // handler with a higher id. The ids follow the order of partImages_.
    if (id == kDiagramCommand) {
        CWnd* main = AfxGetMainWnd();
        if (!main)
            return TRUE;
        HMENU menu = CreatePopupMenu();
        UINT command = kDiagramCommand + 1;
        for (const PartImage& image : partImages_) {
            std::string caption;
            try {
                // Reading the image can fail; the node's title then serves as the menu text.
                caption = DbImage(image.node).caption();
            } catch (const KezException&) {
                caption = image.node.title();
            }
            AppendMenuA(menu, MF_STRING, command++, caption.c_str());
        }
        POINT at{0, 0};
        GetCursorPos(&at);
        TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, main->m_hWnd, nullptr);
        DestroyMenu(menu);
        return TRUE;
    }
    // The second menu line has the id kDiagramCommand + 2 and gives k = 1. The bound is checked
    // because the command arrives separately from the menu that offered it.
    const size_t k = id - kDiagramCommand - 1;
    if (k < partImages_.size())
        navigation()->showImage(partImages_[k].node);
    return TRUE;
}

// Deletes headings, links and placed buttons through the view that owns them, then drops the
// pointers. Buttons not yet placed still belong to buttons_ and go with it.
void CompPage::removeRows()
{
    if (GuiView* own = view()) {
        for (TocText* row : rows_)
            own->deleteControl(row);
        for (ITButton* placed : placed_)
            own->deleteControl(placed);
    }
    rows_.clear();
    placed_.clear();
    placedRows_.clear();
    buttons_.clear();
}

void CompPage::reset()
{
    // While the feature still stands at this node the content is kept.
    if (auto* owner = dynamic_cast<DbFeature*>(feature());
        owner && !node().empty() && owner->currentNode() == node())
        return;
    clear();
}

// The second view takes its controls with it, so the page only forgets its pointers and deletes
// nothing. setNode does not look the view up again, and later nodes are shown without a component
// list.
void CompPage::otherViewGoing(GuiView* view)
{
    if (view != second_)
        return;
    second_ = nullptr;
    componentList_ = nullptr;
    secondList_.reset();
}

// Empties both views and forgets the node, but keeps the class table, the second view and the
// diagrams for the next setNode. The focus lists are reset too, as they refer to the controls just
// deleted.
void CompPage::clear()
{
    removeRows();
    if (second_)
        second_->deleteAllControls();
    componentList_ = nullptr;
    clearNodes();
    focusList()->reset(true);
    secondList_.reset();
    clearNode();
}

bool CompPage::handleKeyFrom(UINT virtualKey, GuiView* from)
{
    if (secondList_ && from == second_)
        return secondList_->handleKey(virtualKey);
    return handleKey(virtualKey);
}

ControlFocusList* CompPage::focusListOfView(GuiView* view)
{
    // Null while the second view has no component list. The test of view keeps a null argument
    // from matching a null second_.
    if (view && view == second_)
        return secondList_.get();
    return focusList();
}

// Gives the texts of headings and links in the order they were placed, shortened where the rows
// are; the buttons are not included.
std::vector<std::string> CompPage::rowTexts() const
{
    std::vector<std::string> texts;
    for (TocText* row : rows_)
        texts.push_back(row->text());
    return texts;
}

// Must run before the factory is asked for one of the three page types. The last argument of the
// makers is unused, as each class brings its own type.
void registerComponentPages()
{
    PageFactory& factory = PageFactory::instance();
    factory.registerPage(kCompPageType, [](Feature* feature, GuiView* view,
                                           FeatureCommands* navigation, int) -> Page* {
        return new CompPage(view, feature, navigation);
    });
    factory.registerPage(kEstCompPageType, [](Feature* feature, GuiView* view,
                                              FeatureCommands* navigation, int) -> Page* {
        return new EstCompPage(view, feature, navigation);
    });
    factory.registerPage(kMaintCompPageType, [](Feature* feature, GuiView* view,
                                                FeatureCommands* navigation, int) -> Page* {
        return new MaintCompPage(view, feature, navigation);
    });
}

}  // namespace kez
