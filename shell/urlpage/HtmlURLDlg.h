#pragma once
// A modeless dialog around one browser control (HtmlURLCtrl, in the place of the template's
// placeholder 955 and growing with the dialog), with a tool bar (Stop, Refresh, Print, Setup,
// Close, each with its text) and a status bar that shows the download's progress. Links followed
// in it load in it; its title is the shown document's. Its placement is kept under
// "WindowPlacement" with the dialog's name ("URLDlg" by default); the first time it is placed
// cascaded on its parent at half the parent's size. When its window goes, it tells its owner,
// which deletes it later. The main window's conversion calculator is one ("CalcWindow").

#include <string>

#include "reusable/windows/Resizing.h"
#include "reusable/windows/TBDialog.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/urlpage/HtmlURLCtrl.h"

namespace kez {

// Told by a URL dialog from its window's destruction.
class IHtmlURLDlgOwner {
public:
    virtual ~IHtmlURLDlgOwner() = default;
    virtual void dialogClosed() = 0;
};

class HtmlURLDlg : public BRReusable::MFCHelpers::TBDialog, public IHtmlURLCtrlContainer {
public:
    static constexpr UINT kTemplate = IDD_URL_DIALOG;
    static constexpr const char* kDefaultName = "URLDlg";

    HtmlURLDlg(const std::string& startUrl, CWnd* parent, IHtmlURLDlgOwner* owner,
               std::string name = {});
    ~HtmlURLDlg() override;

    // Makes the modeless window; false when it cannot be made.
    bool createWindow();
    HtmlURLCtrl& control() { return control_; }
    const std::string& name() const { return name_; }

    // IHtmlURLCtrlContainer: the dialog's control keeps its links.
    bool beforeNavigate(const std::string& url) override;
    void documentComplete() override;
    void downloadBegin() override;
    void downloadComplete() override;
    void progressChange(long progress, long maximum) override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    virtual void restorePlacement() { applyPlacement(2); }
    // Applies the placement kept under the dialog's name; without one the dialog covers its
    // parent cascaded, at the parent's size divided by `divisor`.
    void applyPlacement(int divisor);
    void onClose();
    void onPrint() { control_.print(); }
    void onPrintSetup();
    void onRefresh() { control_.refreshPage(); }
    void onStop() { control_.stop(); }
    DECLARE_MESSAGE_MAP()

    CWnd* parent_;

private:
    HtmlURLCtrl control_;
    std::string name_;
    IHtmlURLDlgOwner* owner_;
    BRReusable::MFCHelpers::ResizeHandler resize_{this};
    BRReusable::MFCHelpers::MinMaxHandler minMax_{this};
};

// Makes the main window's conversion calculator a URL dialog named "CalcWindow".
void registerConversionCalculator();

}  // namespace kez
