#pragma once
// The A-to-Z index of the current feature: whether the feature has one, and the index object
// that loads the current vehicle's entries (data/AtoZList.h), runs the dialog over them, builds
// its tree and group list and takes the feature to the chosen entry's node.

#include <cstdint>
#include <memory>
#include <string>

#include "data/AtoZList.h"
#include "platform/gui/controls/TreeView.h"

namespace kez {

class AtoZDlg;
class DbNode;
class Feature;

// 1 when the current feature has an index kind (descriptions and repair, estimate,
// maintenance), else 0.
int atoZAvailable();
// The map kind of the feature's index, or -1 for a feature without one (also for none).
int atoZKind(const Feature* feature);
// The offset of the "A to Z Map" block of the current feature, 0 when it has none. Makes the
// main data base the current one.
std::int32_t atoZMapOffset();
// Whether the current feature has no index (1) or has one (0); AtoZErr without a current data
// base.
int atHome();

class AtoZ {
public:
    virtual ~AtoZ() = default;
    virtual void load() {}
    virtual void fillList() {}
    virtual void buildTree() {}
    virtual void goToSelection() = 0;

protected:
    AtoZDlg* dialog_ = nullptr;  // the dialog that runs now
};

class AtoZFull : public AtoZ {
public:
    // The one index of the program, made on first use.
    static AtoZFull& instance();
    // Deletes the one index (a later instance() makes a new one).
    static void release();

    // Loads the current vehicle's entries and runs the dialog over them; nothing without a data
    // base or an index of the current feature, or when the load reported why not.
    void load() override;
    // Refills the group list from the search field's text.
    void fillList() override;
    // Builds the dialog's tree from the entries.
    void buildTree() override;
    // Takes the feature to the node of the tree's selected entry.
    void goToSelection() override;

    // A new tree item for entry i under the parent, placed by sort key among its siblings.
    HTREEITEM insertSorted(int i, const std::string& name, HTREEITEM parent);
    // Whether the two node paths lead to the same node: every offset after the first alike.
    bool samePath(std::int32_t a, std::int32_t b) const;
    // Whether the node is the one the current feature shows.
    static bool isCurrentNode(const DbNode& node);

    AtoZList* list() const { return list_.get(); }
    // The tree item of each entry (null: none) after the last buildTree.
    HTREEITEM treeItem(int i) const;

    // The text last typed in the dialog; offered again at its next run.
    std::string searchText;

private:
    std::unique_ptr<AtoZList> list_;
    std::vector<HTREEITEM> treeItems_;
};

// Lets command 32927 open the index and tells the index how to show its messages.
void registerAtoZIndex();

}  // namespace kez
