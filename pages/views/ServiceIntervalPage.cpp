/*
 * Shows the service intervals below a node in a window placed in the view. Setting a node first
 * resets the page, then works out the title, collects the interval children and creates the window
 * from them. The window exists only for a node with children, so commands, printing and the
 * developer dump test for it first. Menu commands meant for the window's check boxes are passed to
 * it before the base page sees them.
 */
#include "pages/views/ServiceIntervalPage.h"

#include <cstdio>

#include "data/BlockType.h"
#include "pages/views/ServiceIntervalWnd.h"
#include "platform/framework/WinApp.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"

namespace kez {

namespace {

// The trailing blank lets pairs be joined into one line, as in "ItId(7) compId(12) ".
std::string textPair(const char* name, const std::string& value)
{
    return std::string(name) + "(" + value + ") ";
}

std::string numberPair(const char* name, int value)
{
    return std::string(name) + "(" + std::to_string(value) + ") ";
}

// Writes the byte as a character: the value 89 appears as Y, where numberPair would print 89.
std::string charPair(const char* name, std::uint8_t value)
{
    return std::string(name) + "(" + std::string(1, static_cast<char>(value)) + ") ";
}

}  // namespace

BEGIN_MESSAGE_MAP(ServiceIntervalPage, DbPage)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugDumpCommand)
END_MESSAGE_MAP()

ServiceIntervalPage::ServiceIntervalPage(GuiView* view, Feature* feature,
                                         FeatureCommands* navigation)
    : DbPage(view, feature, navigation, kServiceIntervalPageType)
{
}

ServiceIntervalPage::~ServiceIntervalPage() { clearNodes(); }

BOOL ServiceIntervalPage::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                                   AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // MFC also uses this routing to ask whether a command has a handler, with pHandlerInfo set,
    // and to update menu items, with another code. Only a real command may reach the window, or a
    // mere query would change the check boxes.
    if (window_ && window_->m_hWnd && nCode == CN_COMMAND && !pHandlerInfo) {
        bool checkBox = nID >= ServiceIntervalWnd::kFirstCheckBoxId &&
                        nID <= ServiceIntervalWnd::kLastCheckBoxId;
        if (checkBox || nID == ServiceIntervalWnd::kSelectAllCommand ||
            nID == ServiceIntervalWnd::kClearAllCommand) {
            window_->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
            // Ends the routing, so the page and the feature do not handle the same command again.
            return TRUE;
        }
        // The navigation commands scroll to the top and go on to the page and the feature.
        if (nID == kBackCommand || nID == kUpCommand || nID == kFirstMenuEntryCommand)
            if (auto* view = dynamic_cast<GuiView*>(window_->GetParent()))
                view->ScrollToPosition(POINT{0, 0});
    }
    return DbPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Joins the names of component, parent and node, leaving out empty ones: component A, parent B and
// node C give "A:  B  C", and without a component "B  C".
std::string ServiceIntervalPage::title(const DbNode& node) const
{
    // Reached without a component (a link, the index), the title starts at the parent.
    auto* dbFeature = dynamic_cast<DbFeature*>(feature());
    DbNode component = dbFeature ? dbFeature->componentNode() : DbNode();
    std::string text;
    if (!component.empty())
        text = component.qualifiedName() + ":  ";
    DbNode parent = node.parent();
    if (!parent.empty())
        text += parent.qualifiedName() + "  ";
    return text + node.qualifiedName();
}

void ServiceIntervalPage::setNode(const DbNode& node)
{
    // Must come first: it empties the node list, to which the loop below only appends.
    reset();
    GuiView* v = view();
    if (v)
        v->beginUpdate();
    DbPage::setNode(node);
    std::string caption = title(node);
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleCaption(caption.c_str());
    if (node.nChildren() > 0) {
        // Walks from the first interval child to its next sibling of the same type; an empty node
        // ends the walk. Children of other types are passed over.
        for (DbNode interval = node.firstChildOfType(ServiceIntervalBlock); !interval.empty();
             interval = interval.siblingOfType(ServiceIntervalBlock, 0))
            nodes().push_back(interval);
        window_ = new ServiceIntervalWnd(nodes(), caption);
        if (v)
            v->addControl(window_);
    }
    if (v)
        v->endUpdate();
}

void ServiceIntervalPage::reset()
{
    if (GuiView* v = view()) {
        v->beginUpdate();
        // The controls go before the nodes their window was made from. window_ is then set to
        // null, since it would otherwise still point to the removed control.
        v->deleteAllControls();
        clearNodes();
        window_ = nullptr;
    }
}

void ServiceIntervalPage::print(PrinterManager* printer, const std::string& title)
{
    // No window (a node without intervals): nothing to print.
    if (window_)
        window_->print(printer, title);
}

// The database path is added only with open data and a node set. Each interval then takes three
// lines and an empty one.
std::string ServiceIntervalPage::dumpNodes()
{
    std::string out = "KEZDB: Maintenance Service Interval\r\n\r\n";
    if (OpenData* data = openData(); data && !node().empty())
        data->dumpDbPath(out, node());
    out += "\r\n";
    for (const DbNode& n : nodes()) {
        out += textPair("CompName", n.myCompName()) + textPair("Qualifier", n.myQualifier()) +
               "\r\n";
        out += textPair("LubeNote", n.myLubeNote()) + textPair("Notes", n.myNotes()) + "\r\n";
        out += numberPair("Mileage", n.myMileage()) + numberPair("ItId", n.myItId()) +
               numberPair("compId", n.myCompId()) + charPair("Severe", n.mySevere()) +
               charPair("Warranty", n.myWarranty()) + "\r\n\r\n";
    }
    return out;
}

BOOL ServiceIntervalPage::OnDebugDumpCommand(UINT)
{
    // TRUE marks the command as handled even with nothing to show. The test also covers the
    // callback below, which uses window_.
    if (!window_)
        return TRUE;
    showPageDebugText(view(), "Debug Maintenance Service Interval Page",
                      [this] { return dumpNodes() + window_->dumpText(); });
    return TRUE;
}

void registerServiceIntervalPage()
{
    PageFactory::instance().registerPage(
        kServiceIntervalPageType,
        [](Feature* feature, GuiView* view, FeatureCommands* navigation, int) -> Page* {
            return new ServiceIntervalPage(view, feature, navigation);
        });
}

}  // namespace kez
