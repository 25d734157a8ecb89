/*
 * Moves the customer data of the current estimate into a tab page's controls and back again.
 * refresh fills the controls from the estimate and the setup; allowsChange stores them, and the
 * return button goes through it before switching pages. The five combo boxes share one index order
 * in kPickListIds, lists_, entries_ and the local arrays of refresh, so these must stay in step.
 * Changes to the pick lists are made in lists_ as the user chooses, types and presses Enter, and
 * reach the setup only in allowsChange.
 */
#include "estimates/worksheet/EstimateCustomerDlg.h"

#include <algorithm>
#include <cctype>

#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateSetup.h"
#include "platform/os/Text.h"
#include "resources/kez/WorksheetResources.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

// The order is the index used by box(), lists_ and entries_; allowsChange relies on it with plain
// numbers, 0 for city up to 4 for technician.
constexpr UINT kPickListIds[EstimateCustomerDlg::kPickLists] = {
    IDC_CUSTOMER_CITY, IDC_CUSTOMER_STATE, IDC_CUSTOMER_ZIP, IDC_CUSTOMER_WRITER, IDC_CUSTOMER_TECH};

struct EditLimit {
    int id;
    int limit;
};
// Besides the length limits, refresh walks this table to enable or disable the edit fields, so a
// field left out here would stay enabled in a read-only estimate.
constexpr EditLimit kEditLimits[] = {
    {IDC_CUSTOMER_NAME, 30},      {IDC_CUSTOMER_ADDRESS, 30},     {IDC_CUSTOMER_DAY_PHONE, 25},
    {IDC_CUSTOMER_NIGHT_PHONE, 25}, {IDC_CUSTOMER_FAX, 25},       {IDC_CUSTOMER_MILEAGE, 25},
    {IDC_CUSTOMER_VID, 25},
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A box's text as its edit field holds it (asked of the box, which answers for its edit).
std::string windowText(const CWnd& window)
{
    // One character more than the length leaves room for the terminating null, which the resize to
    // the copied count cuts off again.
    const int length = ::GetWindowTextLengthA(window.m_hWnd);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = ::GetWindowTextA(window.m_hWnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

std::string entryText(CComboBox& box, int index)
{
    CString text;
    box.GetLBText(index, text);
    return text.str();
}

}  // namespace

bool standsInList(const std::string& entry, const std::string& list)
{
    // The "|" in the piece rules out longer entries with the same start, the test before the match
    // those with the same end. For "ton" in "Boston|ton|" the match at 3 follows an "s" and is
    // passed over; the one at 7 follows a "|" and counts.
    const std::string piece = entry + "|";
    for (std::size_t at = list.find(piece); at != std::string::npos; at = list.find(piece, at + 1))
        if (at == 0 || list[at - 1] == '|')
            return true;
    return false;
}

bool appendListEntry(const std::string& text, std::string& list)
{
    const std::string entry = trimmed(text);
    if (entry.empty() || standsInList(entry, list))
        return false;
    list += entry + "|";
    return true;
}

void fillComboFromList(CComboBox& box, const std::string& list)
{
    box.ResetContent();
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('|', start);
        // A last entry without its "|" is still taken, and empty pieces are skipped: "A||B" gives
        // the two rows A and B.
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            box.AddString(list.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void selectOrAddComboText(CComboBox& box, const std::string& text)
{
    if (text.empty())
        return;
    int index = box.FindStringExact(-1, text.c_str());
    // The new row goes into the box only; the pick list text is not changed, so an estimate's own
    // value does not join the shop's list by being shown.
    if (index < 0)
        index = box.AddString(text.c_str());
    box.SetCurSel(index);
    box.SetEditSel(0, 0);
}

// Reads the chosen row, not the edit field, because CBN_SELCHANGE arrives before the edit field
// shows the new choice. Without a selection the text stays as it was.
void copySelectedComboText(CComboBox& box, std::string& text)
{
    const int selection = box.GetCurSel();
    if (selection >= 0)
        text = entryText(box, selection);
}

void dropEditedListEntry(CComboBox& box, std::string& entry, std::string& list, int selection)
{
    const std::string typed = windowText(box);
    entry = trimmed(entry);
    // The row in the box stays until Enter, so later keystrokes look for the same entry and find
    // it already cut. With "Rome|Oslo|", row 0 chosen and "Rom" typed, "Rome|" is erased and the
    // list becomes "Oslo|".
    if ((typed != entry || typed.empty()) && selection >= 0 && selection < box.GetCount()) {
        entry = entryText(box, selection);
        const std::string piece = entry + "|";
        for (std::size_t at = list.find(piece); at != std::string::npos; at = list.find(piece, at + 1))
            if (at == 0 || list[at - 1] == '|') {
                list.erase(at, piece.size());
                break;
            }
    }
    // The typed text is kept untrimmed here; commitComboListEntry trims it on Enter.
    entry = typed;
}

void commitComboListEntry(CComboBox& box, std::string& entry, std::string& list, int selection)
{
    entry = trimmed(entry);
    // Only the row is deleted here, as dropEditedListEntry has cut the entry from the list text
    // when the field was emptied.
    if (entry.empty()) {
        if (selection >= 0)
            box.DeleteString(static_cast<UINT>(selection));
    } else if (appendListEntry(entry, list)) {
        // The old row goes before the new one is added, since in a sorted box the new row could
        // shift the index. Continuing with "Rom" typed over "Rome", the list is now "Oslo|Rom|"
        // and row 0 is replaced.
        if (selection >= 0)
            box.DeleteString(static_cast<UINT>(selection));
        box.AddString(entry.c_str());
    }
    entry.clear();
    box.SetEditSel(0, -1);
    box.SetWindowText("");
}

BEGIN_MESSAGE_MAP(EstimateCustomerDlg, TabPage)
    ON_WM_SIZE()
    ON_BN_CLICKED(IDC_CUSTOMER_RETURN, OnReturn)
    ON_CONTROL_RANGE(3 /*CBN_SETFOCUS*/, IDC_CUSTOMER_CITY, IDC_CUSTOMER_TECH, OnComboSetFocus)
    ON_CONTROL_RANGE(4 /*CBN_KILLFOCUS*/, IDC_CUSTOMER_CITY, IDC_CUSTOMER_TECH, OnComboKillFocus)
    ON_CONTROL_RANGE(5 /*CBN_EDITCHANGE*/, IDC_CUSTOMER_CITY, IDC_CUSTOMER_TECH, OnComboEditChange)
    ON_CONTROL_RANGE(1 /*CBN_SELCHANGE*/, IDC_CUSTOMER_CITY, IDC_CUSTOMER_TECH, OnComboSelChange)
END_MESSAGE_MAP()

EstimateCustomerDlg::EstimateCustomerDlg(TabControl* tabs) : TabPage("C&ustomer", kTemplate, tabs) {}

EstimateCustomerDlg::~EstimateCustomerDlg()
{
    // The window is destroyed while this object is still whole, so messages sent on the way reach
    // a valid page.
    if (m_hWnd)
        DestroyWindow();
}

CComboBox& EstimateCustomerDlg::box(int index)
{
    return *static_cast<CComboBox*>(GetDlgItem(static_cast<int>(kPickListIds[index])));
}

// Gives -1 for an id outside the five boxes; OnOK depends on that when focusedCombo_ is 0.
int EstimateCustomerDlg::indexOf(UINT id) const
{
    for (int i = 0; i < kPickLists; ++i)
        if (kPickListIds[i] == id)
            return i;
    return -1;
}

BOOL EstimateCustomerDlg::OnInitDialog()
{
    TabPage::OnInitDialog();
    auto* rate = static_cast<CComboBox*>(GetDlgItem(IDC_CUSTOMER_LABOR_RATE));
    for (const char* text : {"Labor Rate 1", "Labor Rate 2", "Labor Rate 3"})
        rate->AddString(text);
    for (const EditLimit& edit : kEditLimits)
        GetDlgItem(edit.id)->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(edit.limit));
    // The template position, turned from screen into client coordinates, is kept as the smallest
    // one that OnSize may use.
    if (CWnd* button = GetDlgItem(IDC_CUSTOMER_RETURN)) {
        CRect place;
        button->GetWindowRect(&place);
        ScreenToClient(&place);
        returnButton_ = {place.left, place.top};
    }
    return FALSE;
}

void EstimateCustomerDlg::OnSize(UINT type, int cx, int cy)
{
    TabPage::OnSize(type, cx, cy);
    CWnd* returnButton = GetDlgItem(IDC_CUSTOMER_RETURN);
    if (!returnButton)
        return;
    const int f = systemFontHeightOr16();
    // The buttons follow the bottom right corner but do not go left of or above their template
    // place when the page is small. With cx 800, cy 600 and a font height of 16 the position is
    // (690, 568); a button of 100 by 22 then leaves 10 pixels at both edges.
    placeReturnAndHelp(*this, *returnButton, std::max(cx - 110, static_cast<int>(returnButton_.x)),
                       std::max(cy - f - 16, static_cast<int>(returnButton_.y)));
}

int systemFontHeightOr16()
{
    ProgramSession* session = programSession();
    return session && session->systemFontHeight() > 0 ? session->systemFontHeight() : 16;
}

void placeReturnAndHelp(CWnd& page, CWnd& returnButton, int x, int y)
{
    const int height = systemFontHeightOr16() + 6;
    CWnd* help = page.GetDlgItem(IDC_CUSTOMER_HELP);
    CRect helpPlace;
    if (help) {
        // Help is moved first because its resulting width decides where the return button goes:
        // with x 690 and width 100 that is 690 - 100 - 20 = 570. A Help button with an empty
        // rectangle counts as none.
        help->MoveWindow(x, y, 100, height);
        help->GetWindowRect(&helpPlace);
    }
    if (!help || helpPlace.IsRectEmpty())
        returnButton.MoveWindow(x, y, 100, height);
    else
        returnButton.MoveWindow(x - helpPlace.Width() - 20, y, 100, height);
}

bool EstimateCustomerDlg::refresh()
{
    const EstimateSetup setup;
    Estimate& estimate = *currentEstimate().estimate(true);
    const EstimateInfo& info = estimate.info();
    SetDlgItemText(IDC_CUSTOMER_NAME, info.customerName().c_str());
    SetDlgItemText(IDC_CUSTOMER_ADDRESS, info.address().c_str());
    SetDlgItemText(IDC_CUSTOMER_MILEAGE, info.mileage().c_str());
    SetDlgItemText(IDC_CUSTOMER_VID, info.vid().c_str());
    SetDlgItemText(IDC_CUSTOMER_DAY_PHONE, info.dayPhone().c_str());
    SetDlgItemText(IDC_CUSTOMER_NIGHT_PHONE, info.nightPhone().c_str());
    SetDlgItemText(IDC_CUSTOMER_FAX, info.fax().c_str());
    const int letter = info.rateLetter();
    static_cast<CComboBox*>(GetDlgItem(IDC_CUSTOMER_LABOR_RATE))
        ->SetCurSel(letter == 'B' ? 1 : letter == 'C' ? 2 : 0);
    const std::string lists[kPickLists] = {setup.cities(), setup.states(), setup.zips(),
                                           setup.serviceWriters(), setup.serviceTechs()};
    const std::string values[kPickLists] = {info.city(), info.state(), info.zip(),
                                            info.serviceWriter(), info.serviceTech()};
    for (int i = 0; i < kPickLists; ++i) {
        // Replaces the working copy with the setup's list, so list edits not yet stored by
        // allowsChange are dropped. The box must be filled before the value is selected, since
        // filling empties it.
        lists_[static_cast<std::size_t>(i)] = lists[i];
        fillComboFromList(box(i), lists[i]);
        selectOrAddComboText(box(i), values[i]);
        entries_[static_cast<std::size_t>(i)] = values[i];
    }
    // The box says exempt while the estimate stores taxable, so the value is inverted here and
    // again in allowsChange.
    CheckDlgButton(IDC_CUSTOMER_TAX_EXEMPT, info.isTaxable() ? 0 : 1);
    const bool editable = !info.isReadOnly();
    for (const EditLimit& edit : kEditLimits)
        GetDlgItem(edit.id)->EnableWindow(editable);
    for (UINT id : kPickListIds)
        GetDlgItem(static_cast<int>(id))->EnableWindow(editable);
    GetDlgItem(IDC_CUSTOMER_TAX_EXEMPT)->EnableWindow(editable);
    GetDlgItem(IDC_CUSTOMER_LABOR_RATE)->EnableWindow(editable);
    return TabPage::refresh();
}

bool EstimateCustomerDlg::allowsChange()
{
    if (!m_hWnd)
        return true;
    EstimateInfo& info = currentEstimate().estimate(true)->info();
    // A read-only estimate keeps its information as loaded: its controls are disabled.
    if (info.isReadOnly())
        return true;
    EstimateSetup setup;
    auto text = [this](int id) {
        CString value;
        GetDlgItemText(id, value);
        return value.str();
    };
    info.setCustomerName(text(IDC_CUSTOMER_NAME));
    info.setAddress(text(IDC_CUSTOMER_ADDRESS));
    // The field's own text is stored, so a value typed without Enter reaches the estimate even
    // though it is not in the pick list.
    info.setCity(windowText(box(0)));
    setup.setCities(lists_[0]);
    std::string state = windowText(box(1));
    // Only two-character states are put in capitals: "tx" becomes "TX", "Texas" stays. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF.
    if (state.size() == 2)
        for (char& c : state)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    info.setState(state);
    setup.setStates(lists_[1]);
    info.setZip(windowText(box(2)));
    setup.setZips(lists_[2]);
    info.setDayPhone(text(IDC_CUSTOMER_DAY_PHONE));
    info.setNightPhone(text(IDC_CUSTOMER_NIGHT_PHONE));
    info.setFax(text(IDC_CUSTOMER_FAX));
    info.setMileage(text(IDC_CUSTOMER_MILEAGE));
    info.setVid(text(IDC_CUSTOMER_VID));
    info.setServiceWriter(windowText(box(3)));
    setup.setServiceWriters(lists_[3]);
    info.setServiceTech(windowText(box(4)));
    setup.setServiceTechs(lists_[4]);
    info.setTaxable(IsDlgButtonChecked(IDC_CUSTOMER_TAX_EXEMPT) == 0);
    const int rate = static_cast<CComboBox*>(GetDlgItem(IDC_CUSTOMER_LABOR_RATE))->GetCurSel();
    // The reverse of the mapping in refresh: 0, 1, 2 become A, B, C. Without a selection the index
    // is -1 and the estimate keeps its letter.
    if (rate >= 0 && rate <= 2)
        info.setRateLetter('A' + rate);
    if (setup.isModified())
        setup.save();
    return true;
}

void EstimateCustomerDlg::OnReturn()
{
    // Must come before the page switch, so that the first page finds the entered data in the
    // estimate.
    allowsChange();
    if (auto* tabs = static_cast<TabControl*>(GetParent()))
        tabs->selectPage(0);
}

// Enter arrives here as the default command. The base class is not called, so the key only commits
// the entry of the focused box; elsewhere it changes no list.
void EstimateCustomerDlg::OnOK()
{
    const int index = indexOf(static_cast<UINT>(focusedCombo_));
    if (index >= 0)
        commitComboListEntry(box(index), entries_[static_cast<std::size_t>(index)],
                             lists_[static_cast<std::size_t>(index)], selection_);
    // Forgets the chosen row, so that a second Enter does not delete whichever row has moved to
    // that index.
    selection_ = -1;
}

void EstimateCustomerDlg::OnComboSetFocus(UINT id) { focusedCombo_ = static_cast<int>(id); }

void EstimateCustomerDlg::OnComboKillFocus(UINT) { focusedCombo_ = 0; }

// Remembers the row as well as its text, because after typing the edit field no longer tells which
// entry is being replaced.
void EstimateCustomerDlg::OnComboSelChange(UINT id)
{
    const int index = indexOf(id);
    selection_ = box(index).GetCurSel();
    copySelectedComboText(box(index), entries_[static_cast<std::size_t>(index)]);
}

void EstimateCustomerDlg::OnComboEditChange(UINT id)
{
    const int index = indexOf(id);
    dropEditedListEntry(box(index), entries_[static_cast<std::size_t>(index)],
                        lists_[static_cast<std::size_t>(index)], selection_);
}

}  // namespace kez
