#pragma once
// A feature: one of the top-level ways of working in the program (Home, descriptions and
// repair, maintenance, estimating, ...). Exactly one is current; it shows its pages in the
// panes of the main window and sees every command of the active pane's page before the page
// does. The application owns two lists of features and a history of feature types that decides
// which one is current.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataHost.h"
#include "data/DbNode.h"
#include "data/Vocabulary.h"
#include "platform/framework/CmdTarget.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/MainMenuCommands.h"
#include "shell/controls/BmMenu.h"

namespace kez {

class GuiControl;
class GuiView;
class History;
class Page;

// Commands the features handle or send.
enum FeatureCommand : UINT {
    kBackCommand = ID_NAV_BACK,
    kBackExitCommand = ID_NAV_BACK_EXIT,
    kUpCommand = ID_NAV_UP,
    kFirstMenuEntryCommand = ID_NAV_MENU_ENTRY_FIRST,
    kLastMenuEntryCommand = ID_NAV_MENU_ENTRY_LAST,
};

class Feature : public CCmdTarget {
public:
    Feature(int type, UINT nameId, bool returnsToPrevious = false);
    ~Feature() override;

    // The information-type and bulletin nodes of the current navigation state.
    virtual DbNode infoTypeNode() { return {}; }
    virtual DbNode bulletinNode() { return {}; }
    // Questions about the visited tree.
    virtual bool isLastVisited(std::int32_t /*nodeId*/) { return false; }
    virtual bool isVisited(std::int32_t /*nodeId*/) { return false; }
    virtual void clearLastVisited(const DbNode& /*node*/) {}
    virtual History* visitedTree() { return nullptr; }
    virtual bool isCommandEnabled(UINT id) { return id == kUpCommand; }
    // Whether the main window's title bar shows while the feature is current.
    virtual bool showsTitleBar() { return true; }
    // Shown when the feature now shows its page.
    virtual FeatureEntry activate() { return FeatureEntry::Failed; }
    virtual bool canEnter() { return true; }
    virtual bool canLeave() { return true; }
    // Lets go of what the feature shows.
    virtual void deactivate() {}
    // Forgets everything tied to the previous vehicle.
    virtual void vehicleChanged() {}
    // The name string up to its first newline; empty when the string does not exist.
    virtual std::string title();
    virtual int type() const { return type_; }
    virtual UINT nameId() const { return nameId_; }
    virtual bool returnsToPrevious() const { return returnsToPrevious_; }
    // The title control of the feature's button on the Home page (the caller owns it).
    virtual GuiControl* titleControl();
    // Gives the keyboard focus to what the feature shows (Alt+L).
    virtual void focusPage() {}
    // Whether the vehicle's main data base must open when the vehicle changes.
    virtual bool needsDb() { return false; }
    // A new page of the type in the view, or null.
    virtual Page* createPage(GuiView* view, int pageType);

    // Shows a page of the type in the right pane, keeping the page there when it can.
    Page* showPage(int pageType);

    BmMenu& menu() { return menu_; }

protected:
    // Clears the main window's title bar (caption, both texts and bitmap) and gives it the
    // caption of the features that show no data-base node (string 33001).
    static void resetTitleBar();

    BOOL OnFeatureLeaving(UINT id);
    void OnBack();
    void OnUpdateBack(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    BmMenu menu_;
    int type_;
    UINT nameId_;
    bool returnsToPrevious_;
};

using FeatureList = std::vector<std::unique_ptr<Feature>>;

// The features of other parts of the program (worksheet, aftermarket parts, online pages)
// join the feature lists through this registration; a type nobody registered is left out of
// its list.
using FeatureMaker = std::function<std::unique_ptr<Feature>()>;
void registerFeature(int type, FeatureMaker maker);
void clearRegisteredFeatures();
// A new feature of a registered type, or null.
std::unique_ptr<Feature> makeRegisteredFeature(int type);

// Fill the application's main list (Home, descriptions and repair, maintenance, estimate,
// online, aftermarket parts, what's new, technician help) and side list (worksheet, partner).
void createFeatures(FeatureList& list);
void createSideFeatures(FeatureList& list);
// Makes the application's start-up fill its feature lists from the two above, and the page
// factory build the pages of the shell's own features.
void registerFeatureServices();

}  // namespace kez
