#pragma once
// The two dialogs of the aftermarket parts: picking one entry of a catalog collection (the
// catalog's vehicles for a car, or the cars of a catalog vehicle) and the text of a part-type
// search.

#include <string>

#include "catalog/pennicor/interfaces/QSCatalogLibrary.h"
#include "platform/com/ComPtr.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"

namespace kez {

class AftermarketPartsMappingSelectionDialog : public CDialog {
public:
    explicit AftermarketPartsMappingSelectionDialog(CWnd* parent = nullptr);

    // IDOK with `chosen` set to the value of the entry picked; IDCANCEL (and `chosen` kept) on
    // cancel or for an entry whose value is 0 or below.
    int choose(IDataCollection* collection, LONG& chosen);

    CListBox& list() { return list_; }
    LONG selectedValue() const { return selectedValue_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChange();
    void OnDoubleClick() { OnOK(); }
    DECLARE_MESSAGE_MAP()

private:
    void fillList();
    void storeSelection();

    CListBox list_;
    platform::com::ComPtr<IDataCollection> collection_;
    LONG selectedValue_ = 0;
};

class AftermarketPartsSearchDialog : public CDialog {
public:
    explicit AftermarketPartsSearchDialog(CWnd* parent = nullptr);

    // IDOK with `text` set to what the user typed; IDCANCEL for an empty text or on cancel.
    int ask(std::string& text);

    CString searchText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

}  // namespace kez
