/*
 * Builds the navigation entries for a feature's current state, switches the matching main window
 * commands on or off, and carries out the entry picked from the pop-up menu. The saved states and
 * the feature's type decide which set of entries build makes. fillMenu numbers the entries by
 * their index and activate turns such a number back into an index, so the list must not change
 * between the two, or a command picks another entry. Entries hold plain pointers to navigation
 * states and do not own them, so a state must outlive the entries that name it.
 */
#include "shell/features/MenuList.h"

#include "data/BlockType.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureResources.h"
#include "shell/controls/BmMenu.h"
#include "shell/features/DbFeature.h"
#include "shell/features/NodeWalk.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"

namespace kez {

namespace {

// The title flag travels in an element's itemFlags and the checked flag in its menuFlags; fillMenu
// hands them to appendItem as separate arguments.
constexpr int kTitleItem = 0x10;
constexpr int kCheckedItem = 0x08;
// Indexed by element kind, so the order must follow kUp, kBack, kBackExit.
constexpr const UINT kKindCommands[] = {kUpCommand, kBackCommand, kBackExitCommand};

}  // namespace

void MenuList::clear()
{
    elements_.clear();
    firstInfoTypeCommand_ = 0;
    // Forgetting what was done makes the next updateCommands act again, even when the new list has
    // the same kinds.
    commandState_ = 0;
}

void MenuList::addElement(int kind)
{
    auto element = std::make_unique<Element>();
    element->kind = kind;
    elements_.push_back(std::move(element));
}

void MenuList::addStateElement(const std::string& text, StateHistory* state, const DbNode& node,
                               int menuFlags, int itemFlags)
{
    addElement(kStateEntry);
    Element& e = *elements_.back();
    e.text = text;
    e.state = state;
    e.node = node;
    e.menuFlags = menuFlags;
    e.itemFlags = itemFlags;
}

void MenuList::addInfoTypeElement(const std::string& text, const std::string& bitmapName,
                                  StateHistory* state, const DbNode& node, int menuFlags)
{
    addStateElement(text, state, node, menuFlags, 0);
    elements_.back()->kind = kInfoType;
    elements_.back()->bitmapName = bitmapName;
}

void MenuList::build(DbFeature* feature)
{
    clear();
    // Set before the entries are made, because buildPlainMenu reads the current node and title
    // through it.
    feature_ = feature;
    StateHistory* state = feature ? feature->currentState() : nullptr;
    if (state) {
        const auto& saved = feature->savedStates();
        if (!saved.empty()) {
            // A last saved state with a link source gives just the two ways back; without one, the
            // entries come from that saved state and not from the current one.
            if (!saved.back()->linkSource().empty()) {
                addElement(kBack);
                addElement(kBackExit);
            } else {
                buildSavedStateMenu(*saved.back());
            }
        } else if (feature->type() == kDescriptionsFeature ||
                   feature->type() == kMaintenanceFeature) {
            buildVehicleMenu(*state);
        } else {
            buildPlainMenu(*state);
        }
    }
    updateCommands(true);
}

void MenuList::buildPlainMenu(StateHistory& state)
{
    addElement(kUp);
    if (state.hasChain())
        addElement(kSeparator);
    DbNode current = feature_->currentNode();
    bool first = true;
    for (const DbNode& node : state.chain()) {
        if (sameNode(node, current))
            continue;
        std::string text = node.qualifiedName();
        // The first node listed stands for the top of the chain and gets a general name. The
        // current node is skipped before this, so it does not use up that name.
        if (first)
            text = state.componentNode().empty() ? feature_->title() : "Vehicle";
        first = false;
        addStateElement(text, &state, node, 0, 0);
    }
}

void MenuList::buildVehicleMenu(StateHistory& state)
{
    addElement(kUp);
    if (state.componentNode().empty())
        return;
    addElement(kSeparator);
    bool listed = false;
    for (const DbNode& node : state.chain()) {
        if (node.type() != ComponentBlock)
            continue;
        // With component blocks A, B and C in the chain and C the component, the entries read
        // "Vehicle", B's name, and C's name with a colon as the title.
        std::string text = listed ? node.qualifiedName() : "Vehicle";
        int flags = 0;
        if (sameNode(node, state.componentNode())) {
            text += ":";
            flags = kTitleItem;
        }
        addStateElement(text, &state, node, 0, flags);
        listed = true;
    }
    // With no component block in the chain, the component itself becomes the title, so the
    // information types still stand under a heading.
    if (!listed)
        addStateElement(state.componentNode().qualifiedName() + ":", &state, state.componentNode(),
                        0, kTitleItem);
    addInfoTypeEntries(state);
}

void MenuList::buildSavedStateMenu(StateHistory& state)
{
    addElement(kBack);
    addElement(kBackExit);
    addElement(kSeparator);
    std::string text = state.componentNode().empty() ? state.caption()
                                                     : state.componentNode().qualifiedName();
    addStateElement(text + ":", &state, state.returnNode(), 0, kTitleItem);
    addInfoTypeEntries(state);
}

void MenuList::addInfoTypeEntries(StateHistory& state)
{
    for (int i = 0; i < state.menuCount(); ++i) {
        const ITMenu& entry = state.menuEntry(i);
        // An empty information type node matches nothing, so no entry is checked then.
        int flags = sameNode(entry.node, state.infoTypeNode()) ? kCheckedItem : 0;
        addInfoTypeElement(entry.name, entry.bitmapName, &state, entry.node, flags);
    }
}

int MenuList::kindsPresent() const
{
    int kinds = 0;
    for (const auto& e : elements_)
        if (e->kind <= kBackExit)
            kinds |= 1 << e->kind;
    return kinds;
}

int MenuList::updateCommands(bool enable)
{
    MainWindowBars* bars = mainWindowBars();
    // Nothing is recorded as done while there is no tool bar window, so a later call still does
    // the work.
    if (!bars || !bars->toolBar() || !bars->toolBar()->m_hWnd)
        return 0;
    int kinds = kindsPresent();
    // In commandState_ bit 1 means the present kinds were enabled and bit 2 that the absent ones
    // were disabled. Each is done once for a set of kinds, and a changed set starts both again.
    if (kinds != kinds_) {
        kinds_ = kinds;
        commandState_ = 0;
    }
    if (!enable) {
        if (!(commandState_ & 2)) {
            for (int kind = kUp; kind <= kBackExit; ++kind)
                if (!(kinds_ & (1 << kind)))
                    bars->enableCommand(kKindCommands[kind], FALSE);
            commandState_ |= 2;
        }
    } else if (!(commandState_ & 1)) {
        for (int kind = kUp; kind <= kBackExit; ++kind)
            if (kinds_ & (1 << kind))
                bars->enableCommand(kKindCommands[kind], TRUE);
        commandState_ |= 1;
    }
    return commandState_;
}

bool MenuList::isCommandAvailable(unsigned command)
{
    // build enables only the commands present; the absent ones are disabled here, on the first
    // query after it.
    updateCommands(false);
    int kinds = kindsPresent();
    switch (command) {
    case kBackCommand: return kinds & (1 << kBack);
    case kBackExitCommand: return kinds & (1 << kBackExit);
    case kUpCommand: return kinds & (1 << kUp);
    default: return false;
    }
}

bool MenuList::fillMenu(BmMenu& menu)
{
    while (menu.m_hMenu && menu.GetMenuItemCount() > 0)
        menu.deleteItemAt(0);
    firstInfoTypeCommand_ = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element& e = *elements_[i];
        // Separators use up a number too: Up, a separator and a state entry take 600, 601 and 602.
        // This keeps the number equal to the index plus 600, which activate relies on.
        e.command = kFirstMenuEntryCommand + static_cast<int>(i);
        UINT id = static_cast<UINT>(e.command);
        switch (e.kind) {
        case kUp: menu.appendItem(0, id, "Up", "Back", 0); break;
        case kBack: menu.appendItem(0, id, "Back", fw::loadResourceString(IDS_BACK), 0); break;
        case kBackExit:
            menu.appendItem(0, id, "BackExit", fw::loadResourceString(IDS_BACK_TO_LINKS_START), 0);
            break;
        case kSeparator: menu.AppendMenu(MF_SEPARATOR, 0, nullptr); break;
        case kStateEntry:
            menu.appendItem(static_cast<UINT>(e.menuFlags), id, "", e.text, e.itemFlags);
            break;
        case kInfoType:
            menu.appendItem(static_cast<UINT>(e.menuFlags), id, e.bitmapName, e.text, 0);
            if (!firstInfoTypeCommand_)
                firstInfoTypeCommand_ = e.command;
            break;
        default: break;
        }
    }
    return !elements_.empty();
}

int MenuList::activate(unsigned command)
{
    if (!feature_ || command < kFirstMenuEntryCommand)
        return 0;
    size_t index = command - kFirstMenuEntryCommand;
    // A list of one entry answers to 601 as well as to 600.
    if (command == kFirstMenuEntryCommand + 1 && elements_.size() == 1)
        index = 0;
    if (index >= elements_.size())
        return 0;
    Element& e = *elements_[index];
    StateHistory* state = feature_->currentState();
    const auto& saved = feature_->savedStates();
    switch (e.kind) {
    case kUp: {
        DbNode last = state ? state->last() : DbNode{};
        // With no last node to go up to, or at the "Vehicle" node of the maintenance feature, the
        // restore gets neither state nor node.
        if (last.empty() ||
            (feature_->type() == kMaintenanceFeature && last.nodeName() == "Vehicle"))
            return feature_->restoreState(nullptr, {});
        return feature_->restoreState(state, last);
    }
    case kBack: {
        DbNode target = state ? state->last() : DbNode{};
        // When the current node is the one the state recorded, Back leaves this state for the last
        // saved one; otherwise it stays in the state and returns to its last node.
        if (!saved.empty() && state && sameNode(state->recordedNode(), feature_->currentNode())) {
            StateHistory* previous = saved.back().get();
            return feature_->restoreState(previous, previous->returnNode());
        }
        return feature_->restoreState(state, target);
    }
    case kBackExit:
        if (saved.empty())
            return 0;
        // Goes to the first saved state, passing over those saved after it, where Back takes the
        // last.
        return feature_->restoreState(saved.front().get(), saved.front()->returnNode());
    case kStateEntry:
        return feature_->restoreState(e.state, e.node);
    case kInfoType: {
        // selectInfoType takes the place among the information types, not the index in the list.
        // With Back, Back/Exit, a separator and a title in front, command 605 is index 5 and gives
        // position 1.
        int position = 0;
        for (size_t i = 0; i < index; ++i)
            position += elements_[i]->kind == kInfoType;
        feature_->selectInfoType(position);
        return 1;
    }
    default:
        return 0;
    }
}

}  // namespace kez
