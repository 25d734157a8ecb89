/*
 * Switches the Home page on and off, picks the page for a data-base node in each feature, and
 * finds the node a feature starts from. The data-base features handle component nodes themselves
 * and leave other nodes to DbFeature. The loadRoot methods leave their result in current_ and
 * return 0 for success or 1 for failure. registerFeatureServices connects all this to the shell by
 * storing the functions that build the feature lists, so it has to run before those lists are
 * wanted.
 */
#include "shell/ownfeatures/Features.h"

#include "data/BlockType.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureResources.h"
#include "resources/kez/HelpTopics.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/debug/DebugDialogs.h"
#include "shell/debug/WhereAmI.h"
#include "shell/features/GuiView.h"
#include "shell/features/NodeWalk.h"
#include "shell/features/Page.h"
#include "shell/ownfeatures/AllyFeature.h"
#include "shell/ownfeatures/NoCarFeature.h"
#include "shell/pages/AllyPage.h"
#include "shell/pages/HomePage.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellServices.h"
#include "shell/urlpage/HtmlURLPage.h"

namespace kez {

namespace {

// Only the value 1 disables a feature; a missing key reads as 0 and leaves it enabled. The message
// box is part of the test, so each call from canEnter on a disabled feature shows it again.
bool disabledBySetting(const char* key, const char* message)
{
    if (getProfileInt("Options", key, 0) != 1)
        return false;
    AfxMessageBox(message, MB_OK);
    return true;
}

void showMaintenanceMissing() { AfxMessageBox(fw::loadResourceString(IDS_NO_MAINTENANCE).c_str(), MB_OK | MB_ICONINFORMATION | MB_HELP, IDH_NO_MAINTENANCE); }

}  // namespace

BEGIN_MESSAGE_MAP(HomeFeature, Feature)
    ON_UPDATE_COMMAND_UI(kBackCommand, OnUpdateBack)
    ON_COMMAND_EX_RANGE(ID_FEATURE_BUTTON_FIRST, ID_FEATURE_BUTTON_LAST, OnFeatureButton)
END_MESSAGE_MAP()

HomeFeature::HomeFeature() : Feature(kHomeFeature, kHomeCommand), pageColor_(colors().window) {}

// Without the main window's bars it fails before anything has changed. The window colour is
// replaced before the page is filled, and the value that replaceWindowColor returns is kept in
// pageColor_ for deactivate to put back.
FeatureEntry HomeFeature::activate()
{
    MainWindowBars* bars = mainWindowBars();
    if (!bars)
        return FeatureEntry::Failed;
    bars->enableCommand(kBackCommand, FALSE);
    bars->enableCommand(kBackExitCommand, FALSE);
    resetTitleBar();
    pageColor_ = replaceWindowColor(colors().buttonFace);
    if (Page* page = showPage(kHomePageType))
        page->fill();
    if (CWnd* main = bars->mainWindow(); main && main->m_hWnd)
        main->RedrawWindow();
    return FeatureEntry::Shown;
}

void HomeFeature::deactivate() { replaceWindowColor(pageColor_); }

// Turns a button id into a feature command by subtracting a fixed offset, so the two id ranges
// must stay in the same order. The main window then handles it like any other command.
BOOL HomeFeature::OnFeatureButton(UINT id)
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, id - ID_FEATURE_BUTTON_OFFSET);
    // TRUE ends the routing of the command; FALSE would offer it to further handlers.
    return TRUE;
}

Page* DnRFeature::showNodePage(const DbNode& node)
{
    if (!node.empty() && node.type() == ComponentBlock)
        return showPage(kCompPageType);
    return DbFeature::showNodePage(node);
}

// Components that lead on to other components get the component page, and so does one whose single
// child is the exploded diagrams. The rest get the kPnlPageType page: a component with no
// children, or one with exploded diagrams and a second information type.
int estimateComponentPageType(const DbNode& component)
{
    if (component.hasChildrenOfType(ComponentBlock))
        return kEstCompPageType;
    std::vector<DbNode> children = childrenOf(component);
    if (children.size() == 1 && children.front().type() == InformationTypeBlock &&
        children.front().IT_ID() == kItExplodedDiagrams)
        return kEstCompPageType;
    return kPnlPageType;
}

bool EstFeature::canEnter() { return !disabledBySetting("NoPNL", "P&L has been disabled."); }

// The page shown last decides whether the user may leave; with no page there is nothing to ask.
bool EstFeature::canLeave() { return !lastPage_ || lastPage_->canLeave(); }

void EstFeature::deactivate()
{
    lastImageId_ = 0;
    imageSource_.reset();
    closeLinkWindow();
    DbFeature::deactivate();
    // Cleared so that canLeave no longer asks a page of the visit that has ended.
    lastPage_ = nullptr;
}

Page* EstFeature::showNodePage(const DbNode& node)
{
    if (!node.empty() && node.type() == ComponentBlock)
        lastPage_ = showPage(estimateComponentPageType(node));
    else
        lastPage_ = DbFeature::showNodePage(node);
    return lastPage_;
}

// Closes the second pane once the current node no longer belongs to the image shown there, and
// returns true in either case. With an image opened from a node at level 4, a move to level 5
// keeps it, while level 3 or another node at level 4 closes it.
bool EstFeature::keepsPanes()
{
    if (lastImageId_ != 0 && !imageSource_.empty() && !current_.empty()) {
        int level = current_.level(), sourceLevel = imageSource_.level();
        if (level < sourceLevel || (level == sourceLevel && !sameNode(current_, imageSource_))) {
            if (PaneViews* panes = paneViews())
                panes->closeSecondPane();
            lastImageId_ = 0;
            imageSource_.reset();
        }
    }
    return true;
}

bool MaintFeature::canEnter() { return !disabledBySetting("NoMaint", "Maintenance has been disabled."); }

Page* MaintFeature::showNodePage(const DbNode& node)
{
    if (!node.empty() && node.type() == ComponentBlock)
        return showPage(kMaintCompPageType);
    return DbFeature::showNodePage(node);
}

// Tries the data base of kind 2 first and then kind 0; an exception counts the same as an empty
// root. The user sees the message both when no root is found and when the root has no
// "Maintenance" child.
int MaintFeature::loadRoot()
{
    OpenData* data = openData();
    DbNode root;
    try {
        if (data)
            root = data->mainRootNode(2);
    } catch (const KezException&) {
        root.reset();
    }
    if (root.empty() && data) {
        try {
            root = data->mainRootNode(0);
        } catch (const KezException&) {
            root.reset();
        }
    }
    if (root.empty()) {
        showMaintenanceMissing();
        return 1;
    }
    // Has to be empty before the search, since a non-empty current_ is what signals a match.
    current_.reset();
    // A component named "Maintenance" is preferred; information types are looked at only when no
    // component matches. Among several matches of one type the last child stays.
    for (int wanted : {ComponentBlock, InformationTypeBlock}) {
        for (const DbNode& child : childrenOf(root))
            if (child.type() == wanted && child.qualifiedName() == "Maintenance")
                current_ = child;
        if (!current_.empty())
            break;
    }
    if (current_.empty()) {
        showMaintenanceMissing();
        return 1;
    }
    return 0;
}

// Starts at the root of this feature's own data-base kind and follows first children down. It
// stops at the node whose first child is a table of contents or an article, so that node becomes
// the start.
int NoCarFeature::loadRoot()
{
    OpenData* data = openData();
    try {
        current_ = data ? data->currentRootNode(dbKind_) : DbNode{};
        if (current_.empty())
            return 1;
        for (;;) {
            int firstType = current_.firstChild().type();
            if (firstType == TableOfContentsBlock || firstType == ArticleBlock)
                break;
            current_ = current_.firstChild();
        }
    } catch (const KezException& e) {
        e.report();
        return 1;
    }
    // Set only after the whole walk succeeded, so checkVehicle calls loadRoot again after a
    // failure.
    rootLoaded_ = true;
    return 0;
}

// When the current node is the last visited one, clearing the flag makes the next checkVehicle
// load the root afresh.
void NoCarFeature::deactivate()
{
    if (!current_.empty() && isLastVisited(current_.id()))
        rootLoaded_ = false;
    DbFeature::deactivate();
}

void NoCarFeature::vehicleChanged()
{
    rootLoaded_ = false;
    DbFeature::vehicleChanged();
}

void createFeatures(FeatureList& list)
{
    list.push_back(std::make_unique<HomeFeature>());
    list.push_back(std::make_unique<DnRFeature>());
    list.push_back(std::make_unique<MaintFeature>());
    list.push_back(std::make_unique<EstFeature>());
    // These two come from registered makers, which may yield nothing; the list then simply lacks
    // that entry, so positions in it are not fixed.
    for (int type : {kOnlineFeature, kAftermarketFeature})
        if (auto feature = makeRegisteredFeature(type))
            list.push_back(std::move(feature));
    list.push_back(std::make_unique<WhatFeature>());
    list.push_back(std::make_unique<TMSFeature>());
}

void createSideFeatures(FeatureList& list)
{
    if (auto worksheet = makeRegisteredFeature(kWorksheetFeature))
        list.push_back(std::move(worksheet));
    list.push_back(std::make_unique<AllyFeature>());
}

void registerFeatureServices()
{
    ShellServices& services = shellServices();
    services.createFeatures = createFeatures;
    services.createSideFeatures = createSideFeatures;
    registerHomePage();
    registerAllyPage();
    registerLocalHtmlPage();
    // Gives out a copy of the current node, or null for a feature that has no data base or no node
    // yet.
    setFeatureNodeSource([](Feature& feature) -> std::shared_ptr<DbNode> {
        auto* db = dynamic_cast<DbFeature*>(&feature);
        if (!db || db->currentNode().empty())
            return nullptr;
        return std::make_shared<DbNode>(db->currentNode());
    });
    debugDumpDialog() = [](const DbNode& node) {
        std::string text;
        if (OpenData* data = openData())
            data->dumpDbPath(text, node);
        DebugDlg dialog;
        dialog.showModal("Debug Image", text, "", "", "", 0);
    };
}

}  // namespace kez
