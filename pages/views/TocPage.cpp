/*
 * Shows the children of a data-base node as rows of text and turns a click on a row into a jump to
 * its node. A new node is handled in two passes: the first builds a tree of rows without
 * positions, opening folders while a shared row budget lasts; the second walks the tree, settles
 * what can be clicked, and hands the rows to the view. The steps that add rows share one running y
 * position, so they must run from top to bottom. A click is traced from control id to row, and
 * from the row's key to a node recorded during placement.
 */
#include "pages/views/TocPage.h"

#include <algorithm>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PageViewResources.h"
#include "shell/controls/Colors.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/frame/MainFrame.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"
#include "shell/usagelog/UsageLog.h"

namespace kez {

namespace {

constexpr std::uint32_t kPlainRow = TocText::kWordWrap;
constexpr std::uint32_t kLinkRow =
    TocText::kClickable | TocText::kWordWrap | TocText::kVisitedMarking;
constexpr int kIconGap = 2;
// Rows take their control ids from the pool in TocText, and the message map below covers the same
// range, so a click on a pooled row reaches OnRowClicked.
constexpr int kFirstRowCommand = TocText::kFirstPooledId;
constexpr int kLastRowCommand = TocText::kLastPooledId;

// The child types that make a folder an article row: parts and labor, articles, images, tables,
// service intervals, specifications and PROM data.
bool holdsArticles(const DbNode& node)
{
    for (int type : {LaborBlock, ArticleBlock, ImageRecordBlock, TableRecordBlock,
                     ServiceIntervalBlock, SpecificationsBlock, PromBlock})
        if (node.hasChildrenOfType(type))
            return true;
    return false;
}

// A missing picture counts as height 0, so the row height computed from it falls back to the text
// line, or to the 4 spare pixels if there is no font either.
int bitmapHeight(const char* name)
{
    BITMAP info{};
    HBITMAP bitmap = findBitmap(name);
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info))
        return 0;
    return info.bmHeight;
}

}  // namespace

ExpandNode::ExpandNode(DbNode n, std::unique_ptr<TocText> r, bool isBook)
    : node(std::move(n)), row(std::move(r)), book(isBook)
{
}

// Defined here and not in the header because destroying the unique_ptr needs the complete TocText,
// which the header only declares.
ExpandNode::~ExpandNode() = default;

BEGIN_MESSAGE_MAP(TocPage, DbPage)
    ON_COMMAND_EX_RANGE(kFirstRowCommand, kLastRowCommand, OnRowClicked)
    ON_COMMAND(kShowFeaturePageCommand, OnVehicleChanged)
END_MESSAGE_MAP()

TocPage::TocPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kTocPageType)
{
    computeMetrics();
}

// The row height is the larger of a bold 10-point line and the folder picture with 4 pixels to
// spare; the gap between rows is 4 pixels on screens narrower than 1024 pixels, else 8.
void TocPage::computeMetrics()
{
    int line = 0;
    if (ProgramSession* session = programSession())
        if (WindowFont* fonts = session->windowFont()) {
            // The font table belongs to the session and has one current font, so the selection is
            // put back after measuring. Otherwise later users of the table would find the bold
            // font selected.
            int was = fonts->currentIndex();
            fonts->select(10, kProportionalFont, kBoldFont);
            line = fonts->textHeight();
            fonts->setCurrent(was);
        }
    rowHeight_ = std::max(line, bitmapHeight("OpenFolder") + 4);
    rowGap_ = ::GetSystemMetrics(SM_CXSCREEN) < 1024 ? 4 : 8;
}

// The 4 is the top margin at which the first row starts. With rows of 24 pixels and a gap of 8, a
// view 600 pixels high gives (600 - 4) / 32 = 18 rows. The test on the step avoids a division by
// zero.
int TocPage::rowBudget(int viewHeight) const
{
    int step = rowHeight_ + rowGap_;
    return step > 0 ? (viewHeight - 4) / step : 0;
}

// The budget takes the title bar's height off the view while the bar is hidden.
int TocPage::hiddenTitleBarHeight()
{
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (!main || !main->titleBar().m_hWnd || main->titleBar().IsWindowVisible())
        return 0;
    CRect bar;
    main->titleBar().GetWindowRect(&bar);
    return bar.Height();
}

DbNode TocPage::featureNode() const
{
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    return dbFeature ? dbFeature->currentNode() : DbNode();
}

// Looks at the node the feature stands on, which need not be the node being shown by this page.
// The type is tested first, so that IT_ID is asked of information-type nodes alone.
bool TocPage::isBulletinFeatureNode() const
{
    DbNode current = featureNode();
    return !current.empty() && current.type() == InformationTypeBlock && current.IT_ID() == kItTsb;
}

void TocPage::setNode(const DbNode& node)
{
    computeMetrics();
    x_ = kLeftMargin;
    y_ = 4;
    const DbNode& shown = this->node();
    // Nothing to do when both nodes are empty or both have the same id. The emptiness is compared
    // first, so an id is read only when neither node is empty.
    if (shown.empty() == node.empty() && (node.empty() || shown.id() == node.id()))
        return;
    GuiView* v = view();
    if (!v)
        return;
    if (v->m_hWnd)
        v->ScrollToPosition(POINT{0, 0});
    // Holds back updates of the view while the rows change. Each way out from here on has to call
    // endUpdate, including the rethrow below.
    v->beginUpdate();
    DbPage::setNode(node);
    unclickable_ = 0;
    RowList rows;
    int depth = 0;
    if (!node.empty() && node.hasChildren()) {
        CRect client;
        if (v->m_hWnd)
            v->GetClientRect(&client);
        int budget = rowBudget(client.Height() - hiddenTitleBarHeight());
        DbNode parent = node.parent();
        // The parent decides whether a heading is wanted: a node without a parent, or directly
        // under a component, shows its children without one. With a heading, the children are
        // indented one level and one row less is left in the budget.
        if (!parent.empty() && parent.type() != ComponentBlock) {
            try {
                // Depth and budget change only after the heading was added, and y_ moves as its
                // last step. If the name cannot be read, the rows therefore start at the top
                // without an indent.
                addHeaderRow(node);
                depth = 1;
                --budget;
            } catch (const KezException&) {
                // The header is a convenience; the rows come without it.
            }
        }
        clearNodes();
        try {
            collectRows(rows, node, budget);
        } catch (const KezException& e) {
            // A changed disc is left to the caller, and no rows are placed. Other errors are
            // reported here, and the rows collected before the error are still placed below.
            if (e.code() == MessageCode::DiscChanged) {
                v->endUpdate();
                throw;
            }
            e.report();
        }
    }
    placeRows(rows, depth);
    ProgramSession* session = programSession();
    if (feature() && feature()->type() == kWhatsNewFeature && !node.empty() && node.level() == 2 &&
        session && session->edition() == 0)
        addPartnerRow();
    if (unclickable_ > 0)
        addUnclickableNote();
    v->endUpdate();
}

void TocPage::addHeaderRow(const DbNode& node)
{
    auto row = TocText::pooled(true, RECT{x_, y_, kRowRight, y_ + rowHeight_},
                               node.qualifiedName(), nullptr, colors().windowText, "OpenFolder",
                               kIconGap, kPlainRow, node.id());
    row->setFont(10, kBoldFont, false);
    TocText* placed = row.get();
    view()->addControl(row.release());
    // The height is read back from the placed row and not assumed to be rowHeight_, so a row that
    // ended up taller, by wrapping for example, still pushes the next one down.
    y_ += placed->rect()->bottom - placed->rect()->top + rowGap_;
}

// Makes a row for each child that has children of its own (not a bulletin) and for each
// article, image, table or specification of a bulletin; then, when every row of the folders
// just met fits the budget, opens those folders in place, depth first.
void TocPage::collectRows(RowList& list, const DbNode& parent, int& budget)
{
    // Counts the children of the folders found at this level, as an estimate of the rows that
    // opening them all would add. Children that would get no row are counted too, so the estimate
    // can be too high.
    int total = 0;
    bool bulletinLink = isBulletinFeatureNode();
    for (DbNode child = parent.firstChild(); !child.empty(); child = child.sibling(0)) {
        int type = child.type();
        if (child.hasChildren() && type != BulletinBlock) {
            // Folders that hold bulletins are left out of the count because the loop at the end
            // does not open them either. The two tests have to stay in step.
            if (!child.hasChildrenOfType(BulletinBlock))
                total += child.nChildren();
            --budget;
            bool book = child.hasGrandchildren();
            bool link;
            const char* icon;
            if (book) {
                icon = "OpenFolder";
                // Below the bulletin feature node a book is a link from the start. Elsewhere it
                // starts as plain text, and placeRows makes it a closed, clickable book if nothing
                // was opened under it.
                link = bulletinLink;
            } else if (holdsArticles(child)) {
                icon = "Article";
                link = true;
            } else {
                icon = "OpenFolder";
                link = false;
            }
            // The rectangle gives only the size. The position is unknown until the rows above have
            // been placed, so placeRows sets it.
            auto row = TocText::pooled(true, RECT{0, 0, kRowRight, rowHeight_},
                                       child.qualifiedName(), nullptr,
                                       link ? colors().jump : colors().windowText, icon,
                                       kIconGap, link ? kLinkRow : kPlainRow, child.id());
            // Reached only when the page's own node is a bulletin, since bulletins get no entry
            // and so are not descended into. Specifications show their own name; the other types
            // show the bulletin's name, so several rows can read the same.
            list.push_back(std::make_unique<ExpandNode>(child, std::move(row), book));
        } else if (parent.type() == BulletinBlock &&
                   (type == ArticleBlock || type == ImageRecordBlock ||
                    type == TableRecordBlock || type == SpecificationsBlock)) {
            --budget;
            std::string text = type == SpecificationsBlock ? child.qualifiedName()
                                                           : parent.qualifiedName();
            auto row = TocText::pooled(true, RECT{0, 0, kRowRight, rowHeight_}, text, nullptr,
                                       colors().jump, "Article", kIconGap, kLinkRow, child.id());
            list.push_back(std::make_unique<ExpandNode>(child, std::move(row), false));
        }
    }
    // The level opens as a whole or not at all, and at least one row must remain. With a budget of
    // 20 and 5 folders, 15 are left: 12 children open (3 remain), but 15 children leave 0 and the
    // folders stay closed. The budget is passed by reference, so what one folder uses is gone for
    // the next.
    if (list.empty() || budget - total <= 0)
        return;
    for (auto& entry : list)
        if (entry->node.hasChildren() && !entry->node.hasChildrenOfType(BulletinBlock))
            collectRows(entry->children, entry->node, budget);
}

void TocPage::placeRows(RowList& list, int depth)
{
    GuiView* v = view();
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    for (auto& entry : list) {
        TocText* row = entry->row.get();
        // A book without opened children is shown closed and becomes a link to its own page. Books
        // that are links already keep the open folder.
        if (!row->isClickable() && entry->book && entry->children.empty()) {
            row->setClickable(true);
            row->setVisitedMarking(true);
            row->setIcon("ClosedBook", false);
            row->setTextColour(colors().jump);
            row->setFont(10, kBoldFont, false);
        }
        // Must follow the step above, which can make a row clickable after its id was handed out.
        // A row without an id could not be told apart in OnRowClicked, so it is made plain and
        // counted for the note at the end of the page.
        if (row->isClickable() && row->controlId() == kNoControlId) {
            row->setClickable(false);
            ++unclickable_;
        }
        const DbNode& node = entry->node;
        if (feature() && node.type() == InformationTypeBlock &&
            node.IT_ID() == kItRelatedBulletins) {
            // Related bulletins are set off by an extra gap and name the component they belong to.
            // A component without a parent is the root and gets the text for all components
            // instead.
            y_ += rowGap_;
            DbNode component = dbFeature ? dbFeature->componentNode() : DbNode();
            if (!component.empty()) {
                if (!component.parent().empty())
                    row->setText(row->text() + " for " + component.qualifiedName(), false);
                else
                    row->setText(row->text() + fw::loadResourceString(IDS_TOC_FOR_ALL_COMPONENTS),
                                 false);
            }
        }
        int left = x_ + depth * kIndent;
        row->setRect(RECT{left, y_, kRowRight, y_ + rowHeight_});
        // Ownership passes from the entry to the view. The raw pointer stays in use below for the
        // height and the focus list.
        entry->row.release();
        v->addControl(row);
        y_ += row->rect()->bottom - row->rect()->top + rowGap_;
        if (row->isClickable()) {
            // The node is recorded along with the focus entry because OnRowClicked finds its
            // target among these nodes. Rows opened below follow at once, which keeps the focus
            // order the same as the order on screen.
            focusList()->add(row);
            nodes().push_back(node);
        }
        if (!entry->children.empty())
            placeRows(entry->children, depth + 1);
    }
    list.clear();
}

// The row to the partner page: command 0, which the data-base features answer by showing the
// partner feature; read once the partner page was seen.
void TocPage::addPartnerRow()
{
    ProgramSession* session = programSession();
    bool seen = session && session->allyPageShown() != 0;
    auto* row = new TocText(RECT{x_, y_, kRowRight, y_ + rowHeight_}, "Brimolt Alliance Members",
                            0, nullptr, seen ? colors().visitedLink : colors().jump,
                            seen ? "ClosedBookRead" : "ClosedBook", kIconGap, kPlainRow, 0);
    // The row joins the focus list but adds no node, since its click is not resolved through
    // findNode.
    row->setClickable(true);
    row->setVisitedMarking(true);
    row->setFont(10, kBoldFont, false);
    view()->addControl(row);
    focusList()->add(row);
    y_ += row->rect()->bottom - row->rect()->top + rowGap_;
}

// Every id of the pool is in use: the rows past them cannot be clicked, and the page says so.
void TocPage::addUnclickableNote()
{
    std::string text = std::to_string(unclickable_) +
                       (unclickable_ == 1 ? " row" : " rows") +
                       " above could not be made clickable: too many rows are open. Close "
                       "other pages and show this one again.";
    auto* row = new TocText(RECT{x_, y_, kRowRight, y_ + rowHeight_}, text, kNoControlId,
                            nullptr, colors().windowText, "", 0, kPlainRow, 0);
    view()->addControl(row);
    y_ += row->rect()->bottom - row->rect()->top + rowGap_;
}

void TocPage::reset()
{
    GuiView* v = view();
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    const DbNode& shown = node();
    // The same id is not enough to keep the rows: the node must also still belong to the current
    // data base.
    if (dbFeature && !shown.empty() && !dbFeature->currentNode().empty() &&
        dbFeature->currentNode().id() == shown.id() && shown.isInCurrentDb()) {
        focusList()->reset(false);
        return;
    }
    if (v) {
        v->beginUpdate();
        v->deleteAllControls();
    }
    clearNodes();
    clearNode();
    focusList()->reset(true);
}

BOOL TocPage::OnRowClicked(UINT id)
{
    ProgramSession* session = programSession();
    Feature* owner = feature();
    if (owner && (owner->type() == kWhatsNewFeature || owner->type() == kTechHelpFeature) && session)
        if (UsageLog* log = session->usageLog())
            log->writeEntry(owner->type());
    GuiView* v = view();
    if (!v)
        return TRUE;
    // The command brings only the control id, so the row is looked up among the view's controls,
    // and its key, the node id given when it was made, leads to the node.
    for (const auto& control : v->controls()) {
        auto* row = dynamic_cast<TocText*>(control.get());
        if (!row || row->controlId() != static_cast<int>(id))
            continue;
        DbNode target = findNode(row->key());
        if (!target.empty() && navigation())
            navigation()->goTo(target);
        // Leaves the loop right after the jump, which may change the list of controls being
        // walked.
        break;
    }
    // TRUE marks the command as handled and ends its routing, even when no row or node matched.
    return TRUE;
}

void TocPage::OnVehicleChanged()
{
    // The node is cleared first so that reset finds the page empty. Otherwise it could take the
    // rows for current and keep them.
    clearNode();
    reset();
}

void TocPage::print(PrinterManager* printer, const std::string& title)
{
    std::string question = fw::loadResourceString(IDS_TOC_PRINT_QUESTION);
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL | MB_ICONWARNING | MB_HELP,
                      IDH_TOC_PRINT_QUESTION) != IDOK)
        return;
    CWaitCursor wait;
    DbPage::print(printer, title);
}

int TocPage::helpId() const
{
    int type = feature() ? feature()->type() : 0;
    switch (type) {
    case kDescriptionsFeature: {
        DbNode current = featureNode();
        if (current.empty() || current.type() != InformationTypeBlock)
            return 2050;
        // Pairs of information-type id and help topic, searched in order. Id 5 gives topic 2057;
        // an id that is not listed, such as 4, falls through to the general topic 2050.
        static constexpr std::pair<int, int> kTopics[] = {
            {1, 2054},   {2, 2055},   {3, 2056},   {5, 2057},   {6, 2058},   {7, 2059},
            {8, 2060},   {9, 2061},   {10, 2062},  {12, 2063},  {13, 2064},  {38, 2065},
            {39, 2066},  {42, 2067},  {50, 2068},  {83, 2069},  {90, 2070},  {283, 2071},
            {332, 2072}, {333, 2073}, {334, 2074}, {344, 2075}, {341, 2076}, {342, 2077},
        };
        std::int32_t it = current.IT_ID();
        for (auto [itId, topic] : kTopics)
            if (itId == it)
                return topic;
        return 2050;
    }
    case kWhatsNewFeature: return 2051;
    case kMaintenanceFeature: return 2052;
    case kTechHelpFeature: return 2053;
    default: return 2000;
    }
}

void registerTocPage()
{
    // The factory passes the feature before the view, while the constructor takes the view first.
    // The last argument is not used by this page.
    PageFactory::instance().registerPage(
        kTocPageType, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new TocPage(view, feature, navigation);
        });
}

}  // namespace kez
