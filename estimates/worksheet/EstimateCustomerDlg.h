#pragma once
// The worksheet's customer tab: the customer and vehicle data of the current estimate, its labor
// rate and tax exemption. Five fields pick from the shop's lists in "Estimate Setup"; the user
// keeps those lists up from here (choose an entry, type over it or a new one, Enter).

#include <array>
#include <string>

#include "estimates/worksheet/EstimateSetupDialogs.h"
#include "platform/framework/Controls.h"
#include "shell/controls/TabControl.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

// A pick list is one text of entries each followed by "|".
// Whether the entry followed by "|" stands at the start of the list or right after a "|".
bool standsInList(const std::string& entry, const std::string& list);
// Appends the trimmed text unless it is empty or stands in the list; whether it did.
bool appendListEntry(const std::string& text, std::string& list);
// The box gets the list's entries in order.
void fillComboFromList(CComboBox& box, const std::string& list);
// Selects the text's entry, made when missing; nothing for an empty text.
void selectOrAddComboText(CComboBox& box, const std::string& text);
void copySelectedComboText(CComboBox& box, std::string& text);
// Typing over a chosen entry cuts it out of the list; the entry text follows the box.
void dropEditedListEntry(CComboBox& box, std::string& entry, std::string& list, int selection);
// Enter: a typed text joins the list and replaces the chosen entry; an empty one deletes it.
void commitComboListEntry(CComboBox& box, std::string& entry, std::string& list, int selection);

// The system font's height, 16 without an application.
int systemFontHeightOr16();
// A tab page's bottom-right buttons: Help (57670) at (x, y), the return button (4009) 20 pixels
// to its left, or at (x, y) when the page has no Help button.
void placeReturnAndHelp(CWnd& page, CWnd& returnButton, int x, int y);

class EstimateCustomerDlg : public TabPage {
public:
    static constexpr UINT kTemplate = IDD_WORKSHEET_CUSTOMER;
    // City, state, ZIP code, writer and technician, as in the estimate defaults.
    static constexpr int kPickLists = EstimateDefaults::kPickLists;

    explicit EstimateCustomerDlg(TabControl* tabs);
    ~EstimateCustomerDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool refresh() override;
    bool allowsChange() override;

    const std::string& listText(int index) const { return lists_[static_cast<std::size_t>(index)]; }

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnReturn();
    void OnComboSetFocus(UINT id);
    void OnComboKillFocus(UINT id);
    void OnComboEditChange(UINT id);
    void OnComboSelChange(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    CComboBox& box(int index);
    int indexOf(UINT id) const;

    POINT returnButton_{0, 0};  // where the template puts button 4009
    int focusedCombo_ = 0;
    int selection_ = -1;
    std::array<std::string, kPickLists> lists_;
    std::array<std::string, kPickLists> entries_;
};

}  // namespace kez
