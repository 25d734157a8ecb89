/*
 * Shows a node's parts and labor by reading its groups into trees and giving a list window plain
 * pointers to them. setNode clears the page, reads the trees, then creates the window; a node
 * without children leaves window_ null, which the other methods test before they use it. Some
 * commands and the keys of note placing go to the window before the base class sees them, and a
 * quantity that fails its check holds back leaving. Printing has the window build its text again
 * for the printer's font and width, while the developer text walks the trees themselves.
 */
#include "estimates/partslabor/PnlPage.h"

#include <cstdio>

#include "data/BlockType.h"
#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/partslabor/PnlDisplayOpts.h"
#include "estimates/partslabor/PnlNode.h"
#include "estimates/partslabor/PnlWnd.h"
#include "html/print/PrinterManager.h"
#include "pages/LayoutContext.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellCommands.h"

namespace kez {

namespace {

constexpr int kIndentStep = 5;

void textAttribute(std::string& out, const char* label, const std::string& value)
{
    out += std::string(label) + "(" + value + ") ";
}

void intAttribute(std::string& out, const char* label, long value)
{
    out += std::string(label) + "(" + std::to_string(value) + ") ";
}

// A zero byte is written as empty brackets, since as a character it would put a NUL into the text.
void charAttribute(std::string& out, const char* label, std::uint8_t value)
{
    if (value)
        out += std::string(label) + "(" + std::string(1, static_cast<char>(value)) + ") ";
    else
        out += std::string(label) + "()";
}

// The second pane's page when it shows an image and no pane is maximized.
DbPage* secondImagePage()
{
    PaneViews* panes = paneViews();
    if (!panes || panes->maximizedPane() != 0)
        return nullptr;
    GuiView* view = panes->paneView(1);
    Page* page = view ? view->page() : nullptr;
    return page && page->type() == kImagePageType ? dynamic_cast<DbPage*>(page) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(PnlPage, DbPage)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugText)
END_MESSAGE_MAP()

PnlPage::PnlPage(GuiView* view, Feature* feature, FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kPnlPageType)
{
}

PnlPage::~PnlPage()
{
    deleteTrees();
    if (PaneViews* panes = paneViews(); panes && panes->maximizedPane() != 0)
        mainWindowBars()->enableCommand(kPlaceAnnotationCommand, FALSE);
}

void PnlPage::deleteTrees()
{
    parts_.reset();
    labor_.reset();
    third_.reset();
}

void PnlPage::reset()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        // The window points into the trees without owning them, so the view deletes it before the
        // trees go. window_ is cleared at once, as it would dangle otherwise.
        v->deleteAllControls();
        window_ = nullptr;
        deleteTrees();
        focusList()->reset(true);
        v->endUpdate();
    } else {
        window_ = nullptr;
        deleteTrees();
    }
}

void PnlPage::setNode(const DbNode& shown)
{
    // The old window and trees go first, because the assignments below would free trees that an
    // old window still reads.
    reset();
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    DbPage::setNode(shown);
    PnlTrees trees = readPnlTrees(shown);
    parts_ = std::move(trees.parts);
    third_ = std::move(trees.third);
    labor_ = std::move(trees.labor);
    if (shown.nChildren() > 0) {
        if (v) {
            window_ = new PnlWnd(shown, parts_.get(), third_.get(), labor_.get());
            v->addControl(window_);
            // The area is read after addControl, because the list is laid out in the window's
            // OnCreate.
            v->setContentRect(window_->scrolledArea());
            focusList()->add(window_);
        }
    }
    if (v) {
        focusList()->setView(v);
        v->endUpdate();
    }
    if (MainWindowBars* bars = mainWindowBars())
        bars->enableCommand(kPlaceAnnotationCommand, TRUE);
}

BOOL PnlPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A null pHandlerInfo means the command is to be run; otherwise the framework only asks who
    // would handle it. Requests such as enabling a menu item come with another code and go on to
    // the base class.
    if (window_ && window_->m_hWnd && nCode == CN_COMMAND && !pHandlerInfo) {
        switch (nID) {
        case PnlWnd::kSettingsChangedCommand:
        case PnlWnd::kStartAnnotatingCommand:
        case PnlWnd::kEndAnnotatingCommand:
            // Sent as a message, so the list's OnCommand handles these beside the messages of its
            // own controls; TRUE ends the routing here.
            window_->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
            return TRUE;
        case PnlWnd::kBackCommand:
            // Back waits for a valid quantity.
            if (!window_->isValid())
                return TRUE;
            // isValid may show a message and put the focus back into the edit; only an accepted
            // quantity lets the base class go back.
            break;
        default: break;
        }
    }
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool PnlPage::handleKey(UINT virtualKey)
{
    if (window_ && window_->keyWhilePlacingNote(virtualKey))
        return true;
    return DbPage::handleKey(virtualKey);
}

// Asking has an effect: isValid checks an entry still being typed, and a confirmed 0 takes its row
// out of the estimate.
bool PnlPage::canLeave() { return !window_ || window_->isValid(); }

int PnlPage::helpId() const { return IDH_PNL_PAGE; }

void PnlPage::printList(PrinterManager& printer, const std::string& title)
{
    if (!window_)
        return;
    // The page info must live until buildText returns, as the device points at its font.
    LayoutContext page = printer.pageInfo();
    PnlDevice device;
    device.mode = PnlDevice::Printer;
    device.font = &page.font();
    device.width = page.width();
    device.height = page.pageHeight();
    std::string text;
    // A printer build makes no control figures and leaves the window's controls and records alone,
    // so the list on the screen stays usable.
    window_->buildText(text, device);
    printer.printTitledText(text, title, 2);
}

void PnlPage::print(PrinterManager* printer, const std::string& title)
{
    if (!window_ || !printer)
        return;
    DbPage* image = secondImagePage();
    const UINT choices[PrintAllDlg::kChoices] = {
        image ? static_cast<UINT>(IDS_PRINT_PAGE) : static_cast<UINT>(IDS_PRINT_ARTICLE),
        IDS_PRINT_TEXT_ONLY, IDS_PRINT_IMAGE, IDS_PRINT_VISIBLE_AREA, IDS_PRINT_VISIBLE_FILLED, 0};
    PrintAllDlg dialog(IDS_PRINT_CHOICE_CAPTION, choices, AfxGetMainWnd());
    // Without an image in the second pane only the first choice stays enabled, and it prints the
    // list.
    if (!image) {
        for (UINT id : {IDS_PRINT_TEXT_ONLY, IDS_PRINT_IMAGE, IDS_PRINT_VISIBLE_AREA,
                        IDS_PRINT_VISIBLE_FILLED})
            dialog.disableChoice(id);
    } else if (image->isFitToWindow()) {
        dialog.disableChoice(IDS_PRINT_VISIBLE_AREA);
        dialog.disableChoice(IDS_PRINT_VISIBLE_FILLED);
    }
    // A KezException from building or printing ends the job and is reported here, not passed on to
    // the command routing.
    try {
        switch (dialog.DoModal()) {
        case IDC_PRINT_CHOICE_1:
            if (image)
                image->printWholeImage(printer, title, 2);
            else
                printList(*printer, title);
            break;
        case IDC_PRINT_CHOICE_2: printList(*printer, title); break;
        case IDC_PRINT_CHOICE_3:
            if (image)
                image->printWholeImage(printer, "", 0);
            break;
        case IDC_PRINT_CHOICE_4:
            if (image)
                image->printVisibleArea(printer, "", 2);
            break;
        default: break;
        }
    } catch (const KezException& e) {
        e.report();
    }
}

// Writes one node and then its children, one level deeper. An absent group is passed as null and
// writes nothing.
void PnlPage::dumpNode(std::string& out, const PnlNode* tree, int depth)
{
    if (!tree)
        return;
    // Five blanks a level, up to level 20: depth 3 gives 15 blanks, depth 30 the same 100 as depth
    // 20.
    std::string indent(static_cast<size_t>(kIndentStep * std::min(depth, kDeepestIndent)), ' ');
    DbNode node = tree->node();
    out += indent;
    textAttribute(out, "type", node.typeName());
    intAttribute(out, "id", node.id());
    intAttribute(out, "level", node.level());
    textAttribute(out, "name", node.qualifiedName());
    switch (node.type()) {
    case PartBlock:
        textAttribute(out, "number", node.number());
        textAttribute(out, "price", node.price());
        textAttribute(out, "manufacturer", node.manufacturer());
        textAttribute(out, "spot", node.spot());
        out += "\r\n" + indent;
        textAttribute(out, "description", node.description());
        break;
    case LaborBlock:
        charAttribute(out, "skill level", node.skillLevel());
        charAttribute(out, "labor type", node.laborType());
        textAttribute(out, "warranty time", node.warrantyTime());
        textAttribute(out, "standard time", node.regularTime());
        out += "\r\n" + indent;
        textAttribute(out, "description", node.description());
        break;
    case ArticleBlock: textAttribute(out, "text", node.text()); break;
    case AmPartBlock:
        textAttribute(out, "loPrice", node.loPrice());
        textAttribute(out, "hiPrice", node.hiPrice());
        textAttribute(out, "uom", node.uom());
        charAttribute(out, "ambiguous", node.ambiguous());
        break;
    default: break;
    }
    out += "\r\n\r\n";
    for (int i = 0; i < tree->childCount(); ++i)
        dumpNode(out, tree->child(i), depth + 1);
}

std::string PnlPage::debugText() const
{
    std::string out = "KEZDB: Parts & Labor Data\r\n\r\n";
    if (OpenData* data = openData()) {
        std::string path;
        data->dumpDbPath(path, node());
        out += path;
    }
    out += "\r\n";
    dumpNode(out, parts_.get(), 0);
    dumpNode(out, third_.get(), 0);
    dumpNode(out, labor_.get(), 0);
    if (window_)
        out += window_->debugText();
    return out;
}

BOOL PnlPage::OnDebugText(UINT)
{
    // Without a view there is no owner for the dialog; the command still counts as handled.
    if (!view())
        return TRUE;
    CWaitCursor wait;
    DebugDlg dialog(view());
    const int stops[] = {75, 115, 150};
    dialog.setTabStops(3, stops);
    dialog.showModal("Debug Parts and Labor", debugText(), "", "", "", 0);
    return TRUE;
}

void registerPnlPage()
{
    registerPnlDisplayOptions();
    // The main window is looked up at each report, not when the page is registered.
    setReadOnlyEstimateReport([] { showReadOnlyEstimateMessage(AfxGetMainWnd()); });
    PageFactory::instance().registerPage(
        kPnlPageType, [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new PnlPage(view, feature, navigation);
        });
}

}  // namespace kez
