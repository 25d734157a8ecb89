#pragma once
// Steps 3, 4 and 5 of the wizard: the drives that may receive copies, the copy plan with the
// dialog that moves a disc to another drive, and the summary of what step 6 will do.

#include <cstdint>
#include <string>
#include <vector>

#include "copywizard/CopyPlan.h"
#include "copywizard/InstalledDiscs.h"
#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/framework/PropertySheet.h"

namespace kez {

class AvailableDevicesPage : public CPropertyPage {
public:
    AvailableDevicesPage();

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    // Lists the drives anew (network drives too while the box is checked), all checked.
    void onIncludeNetworkDrives();
    void onDriveListChange();
    // Next is off while no drive is checked and a disc is selected.
    void updateNextButton();

    CCheckListBox driveList;
    CButton includeNetwork;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};

class MappingPage : public CPropertyPage {
public:
    MappingPage();

    BOOL OnSetActive() override;

    // One line per planned disc, in the order of the disc list.
    void fillList(CopyPlan& plan);
    void onSelectionChange();
    void onChangeDrive();

    CListBox mappingList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};

// A list whose lines can be disabled through bit 0 of their item data (1 enabled): disabled lines
// are drawn grey.
class CExtendedListBox : public CListBox {
public:
    void PreSubclassWindow() override;
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void MeasureItem(MEASUREITEMSTRUCT* item) override;
    // A line outside the list counts as enabled.
    virtual bool isItemEnabled(int line) const;
};

// Moves one planned disc to another drive and sets the folder on that drive.
class ChangeMapping : public CDialog {
public:
    ChangeMapping(int entry, CopyPlan& plan, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void onDriveSelect();

    CExtendedListBox driveList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    int entry_;
    CopyPlan& plan_;
    CString discName_;
    DECLARE_MESSAGE_MAP()
};

class SummaryPage : public CPropertyPage {
public:
    SummaryPage();

    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    // Next checks again that neither the main program nor the server runs.
    LRESULT OnWizardNext() override;

    // The lines of the summary for the current shared state.
    static std::vector<std::string> summaryLines();

    CListBox summaryList;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// "%s will be copied to %s%s" or "%s can not be copied because there is not enough free disc
// space", as the mapping page and the summary show a plan entry.
std::string planLine(const CopyPlan::Entry& entry);

}  // namespace kez
