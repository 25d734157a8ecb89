/*
 * Shows an index of the open data base as a tree, lists the entries whose names start with a typed
 * text, and sends the current feature to the node of the selected tree item. The registered
 * command runs load(), which fills list_ for the current feature's kind and opens a modal dialog.
 * While that dialog runs, dialog_ points to it, and buildTree(), fillList() and goToSelection()
 * work on its controls; without it they return at once. An entry's number in list_ ties the parts
 * together: it is the item data in both controls and the index into treeItems_.
 */
#include "pages/views/AtoZ.h"

#include <algorithm>
#include <unordered_map>

#include "data/KezDb.h"
#include "data/KezDbConnection.h"
#include "data/KezException.h"
#include "data/Vocabulary.h"
#include "pages/views/AtoZDlg.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Text.h"
#include "resources/kez/AtoZResources.h"
#include "resources/kez/HelpTopics.h"
#include "shell/features/DbFeature.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"

namespace kez {

namespace {

Feature* currentFeature()
{
    FeatureStack* features = featureStack();
    return features ? features->currentFeature() : nullptr;
}

int currentFeatureType()
{
    Feature* feature = currentFeature();
    return feature ? feature->type() : 0;
}

// The main data base, made the current one; null when none is open.
KezDb* mainDb()
{
    OpenData* data = openData();
    if (!data || !data->dbArray())
        return nullptr;
    return data->dbArray()->select(0);
}

// Returns the owning pointer by reference, so that instance() can fill it and release() can empty
// it. After a release the next instance() makes a new object.
std::unique_ptr<AtoZFull>& theIndex()
{
    static std::unique_ptr<AtoZFull> index;
    return index;
}

}  // namespace

// Gives -1 for a feature without an index. A null feature counts as type 0.
int atoZKind(const Feature* feature)
{
    switch (feature ? feature->type() : 0) {
    case kDescriptionsFeature: return AtoZList::RepairIndex;
    case kEstimateFeature: return AtoZList::EstimateIndex;
    case kMaintenanceFeature: return AtoZList::MaintenanceIndex;
    default: return -1;
    }
}

int atoZAvailable()
{
    return atoZKind(currentFeature()) != -1 ? 1 : 0;
}

// Gives 0 for no index or no data base. The kind is tested first because mainDb() changes the
// selected data base; a feature without an index leaves that selection alone.
std::int32_t atoZMapOffset()
{
    int kind = atoZKind(currentFeature());
    if (kind == -1)
        return 0;
    KezDb* db = mainDb();
    return db ? AtoZList::mapOffset(*db, kind) : 0;
}

// The reverse of atoZAvailable(): 1 when the current feature has no index. Unlike the other
// queries it throws when no data base is current, so callers check for one first or catch AtoZErr.
int atHome()
{
    OpenData* data = openData();
    if (!data || !data->currentDb())
        throw AtoZErr(AtoZErr::kCode, "AtoZList::atHome -  Cannot get db ptr!");
    return atoZAvailable() ? 0 : 1;
}

// --- AtoZFull ----------------------------------------------------------------------------------

AtoZFull& AtoZFull::instance()
{
    if (!theIndex())
        theIndex() = std::make_unique<AtoZFull>();
    return *theIndex();
}

// Destroys the object, so references taken from instance() end here. It must not run while load()
// is inside its dialog, which holds such a reference.
void AtoZFull::release()
{
    theIndex().reset();
}

// Takes an entry number. Null means out of range or an entry that got no item; entries joined at
// one place return the same handle. The handles belong to the dialog's tree as last built.
HTREEITEM AtoZFull::treeItem(int i) const
{
    if (i < 0 || static_cast<size_t>(i) >= treeItems_.size())
        return nullptr;
    return treeItems_[static_cast<size_t>(i)];
}

void AtoZFull::load()
{
    OpenData* data = openData();
    if (!data || !data->currentDb())
        return;
    if (!list_)
        list_ = std::make_unique<AtoZList>();
    // Past this test atoZKind() is not -1, so loadMap() below gets a real kind.
    if (atHome())
        return;
    KezDb* db = mainDb();
    if (!db || !list_->loadMap(*db, atoZKind(currentFeature()), db->carId()))
        return;
    AtoZDlg dialog(*this, searchText, nullptr);
    // The dialog lives on this stack frame, so dialog_ has to be cleared on both ways out, return
    // and exception, or later calls would use a dead window.
    dialog_ = &dialog;
    try {
        dialog.DoModal();
    } catch (...) {
        dialog_ = nullptr;
        throw;
    }
    dialog_ = nullptr;
}

void AtoZFull::buildTree()
{
    if (!dialog_ || !list_)
        return;
    CTreeCtrl& tree = dialog_->tree();
    tree.DeleteAllItems();
    std::vector<CComNames>& entries = list_->entries();
    // Deleting the items made the old handles invalid. Entries skipped below keep this null.
    treeItems_.assign(entries.size(), nullptr);
    for (CComNames& entry : entries)
        entry.alias = -1;
    // Entry numbers by path key: the tree is built without reading node paths, but for telling
    // apart two entries with one key.
    std::unordered_map<std::uint32_t, int> byKey;
    try {
        // One pass per depth, so that parents are in the tree and in byKey before their children
        // look them up, whatever the order of the entries.
        for (int level = 0; level <= AtoZList::deepestDepth; ++level) {
            for (size_t n = 0; n < entries.size(); ++n) {
                const int i = static_cast<int>(n);
                CComNames& entry = entries[n];
                if ((entry.flags & CComNames::NoTreeItem) || entry.depth != level)
                    continue;
                if (level == 0) {
                    treeItems_[n] = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, entry.name.c_str(), 0,
                                                    0, 0, 0, static_cast<LPARAM>(i), TVI_ROOT,
                                                    TVI_SORT);
                    byKey[entry.pathKey] = i;
                    continue;
                }
                if (auto same = byKey.find(entry.pathKey); same != byKey.end()) {
                    const int j = same->second;
                    CComNames& earlier = entries[static_cast<size_t>(j)];
                    // Same key and same place: no second item is made. If neither entry has
                    // JoinsSamePlace, the later one is dropped. Otherwise it shares the earlier
                    // item as its alias, and if just one has the flag, the text names both:
                    // flagged "Pump" and plain "Motor" give "Pump <--> [Motor]". The item data
                    // stays the earlier entry's number, so selecting the item goes to that entry's
                    // node.
                    if (samePath(earlier.pathOffset, entry.pathOffset)) {
                        const bool joins = entry.flags & CComNames::JoinsSamePlace;
                        const bool earlierJoins = earlier.flags & CComNames::JoinsSamePlace;
                        if (joins == earlierJoins && !joins)
                            continue;
                        if (joins != earlierJoins) {
                            const CComNames& flagged = joins ? entry : earlier;
                            const CComNames& other = joins ? earlier : entry;
                            tree.SetItemText(treeItems_[static_cast<size_t>(j)],
                                             (flagged.name + " <--> [" + other.name + "]").c_str());
                        }
                        treeItems_[n] = treeItems_[static_cast<size_t>(j)];
                        entry.alias = j;
                        continue;
                    }
                    // Another place under the same key: only a maintenance entry may take it.
                    if (!(entry.flags & CComNames::MaintenanceOnly) &&
                        !(earlier.flags & CComNames::MaintenanceOnly))
                        continue;
                }
                // An entry whose parent got no item is left out, and with it the entries that hang
                // below it.
                auto parent = byKey.find(entry.parentKey);
                if (parent == byKey.end())
                    continue;
                treeItems_[n] =
                    insertSorted(i, entry.name, treeItems_[static_cast<size_t>(parent->second)]);
                // When another place had this key, the newer entry takes it over, and children
                // handled later hang under the newer item.
                byKey[entry.pathKey] = i;
            }
        }
    } catch (const AtoZErr& error) {
        error.report();
    } catch (const KezException& error) {
        AtoZErr(AtoZErr::kCode, error.what()).report();
    }
    // The top level open, so that the dialog shows more than the root.
    for (HTREEITEM top = tree.GetRootItem(); top; top = tree.GetNextSiblingItem(top))
        tree.Expand(top, TVE_EXPAND);
}

// Puts the item before the first sibling whose key is not smaller, which keeps siblings in
// ascending order. With keys 10, 20, 30, a new 25 goes after 20, and a new 20 goes after 10, ahead
// of the existing 20. It relies on each sibling's item data being its entry number.
HTREEITEM AtoZFull::insertSorted(int i, const std::string& name, HTREEITEM parent)
{
    CTreeCtrl& tree = dialog_->tree();
    const auto& entries = list_->entries();
    auto keyOf = [&](HTREEITEM item) {
        return entries[static_cast<size_t>(tree.GetItemData(item))].sortKey;
    };
    const std::int16_t key = entries[static_cast<size_t>(i)].sortKey;
    HTREEITEM after = TVI_LAST;
    if (HTREEITEM first = tree.GetChildItem(parent)) {
        if (key <= keyOf(first)) {
            after = TVI_FIRST;
        } else {
            after = first;
            for (HTREEITEM child = tree.GetNextSiblingItem(first); child && keyOf(child) < key;
                 child = tree.GetNextSiblingItem(child))
                after = child;
        }
    }
    return tree.InsertItem(TVIF_TEXT | TVIF_PARAM, name.c_str(), 0, 0, 0, 0,
                           static_cast<LPARAM>(i), parent, after);
}

bool AtoZFull::samePath(std::int32_t a, std::int32_t b) const
{
    CComNames first, second;
    first.pathOffset = a;
    second.pathOffset = b;
    // The whole paths: two places may differ only further up than any fixed depth.
    std::vector<std::int32_t> wayA = list_->pathOffsets(first);
    std::vector<std::int32_t> wayB = list_->pathOffsets(second);
    if (wayA.size() != wayB.size() || wayA.empty())
        return false;
    // The first offset of each way is left out: 5, 8, 2 and 9, 8, 2 are the same place, while 5,
    // 8, 2 and 5, 7, 2 are not. Ways of unequal length were turned away above.
    return std::equal(wayA.begin() + 1, wayA.end(), wayB.begin() + 1);
}

// Compares by offset. An empty node matches nothing, not even another empty one.
bool AtoZFull::isCurrentNode(const DbNode& node)
{
    auto* feature = dynamic_cast<DbFeature*>(currentFeature());
    if (!feature)
        return false;
    DbNode shown = feature->currentNode();
    return !shown.empty() && !node.empty() && shown.offset() == node.offset();
}

void AtoZFull::fillList()
{
    if (!dialog_ || !list_)
        return;
    CWaitCursor wait;
    // Brings the typed text from the controls into the dialog's variables before it is read.
    dialog_->UpdateData(TRUE);
    CListBox& lines = dialog_->list();
    lines.ResetContent();
    const std::string text = platform::toLower(dialog_->searchText());
    // An empty text would be a prefix of every name, so the list just stays cleared.
    if (text.empty())
        return;
    const bool maintenance = currentFeatureType() == kMaintenanceFeature;
    std::unordered_map<std::string, int> lineOfGroup;
    const auto& entries = list_->entries();
    for (size_t n = 0; n < entries.size(); ++n) {
        const CComNames& entry = entries[n];
        if (platform::toLower(entry.name).compare(0, text.size(), text) != 0)
            continue;
        const bool maintenanceOnly = entry.flags & CComNames::MaintenanceOnly;
        if (maintenanceOnly && !maintenance)
            continue;
        // A group gets one line, however many of its entries match. The line carries the number of
        // the first match; in the maintenance feature a later match without MaintenanceOnly
        // replaces it, so the last such entry wins.
        auto listed = lineOfGroup.find(entry.group);
        if (listed == lineOfGroup.end()) {
            int line = lines.AddString(entry.group.c_str());
            lines.SetItemData(line, static_cast<DWORD_PTR>(n));
            lineOfGroup.emplace(entry.group, line);
        } else if (maintenance && !maintenanceOnly) {
            lines.SetItemData(listed->second, static_cast<DWORD_PTR>(n));
        }
    }
}

void AtoZFull::goToSelection()
{
    if (!dialog_ || !list_)
        return;
    CTreeCtrl& tree = dialog_->tree();
    HTREEITEM item = tree.GetSelectedItem();
    if (!item)
        return;
    const auto i = static_cast<size_t>(tree.GetItemData(item));
    if (i >= list_->entries().size())
        return;
    // The node with its whole way from the root, however deep.
    DbNodePtr node = list_->nodeForEntry(list_->entries()[i]);
    if (isCurrentNode(*node)) {
        AfxMessageBox(IDS_ATOZ_ALREADY_SHOWN, MB_OK | MB_ICONWARNING | MB_HELP,
                      IDH_ATOZ_ALREADY_SHOWN);
        return;
    }
    auto* feature = dynamic_cast<DbFeature*>(currentFeature());
    if (!feature)
        return;
    if (atoZAvailable())
        feature->jumpTo(*node);
    else
        feature->goTo(*node);
}

// --- Registration ------------------------------------------------------------------------------

void registerAtoZIndex()
{
    AppCommandSeams& seams = appCommandSeams();
    // The feature passed in is ignored; the answer is for the current one.
    seams.hasAtoZMap = [](Feature&) { return atoZMapOffset() != 0; };
    seams.showAtoZIndex = [] {
        try {
            AtoZFull::instance().load();
        } catch (const AtoZErr& error) {
            error.report();
        }
    };
    setAtoZReports({[](const AtoZErr&) {
                        AfxMessageBox(IDS_ATOZ_UNUSABLE, MB_OK | MB_ICONERROR | MB_HELP,
                                      IDH_ATOZ_UNUSABLE);
                    },
                    [] {
                        AfxMessageBox(IDS_ATOZ_VEHICLE_NOT_LISTED,
                                      MB_OK | MB_ICONINFORMATION | MB_HELP,
                                      IDH_ATOZ_VEHICLE_NOT_LISTED);
                    }});
}

}  // namespace kez
