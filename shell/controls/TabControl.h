#pragma once
// A tab control whose tabs switch between dialog pages (the estimate worksheet's customer,
// lines, custom-parts and set-up pages). A page is made from its template the first time it is
// selected; the selected page may refuse a change of tab. Alt+E, U, J and T pick the pages.

#include <string>
#include <vector>

#include "platform/framework/Controls.h"
#include "platform/framework/Dialog.h"
#include "platform/gui/controls/TabControl.h"

namespace kez {

class PrinterManager;
class TabControl;

class TabPage : public CDialog {
public:
    TabPage(const std::string& caption, UINT templateId, TabControl* parent);
    ~TabPage() override = default;

    BOOL PreTranslateMessage(MSG* msg) override;
    // A page is never ended as a dialog is: Enter, unless a page takes it itself, does nothing,
    // and Escape (or a Cancel command) leaves the worksheet for the feature before it once the
    // page allows the change (so that the customer's typed fields are stored first).
    void OnOK() override {}
    void OnCancel() override;

    virtual bool canPrint() { return false; }
    // Prints what the page shows (the page's print command).
    virtual void print(PrinterManager* /*printer*/, const std::string& /*title*/) {}
    // Redraws the page; true.
    virtual bool refresh();
    // Whether the tab may change away from this page.
    virtual bool allowsChange() { return true; }

    UINT templateId() const { return templateId_; }
    const std::string& caption() const { return caption_; }
    // The tab item describing the page: its caption, and the page as the parameter.
    TCITEMA& tabItem() { return tabItem_; }

protected:
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    DECLARE_MESSAGE_MAP()

private:
    UINT templateId_;
    std::string caption_;
    TCITEMA tabItem_{};
    TabControl* tabs_;
};

class TabControl : public CTabCtrl {
public:
    static constexpr UINT kControlId = 123;

    TabControl() = default;
    // Frees the list only: the owner of the tab control owns the pages.
    ~TabControl() override = default;

    void addPage(TabPage* page);
    // Hides the selected page, makes the new one (first time), fits it to the display area,
    // refreshes, shows and focuses it; nothing when it is selected already.
    void selectPage(int index);
    // The page at the index; a negative index gives the page of the selected tab.
    TabPage* page(int index) const;
    bool currentPageAllowsChange() const;
    int selectedIndex() const { return selected_; }
    // 'E' page 0, 'U' page 1, 'J' page 2, 'T' page 3.
    void selectByMnemonic(UINT key);

    // The selection notifications of control 123, forwarded by the owner.
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnSelChange(NMHDR* header, LRESULT* result);

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    DECLARE_MESSAGE_MAP()

private:
    CRect displayArea(const CRect& client);

    std::vector<TabPage*> pages_;
    int selected_ = -1;
};

}  // namespace kez
