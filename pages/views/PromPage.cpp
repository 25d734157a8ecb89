/*
 * Shows the PromBlock children of a node in a table window under a bar of column headings, and
 * turns commands into selections in that table. setNode empties the page, sets the title caption,
 * makes the bar, collects the children in nodes() and builds a PromWnd from them. The page owns
 * the bar, but the table is handed to the view, which deletes it in reset. window_ stays null for
 * a node without children, so commands, help, printing and the debug dump test it first.
 */
#include "pages/views/PromPage.h"

#include <algorithm>
#include <cstdio>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "pages/LayoutContext.h"
#include "pages/gdi/GdiFont.h"
#include "pages/views/PromWnd.h"
#include "platform/framework/GdiWrappers.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/HelpTopics.h"
#include "shell/controls/Colors.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/MarkupWnd.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

constexpr int kHelpId = IDH_PROM_PAGE;
constexpr int kSelectedHelpId = IDH_PROM_SELECTED;

std::string command(int value, char final) { return "\x9b" + std::to_string(value) + final; }

// Both edges are absolute positions: an entry at x 10 with width 50 passes 10 and 60 ahead of its
// text.
std::string headingEntry(const char* text, int x, int width)
{
    return command(x, 'G') + command(x + width, 'R') + command(0, 'w') + command(6, 'F') + text;
}

// Gives entries such as "bcc(7) " with a trailing blank, so that calls can simply be strung
// together.
std::string textLabel(const char* label, const std::string& value)
{
    return std::string(label) + "(" + value + ") ";
}

std::string numberLabel(const char* label, int value)
{
    return std::string(label) + "(" + std::to_string(value) + ") ";
}

}  // namespace

// ---- The heading bar ----

BEGIN_MESSAGE_MAP(HeadingBar, GuiBar)
    ON_WM_PAINT()
END_MESSAGE_MAP()

HeadingBar::HeadingBar()
{
    PromColumns c;
    // Two lines of text form the headings. "Scan" and the "ID" below it use the same column, as do
    // "Prom" with "Code", "Bcc" and "Part #", while "Superseding" has a place of its own above two
    // narrower columns. Bold is switched on again at the start of the second line.
    heading_ = command(1, 'm') + headingEntry("Scan", c.scan.x, c.scan.width) +
               headingEntry("Prom", c.code.x, c.code.width) +
               headingEntry("Prom", c.bcc.x, c.bcc.width) +
               headingEntry("Prom", c.part.x, c.part.width) +
               headingEntry("Superseding", c.superseding.x, c.superseding.width) + "\n" +
               command(1, 'm') + headingEntry("Select", c.select.x, c.select.width) +
               headingEntry("ID", c.scan.x, c.scan.width) +
               headingEntry("Code", c.code.x, c.code.width) +
               headingEntry("Bcc", c.bcc.x, c.bcc.width) +
               headingEntry("Part #", c.part.x, c.part.width) +
               headingEntry("ID", c.supersedingId.x, c.supersedingId.width) +
               headingEntry("Part #", c.supersedingPart.x, c.supersedingPart.width) +
               headingEntry("TSB Reference #", c.bulletins.x, c.bulletins.width) + "\n";
    fonts_ = makeFonts();
}

HeadingBar::~HeadingBar()
{
    // The layout was constructed on the device, so it goes first.
    layout_.reset();
    device_.reset();
}

bool HeadingBar::create(CWnd* view, CCmdTarget* owner)
{
    fonts_->selectFont(10, kProportionalFamily, kBold);
    CRect client;
    if (view && view->m_hWnd)
        view->GetClientRect(&client);
    if (!GuiBar::create(client.Width(), 2 * fonts_->lineHeight() + 4, kTopBarStyle, owner))
        return false;
    // The headings are laid out once per bar, at a fixed width of 32000 that does not depend on
    // the bar's own. A KezException here is reported and the bar is kept, so create still returns
    // true; OnPaint tests layout_ for that reason.
    if (!layout_) {
        try {
            device_ = std::make_unique<LayoutContext>(LayoutSurface::Window, *fonts_, 32000, 32000);
            layout_ = std::make_unique<CommandString>(*device_);
            layout_->parse(heading_);
        } catch (const KezException& e) {
            e.report();
        }
    }
    return true;
}

void HeadingBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const ColorTable& c = colors();
    dc.FillSolidRect(&client, c.titleWindow);
    dc.SetBkColor(c.titleWindow);
    dc.SetTextColor(c.windowText);
    if (layout_)
        drawLayout(dc, *layout_, *fonts_, client.bottom);
    // The frame lines are drawn after the headings so that text cannot cover them. Both end one
    // pixel short of the right edge.
    dc.FillSolidRect(CRect(0, 0, client.Width() - 1, 1), c.windowFrame);
    dc.FillSolidRect(CRect(0, client.Height() - 1, client.Width() - 1, client.Height()),
                     c.windowFrame);
}

// ---- The page ----

BEGIN_MESSAGE_MAP(PromPage, DbPage)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugDumpCommand)
    ON_COMMAND(kFontsChangedCommand, onFontChanged)
    ON_COMMAND(kPaneHiddenCommand, onViewHidden)
END_MESSAGE_MAP()

PromPage::PromPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kPromPageType)
{
}

PromPage::~PromPage()
{
    // window_ is not deleted here, since it was handed to the view as a control.
    clearNodes();
    headingBar_.reset();
}

BOOL PromPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    bool navigationCommand = nID == kBackCommand || nID == kUpCommand || nID == kFirstMenuEntryCommand;
    // With a part selected the navigation commands are there to show every part again, whatever
    // the feature would say of them.
    if (navigationCommand && nCode == CN_UPDATE_COMMAND_UI && pExtra && window_ && window_->m_hWnd &&
        !window_->selectedPart().empty()) {
        static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
        return TRUE;
    }
    // The framework passes handler info when it only asks who would handle a command, so the page
    // acts just when there is none.
    bool windowThere = nCode == CN_COMMAND && !pHandlerInfo && window_ && window_->m_hWnd;
    // clearSelection returning true uses the command up: with a part selected, the first Back
    // shows all parts again and only the next one reaches the feature.
    if (navigationCommand && windowThere && window_->clearSelection())
        return TRUE;
    // A select button's command that reaches the page (a scripted run sends it to the main
    // window) presses that button.
    if (windowThere && nID >= PromWnd::kFirstButtonId && nID <= PromWnd::kLastButtonId) {
        window_->selectPart(static_cast<int>(nID));
        return TRUE;
    }
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void PromPage::makeHeadingBar()
{
    // The old bar is removed before the new one is created. If creation fails the page goes on
    // without a bar.
    headingBar_.reset();
    auto bar = std::make_unique<HeadingBar>();
    if (bar->create(view(), this))
        headingBar_ = std::move(bar);
}

void PromPage::setNode(const DbNode& node)
{
    reset();
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    DbPage::setNode(node);
    if (MainWindowBars* bars = mainWindowBars()) {
        // Reached without a component (a link, the index), the node names itself.
        auto* dbFeature = dynamic_cast<DbFeature*>(feature());
        // With a component named "Engine" and a node named "Parts" the caption reads "Engine:
        // Parts"; without a component it is "Parts" alone.
        DbNode component = dbFeature ? dbFeature->componentNode() : DbNode();
        std::string caption = node.name(true);
        if (!component.empty())
            caption = component.qualifiedName() + ":  " + caption;
        bars->setTitleCaption(caption.c_str());
    }
    makeHeadingBar();
    // Any child is enough for the table to be made, but only PromBlock children are listed, so the
    // list can be empty. It has to be filled before PromWnd is constructed from it.
    if (node.nChildren() > 0) {
        for (DbNode prom = node.firstChildOfType(PromBlock); !prom.empty();
             prom = prom.siblingOfType(PromBlock, 0))
            nodes().push_back(prom);
        window_ = new PromWnd(nodes());
        if (v) {
            v->addControl(window_);
            focusList()->add(window_);
            focusList()->setView(v);
        }
    }
    if (v)
        v->endUpdate();
}

void PromPage::reset()
{
    headingBar_.reset();
    if (GuiView* v = view()) {
        v->beginUpdate();
        // The controls go before the node list the table was built from. window_ is then cleared
        // because the view has deleted what it pointed to.
        v->deleteAllControls();
        clearNodes();
        window_ = nullptr;
    }
    focusList()->reset(true);
}

int PromPage::helpId() const
{
    // The topic follows the table's state: selecting a part switches the help, and clearing the
    // selection switches it back.
    return window_ && !window_->selectedPart().empty() ? kSelectedHelpId : kHelpId;
}

void PromPage::print(PrinterManager* printer, const std::string& title)
{
    // No window (a node without parts): nothing to print.
    if (window_)
        window_->print(printer, title);
}

void PromPage::onFontChanged()
{
    // Only a bar that is present is made again, with fresh fonts and a new height. Once
    // onViewHidden has removed it, a font change does not bring it back; the next setNode does.
    if (headingBar_)
        makeHeadingBar();
}

void PromPage::onViewHidden() { headingBar_.reset(); }

std::string PromPage::dumpNodes()
{
    std::string out = "KEZDB: Prom Data\r\n\r\n";
    // The path is written only with open data and a node set; the list below does not depend on
    // it.
    if (OpenData* data = openData(); data && !node().empty())
        data->dumpDbPath(out, node());
    out += "\r\n";
    for (const DbNode& n : nodes()) {
        out += textLabel("type", n.typeName()) + numberLabel("Id", n.id()) +
               numberLabel("level", n.level()) + textLabel("name", n.qualifiedName()) + "\r\n";
        out += textLabel("scan Id", n.scanId()) + textLabel("ext. Id", n.extId()) +
               textLabel("bcc", n.bcc()) + textLabel("number", n.number()) +
               textLabel("superScanId", n.superScanId()) +
               textLabel("superPartNum", n.superPartNum()) + textLabel("note", n.note()) + "\r\n";
        // The make and number of a reference share one index from 0 to nTSB - 1; a count of zero
        // leaves just the count in the dump.
        std::int16_t references = n.nTSB();
        out += numberLabel("nTSB", references);
        for (std::int16_t i = 0; i < references; ++i)
            out += textLabel("TSB make", n.PROMtsbMake(i)) +
                   textLabel("TSB number", n.PROMtsbNumber(i));
        out += "\r\n\r\n";
    }
    return out;
}

BOOL PromPage::OnDebugDumpCommand(UINT)
{
    // No window (a node without parts): nothing to show.
    if (!window_)
        return TRUE;
    // The callable reads window_ when it runs, so the null test above has to come first.
    showPageDebugText(view(), "Debug Prom Page",
                      [this] { return dumpNodes() + window_->dumpText(); });
    return TRUE;
}

void registerPromPage()
{
    // Must run before the factory is asked for a page of this type. The last argument is ignored
    // because the PromPage constructor passes kPromPageType itself.
    PageFactory::instance().registerPage(
        kPromPageType, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new PromPage(view, feature, navigation);
        });
}

}  // namespace kez
