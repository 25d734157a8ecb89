/*
 * Runs two modal dialogs and hands their answers back through choose() and ask(). The selection
 * dialog copies a COM collection's texts into a list box, ties each row to its place in the
 * collection, and on OK fetches the value from the collection again. The search dialog moves its
 * text through data exchange. Both turn an OK without a usable answer into IDCANCEL.
 */
#include "estimates/aftermarket/AftermarketDialogs.h"

#include <algorithm>

#include "estimates/aftermarket/CollIterator.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"
#include "platform/framework/GdiWrappers.h"
#include "resources/kez/AftermarketResources.h"

namespace kez {

using platform::com::Bstr;
using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::checkResult;

BEGIN_MESSAGE_MAP(AftermarketPartsMappingSelectionDialog, CDialog)
    ON_LBN_SELCHANGE(IDC_AFT_MAPPING_LIST, OnSelChange)
    ON_LBN_DBLCLK(IDC_AFT_MAPPING_LIST, OnDoubleClick)
END_MESSAGE_MAP()

AftermarketPartsMappingSelectionDialog::AftermarketPartsMappingSelectionDialog(CWnd* parent)
    : CDialog(IDD_AFT_MAPPING, parent)
{
}

int AftermarketPartsMappingSelectionDialog::choose(IDataCollection* collection, LONG& chosen)
{
    // Set before DoModal(), because OnInitDialog() fills the list from it. Clearing the value
    // stops an earlier choice from being returned when the dialog is used again.
    collection_ = collection;
    selectedValue_ = 0;
    if (DoModal() == IDOK && selectedValue_ > 0) {
        chosen = selectedValue_;
        return IDOK;
    }
    return IDCANCEL;
}

BOOL AftermarketPartsMappingSelectionDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The list control must be attached before fillList() works on it.
    list_.SubclassDlgItem(IDC_AFT_MAPPING_LIST, this);
    fillList();
    // Nothing is selected yet; OnSelChange() enables the button once a row is.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    return TRUE;
}

void AftermarketPartsMappingSelectionDialog::fillList()
{
    std::vector<ComPtr<IQSData>> entries;
    try {
        entries = listItems(collection_.get());
    } catch (const ComError&) {
        // A collection that can't be read gives an empty list, leaving cancel as the way out.
        entries.clear();
    }
    list_.ResetContent();
    int widest = 0;
    // A list box doesn't work out its horizontal scroll range itself, so the widest text is
    // measured here. The list's own font has to be selected first or the widths would be those of
    // the default font.
    CClientDC dc(&list_);
    HGDIOBJ old = dc.SelectObject(reinterpret_cast<HFONT>(list_.SendMessage(WM_GETFONT)));
    for (size_t i = 0; i < entries.size(); ++i) {
        auto query = entries[i].as<IQSQuery>();
        Bstr text;
        if (!query || FAILED(query->get_text(text.out())))
            continue;
        std::string shown = text.ansi();
        int index = list_.AddString(shown.c_str());
        // Row numbers can differ from collection places because unreadable entries are skipped. If
        // entry 0 is skipped, row 0 carries 1.
        list_.SetItemData(index, static_cast<DWORD_PTR>(i));
        widest = std::max(widest, static_cast<int>(dc.GetTextExtent(shown.c_str()).cx));
    }
    if (old)
        dc.SelectObject(old);
    list_.SetHorizontalExtent(widest);
}

void AftermarketPartsMappingSelectionDialog::OnSelChange()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(list_.GetCurSel() >= 0);
}

void AftermarketPartsMappingSelectionDialog::storeSelection()
{
    int selected = list_.GetCurSel();
    if (selected < 0 || !collection_)
        return;
    // The stored index counts from 0 and get_Item from 1, so a row carrying 1 asks for item 2.
    auto position = static_cast<LONG>(list_.GetItemData(selected)) + 1;
    try {
        ComPtr<IQSData> data;
        checkResult(collection_->get_Item(position, data.out()), collection_.get(),
                    IDataCollection::iid);
        if (auto query = data ? data.as<IQSQuery>() : ComPtr<IQSQuery>())
            checkResult(query->get_value(&selectedValue_), query.get(), IQSQuery::iid);
    } catch (const ComError&) {
        // Zero makes choose() answer IDCANCEL.
        selectedValue_ = 0;
    }
}

void AftermarketPartsMappingSelectionDialog::OnOK()
{
    // The selection must be read while the list window still exists, so this comes before the base
    // class closes the dialog. A double click takes the same path.
    storeSelection();
    CDialog::OnOK();
}

AftermarketPartsSearchDialog::AftermarketPartsSearchDialog(CWnd* parent)
    : CDialog(IDD_AFT_SEARCH, parent)
{
}

int AftermarketPartsSearchDialog::ask(std::string& text)
{
    if (DoModal() == IDOK && !searchText.IsEmpty()) {
        text = static_cast<const char*>(searchText);
        return IDOK;
    }
    return IDCANCEL;
}

BOOL AftermarketPartsSearchDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CWnd* edit = GetDlgItem(IDC_AFT_SEARCH_TEXT))
        edit->SetFocus();
    // FALSE tells the dialog manager to keep the focus just set on the edit field.
    return FALSE;
}

void AftermarketPartsSearchDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // Works both ways: it shows searchText when the dialog opens and reads the typed text back on
    // OK, before ask() looks at it.
    DDX_Text(dx, IDC_AFT_SEARCH_TEXT, searchText);
}

}  // namespace kez
