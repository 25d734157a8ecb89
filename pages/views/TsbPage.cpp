/*
 * Lists the bulletins below a node as rows of one command string, which a child window lays out
 * and draws. setNode drives the work: it measures the columns, builds the sort bar, reads the
 * items, makes the headings and ends in showTsbs, which a new sort order or a font change also
 * runs to compose the text again. The gathered lists own the items, and the three sorted lists
 * borrow the same pointers and are filled when their order is first wanted. A click comes back
 * from the window as an id, which showNodeById resolves to a node.
 */
#include "pages/views/TsbPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "estimates/EstimateSetup.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/TsbWnd.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/BulletinResources.h"
#include "resources/kez/PagePrintingResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/features/DbFeature.h"
#include "shell/features/GuiView.h"
#include "shell/features/MarkupWnd.h"
#include "shell/features/NodeWalk.h"
#include "shell/features/PageFactory.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/features/StateHistory.h"
#include "shell/frame/GuiBar.h"
#include "shell/owncontrols/AButton.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

constexpr char kSection[] = "TSB Page";
constexpr char kSortedBy[] = "Sorted By";
constexpr UINT kSortByDateCommand = ID_TSB_SORT_BY_DATE;
constexpr int kArticleIcon = 1;
constexpr int kBookIcon = 4;
constexpr int kBoldButtonFont = 1;
constexpr int kPrintListChoice = PrintAllDlg::kFirstChoice;
constexpr int kPrintAllChoice = PrintAllDlg::kFirstChoice + 1;

// Builds one layout command: the byte 0x9b, a space, the number and the letter that selects the
// command. font(10) gives 0x9b, a space and "10C".
std::string command(int value, char final)
{
    return std::string("\x9b ") + std::to_string(value) + final;
}
std::string font(int size) { return command(size, 'C'); }
std::string style(int value) { return command(value, 'm'); }
std::string figure(int number) { return command(number, '@'); }
std::string metalink(std::int32_t id) { return command(id, '<'); }
std::string indent(int units) { return command(units, 'G'); }

// The sort order a stored value names; a value outside the lists is taken as by date.
int storedOrder(int value)
{
    // The result serves as an index into lists_, so it must stay within 0 to 3: a stored 7 or -1
    // becomes kByDate, while 0 is kept.
    return value < TsbPage::kGathered || value > TsbPage::kByTitle ? TsbPage::kByDate : value;
}

// The font change seen last, one for the whole run.
struct FontSeen {
    std::string face;
    int offset = 0;
};
FontSeen& fontSeen()
{
    // A function static outlives the pages, so a page made later compares with the settings an
    // earlier one saw.
    static FontSeen seen;
    return seen;
}

}  // namespace

// ---- Items ----

TsbItem::TsbItem(const DbNode& bulletin)
    : node(bulletin),
      number(bulletin.number()),
      name(bulletin.name(true)),
      date(bulletin.date()),
      id(bulletin.id()),
      hasContents(bulletin.hasChildrenOfType(TableOfContentsBlock) ? 1 : 0),
      customerInterest(bulletin.customerInterest())
{
}

// The node stays empty and the id, hasContents and customerInterest stay 0 through the member
// defaults.
TsbItem::TsbItem(std::string n, std::string title, std::string d)
    : number(std::move(n)), name(std::move(title)), date(std::move(d))
{
}

// substr from 0 accepts a date of any length, so an empty date gives an empty year instead of an
// exception.
std::string TsbItem::year() const { return date.substr(0, 2); }

std::string TsbItem::monthName() const
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Checked first because substr(2, 2) throws on a date shorter than two characters, and a
    // single digit would be read as a wrong month.
    if (date.size() < 4)
        return "???";
    // atoi gives 0 for text without digits, which falls outside 1 to 12. "971103" gives 11 and so
    // kMonths[10], "Nov".
    int month = std::atoi(date.substr(2, 2).c_str());
    return month >= 1 && month <= 12 ? kMonths[month - 1] : "???";
}

long TsbItem::dateKey() const
{
    // "991231" stays 991231 and "030115" becomes 1030115, so 2003 compares as later than 1999. An
    // empty date reads as 0 and becomes 1000000, just above the last day of 1999.
    long key = std::strtol(date.c_str(), nullptr, 10);
    return key < 500000 ? key + 1000000 : key;
}

// ---- The page ----

BEGIN_MESSAGE_MAP(TsbPage, DbPage)
    ON_COMMAND_EX(kShowFeaturePageCommand, OnNewDatabaseCommand)
    ON_COMMAND(kFrameResizedCommand, layoutSortButtons)
    ON_COMMAND(kFontsChangedCommand, onFontChanged)
    ON_COMMAND(kPaneHiddenCommand, onViewHidden)
    ON_COMMAND_EX_RANGE(kSortByNumberCommand, kSortByTitleCommand, OnSortCommand)
END_MESSAGE_MAP()

TsbPage::TsbPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kTsbPageType),
      sortOrder_(storedOrder(getProfileInt(kSection, kSortedBy, kByDate)))
{
    fonts_ = makeFonts();
}

TsbPage::~TsbPage()
{
    // The lists hold plain pointers, so the vectors' own destructors would not free the items. The
    // window is left alone here because it belongs to the view.
    clearLists();
    progress_.reset();
    sortBar_.reset();
}

BOOL TsbPage::OnSortCommand(UINT id)
{
    // Relies on the three command ids being consecutive and in the order of the enum: the first id
    // gives 0 + 1, kByNumber, and the third gives 2 + 1, kByTitle.
    setSortOrder(static_cast<int>(id - kSortByNumberCommand) + kByNumber);
    return TRUE;
}

BOOL TsbPage::OnNewDatabaseCommand(UINT)
{
    // Must come before reset, which keeps the page as it is when the page's node is still the
    // feature's current one.
    clearNode();
    relatedNode_.reset();
    reset();
    return FALSE;  // the other pages and the feature see it too
}

void TsbPage::setNode(const DbNode& node)
{
    // The columns come first: the sort bar takes its height from lineHeight_ and its button edges
    // from monthX_ and titleX_.
    computeColumns();
    showTitleWindow();
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    try {
        // For the node already shown, the items and the window are kept and the text is composed
        // again, which brings the visited icons up to date.
        if (window_ && sameNode(node, this->node())) {
            showTsbs();
        } else {
            // The base class takes the node first, since findRelatedNode and makeHeadings read it
            // back through node().
            DbPage::setNode(node);
            // Counted twice because a bulletin takes one step when it is read and another when the
            // window's layout makes its link: 30 children give 60 units.
            startProgress(node.nChildren(), true);
            findRelatedNode();
            clearLists();
            // The rectangle is provisional. The window sets its right and bottom edges from its
            // parent's client area when it is created.
            window_ = new TsbWnd(RECT{0, 0, 1000, 500}, this, std::string());
            if (v) {
                v->addControl(window_);
                focusList()->add(window_);
                focusList()->setView(v);
            }
            // The page's own bulletins are read before the related ones. Both reads share one
            // record of nodes, so a bulletin found under both stays in the first list.
            read(node, lists_[kGathered].gathered);
            if (!relatedNode_.empty() && !sameNode(relatedNode_, node))
                read(relatedNode_, lists_[kGathered].related);
            // Needs both lists read, because the wording depends on whether there are related
            // bulletins.
            makeHeadings();
            showTsbs();
        }
    } catch (...) {
        // On failure the progress dialog is taken down and the view's update is closed before the
        // exception goes on, so neither outlasts the call.
        endProgress();
        if (v)
            v->endUpdate();
        throw;
    }
    endProgress();
    if (v)
        v->endUpdate();
}

void TsbPage::startProgress(int count, bool twice)
{
    // A progress already running is kept, so the one setNode starts covers both the reading and
    // the layout.
    if (progress_)
        return;
    progress_ = std::make_unique<TSBProgress>(count, twice ? TSBProgress::Units::Twice
                                                           : TSBProgress::Units::Once);
    lastProgressTotal_ = progress_->total();
    lastProgressShown_ = progress_->dialog() != nullptr;
}

void TsbPage::endProgress() { progress_.reset(); }

DbNode TsbPage::stateComponent() const
{
    // A feature of another kind yields an empty node, which callers treat as having no component.
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    return dbFeature ? dbFeature->componentNode() : DbNode();
}

// Found again for every node shown: a related list kept from an earlier node would belong to
// another group.
void TsbPage::findRelatedNode()
{
    relatedNode_.reset();
    const DbNode& shown = node();
    if (shown.empty())
        return;
    // The related list is itself on show, so there is no second list to look for.
    if (shown.type() == InformationTypeBlock && shown.IT_ID() == kItRelatedBulletins)
        return;
    // Climbs to the nearest component above the node and stops there. If that component is at
    // level 1, the page gets no related list; with no component at all, the search goes on.
    for (DbNode up = shown.parent(); !up.empty(); up = up.parent()) {
        if (up.type() != ComponentBlock)
            continue;
        if (up.level() == 1)
            return;
        break;
    }
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    StateHistory* state = dbFeature ? dbFeature->currentState() : nullptr;
    DbNode stateNode = state ? state->recordedNode() : DbNode();
    if (stateNode.empty())
        return;
    // Looks at the direct children alone and takes the first match. The result tells the caller
    // whether to try elsewhere.
    auto search = [this](const DbNode& parent) {
        for (DbNode child = parent.firstChild(); !child.empty(); child = child.sibling(0))
            if (child.type() == InformationTypeBlock && child.IT_ID() == kItRelatedBulletins) {
                relatedNode_ = child;
                return true;
            }
        return false;
    };
    // The recorded node's own children have precedence, and its parent's children are tried when
    // they hold no match.
    if (!search(stateNode)) {
        DbNode parent = stateNode.parent();
        if (!parent.empty())
            search(parent);
    }
}

void TsbPage::clearLists()
{
    // Items are deleted through the gathered lists alone. The sorted lists hold the same pointers,
    // so deleting through them as well would free an item twice.
    for (TsbItem* item : lists_[kGathered].related)
        delete item;
    for (TsbItem* item : lists_[kGathered].gathered)
        delete item;
    for (TsbList& list : lists_) {
        list.related.clear();
        list.gathered.clear();
    }
    // The record of nodes goes with the items; otherwise the next read would take its bulletins
    // for duplicates and skip them.
    clearNodes();
}

// Each bulletin is listed once, wherever it stands below the node.
void TsbPage::read(const DbNode& parent, std::vector<TsbItem*>& list)
{
    for (DbNode child = parent.firstChild(); !child.empty(); child = child.sibling(0)) {
        // A table of contents gets no row of its own: its children are read into the same list in
        // its place, at whatever depth they stand.
        if (child.type() == TableOfContentsBlock) {
            read(child, list);
            continue;
        }
        if (!findNode(child.id()).empty())
            continue;
        if (progress_)
            progress_->step();
        list.push_back(new TsbItem(child));
        // This record serves the duplicate check above and lets showNodeById turn a clicked id
        // back into a node.
        nodes().push_back(child);
    }
}

const std::vector<TsbItem*>& TsbPage::list(int order, bool related) const
{
    // An order out of range gives the date lists. Nothing is sorted here, so a sorted list is
    // empty until sort has run for that order.
    const TsbList& lists = lists_[static_cast<size_t>(storedOrder(order))];
    return related ? lists.related : lists.gathered;
}

// Finds the last entry that belongs before the item and inserts behind it. The comparisons are
// strict, so an item passes its equals and lands in front of them: of two bulletins with one date,
// the later inserted comes first. strcmp compares bytes, so "10" stands before "9".
void TsbPage::insertSorted(std::vector<TsbItem*>& list, TsbItem* item, int order)
{
    for (size_t i = list.size(); i > 0; --i) {
        const TsbItem* at = list[i - 1];
        bool after = false;
        switch (order) {
        case kByNumber: after = std::strcmp(at->number.c_str(), item->number.c_str()) < 0; break;
        case kByTitle: after = std::strcmp(at->name.c_str(), item->name.c_str()) < 0; break;
        case kByDate: after = at->dateKey() > item->dateKey(); break;
        // In gathered order the last entry is accepted at once, so the item is appended.
        default: after = true; break;
        }
        if (after) {
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), item);
            return;
        }
    }
    // Reached for an empty list or when no entry belongs before the item.
    list.insert(list.begin(), item);
}

void TsbPage::sort()
{
    // The gathered lists are already in their order, and filling them from themselves would be
    // wrong.
    if (sortOrder_ == kGathered)
        return;
    TsbList& sorted = lists_[static_cast<size_t>(sortOrder_)];
    // A list that has been filled is reused until clearLists empties it, so going back to an
    // earlier order costs no sorting.
    if (sorted.gathered.empty())
        for (TsbItem* item : lists_[kGathered].gathered)
            insertSorted(sorted.gathered, item, sortOrder_);
    if (sorted.related.empty())
        for (TsbItem* item : lists_[kGathered].related)
            insertSorted(sorted.related, item, sortOrder_);
}

void TsbPage::makeHeadings()
{
    heading_ = node().empty() ? std::string() : node().name(true);
    DbNode component = stateComponent();
    std::string componentName = component.empty() ? std::string() : component.qualifiedName();
    // With a single list its heading carries the component's name; with two, the name goes to the
    // related heading instead.
    if (lists_[kGathered].related.empty() && !componentName.empty()) {
        heading_ += " for " + componentName;
    } else {
        relatedHeading_ = fw::loadResourceString(IDS_TSB_RELATED);
        if (!componentName.empty())
            relatedHeading_ += " " + componentName;
    }
}

void TsbPage::computeColumns()
{
    // The widths below are measured in the selected font, so this has to come first.
    fonts_->selectFont(10, kProportionalFamily, kBold);
    auto width = [this](const char* text) { return fonts_->textWidth(text); };
    // The number column also has to hold its sort button, so the wider of 22 digits and the
    // caption decides.
    monthX_ = std::max(width("0000000000000000000000"), width("  Sort by Number  "));
    yearX_ = monthX_ + width("MMN");
    // The date button spans the month and year columns. With monthX_ 176, yearX_ 206, "MMM" 33
    // wide and the caption 90 wide, the choice is between 239 and 266, and titleX_ becomes 266.
    titleX_ = std::max(yearX_ + width("MMM"), monthX_ + width(" Sort by Date "));
    // At least 1, because indentCommand divides by it.
    unit_ = std::max(1, width("0"));
    lineHeight_ = fonts_->lineHeight();
    // A font change can find the bar already up. It takes the new line height, and the frame then
    // lays out again around it.
    if (sortBar_ && sortBar_->m_hWnd) {
        sortBar_->setSize(RECT{0, 0, sortBar_->width(), lineHeight_ + 4});
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            frame->RecalcLayout();
    }
}

void TsbPage::showTitleWindow()
{
    if (MainWindowBars* bars = mainWindowBars()) {
        // The highlighted bar's picture while the feature holds saved links.
        bars->setTitleBitmap(highlightBarsOn() ? "PHONEH" : "PHONEW");
        bars->setTitleLine(0, fw::loadResourceString(IDS_TSB_TITLE).c_str());
    }
    sortBar_.reset();
    auto bar = std::make_unique<GuiBar>();
    // On failure sortBar_ stays null, which the layout and update methods check for.
    if (!bar->create(0, lineHeight_ + 4, kTopBarStyle, this))
        return;
    CRect client;
    bar->GetClientRect(&client);
    int height = std::max<int>(client.Height(), lineHeight_ + 4);
    int right = std::max<int>(client.right, titleX_ + 60);
    struct Button {
        const char* caption;
        UINT id;
        int left, right;
    };
    // The order of the buttons matters: layoutSortButtons and updateSortButtons tell them apart by
    // position, and the position plus kByNumber is the sort order.
    for (const Button& b : {Button{"Sort by Number", kSortByNumberCommand, 0, monthX_},
                            Button{"Sort by Date", kSortByDateCommand, monthX_, titleX_},
                            Button{"Sort by Title", kSortByTitleCommand, titleX_, right}})
        bar->addButton(new AButton(RECT{b.left, 0, b.right, height}, b.caption,
                                   static_cast<int>(b.id), nullptr, AButton::kLatching));
    sortBar_ = std::move(bar);
}

void TsbPage::layoutSortButtons()
{
    if (!sortBar_ || !sortBar_->m_hWnd)
        return;
    CRect client;
    sortBar_->GetClientRect(&client);
    const auto& buttons = sortBar_->buttons();
    int lefts[] = {0, monthX_, titleX_};
    // The last button takes the rest of the bar but at least 60 pixels. With monthX_ 176, titleX_
    // 266 and a client 800 wide, the widths are 176, 90 and 534.
    int widths[] = {monthX_, titleX_ - monthX_, std::max<int>(client.Width() - titleX_, 60)};
    for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
        GuiControl* button = buttons[i].get();
        button->setFont(10, kBoldButtonFont, false);
        button->setRect(RECT{lefts[i], 0, lefts[i] + widths[i], client.Height()});
        if (button->m_hWnd)
            button->SetWindowPos(nullptr, lefts[i], 0, widths[i], client.Height(),
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TsbPage::updateSortButtons(int order)
{
    if (!sortBar_)
        return;
    const auto& buttons = sortBar_->buttons();
    // Sets every latching button, so the one pressed before is released. Gathered order matches no
    // position and leaves them all up.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (auto* button = dynamic_cast<AButton*>(buttons[i].get()))
            button->setPressed(static_cast<int>(i) + kByNumber == order ? 1 : 0);
}

std::string TsbPage::indentCommand(int pixels) const
{
    // Rounds up to whole units so that text does not start left of its column: with a unit of 8,
    // 20 pixels give 3 units and 16 give 2.
    return indent(pixels / unit_ + (pixels % unit_ ? 1 : 0));
}

void TsbPage::nodeText(std::string& text, bool related)
{
    // The related block is left out when there are no related bulletins, and also when the page
    // has none of its own.
    if (related && (lists_[kGathered].gathered.empty() || lists_[kGathered].related.empty()))
        return;
    if (lists_[static_cast<size_t>(sortOrder_)].gathered.empty())
        sort();
    text += indentCommand(4) + font(10) + style(1) + (related ? relatedHeading_ : heading_) +
            ":\n" + font(6) + "\n" + font(10) + style(1);
    int left = 8;
    if (GuiView* v = view(); v && v->m_hWnd) {
        CRect client;
        v->GetClientRect(&client);
        left += client.left;
    }
    FeatureStack* features = featureStack();
    for (const TsbItem* item : list(sortOrder_, related)) {
        // The row stands between metalink(id) and metalink(0), which makes its text and icons one
        // link. The three units added to titleX_ leave room for the icons, which the window draws
        // to the left of their position.
        text += metalink(item->id) + indentCommand(left) + item->number + indentCommand(monthX_) +
                item->monthName() + indentCommand(yearX_) + item->year() +
                indentCommand(titleX_ + 3 * unit_);
        if (item->customerInterest != 0)
            text += figure(TsbWnd::kPhoneIcon);
        int icon = item->hasContents ? kBookIcon : kArticleIcon;
        // The icons come in threes: unread, read and last read. A book starts at 4, becomes 5 once
        // visited and 6 when it is the last one visited.
        if (features && features->isVisited(item->id)) {
            ++icon;
            if (features->isLastVisited(item->id))
                ++icon;
        }
        text += figure(icon) + item->name + metalink(0) + "\n";
    }
}

void TsbPage::showTsbs()
{
    layoutSortButtons();
    sort();
    // A progress started here is also ended here; one that setNode started is left for setNode to
    // end. Nothing is read in this method, so a single count is enough.
    bool ownProgress = !progress_;
    if (ownProgress)
        startProgress(node().empty() ? 0 : node().nChildren(), false);
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    DbNode component = stateComponent();
    bool cached = dbFeature && !node().empty() && node().type() == InformationTypeBlock &&
                  node().IT_ID() == kItRelatedBulletins && !component.empty() &&
                  component.level() == 1;
    std::string text = cached ? dbFeature->cachedTsbText() : std::string();
    if (text.empty()) {
        text = font(2) + "\n";
        nodeText(text, false);
        nodeText(text, true);
        text += font(10);
        if (cached)
            dbFeature->setCachedTsbText(text);
    }
    // The window uses the progress pointer during this call alone, so progress_ may be destroyed
    // afterwards.
    if (window_)
        window_->text(text, progress_.get());
    updateSortButtons(sortOrder_);
    if (ownProgress)
        endProgress();
}

void TsbPage::setSortOrder(int order)
{
    order = storedOrder(order);
    // Choosing the current order again does no work and writes no setting.
    if (order == sortOrder_)
        return;
    CWaitCursor wait;
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    updateSortButtons(order);
    sortOrder_ = order;
    // The constructor reads this value back, so the next page opens in the same order.
    writeProfileInt(kSection, kSortedBy, order);
    showTsbs();
    if (v) {
        v->endUpdate();
        // The click on a sort button may have taken the focus, so it is handed to the view.
        if (v->m_hWnd)
            v->SetFocus();
    }
}

void TsbPage::onFontChanged()
{
    std::string face;
    int offset = 0;
    if (ProgramSession* session = programSession())
        session->fontSettings(face, offset);
    FontSeen& seen = fontSeen();
    // Without a change of face or size offset there is nothing to measure or lay out again.
    if (face == seen.face && offset == seen.offset)
        return;
    seen = {face, offset};
    fonts_ = makeFonts(offset);
    // Column positions depend on the fonts just made, so they are measured before any text is
    // composed.
    computeColumns();
    // No window (a data base was opened and nothing shown since): nothing to lay out.
    if (!window_)
        return;
    window_->changeFont();
    showTsbs();
}

// The bar goes when the pane is hidden; the next setNode builds it again through showTitleWindow.
void TsbPage::onViewHidden() { sortBar_.reset(); }

void TsbPage::reset()
{
    // While the feature still stands at this node the page keeps its window and items, and setNode
    // can take its short path later.
    if (auto* dbFeature = dynamic_cast<DbFeature*>(feature());
        dbFeature && sameNode(dbFeature->currentNode(), node())) {
        focusList()->reset(false);
        return;
    }
    sortBar_.reset();
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleBitmap(nullptr);
    if (GuiView* v = view()) {
        v->beginUpdate();
        v->deleteAllControls();
        clearLists();
        // The view has just deleted the window, so the pointer must not be kept. setNode takes
        // null as the sign to build a new one.
        window_ = nullptr;
    }
    focusList()->reset(true);
}

void TsbPage::showNodeById(std::int32_t id)
{
    DbNode target = findNode(id);
    // An id that is not among the nodes read, or a page without navigation, leaves the page where
    // it is.
    if (!target.empty() && navigation())
        navigation()->goTo(target);
}

void TsbPage::print(PrinterManager* printer, const std::string& title)
{
    try {
        const UINT choices[PrintAllDlg::kChoices] = {IDS_TSB_PRINT_LIST, IDS_TSB_PRINT_ALL, 0, 0,
                                                     0, 0};
        PrintAllDlg dialog(IDS_PRINT_BULLETIN_CAPTION, choices, AfxGetMainWnd());
        INT_PTR chosen = dialog.DoModal();
        // Printing every bulletin is left to the base class. From here on, anything but the list
        // choice, such as a cancelled dialog, prints nothing.
        if (chosen == kPrintAllChoice) {
            DbPage::print(printer, title);
            return;
        }
        if (chosen != kPrintListChoice || node().empty())
            return;
        // The indents match those of the rows below: "Date" at 18 stands over the month at 18 and
        // the year at 22, and "Name" at 28 over the titles.
        std::string columns = font(12) + style(4) + "Number" + indent(18) + "Date" + indent(28) +
                              "Name\n" + font(10) + style(0);
        std::string heading = font(10) + style(1) + title + "\n\n";
        if (getProfileInt("Options", "NoEWS", 0) != 1) {
            std::string header;
            EstimateSetup().formatHeader(header, 0, 105);
            heading += header + "\n\n";
        }
        heading += font(14) + style(1) + "Technical Service Bulletins\n\n" + font(14) + style(1) +
                   node().qualifiedName() + ":\n" + columns;
        int order = sortOrder_ == kGathered ? kGathered : sortOrder_;
        // Makes sure the lists of the current order are filled before the rows are taken from
        // them.
        sort();
        auto lines = [&](bool related) {
            std::string out;
            for (const TsbItem* item : list(order, related))
                out += item->number + indent(18) + item->monthName() + indent(22) + item->year() +
                       indent(28) + item->name + "\n";
            return out;
        };
        std::string body = lines(false);
        if (!relatedNode_.empty() && !sameNode(relatedNode_, node()))
            body += "\n\n" + font(14) + style(1) + relatedHeading_ + ":\n" + columns + lines(true);
        // Kept before the printer is tested, so the composed text can be read even when none was
        // given.
        printedHeading_ = heading;
        printedBody_ = body;
        if (printer)
            printer->printTitledText(body, heading, 0);
    } catch (const KezException& e) {
        e.report();
    }
}

void registerTsbPage()
{
    // The last argument the factory passes is ignored, since this page has no variants to choose
    // from.
    PageFactory::instance().registerPage(
        kTsbPageType, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new TsbPage(view, feature, navigation);
        });
}

}  // namespace kez
