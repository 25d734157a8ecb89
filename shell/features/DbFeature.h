#pragma once
// The base of the features that browse a data base: the node the user is on, the navigation
// state of the way that led there, the tree of visited nodes, the saved states of links
// followed (listed in the link window) and the navigation menu. Pages drive it through
// FeatureCommands.

#include <memory>
#include <string>
#include <vector>

#include "resources/kez/FeatureCommands.h"
#include "shell/features/Feature.h"
#include "shell/features/MenuList.h"
#include "shell/features/StateHistory.h"

namespace kez {

class DbPage;

// How a page asks its data-base feature to move.
class FeatureCommands {
public:
    virtual ~FeatureCommands() = default;
    // Follow a link, remembering the node it was followed from.
    virtual void followLink(const DbNode& node) = 0;
    // The same without remembering the source.
    virtual void jumpTo(const DbNode& node) = 0;
    virtual void showImage(const DbNode& node) = 0;
    // The current node goes on the Back chain; the node becomes current and is shown.
    virtual void goTo(const DbNode& node) = 0;
};

// The modeless list of saved navigation states (its window is built by the annotations' part;
// the feature needs only these operations of it).
class LinkWindow {
public:
    virtual ~LinkWindow() = default;
    virtual void addEntry(const std::string& text) = 0;
    virtual void removeEntry(int index) = 0;
    virtual void clearEntries() = 0;
    // The selected entry, or -1.
    virtual int selectedIndex() = 0;
    virtual void focus() {}
};

// The maker of the link window (none registered: the feature keeps its list without a window).
using LinkWindowMaker = std::function<std::unique_ptr<LinkWindow>(DbFeature& owner)>;
void setLinkWindowMaker(LinkWindowMaker maker);

class DbFeature : public Feature, public FeatureCommands {
public:
    DbFeature(int type, UINT nameId, std::int32_t rootId);
    ~DbFeature() override;

    // Feature
    DbNode infoTypeNode() override { return state_->infoTypeNode(); }
    DbNode bulletinNode() override { return state_->bulletinNode(); }
    bool isLastVisited(std::int32_t nodeId) override;
    bool isVisited(std::int32_t nodeId) override { return visited_->containsId(nodeId); }
    void clearLastVisited(const DbNode& node) override { visited_->clearLastVisited(node); }
    History* visitedTree() override { return visited_.get(); }
    bool isCommandEnabled(UINT id) override;
    FeatureEntry activate() override;
    void deactivate() override;
    void vehicleChanged() override;
    void focusPage() override;
    bool needsDb() override { return true; }
    Page* createPage(GuiView* view, int pageType) override;

    // FeatureCommands
    void followLink(const DbNode& node) override;
    void jumpTo(const DbNode& node) override;
    void showImage(const DbNode& node) override;
    void goTo(const DbNode& node) override;

    virtual DbNode currentNode() { return current_; }
    virtual void addVisited(const DbNode& node) { visited_->add(node, false); }
    virtual void visit(const DbNode& node);
    virtual void markVisited(const DbNode& node) { visited_->markRead(node); }
    virtual bool hasVisited(const DbNode& node) { return visited_->contains(node); }
    // The page shown for the node, or null when its type has none.
    virtual Page* showNodePage(const DbNode& node);
    virtual DbNode componentNode() { return state_->componentNode(); }
    // Brings up the second pane when there is none; whether the current node is a component
    // with its component page in the second pane.
    bool isComponentSplit();
    virtual void popupMenu(int x, int y);
    virtual DbNode backNode();
    virtual bool keepsPanes();
    // 0 when the feature can show data for the current vehicle, 1 when not.
    virtual int checkVehicle();
    // 0 when the current node now is the root for the current vehicle, 1 when not.
    virtual int loadRoot();

    const std::string& cachedTsbText() const { return tsbText_; }
    void setCachedTsbText(const std::string& text) { tsbText_ = text; }
    bool isLinkWindowOpen() const { return linkWindow_ != nullptr; }
    void setInfoTypeFromParent(const DbNode& node);
    // Shows the state at the node (Home without a state); 1.
    int restoreState(StateHistory* state, const DbNode& node);
    void selectInfoType(int index);
    void returnToComponent(const DbNode& component);
    void deleteSavedStates(bool keepMenu);
    void openLink(const DbNode& node, bool rememberSource);

    StateHistory* currentState() const { return state_.get(); }
    const std::vector<std::unique_ptr<StateHistory>>& savedStates() const { return saved_; }
    MenuList& menuList() { return menu_; }
    std::int32_t rootId() const { return rootId_; }
    std::int32_t loadedCar() const { return loadedCar_; }

protected:
    // A link from a page: opened as a link in the vehicle's features, else gone to.
    void follow(const DbNode& node, bool rememberSource);
    // The node becomes the current node, and the state's component, information type and
    // bulletin those above it (a failure to read them is reported; the node is current still).
    void followNode(const DbNode& node);
    // 1 stops the activation, 0 goes on.
    int descend();
    int canOpen(const DbNode& node);
    bool isEmptyGroup(const DbNode& node);
    DbNode makeChildrenArticle(const DbNode& node);
    DbNode makePiecesArticle(const DbNode& node);
    void showLinkWindow();
    void closeLinkWindow();
    void addToLinkList(StateHistory& state);
    // The page last shown (not owned; cleared when it goes).
    DbPage* shownPage() const;
    void setCurrentNode(const DbNode& node) { current_ = node; }
    void removeSplittersUnlessKept();

    void OnPopupMenu();
    void OnShowLinkWindow() { showLinkWindow(); }
    void OnCloseModeless() { closeLinkWindow(); }
    void OnClearLinks();
    void OnRestoreFirstState();
    void OnRestoreSelectedState();
    void OnInfoType(UINT id) { selectInfoType(static_cast<int>(id) - ID_INFO_TYPE_FIRST); }
    BOOL OnMenuEntry(UINT id);
    void OnReturnToComponent() { returnToComponent(state_->componentNode()); }
    BOOL OnVehicleShown(UINT id);
    BOOL OnShowPartnerPage(UINT id);
    void OnUpdateNavigation(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

    DbNode current_;
    std::unique_ptr<History> visited_;
    std::int32_t rootId_;
    std::int32_t loadedCar_ = 0;
    std::unique_ptr<LinkWindow> linkWindow_;
    std::unique_ptr<StateHistory> state_;
    MenuList menu_;
    std::string tsbText_;
    std::vector<std::unique_ptr<StateHistory>> saved_;
    std::int32_t lastImageId_ = 0;
    DbNode imageSource_;
};

}  // namespace kez
