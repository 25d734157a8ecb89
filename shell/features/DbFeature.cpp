/*
 * Runs a feature whose pages show nodes of the article data base. The navigation methods set
 * current_ and adjust the chain of steps in state_, then call activate, which checks the vehicle,
 * lets descend pass through groups that need no page of their own, shows the page for the node
 * reached and rebuilds the menu. Following a link in some features puts the present state into
 * saved_ and starts a new one; restoring a saved state drops the states saved after it. The menu
 * points into these states, so it has to be cleared or rebuilt when they go. The link window lists
 * saved_ in the same order, index for index.
 */
#include "shell/features/DbFeature.h"

#include <cstdio>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/ConnectionManager.h"
#include "data/KezDb.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/FeatureResources.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/LinkWindowResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/controls/Colors.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/NodeWalk.h"
#include "shell/features/Page.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/PaneViews.h"

namespace kez {

namespace {


// A local static is built on first use, so a maker can be set even during static initialization.
// Until one is set it is empty, and showLinkWindow does nothing.
LinkWindowMaker& linkWindowMaker()
{
    static LinkWindowMaker maker;
    return maker;
}

// Whether the node lies below the other one: the other one is among its parents.
bool liesBelow(const DbNode& node, const DbNode& above)
{
    // The walk begins at the parent, so a node does not lie below itself, and an empty node lies
    // below nothing.
    for (DbNode p = node.empty() ? DbNode() : node.parent(); !p.empty(); p = p.parent())
        if (sameNode(p, above))
            return true;
    return false;
}

bool chainHolds(const StateHistory& state, const DbNode& node)
{
    for (const DbNode& n : state.chain())
        if (sameNode(n, node))
            return true;
    return false;
}

// The child types that make descend open a group's content instead of showing the group as a list.
bool isContentType(int type)
{
    return type == LaborBlock || type == ArticleBlock || type == ImageRecordBlock ||
           type == SpecificationsBlock || type == TableRecordBlock;
}

// A message of the resource library with the information icon and a Help button.
void showInformation(UINT stringId, UINT helpId, const std::string& argument = {})
{
    std::string text = fw::loadResourceString(stringId);
    if (!argument.empty()) {
        std::vector<char> buffer(text.size() + argument.size() + 1);
        std::snprintf(buffer.data(), buffer.size(), text.c_str(), argument.c_str());
        text = buffer.data();
    }
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION | MB_HELP, helpId);
}

}  // namespace

void setLinkWindowMaker(LinkWindowMaker maker) { linkWindowMaker() = std::move(maker); }

// Handlers of the _EX entries return whether the command is finished; FALSE, as from
// OnVehicleShown, lets it travel on to further handlers.
BEGIN_MESSAGE_MAP(DbFeature, Feature)
    ON_COMMAND(kFeatureMenuCommand, OnPopupMenu)
    ON_COMMAND(ID_LINKS_SHOW, OnShowLinkWindow)
    ON_COMMAND(ID_LINKS_SHOW_FROM_MENU, OnShowLinkWindow)
    ON_COMMAND(ID_LINKS_CLOSE, OnCloseModeless)
    ON_COMMAND(ID_LINKS_CLEAR, OnClearLinks)
    ON_COMMAND(ID_LINKS_RESTORE_FIRST, OnRestoreFirstState)
    ON_COMMAND(ID_LINKS_GO_TO_SELECTED, OnRestoreSelectedState)
    ON_COMMAND_RANGE(ID_INFO_TYPE_FIRST, ID_INFO_TYPE_LAST, OnInfoType)
    ON_COMMAND_EX_RANGE(kFirstMenuEntryCommand, kLastMenuEntryCommand, OnMenuEntry)
    ON_COMMAND_EX(kBackCommand, OnMenuEntry)
    ON_COMMAND_EX(kUpCommand, OnMenuEntry)
    ON_COMMAND_EX(kBackExitCommand, OnMenuEntry)
    ON_UPDATE_COMMAND_UI(kBackCommand, OnUpdateNavigation)
    ON_UPDATE_COMMAND_UI(kBackExitCommand, OnUpdateNavigation)
    ON_COMMAND(ID_RETURN_TO_COMPONENT, OnReturnToComponent)
    ON_COMMAND_EX(kShowFeaturePageCommand, OnVehicleShown)
    ON_COMMAND_EX(0, OnShowPartnerPage)
END_MESSAGE_MAP()

DbFeature::DbFeature(int type, UINT nameId, std::int32_t rootId)
    : Feature(type, nameId),
      visited_(std::make_unique<History>()),
      rootId_(rootId),
      state_(std::make_unique<StateHistory>())
{
}

DbFeature::~DbFeature()
{
    // The menu points into the states: it goes first.
    menu_.clear();
    saved_.clear();
    linkWindow_.reset();
}

// False for a node that was never visited and for an entry without a parent, as the mark is kept
// in the parent entry.
bool DbFeature::isLastVisited(std::int32_t nodeId)
{
    HistoryNode* entry = visited_->findId(nodeId);
    return entry && entry->parent && entry->parent->lastVisited == entry;
}

bool DbFeature::isCommandEnabled(UINT id)
{
    if (id == kUpCommand)
        return true;
    if (id == kBackCommand || id == kBackExitCommand)
        return menu_.isCommandAvailable(id);
    return false;
}

// A repeated visit adds no second entry but still makes the node the last one visited.
void DbFeature::visit(const DbNode& node)
{
    if (node.empty())
        return;
    if (!visited_->contains(node))
        visited_->add(node, false);
    visited_->setLastVisited(node);
}

// The order matters: the vehicle check may replace current_ with a new root, descend may then move
// it further and fill state_, and the page, caption and menu are all taken from the result.
// Data-base failures are reported here and come back as Failed.
FeatureEntry DbFeature::activate()
{
    OpenData* data = openData();
    MainWindowBars* bars = mainWindowBars();
    CWaitCursor wait;
    if (checkVehicle() == 1)
        return FeatureEntry::Failed;
    try {
        // When the node's disc is not there, no page is shown from here; the result depends on
        // reopenCurrentDb alone, and anything but a failure counts as Shown.
        if (!current_.empty() && !current_.kezDb().checkDisc())
            return data && data->reopenCurrentDb(true) == DbOpening::Failed ? FeatureEntry::Failed
                                                                            : FeatureEntry::Shown;
        visit(current_);
        // Each pass takes at most one step down, and a pass that leaves the id unchanged ends the
        // loop. For an information type holding a single article, the first pass moves to the
        // article and the second finds nothing more to do.
        for (;;) {
            std::int32_t before = current_.empty() ? -1 : current_.id();
            if (descend() == 1)
                return FeatureEntry::Failed;
            if (current_.empty() || current_.id() == before)
                break;
        }
    } catch (const KezException& e) {
        reportDbError(&e);
        return FeatureEntry::Failed;
    }
    setHighlightBars(!saved_.empty());
    Page* page = nullptr;
    try {
        page = showNodePage(current_);
    } catch (const KezException& e) {
        reportDbError(&e);
        return FeatureEntry::Failed;
    }
    if (!page) {
        reportDbError(nullptr);
        return FeatureEntry::Failed;
    }
    // The left title and bitmap are emptied before the page receives its node, so that whatever
    // the page writes there while taking it remains.
    if (bars) {
        bars->setTitleLine(0, "");
        bars->setTitleBitmap("");
    }
    // The parts and labor page is named after the component, or keeps the old caption when there
    // is none. First-level nodes and the listed features show the feature's title, and the rest
    // the caption of the state.
    try {
        std::string caption;
        bool keepCaption = false;
        if (page->type() == kPnlPageType) {
            if (!state_->componentNode().empty())
                caption = state_->componentNode().qualifiedName();
            else
                keepCaption = true;
        } else if (current_.level() == 1 || type() == kWhatsNewFeature ||
                   type() == kTechHelpFeature || type() == 8 ||
                   (type() == kMaintenanceFeature && !state_->hasChain())) {
            caption = title();
        } else {
            caption = state_->caption();
        }
        if (bars && !keepCaption)
            bars->setTitleCaption(caption.c_str());
        if (auto* dbPage = dynamic_cast<DbPage*>(page)) {
            // The parts and labor page gets the component, or the node's parent without one,
            // instead of current_. That is why current_ is marked as visited here.
            if (page->type() == kPnlPageType) {
                if (current_.hasChildren())
                    markVisited(current_);
                dbPage->setNode(state_->componentNode().empty() ? current_.parent()
                                                                : state_->componentNode());
            } else {
                dbPage->setNode(current_);
            }
        }
    } catch (const KezException& e) {
        reportDbError(&e);
        return FeatureEntry::Failed;
    }
    if (!saved_.empty() && getProfileInt("Hyperlinks", "AutoShowWindow", 1) == 1)
        showLinkWindow();
    menu_.build(this);
    return FeatureEntry::Shown;
}

// Returns 0 when the feature's data fits the vehicle and 1 when activation must stop. loadedCar_
// is the vehicle whose root is loaded, with 0 for none; if it is still the same, current_ and the
// states are left as they are.
int DbFeature::checkVehicle()
{
    OpenData* data = openData();
    FeatureStack* features = featureStack();
    if (!data || !features)
        return 1;
    std::int32_t car = data->ensureVehicle(true);
    if (car == 0) {
        features->goBackFeature(false);
        return 1;
    }
    if (car == loadedCar_)
        return 0;
    // On a first load only the discs need checking. With another vehicle loaded before, everything
    // that belongs to it is dropped first.
    if (loadedCar_ == 0) {
        bool nodeFails = !current_.empty() && !current_.kezDb().checkDisc();
        KezDb* db = data->currentDb();
        if ((nodeFails || (db && !db->checkDisc())) &&
            data->reopenCurrentDb(false) == DbOpening::Failed)
            return 1;
    } else {
        vehicleChanged();
    }
    // loadedCar_ is set only after the root is found. It is 0 on a failure, so the next activation
    // tries to load again.
    if (loadRoot() == 0) {
        loadedCar_ = car;
        return 0;
    }
    features->goBackFeature(false);
    return 1;
}

// An exception is turned into an empty node, so a read failure and a vehicle without data end in
// the same message and the result 1.
int DbFeature::loadRoot()
{
    OpenData* data = openData();
    try {
        current_ = data ? data->mainRootNode(rootId_) : DbNode{};
    } catch (const KezException&) {
        current_.reset();
    }
    if (!current_.empty())
        return 0;
    bool estimate = type() == kEstimateFeature;
    showInformation(estimate ? IDS_NO_ESTIMATE_DATA : IDS_NO_REPAIR_DATA, estimate ? IDH_NO_ESTIMATE_DATA : IDH_NO_REPAIR_DATA,
                    ConnectionManager::discNameForCar(data ? data->currentCarId() : 0));
    return 1;
}

// One step toward the node worth showing: 0 lets activate go on, with current_ moved or not, and 1
// makes it give up. On the way the component, information type and bulletin are noted in state_.
int DbFeature::descend()
{
    try {
        DbNode n = current_;
        if (n.empty())
            return 0;
        int nodeType = n.type();
        // A new component clears the information type and bulletin, which belonged to what was
        // shown before. One without children has nothing to show: the user is told and the feature
        // is left.
        if (nodeType == ComponentBlock) {
            state_->setComponent(n, type());
            state_->setInfoType({});
            state_->setBulletin({});
            if (n.hasChildren())
                return 0;
            bool estimate = type() == kEstimateFeature;
            showInformation(estimate ? IDS_NO_ESTIMATE_INFORMATION : IDS_NO_INFORMATION, estimate ? IDH_NO_ESTIMATE_INFORMATION : IDH_NO_INFORMATION);
            if (FeatureStack* features = featureStack())
                features->goBackFeature(false);
            return 1;
        }
        if (nodeType == InformationTypeBlock) {
            state_->setInfoType(n);
            // Parts and labor are listed on their own page, whatever the group holds.
            if (isPartsAndLaborType(n.IT_ID()))
                return 0;
            // An information type whose single child is the related bulletins type is passed over.
            // The recorded node moves along with current_, and n becomes the child, so that the
            // checks below judge the child's content.
            if (n.nChildren() == 1) {
                DbNode child = n.firstChild();
                if (child.type() == InformationTypeBlock && child.IT_ID() == kItRelatedBulletins) {
                    visit(n);
                    if (sameNode(state_->recordedNode(), n))
                        state_->setRecordedNode(child);
                    current_ = child;
                    addVisited(child);
                    n = child;
                }
            }
        }
        if (nodeType == TableOfContentsBlock || nodeType == BulletinBlock ||
            nodeType == InformationTypeBlock) {
            if (n.type() == BulletinBlock)
                state_->setBulletin(n);
            // Grandchildren mean that there are further groups below, so the node itself is shown
            // as a list.
            if (n.hasGrandchildren())
                return 0;
            std::vector<DbNode> children = childrenOf(n);
            bool content = false, articles = false;
            int specifications = 0;
            for (const DbNode& child : children) {
                int t = child.type();
                content = content || isContentType(t);
                articles = articles || t == ArticleBlock;
                specifications += t == SpecificationsBlock;
            }
            if (!content)
                return 0;
            DbNode next;
            // With several specifications the first child is opened, and an only child is opened
            // directly. Otherwise the first article wins: image, article, table opens the article.
            // Image and table with no article are put together in an article made for the purpose.
            if (specifications > 1) {
                next = children.front();
            } else if (children.size() == 1) {
                visit(n);
                next = children.front();
            } else if (articles) {
                visit(n);
                for (const DbNode& child : children)
                    if (child.type() == ArticleBlock) {
                        next = child;
                        break;
                    }
            } else {
                DbNode article = makeChildrenArticle(n);
                if (sameNode(state_->recordedNode(), n))
                    state_->setRecordedNode(article);
                current_ = article;
                return 0;
            }
            // The node shown for a group it passed through stands for the group, so that Back
            // from it returns where a link or jump to the group came from.
            if (sameNode(state_->recordedNode(), n))
                state_->setRecordedNode(next);
            current_ = next;
            addVisited(next);
            return 0;
        }
        // An image stored in two or more pieces is shown through an article made for it instead of
        // the image page.
        if (nodeType == ImageRecordBlock && n.splitPieces() >= 2) {
            current_ = makePiecesArticle(n);
            return 0;
        }
        return 0;
    } catch (const KezException& e) {
        reportDbError(&e);
        return 1;
    }
}

// Writes one line for each child, in the order of childrenOf, with the child's offset between the
// byte 0x9b and an @. Children at 120 and 345 give two such lines and then an empty one. The
// article is joined to the node's path, so it keeps its place in the tree.
DbNode DbFeature::makeChildrenArticle(const DbNode& node)
{
    std::string text;
    for (const DbNode& child : childrenOf(node))
        text += "\x9b" + std::to_string(child.offset()) + "@\n";
    text += "\n";
    auto article = ArticleNodeFactory::instance().makeIsoArticle(node.kezDb(), text, -1);
    return DbNode(DbPath::make(article, node.path()));
}

// The text names the image once, by its offset, however many pieces it has.
DbNode DbFeature::makePiecesArticle(const DbNode& node)
{
    std::string text = "\x9b" + std::to_string(node.offset()) + "@\n\n";
    auto article = ArticleNodeFactory::instance().makeIsoArticle(node.kezDb(), text, -1);
    return DbNode(DbPath::make(article, node.path()));
}

// Tells whether the node would lead straight on to something below it. backNode climbs past such
// nodes: returning to an information type with a single article would make descend open that
// article again, and Back would seem to do nothing. A data-base error is reported and also
// answered with 1.
int DbFeature::canOpen(const DbNode& node)
{
    try {
        switch (node.type()) {
        case ComponentBlock:
            return type() == kEstimateFeature && isEmptyGroup(node);
        case InformationTypeBlock: {
            std::int32_t id = node.IT_ID();
            if (isPartsAndLaborType(id))
                return 1;
            [[fallthrough]];
        }
        case TableOfContentsBlock:
        case BulletinBlock:
            return !node.hasGrandchildren() &&
                   (node.hasChildrenOfType(ArticleBlock) || node.hasChildrenOfType(ImageRecordBlock) ||
                    node.hasChildrenOfType(TableRecordBlock));
        case ImageRecordBlock:
            return node.splitPieces() >= 2;
        default:
            return 0;
        }
    } catch (const KezException& e) {
        reportDbError(&e);
        return 1;
    }
}

// True when the group holds no component and all its children are parts and labor types; a node
// with no children at all passes too.
bool DbFeature::isEmptyGroup(const DbNode& node)
{
    if (node.hasChildrenOfType(ComponentBlock))
        return false;
    for (const DbNode& child : childrenOf(node)) {
        if (child.type() != InformationTypeBlock)
            return false;
        std::int32_t id = child.IT_ID();
        if (!isPartsAndLaborType(id))
            return false;
    }
    return true;
}

DbNode DbFeature::backNode()
{
    // Must be read before pop, which may itself empty the chain.
    bool empty = !state_->hasChain();
    DbNode node = state_->pop();
    // With no recorded steps the way back follows the tree: the nearest parent that does not open
    // into its own content. The result is empty when the climb runs past the top. Maintenance
    // takes what pop gives instead.
    if (empty && type() != kMaintenanceFeature && !current_.empty()) {
        node = current_.parent();
        while (!node.empty() && canOpen(node) == 1)
            node = node.parent();
    }
    return node;
}

// The split stays only while a component is current and the second pane already shows a component
// page.
bool DbFeature::keepsPanes()
{
    PaneViews* panes = paneViews();
    if (!panes || current_.empty() || current_.type() != ComponentBlock || !panes->splitter())
        return false;
    GuiView* second = panes->paneView(1, panes->paneLayout());
    return second && second->page() && second->page()->type() == kCompPageType;
}

// Not a plain query: without a splitter it first asks for the second pane side by side, and only
// then looks at what that pane shows.
bool DbFeature::isComponentSplit()
{
    PaneViews* panes = paneViews();
    if (!panes)
        return false;
    if (!panes->splitter())
        panes->paneView(1, PaneLayout::SideBySide, PaneRetile::Tile);
    return keepsPanes();
}

// Judges by current_, so callers set the new node before calling this.
void DbFeature::removeSplittersUnlessKept()
{
    if (!keepsPanes())
        if (PaneViews* panes = paneViews())
            panes->removeSplitters();
}

Page* DbFeature::showNodePage(const DbNode& node)
{
    if (node.empty())
        return nullptr;
    int pageType = 0;
    // The order of the tests decides for mixed groups: a contents node with both bulletins and
    // service intervals gets the bulletin page. Null is returned for an empty node or a type not
    // listed here.
    switch (node.type()) {
    case TableOfContentsBlock:
    case BulletinBlock:
        if (node.hasChildrenOfType(BulletinBlock))
            pageType = kTsbPageType;
        else if (node.hasChildrenOfType(PromBlock))
            pageType = kPromPageType;
        else if (node.hasChildrenOfType(ServiceIntervalBlock))
            pageType = kServiceIntervalPageType;
        else
            pageType = kTocPageType;
        break;
    case PromBlock: pageType = kPromPageType; break;
    case InformationTypeBlock: {
        std::int32_t id = node.IT_ID();
        if (isPartsAndLaborType(id))
            pageType = kPnlPageType;
        else if (isBulletinListType(id))
            pageType = node.hasChildrenOfType(BulletinBlock) ? kTsbPageType : kTocPageType;
        else if (node.kezDb().itField(id) == kBulletinListItField)
            pageType = kTsbPageType;
        else
            pageType = kTocPageType;
        break;
    }
    case ArticleBlock: {
        // A node that is no ArticleNode is shown on the plain article page, like an article that
        // is not HTML.
        auto article = std::dynamic_pointer_cast<ArticleNode>(node.getReal());
        pageType = article && article->isHtml() ? kHtmlArticlePageType : kArticlePageType;
        break;
    }
    case ImageRecordBlock: pageType = kImagePageType; break;
    case TableRecordBlock: pageType = kTablePageType; break;
    case PartBlock:
    case LaborBlock: pageType = kPnlPageType; break;
    case SpecificationsBlock: pageType = kSpecificationPageType; break;
    default: return nullptr;
    }
    return showPage(pageType);
}

Page* DbFeature::createPage(GuiView* view, int pageType)
{
    return PageFactory::instance().createDbPage(this, view, pageType);
}

void DbFeature::followLink(const DbNode& node) { follow(node, true); }

void DbFeature::jumpTo(const DbNode& node) { follow(node, false); }

// In these three features a link starts a state of its own and the old one is saved; in the others
// it is one more step in the present chain.
void DbFeature::follow(const DbNode& node, bool rememberSource)
{
    int t = type();
    if (t == kDescriptionsFeature || t == kEstimateFeature || t == kMaintenanceFeature)
        openLink(node, rememberSource);
    else
        goTo(node);
}

void DbFeature::goTo(const DbNode& node)
{
    // The push has to come first, as followNode overwrites current_.
    state_->push(current_);
    followNode(node);
    activate();
}

void DbFeature::followNode(const DbNode& node)
{
    // current_ changes even if the state cannot follow; the failure is only reported.
    current_ = node;
    try {
        state_->follow(node, type());
    } catch (const KezException& e) {
        reportDbError(&e);
    }
}

void DbFeature::showImage(const DbNode& node)
{
    PaneViews* panes = paneViews();
    MainWindowBars* bars = mainWindowBars();
    if (!panes || !bars || node.empty())
        return;
    // Asking again for the image shown last would load the same page again, so it is skipped while
    // maximizedPane() is 0.
    if (panes->maximizedPane() == 0 && node.id() == lastImageId_)
        return;
    bars->beginWaitWithStatus(IDS_IMAGE_WAIT);
    if (auto* page = dynamic_cast<DbPage*>(showPage(kImagePageType)))
        page->setNode(node);
    imageSource_ = state_->componentNode();
    lastImageId_ = node.id();
    AfxGetApp()->DoWaitCursor(-1);
}

void DbFeature::openLink(const DbNode& linked, bool rememberSource)
{
    DbNode node = linked;
    if (node.empty())
        return;
    if (type() == kMaintenanceFeature && node.nodeName() == "Vehicle")
        node = node.firstChild();
    if (node.empty() || sameNode(node, current_))
        return;
    // The new state is recorded before anything else changes, so if that fails the present page
    // and states stay as they are.
    auto state = std::make_unique<StateHistory>();
    if (state->record(node, type()) == 1)
        return;
    bool alreadySaved = false;
    // A node can be reached through different parents, so both the node and its parent must match.
    // If the place is already saved, the present state is dropped rather than listed twice.
    for (const auto& s : saved_) {
        const DbNode& back = s->returnNode();
        if (sameNode(back, current_) && sameNode(back.parent(), current_.parent()))
            alreadySaved = true;
    }
    if (!alreadySaved) {
        state_->setReturnNode(current_);
        if (rememberSource)
            state_->setLinkSource(current_);
        // Listed before the move, which leaves state_ null. An open window gets its entry here;
        // without one this call does nothing, and showLinkWindow below lists all of saved_, the
        // new state included. Either way the state appears once.
        addToLinkList(*state_);
        saved_.push_back(std::move(state_));
        if (getProfileInt("Hyperlinks", "AutoShowWindow", 1) == 1)
            showLinkWindow();
    }
    state_ = std::move(state);
    current_ = node;
    // The new state returns to its component until it is itself left through a link, when its
    // return node becomes the page shown then.
    state_->setReturnNode(state_->componentNode());
    removeSplittersUnlessKept();
    activate();
}

void DbFeature::addToLinkList(StateHistory& state)
{
    if (!linkWindow_)
        return;
    try {
        // The entry reads as the component followed by the link source, or by the information type
        // if no source was remembered: component Brakes with source Pads gives "Brakes:  Pads". A
        // source with the component's own name is not repeated.
        std::string text = state.componentNode().empty() ? std::string()
                                                         : state.componentNode().qualifiedName();
        if (!state.linkSource().empty()) {
            std::string source = state.linkSource().qualifiedName();
            if (source != text)
                text += ":  " + source;
        } else if (!state.infoTypeNode().empty()) {
            text += ":  " + state.infoTypeNode().qualifiedName();
        }
        // A state of the contents above every component has no name of its own: the title the
        // feature shows there names it.
        if (text.empty())
            text = title();
        linkWindow_->addEntry(text);
    } catch (const KezException& e) {
        reportDbError(&e);
    }
}

// Goes to the node within the given state, which may be the present one or a saved one. A null
// state leads Home, and a state found in neither place changes nothing.
int DbFeature::restoreState(StateHistory* state, const DbNode& node)
{
    FeatureStack* features = featureStack();
    if (!state) {
        if (features)
            features->showFeature(kHomeFeature);
        return 1;
    }
    bool switched = false;
    if (state != state_.get()) {
        size_t at = saved_.size();
        for (size_t i = 0; i < saved_.size(); ++i)
            if (saved_[i].get() == state)
                at = i;
        if (at == saved_.size())
            return 1;
        // The menu points into the states that go now.
        menu_.clear();
        // Goes from the newest down, so the indexes still to be used stay valid in both saved_ and
        // the window. With four saved states and at = 1, entries 3 and 2 are erased, then 1
        // becomes the present state and only 0 stays saved.
        for (size_t i = saved_.size(); i-- > at + 1;) {
            saved_.erase(saved_.begin() + static_cast<std::ptrdiff_t>(i));
            if (linkWindow_)
                linkWindow_->removeEntry(static_cast<int>(i));
        }
        state_ = std::move(saved_[at]);
        saved_.erase(saved_.begin() + static_cast<std::ptrdiff_t>(at));
        if (linkWindow_)
            linkWindow_->removeEntry(static_cast<int>(at));
        current_ = state_->returnNode();
        setHighlightBars(false);
        // openLink sets a source only when asked to, so an old one left here would name a later
        // list entry wrongly.
        state_->setLinkSource({});
        switched = true;
    }
    DbNode component = current_;
    while (!component.empty() && component.type() != ComponentBlock)
        component = component.parent();
    // When a saved state was just taken back and the node is merely its component, the page the
    // state was left at stays current. In other cases the feature moves on to the node, unless it
    // is there already.
    if (!(switched && sameNode(component, node)) && !node.empty() && !sameNode(node, current_)) {
        followNode(node);
        if (chainHolds(*state_, node)) {
            // The node itself is popped too: it becomes current and must not also be a step to go
            // back to.
            while (state_->hasChain())
                if (sameNode(state_->pop(), node))
                    break;
        } else {
            // A node the way here did not pass (the component, when a row of the contents led
            // straight to one of its information types): only the steps taken below it go, the
            // way that led to it stays for Back.
            while (state_->hasChain() && liesBelow(state_->last(), node))
                state_->pop();
        }
    }
    removeSplittersUnlessKept();
    activate();
    return 1;
}

void DbFeature::selectInfoType(int index)
{
    if (index < 0 || index >= state_->menuCount())
        return;
    DbNode component = state_->componentNode();
    if (sameNode(component, current_)) {
        state_->push(component);
    } else if (chainHolds(*state_, component)) {
        while (state_->hasChain() && !sameNode(state_->last(), component))
            state_->pop();
    } else if (!component.empty()) {
        // The way here skipped the component (a row of the contents led straight to one of its
        // information types): the steps taken below it go and the component ends the chain, as
        // when the way passed it, so that Back leads through it to where the way came from.
        while (state_->hasChain() && liesBelow(state_->last(), component))
            state_->pop();
        state_->push(component);
    }
    visit(current_);
    current_ = state_->menuEntry(index).node;
    removeSplittersUnlessKept();
    activate();
}

// Steps are taken off up to and including the component and marked as visited on the way. If the
// component is not in the chain, the whole chain is used up.
void DbFeature::returnToComponent(const DbNode& component)
{
    if (component.empty() || sameNode(component, current_))
        return;
    while (state_->hasChain()) {
        DbNode node = state_->pop();
        visit(node);
        if (sameNode(node, component))
            break;
    }
    current_ = component;
    removeSplittersUnlessKept();
    activate();
}

void DbFeature::setInfoTypeFromParent(const DbNode& node)
{
    if (!node.empty())
        state_->setInfoType(node.parent());
}

// The saved states stay, so the next activation can light the bars and open the window again.
void DbFeature::deactivate()
{
    linkWindow_.reset();
    setHighlightBars(false);
}

void DbFeature::vehicleChanged()
{
    deactivate();
    FeatureStack* features = featureStack();
    MainWindowBars* bars = mainWindowBars();
    if (features && bars && features->currentFeature() == this)
        bars->setTitleCaption("");
    // The menu goes before the state it points into is replaced.
    menu_.clear();
    state_ = std::make_unique<StateHistory>();
    loadedCar_ = 0;
    visited_->clear();
    current_.reset();
    imageSource_.reset();
    lastImageId_ = 0;
    // Comes after the state, node and history have been reset, because it builds the menu again
    // from them.
    deleteSavedStates(false);
    linkWindow_.reset();
}

// With keepMenu the menu is left untouched, and the caller has to build it again before it is
// used, as OnClearLinks does.
void DbFeature::deleteSavedStates(bool keepMenu)
{
    if (!keepMenu)
        menu_.clear();
    saved_.clear();
    if (!keepMenu)
        menu_.build(this);
    setHighlightBars(false);
}

void DbFeature::focusPage()
{
    if (linkWindow_)
        linkWindow_->focus();
}

void DbFeature::showLinkWindow()
{
    if (linkWindow_ || !linkWindowMaker())
        return;
    linkWindow_ = linkWindowMaker()(*this);
    // Added in the order of saved_, since a selected or removed entry is matched to its state by
    // index alone.
    if (linkWindow_)
        for (const auto& state : saved_)
            addToLinkList(*state);
}

void DbFeature::closeLinkWindow() { linkWindow_.reset(); }

void DbFeature::OnClearLinks()
{
    if (linkWindow_)
        linkWindow_->clearEntries();
    deleteSavedStates(true);
    linkWindow_.reset();
    menu_.build(this);
}

// Taking back the oldest state discards all the newer ones, so nothing is left to list and the
// window closes.
void DbFeature::OnRestoreFirstState()
{
    if (!saved_.empty())
        restoreState(saved_.front().get(), saved_.front()->returnNode());
    linkWindow_.reset();
}

void DbFeature::OnRestoreSelectedState()
{
    // Without a window the index is -1 and nothing happens.
    int index = linkWindow_ ? linkWindow_->selectedIndex() : -1;
    if (index >= 0 && index < static_cast<int>(saved_.size()))
        restoreState(saved_[static_cast<size_t>(index)].get(),
                     saved_[static_cast<size_t>(index)]->returnNode());
}

// Back and Up run the first menu entry. The exit command runs the second, or the first when it is
// the only one.
BOOL DbFeature::OnMenuEntry(UINT id)
{
    UINT command = id;
    if (id == kBackCommand || id == kUpCommand)
        command = kFirstMenuEntryCommand;
    else if (id == kBackExitCommand)
        command = menu_.size() == 1 ? kFirstMenuEntryCommand : kFirstMenuEntryCommand + 1;
    return menu_.activate(command) != 0;
}

void DbFeature::OnUpdateNavigation(CCmdUI* ui) { ui->Enable(isCommandEnabled(ui->m_nID)); }

BOOL DbFeature::OnVehicleShown(UINT)
{
    // Posted rather than sent, so the feature is activated again only after the present command
    // has run its course.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kActivateFeatureAgainCommand);
    tsbText_.clear();
    return FALSE;
}

BOOL DbFeature::OnShowPartnerPage(UINT)
{
    if (FeatureStack* features = featureStack()) {
        features->pushFeatureHistory(kPartnerFeature);
        features->activateCurrentFeature();
    }
    return TRUE;
}

void DbFeature::OnPopupMenu()
{
    POINT point{};
    ::GetCursorPos(&point);
    popupMenu(point.x, point.y);
}

void DbFeature::popupMenu(int x, int y)
{
    BmMenu& menu = Feature::menu();
    if (!menu_.fillMenu(menu))
        return;
    CWnd* main = AfxGetMainWnd();
    UINT flags = TPM_RIGHTBUTTON;
    int width = menu.widestItem();
    // Near the right edge the menu is aligned to the right of the point instead of centered on it.
    // On a screen 1024 wide with a menu of 200 the limit is 874: a click at 900 opens it with its
    // right edge at 905, a click at 500 centers it there.
    if (x > ::GetSystemMetrics(SM_CXSCREEN) - width + 50) {
        flags |= TPM_RIGHTALIGN;
        x += 5;
    } else {
        flags |= TPM_CENTERALIGN;
    }
    menu.TrackPopupMenu(flags, x, y - 10, main);
}

}  // namespace kez
