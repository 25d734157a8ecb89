/*
 * Shows specification tables in one scrolling text window and lets the user switch their values to
 * other units. The node list gathered when the window is built drives the layout, the conversion
 * menu and the conversions. Menu building and command decoding both number the units through
 * specConvertGroups, so its order has to stay the same between the two. Conversions change table
 * data that outlives the window and are noted in the shared appliedSpecConversions list, which is
 * emptied when a window is built or destroyed. Auto-Convert is a child of the main frame, so the
 * page passes its command on to the window.
 */
#include "pages/views/SpecificationPage.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "data/KezDb.h"
#include "data/SpecTables.h"
#include "data/SpecificationNode.h"
#include "pages/CommandStringCursor.h"
#include "pages/UnitConversion.h"
#include "platform/framework/GdiWrappers.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/TitleBar.h"
#include "shell/features/ArticlePageRules.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/PaneViews.h"

namespace kez {

namespace {

// Convertible values are drawn in pure blue.
constexpr COLORREF kValueColour = RGB(0, 0, 255);
// A window's layout puts a horizontal rule this far above the line that follows it. The rules
// are drawn on the top of that line, as are the vertical rules' ends: the line above keeps its
// text whole.
constexpr int kRuleRise = 3;
// The controls of a vertical rule (the low half of the item's value).
enum RuleControl { RuleTop = 0, RuleBottom = 1, RuleDraw = 2 };

// Serves as the type test too: the result is null both for an empty node and for a node whose
// object is of another kind.
std::shared_ptr<SpecificationNode> specificationOf(const DbNode& node)
{
    return node.empty() ? nullptr : std::dynamic_pointer_cast<SpecificationNode>(node.getReal());
}

}  // namespace

std::vector<DbNode> specificationTables(const DbNode& shown)
{
    std::vector<DbNode> tables;
    // A node of another kind gives an empty list, which leaves the window with nothing to lay out
    // or convert.
    if (!specificationOf(shown))
        return tables;
    tables.push_back(shown);
    // A sibling is the parent's next child from where the parent's children were last read,
    // which a page that listed them has left at their end: they are read again from the first.
    DbNode parent = shown.parent();
    bool after = false;
    for (DbNode next = parent.empty() ? DbNode() : parent.firstChild(); !next.empty();
         next = next.sibling(0)) {
        // The flag is tested before it is updated, so the shown node is not added twice. With
        // children A, B, C and B shown, A is passed over, B sets the flag and C is added. Siblings
        // of another kind are skipped without ending the walk.
        if (after && specificationOf(next))
            tables.push_back(next);
        after = after || next.id() == shown.id();
    }
    return tables;
}

// Types are collected over all the tables first, then the units of one type are gathered from all
// the tables into one list. A type with a single unit forms no group but still counts in
// `candidates`: types with 3 and 1 units give one group and a count of 4.
std::vector<SpecConvertGroup> specConvertGroups(const std::vector<DbNode>& tables,
                                                int* candidates)
{
    std::vector<std::shared_ptr<SpecificationData>> data;
    for (const DbNode& table : tables)
        if (auto specification = specificationOf(table))
            data.push_back(specification->getSpecTable());
    std::vector<std::int32_t> types;
    for (const auto& d : data)
        specUnitTypes(*d, types);
    std::vector<SpecConvertGroup> groups;
    int offered = 0;
    for (std::int32_t type : types) {
        std::vector<std::int32_t> units;
        for (const auto& d : data) {
            specTargetUnits(*d, type, units);
            sortUnitsByAbbreviation(*d, type, units);
        }
        offered += static_cast<int>(units.size());
        if (units.size() < 2)
            continue;
        SpecConvertGroup group;
        // A type can only have come from a table, so `data` has a first entry here.
        KezDb* db = data.front()->db();
        if (const SpecTypeRow* row = db ? db->specTables().findType(type) : nullptr)
            group.typeName = row->name;
        for (std::int32_t unit : units) {
            // A unit without a row still gets an entry, an empty one: units and abbreviations must
            // stay parallel, since both are read by the same index.
            const UnitRow* row = db ? db->specTables().findUnit(unit) : nullptr;
            group.units.push_back(unit);
            group.abbreviations.push_back(row ? row->display : std::string());
        }
        groups.push_back(std::move(group));
    }
    if (candidates)
        *candidates = offered;
    return groups;
}

std::int32_t specConvertUnit(const std::vector<SpecConvertGroup>& groups, UINT id)
{
    if (id < SpecificationWnd::kFirstConvertId || id > SpecificationWnd::kLastConvertId)
        return 0;
    // The index counts through the groups as if they were one list. With groups of 3 and 2 units,
    // the fifth command has index 4; taking off 3 leaves 1, the second unit of the second group.
    size_t index = id - SpecificationWnd::kFirstConvertId;
    for (const SpecConvertGroup& group : groups) {
        if (index < group.units.size())
            return group.units[index];
        index -= group.units.size();
    }
    return 0;
}

SpecificationWnd::SpecificationWnd(const RECT& rect, DbNode node, PageShowImage* images)
    : ArticleWnd(rect, node, images, nullptr), tables_(specificationTables(node))
{
    // A new window starts in the data's own units: the tables a window before converted (the
    // data base keeps their nodes) show their stored units again, as the printout will.
    appliedSpecConversions().clear();
    // The cast needs no null check here or in the other loops over tables_, because
    // specificationTables admits nothing but specifications.
    for (const DbNode& table : tables_)
        restoreSpecTableUnits(*specificationOf(table)->getSpecTable());
}

SpecificationWnd::~SpecificationWnd()
{
    // The button's parent is the main frame, so it would stay on the title bar after this window
    // is gone if it were not destroyed here.
    if (convertButton_ && convertButton_->m_hWnd)
        convertButton_->DestroyWindow();
    if (menu_)
        DestroyMenu(menu_);
    appliedSpecConversions().clear();
}

int SpecificationWnd::OnCreate(CREATESTRUCTA* cs)
{
    if (ArticleWnd::OnCreate(cs) == -1)
        return -1;
    int candidates = 0;
    specConvertGroups(tables_, &candidates);
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    // The window is still created when there is nothing to convert or no main frame; it just has
    // no button, and the other methods test for that.
    if (candidates <= 1 || !main)
        return 0;
    convertButton_ = std::make_unique<CButton>();
    // Created without WS_VISIBLE at a provisional rectangle; placeConvertButton gives it its real
    // place and shows it.
    convertButton_->Create(" Auto-&Convert ", WS_CHILD | BS_PUSHBUTTON | BS_NOTIFY,
                           RECT{10, 10, 135, 60}, main, kAutoConvertId);
    placeConvertButton();
    return 0;
}

void SpecificationWnd::placeConvertButton()
{
    MainWindowBars* bars = mainWindowBars();
    CMainFrame* main = bars ? bars->mainFrame() : nullptr;
    if (!convertButton_ || !convertButton_->m_hWnd || !main || !main->titleBar().m_hWnd)
        return;
    CRect bar;
    main->titleBar().GetWindowRect(&bar);
    // SetWindowPos takes a child's position in its parent's client coordinates, while
    // GetWindowRect gives screen ones. For a bar with right 800, top 0 and height 60, the button
    // runs from x 665 to 790 and from y 10 to 50.
    main->ScreenToClient(&bar);
    // Above the title bar it stands on: a child made later lies below its siblings.
    convertButton_->SetWindowPos(&CWnd::wndTop, bar.right - 135, bar.top + 10, 125,
                                 bar.Height() - 20, SWP_SHOWWINDOW);
}

void SpecificationWnd::autoConvert()
{
    HMENU menu = buildConvertMenu();
    if (!convertButton_ || !convertButton_->m_hWnd)
        return;
    CRect button;
    convertButton_->GetWindowRect(&button);
    // The menu opens at the button's lower left corner, in screen coordinates as TrackPopupMenu
    // expects. Its choice comes back as WM_COMMAND to this window, and so to OnCommand.
    TrackPopupMenu(menu, TPM_LEFTBUTTON, button.left, button.bottom, 0, m_hWnd, nullptr);
}

HMENU SpecificationWnd::buildConvertMenu()
{
    if (menu_)
        return menu_;
    menu_ = CreatePopupMenu();
    UINT id = kFirstConvertId;
    bool first = true;
    for (const SpecConvertGroup& group : specConvertGroups(tables_)) {
        HMENU sub = CreatePopupMenu();
        // Ids run on from one sub-menu to the next, which is the count specConvertUnit undoes.
        // Separators take no id. Units beyond kLastConvertId are left out.
        for (size_t i = 0; i < group.units.size() && id <= kLastConvertId; ++i) {
            if (i > 0)
                AppendMenuA(sub, MF_SEPARATOR, 0, nullptr);
            AppendMenuA(sub, MF_STRING, id++, group.abbreviations[i].c_str());
        }
        if (!first)
            AppendMenuA(menu_, MF_SEPARATOR, 0, nullptr);
        // Once attached, the sub-menu belongs to menu_ and is destroyed with it.
        AppendMenuA(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), group.typeName.c_str());
        first = false;
    }
    return menu_;
}

bool SpecificationWnd::convertUnit(UINT id)
{
    std::int32_t unit = specConvertUnit(specConvertGroups(tables_), id);
    // An unknown command leaves before the list or a table has been touched.
    if (unit == 0)
        return false;
    appliedSpecConversions().push_back(unit);
    for (const DbNode& table : tables_)
        convertSpecTableUnits(*specificationOf(table)->getSpecTable(), unit);
    if (CWnd* parent = GetParent())
        parent->Invalidate();
    // Converted values can take a different width, so repainting is not enough: this call is made
    // for the new layout.
    changeFont();
    return true;
}

BOOL SpecificationWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id == kAutoConvertId) {
        autoConvert();
        return TRUE;
    }
    // Ids in the range count as handled even when convertUnit finds no unit for them, so they do
    // not reach the base class.
    if (id >= kFirstConvertId && id <= kLastConvertId) {
        convertUnit(id);
        return TRUE;
    }
    return ArticleWnd::OnCommand(wParam, lParam);
}

std::string SpecificationWnd::layoutText(LayoutContext& context)
{
    std::string text;
    for (const DbNode& table : tables_) {
        auto specification = specificationOf(table);
        // The same context is handed from table to table, and a table's text is read after its
        // layout call.
        layoutSpecificationTable(*specification, context);
        text += specification->text() + "\n";
    }
    return text;
}

int SpecificationWnd::ruleUnit()
{
    // The width is measured in the current font, so the default one must be selected first. The
    // minimum of 1 keeps the columns from collapsing onto one another.
    fonts_->setCurrentFont(fonts_->defaultFont());
    return std::max(1, fonts_->textWidth("0"));
}

void SpecificationWnd::preparePainter(BandPainter& painter)
{
    painter.linkColour = [](const LayoutWalk&) { return kValueColour; };
    int unit = ruleUnit();
    // The unit is captured by value because the painter calls this after preparePainter has
    // returned.
    painter.otherItem = [unit](CDC& dc, const CommandStringCursor& cursor, const LayoutWalk& walk) {
        if (cursor.kind() != RuleItem)
            return;
        // The low 16 bits hold the start column and the high 16 the end column. With a unit of 8
        // and margin 0, 0x00280002 draws from x 16 to x 320. The unsigned type keeps the shift
        // from dragging in sign bits.
        auto columns = static_cast<std::uint32_t>(cursor.value());
        int y = walk.y + kRuleRise;
        dc.MoveTo(walk.margin + static_cast<int>(columns & 0xFFFF) * unit, y);
        dc.LineTo(walk.margin + static_cast<int>(columns >> 16) * unit, y);
    };
}

void SpecificationWnd::paintOver(CDC& dc)
{
    CommandString* layout = commandString();
    if (!layout)
        return;
    CommandStringCursor cursor(*layout);
    LayoutWalk walk;
    walk.margin = textMargin();
    int top = 0, bottom = 0;
    for (cursor.next(); !cursor.atEnd(); cursor.next()) {
        // Items of other kinds must be taken too, since they move the position that the rule items
        // are read from.
        walk.take(cursor);
        if (cursor.kind() != VerticalItem)
            continue;
        // Top and bottom hold until replaced, so several RuleDraw items can share one pair. A top
        // at y 30, a bottom at y 90 and a draw at x 50 give a line from (50, 30) to (50, 90).
        switch (cursor.value() & 0xFFFF) {
        case RuleTop: top = walk.y; break;
        case RuleBottom: bottom = walk.y; break;
        case RuleDraw:
            dc.MoveTo(walk.x, top);
            dc.LineTo(walk.x, bottom);
            break;
        default: break;
        }
    }
}

std::unique_ptr<CommandStringMetalink> SpecificationWnd::makeMetalink(int)
{
    // The number plays no part: all links are alike, and preparePainter gives them one colour.
    auto link = std::make_unique<ArticleMetalink>();
    link->flag = 1;
    return link;
}

SpecificationPage::SpecificationPage(GuiView* view, Feature* feature,
                                     FeatureCommands* navigation)
    : ArticlePage(view, feature, navigation, kSpecificationPageType)
{
}

void SpecificationPage::setNode(const DbNode& node)
{
    DbPage::setNode(node);
    if (PaneViews* panes = paneViews())
        panes->OnMaximizeFirstPane();
    showArticleTitle(node);
    // The page passes itself as the window's image shower; specificationWindow() later finds the
    // window again through window().
    showWindow(new SpecificationWnd(RECT{0, 5, 410, 500}, node, this));
}

BOOL SpecificationPage::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                 AFX_CMDHANDLERINFO* pHandlerInfo)
{
    SpecificationWnd* window = specificationWindow();
    bool converts = nID >= SpecificationWnd::kFirstConvertId &&
                    nID <= SpecificationWnd::kLastConvertId;
    bool ours = converts || nID == SpecificationWnd::kAutoConvertId;
    // MFC also routes queries this way: a handler info pointer asks who would handle the command,
    // and other codes ask for its state. Only a real command is sent on; without a live window it
    // takes the ordinary route.
    if (window && window->m_hWnd && ours && nCode == CN_COMMAND && !pHandlerInfo) {
        window->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
        return TRUE;
    }
    return ArticlePage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void SpecificationPage::showMenu()
{
    // Sent as the button's own command, so OnCommand opens the menu in the same way for both.
    if (SpecificationWnd* window = specificationWindow(); window && window->m_hWnd)
        window->SendMessage(WM_COMMAND, MAKEWPARAM(SpecificationWnd::kAutoConvertId, 0), 0);
}

void SpecificationPage::previousImage()
{
    // The id is 0 until a picture has been shown, and then there is nothing to step from.
    if (currentImageId() != 0)
        ArticlePage::previousImage();
}

void SpecificationPage::nextImage()
{
    if (currentImageId() != 0)
        ArticlePage::nextImage();
}

SpecificationWnd* SpecificationPage::specificationWindow() const
{
    // Null when there is no window or it is of another class; callers test for it.
    return dynamic_cast<SpecificationWnd*>(window());
}

void registerSpecificationPage()
{
    // Must run before a page of this type is asked for.
    PageFactory::instance().registerPage(
        kSpecificationPageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new SpecificationPage(view, feature, navigation);
        });
}

}  // namespace kez
