#pragma once
// Steps 1 and 2 of the wizard: the discs to copy (or network mode), and the installed copies to
// remove.

#include <cstdint>
#include <string>

#include "copywizard/AvailableDiscs.h"
#include "copywizard/InstalledDiscs.h"
#include "platform/framework/Controls.h"
#include "platform/framework/PropertySheet.h"

namespace kez {

class AvailableDiscsPage : public CPropertyPage {
public:
    AvailableDiscsPage();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    void onUseNetworkDataDiscs();
    void onCheckAll();
    void onUncheckAll();
    void onDiscListChange();
    // A disc is checked at first unless it is the Varnholt disc or already installed.
    static bool shouldPreselect(const AvailableDiscs::DiscInfo& disc,
                                const InstalledDiscs& installed);

    CCheckListBox discList;
    CComboBox sourceDrive;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    int varnholtLine_ = -1;
    // The user confirmed the Varnholt disc; asked again once its line was unchecked.
    bool varnholtConfirmed_ = false;
    DECLARE_MESSAGE_MAP()
};

class InstalledDiscsPage : public CPropertyPage {
public:
    InstalledDiscsPage();

    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    void onIncludeNetworkDrives();
    void fillList(bool includeNetwork);
    // The copy is marked and a selected disc's name contains its folder's last name.
    static bool isReplacedBySelectedDisc(const InstalledDiscs::InstalledDisc& copy,
                                         const AvailableDiscs& discs);

    CCheckListBox installedList;
    CButton includeNetwork;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()
};

}  // namespace kez
