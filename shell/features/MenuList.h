#pragma once
// The navigation menu of a data-base feature: Up, Back and Back/Exit and the entries of the
// feature's navigation states, enabling the three commands in the main window and filling the
// feature's pop-up menu with entries numbered from command 600.

#include <memory>
#include <string>
#include <vector>

#include "data/DbNode.h"

namespace kez {

class BmMenu;
class DbFeature;
class StateHistory;

class MenuList {
public:
    enum Kind { kUp = 0, kBack = 1, kBackExit = 2, kSeparator = 3, kStateEntry = 4, kInfoType = 5 };

    struct Element {
        int kind = kUp;
        std::string text;
        std::string bitmapName;
        StateHistory* state = nullptr;
        DbNode node;
        int command = 0;
        int itemFlags = 0;
        int menuFlags = 0;
    };

    MenuList() = default;
    ~MenuList() { clear(); }

    void clear();
    void addElement(int kind);
    void addStateElement(const std::string& text, StateHistory* state, const DbNode& node,
                         int menuFlags, int itemFlags);
    void addInfoTypeElement(const std::string& text, const std::string& bitmapName,
                            StateHistory* state, const DbNode& node, int menuFlags);

    // Rebuilds the list for the feature and enables the commands of the entries present.
    void build(DbFeature* feature);
    // Enables the commands of the entries present, or (enable false) disables the others.
    int updateCommands(bool enable);
    bool isCommandAvailable(unsigned command);
    bool fillMenu(BmMenu& menu);
    // Carries out the entry of the command; 0 when it names none.
    int activate(unsigned command);

    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }
    int size() const { return static_cast<int>(elements_.size()); }

private:
    void buildPlainMenu(StateHistory& state);
    void buildVehicleMenu(StateHistory& state);
    void buildSavedStateMenu(StateHistory& state);
    void addInfoTypeEntries(StateHistory& state);
    int kindsPresent() const;

    std::vector<std::unique_ptr<Element>> elements_;
    DbFeature* feature_ = nullptr;
    int firstInfoTypeCommand_ = 0;
    int kinds_ = 0;
    int commandState_ = 0;
};

}  // namespace kez
