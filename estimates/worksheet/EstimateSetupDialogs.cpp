/*
 * Runs three set-up dialogs. The first two fill their controls from their own setup_ and, on OK,
 * write the controls back and save only if something changed; the third reads and sets the serial
 * number through the current estimate. The defaults dialog keeps a text list and a last entry per
 * combo box, matched by position, and tracks the focused box so that OnOK can tell Enter in a box
 * from a real OK. The header dialog shows one of three edit boxes per block and remembers its id
 * in shown_.
 */
#include "estimates/worksheet/EstimateSetupDialogs.h"

#include <cctype>
#include <cstdio>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateSerialNumber.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/EstimateResources.h"
#include "resources/kez/HelpTopics.h"

namespace kez {

namespace {

// The pick-list boxes in the order the defaults are read and written.
constexpr UINT kPickListIds[EstimateDefaults::kPickLists] = {
    IDC_DEFAULTS_CITY, IDC_DEFAULTS_STATE, IDC_DEFAULTS_ZIP, IDC_DEFAULTS_WRITER, IDC_DEFAULTS_TECH};
constexpr const char* kLaborRates[3] = {"Labor Rate 1", "Labor Rate 2", "Labor Rate 3"};

// Gives -1 for an id outside the table, which OnOK uses to see that no pick list has the focus
// (editing_ is then 0). The selection and edit handlers index with the result unchecked, so a
// combo box inside the message map's id range has to be in kPickListIds.
int pickListIndex(UINT id)
{
    for (int i = 0; i < EstimateDefaults::kPickLists; ++i)
        if (kPickListIds[i] == id)
            return i;
    return -1;
}

// Per block of the header dialog: alignment combo, then the left, centre and right edit boxes.
constexpr int kBlockIds[EstimateHeader::kBlocks][4] = {
    {IDC_HEADER_ALIGNMENT, IDC_HEADER_LEFT, IDC_HEADER_CENTER, IDC_HEADER_RIGHT},
    {IDC_FOOTER_ALIGNMENT, IDC_FOOTER_LEFT, IDC_FOOTER_CENTER, IDC_FOOTER_RIGHT},
    {IDC_SUBHEADER_ALIGNMENT, IDC_SUBHEADER_LEFT, IDC_SUBHEADER_CENTER, IDC_SUBHEADER_RIGHT},
};

constexpr UINT kHelpSerialNumber = IDH_SERIAL_NUMBER_INVALID;

}  // namespace

BEGIN_MESSAGE_MAP(EstimateDefaults, CDialog)
    ON_CONTROL_RANGE(3 /*CBN_SETFOCUS*/, IDC_DEFAULTS_CITY, IDC_DEFAULTS_TECH, OnComboSetFocus)
    ON_CONTROL_RANGE(4 /*CBN_KILLFOCUS*/, IDC_DEFAULTS_CITY, IDC_DEFAULTS_TECH, OnComboKillFocus)
    ON_CONTROL_RANGE(5 /*CBN_EDITCHANGE*/, IDC_DEFAULTS_CITY, IDC_DEFAULTS_TECH, OnComboEditChange)
    ON_CONTROL_RANGE(1 /*CBN_SELCHANGE*/, IDC_DEFAULTS_CITY, IDC_DEFAULTS_TECH, OnComboSelChange)
END_MESSAGE_MAP()

EstimateDefaults::~EstimateDefaults() = default;

// The index is the position in kPickListIds, which lists_ and entries_ share.
CComboBox& EstimateDefaults::box(int index)
{
    return *static_cast<CComboBox*>(GetDlgItem(static_cast<int>(kPickListIds[index])));
}

BOOL EstimateDefaults::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* rates = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULTS_LABOR_RATE));
    for (const char* rate : kLaborRates)
        rates->AddString(rate);
    const int rate = setup_.defaultLaborRate();
    // A stored 'B' selects entry 1 and 'C' entry 2; any other value shows the first rate. OnOK
    // turns the position back into a letter, for instance 'A' + 2 into 'C'.
    rates->SetCurSel(rate == 'B' ? 1 : rate == 'C' ? 2 : 0);
    const std::string defaults[kPickLists] = {setup_.defaultCity(), setup_.defaultState(),
                                              setup_.defaultZip(), setup_.defaultTech(),
                                              setup_.defaultWriter()};
    lists_ = {setup_.cities(), setup_.states(), setup_.zips(), setup_.serviceWriters(),
              setup_.serviceTechs()};
    for (int i = 0; i < kPickLists; ++i) {
        const auto at = static_cast<std::size_t>(i);
        fillComboFromList(box(i), lists_[at]);
        // The box gets its list first, so that the default can be looked up among the entries.
        selectOrAddComboText(box(i), defaults[i]);
        entries_[at] = defaults[i];
    }
    return TRUE;
}

// When the focus moves between two boxes, the old one's kill-focus notice comes before the new
// one's set-focus notice, so editing_ ends with the new id. Clicking the OK button takes the focus
// from the box and leaves 0.
void EstimateDefaults::OnComboSetFocus(UINT id) { editing_ = static_cast<int>(id); }

void EstimateDefaults::OnComboKillFocus(UINT) { editing_ = 0; }

void EstimateDefaults::OnComboSelChange(UINT id)
{
    const int index = pickListIndex(id);
    // The picked position and its text are kept for the helpers that handle later typing and
    // Enter; selection_ is a single value for all five boxes.
    selection_ = box(index).GetCurSel();
    copySelectedComboText(box(index), entries_[static_cast<std::size_t>(index)]);
}

void EstimateDefaults::OnComboEditChange(UINT id)
{
    const auto index = static_cast<std::size_t>(pickListIndex(id));
    dropEditedListEntry(box(static_cast<int>(index)), entries_[index], lists_[index], selection_);
}

void EstimateDefaults::OnOK()
{
    // Enter reaches OnOK with the focus still in the box. Returning without the base's OnOK keeps
    // the dialog open, and nothing goes into setup_ yet.
    if (const int editing = pickListIndex(static_cast<UINT>(editing_)); editing >= 0) {
        const auto at = static_cast<std::size_t>(editing);
        commitComboListEntry(box(editing), entries_[at], lists_[at], selection_);
        selection_ = -1;
        return;
    }
    std::string texts[kPickLists];
    for (int i = 0; i < kPickLists; ++i) {
        CString text;
        box(i).GetWindowText(text);
        texts[i] = text.str();
        // A two-letter state is put in capitals before it joins the list: "tx" becomes "TX", while
        // "Texas" stays as typed. The cast is needed because toupper is undefined for negative
        // char values.
        if (kPickListIds[i] == IDC_DEFAULTS_STATE && texts[i].size() == 2)
            for (char& c : texts[i])
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        appendListEntry(texts[i], lists_[static_cast<std::size_t>(i)]);
    }
    setup_.setDefaultCity(texts[0]);
    setup_.setCities(lists_[0]);
    setup_.setDefaultState(texts[1]);
    setup_.setStates(lists_[1]);
    setup_.setDefaultZip(texts[2]);
    setup_.setZips(lists_[2]);
    setup_.setDefaultTech(texts[3]);
    setup_.setServiceWriters(lists_[3]);
    setup_.setDefaultWriter(texts[4]);
    setup_.setServiceTechs(lists_[4]);
    const int rate = static_cast<CComboBox*>(GetDlgItem(IDC_DEFAULTS_LABOR_RATE))->GetCurSel();
    // GetCurSel gives -1 when nothing is selected; the stored rate is then left alone.
    if (rate >= 0 && rate <= 2)
        setup_.setDefaultLaborRate('A' + rate);
    if (setup_.isModified()) {
        // Saving comes before the drop, so that an estimate made afterwards can start from the new
        // defaults.
        setup_.save();
        currentEstimate().dropIfEmpty();
    }
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(EstimateHeader, CDialog)
    ON_CBN_SELCHANGE(IDC_HEADER_ALIGNMENT, OnHeaderAlignment)
    ON_CBN_SELCHANGE(IDC_FOOTER_ALIGNMENT, OnFooterAlignment)
    ON_CBN_SELCHANGE(IDC_SUBHEADER_ALIGNMENT, OnSubheaderAlignment)
END_MESSAGE_MAP()

EstimateHeader::~EstimateHeader() = default;

BOOL EstimateHeader::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int block = 0; block < kBlocks; ++block) {
        // With 0 here showAlignment takes the stored text instead of reading an edit box.
        // fillAlignment has to precede it, since it reads the combo box's selection.
        shown_[static_cast<std::size_t>(block)] = 0;
        fillAlignment(block);
        showAlignment(block);
    }
    CheckDlgButton(IDC_HEADER_PRINT_DATE, setup_.printDateAndTime() ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void EstimateHeader::fillAlignment(int block)
{
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kBlockIds[block][0]));
    for (const char* name : {"Left", "Center", "Right"})
        combo->AddString(name);
    // The stored alignment is used directly as the combo position: 0 left, 1 center, 2 right.
    const int stored[kBlocks] = {setup_.headerAlignment(), setup_.footerAlignment(),
                                 setup_.subheaderAlignment()};
    combo->SetCurSel(stored[block]);
}

void EstimateHeader::showAlignment(int block)
{
    const int* ids = kBlockIds[block];
    // A reference into shown_, so assigning it below records the new box. Hiding the boxes first
    // does no harm, as a hidden control still gives its text.
    int& shown = shown_[static_cast<std::size_t>(block)];
    for (int edit = 1; edit <= 3; ++edit)
        GetDlgItem(ids[edit])->ShowWindow(SW_HIDE);
    std::string text;
    if (shown != 0) {
        CString current;
        GetDlgItemText(shown, current);
        text = current.str();
    } else {
        const std::string stored[kBlocks] = {setup_.headerEditText(), setup_.footerEditText(),
                                             setup_.subheaderEditText()};
        text = stored[block];
    }
    const int selected = static_cast<CComboBox*>(GetDlgItem(ids[0]))->GetCurSel();
    // Position 2 picks ids[3], the right box; position 0 and the -1 of an empty selection both
    // pick ids[1], the left box.
    shown = ids[selected == 1 ? 2 : selected == 2 ? 3 : 1];
    SetDlgItemText(shown, text.c_str());
    GetDlgItem(shown)->ShowWindow(SW_SHOW);
}

std::string EstimateHeader::readBlock(int block, int& alignment)
{
    CString current;
    GetDlgItemText(shown_[static_cast<std::size_t>(block)], current);
    std::string text = current.str();
    // "Shop" becomes "Shop\r\n", a text already ending that way is unchanged, and an empty block
    // stays empty.
    if (!text.empty() && !(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0))
        text += "\r\n";
    alignment = static_cast<CComboBox*>(GetDlgItem(kBlockIds[block][0]))->GetCurSel();
    return text;
}

void EstimateHeader::OnOK()
{
    int alignment = 0;
    // Each readBlock overwrites alignment for the setter on the next line, so the two statements
    // of a pair must stay together and in this order.
    setup_.setHeaderText(readBlock(Header, alignment));
    setup_.setHeaderAlignment(alignment);
    setup_.setFooterText(readBlock(Footer, alignment));
    setup_.setFooterAlignment(alignment);
    setup_.setSubheaderText(readBlock(Subheader, alignment));
    setup_.setSubheaderAlignment(alignment);
    setup_.setPrintDateAndTime(IsDlgButtonChecked(IDC_HEADER_PRINT_DATE) == BST_CHECKED ? 1 : 0);
    if (setup_.isModified())
        setup_.save();
    CDialog::OnOK();
}

BOOL EstNum::OnInitDialog()
{
    CDialog::OnInitDialog();
    char text[16];
    // Sixteen bytes hold any 32-bit number: at most 11 characters and the end mark.
    std::snprintf(text, sizeof text, "%d", shownEstimateSerialNumber(currentEstimate().estimate(true)));
    SetDlgItemText(IDC_ESTIMATE_NUMBER_CURRENT, text);
    return TRUE;
}

void EstNum::OnOK()
{
    CString text;
    GetDlgItemText(IDC_ESTIMATE_NUMBER_NEW, text);
    const std::int32_t number = readEstimateSerialNumber(text.str());
    // Zero is the reader's answer for text it cannot use, so it can never be set as a number here.
    // The field is cleared and the dialog stays open.
    if (number == 0) {
        SetDlgItemText(IDC_ESTIMATE_NUMBER_NEW, "");
        platform::showMessageBox(m_hWnd, fw::loadResourceString(IDS_ESTIMATE_NUMBER_INVALID), "",
                                 MB_OK | MB_ICONERROR | MB_HELP, kHelpSerialNumber);
        return;
    }
    try {
        setEstimateSerialNumber(number, currentEstimate().estimate(true));
    } catch (const KezException& e) {  // the number file could not be written
        e.report();
        return;
    }
    CDialog::OnOK();
}

}  // namespace kez
