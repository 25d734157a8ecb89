/*
 * Ties a page to the view that shows it and passes commands on to its feature. A page enters
 * itself in its view when made or moved, and leaves it only while the view still names it. DbPage
 * adds a lookup among its nodes and a debug dump through a replaceable function.
 */
#include "shell/features/Page.h"

#include "shell/features/Feature.h"
#include "shell/features/ControlFocusList.h"
#include "shell/features/GuiView.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellCommands.h"

namespace kez {

// Empty until a caller assigns a function through the reference; OnDebugDump then calls it.
std::function<void(const DbNode&)>& debugDumpDialog()
{
    static std::function<void(const DbNode&)> dialog;
    return dialog;
}

BEGIN_MESSAGE_MAP(Page, CCmdTarget)
    ON_COMMAND_EX(kFeatureLeavingCommand, OnFeatureLeaving)
    ON_COMMAND(kViewResizedCommand, OnViewResized)
END_MESSAGE_MAP()

Page::Page(GuiView* view, Feature* feature, int pageType)
    : view_(view), feature_(feature), type_(pageType)
{
    if (view_)
        view_->setPage(this, true);
}

Page::~Page()
{
    // Another page may have entered itself in the view since; its controls must stay.
    if (view_ && view_->page() == this) {
        view_->deleteAllControls();
        view_->setPage(nullptr, false);
    }
}

void Page::moveTo(GuiView* view)
{
    if (view_ && view_->page() == this)
        view_->setPage(nullptr, false);
    view_ = view;
    if (view_)
        view_->setPage(this, true);
}

BOOL Page::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The feature comes first, so a command it handles does not reach the page's own message map.
    if (feature_ && feature_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool Page::tabWhilePlacingNote(UINT virtualKey)
{
    PaneViews* panes = paneViews();
    if (virtualKey != VK_TAB || !panes || !panes->splitter(PaneSplitter::Main) || !view_)
        return false;
    ControlFocusList* list = focusListOfView(view_);
    if (!list || !list->handleKey(VK_TAB))
        return false;
    // If another view is active once the key is handled, note placing starts there.
    if (GuiView* active = panes->activeView(); active && active != view_)
        active->startNotePlacing();
    return true;
}

BOOL Page::OnFeatureLeaving(UINT)
{
    reset();
    // FALSE lets the command travel on to further handlers after the reset.
    return FALSE;
}

BEGIN_MESSAGE_MAP(DbPage, Page)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugDump)
END_MESSAGE_MAP()

DbPage::DbPage(GuiView* view, Feature* feature, FeatureCommands* navigation, int pageType)
    : Page(view, feature, pageType), navigation_(navigation)
{
}

DbPage::~DbPage()
{
    node_.reset();
    nodes_.clear();
}

DbNode DbPage::findNode(std::int32_t id) const
{
    for (const DbNode& node : nodes_)
        if (!node.empty() && node.id() == id)
            return node;
    return {};
}

BOOL DbPage::OnDebugDump(UINT)
{
    if (node_.empty())
        return FALSE;
    if (auto& show = debugDumpDialog())
        show(node_);
    return TRUE;
}

}  // namespace kez
