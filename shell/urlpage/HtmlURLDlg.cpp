/*
 * Runs a browser control inside a modeless dialog, with the caption and the status bar following
 * what the control reports. Construction makes no window; createWindow does, and OnInitDialog then
 * builds the bars, creates the control and restores the placement. When the window goes, OnDestroy
 * saves the placement and tells the owner. The calculator at the end is one such dialog, kept by a
 * shared owner and reached through two functions registered with the shell services.
 */
#include "shell/urlpage/HtmlURLDlg.h"

#include <memory>

#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/framework/WinApp.h"
#include "reusable/windows/WindowPlacement.h"
#include "shell/frame/MainFrame.h"
#include "shell/services/AppServices.h"
#include "shell/services/ProgramSession.h"
#include "shell/services/ShellServices.h"
#include "shell/urlpage/URLFeature.h"

namespace kez {

namespace {

using namespace BRReusable::MFCHelpers;

constexpr const char* kPlacementSection = "WindowPlacement";
// The tool bar's style: flat buttons with their texts beside the images, tool tips, and a
// border on each side.
constexpr DWORD kToolBarStyle = 1346385972;

const TBDlgToolBar::ButtonText kButtonTexts[] = {
    {kBrowserStopCommand, "Stop"},
    {kBrowserRefreshCommand, "Refresh"},
    {ID_URL_DIALOG_PRINT, "Print"},
    {ID_PRINT_SETUP, "Setup"},
    {ID_URL_DIALOG_CLOSE, "Close"},
};

// The progress maximum last set, shared by all URL dialogs.
long g_lastProgressMaximum = 0;

// The main window's calculator: one dialog, deleted after its window reported that it went.
class CalculatorOwner : public IHtmlURLDlgOwner {
public:
    // Called from the dialog's own OnDestroy, so deleting the dialog here would pull the object
    // from under a running handler. The posted message is handled only after that handler has
    // returned.
    void dialogClosed() override
    {
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(kDeleteCalculatorMessage, 0, 0);
    }
    std::unique_ptr<HtmlURLDlg> dialog;
};

CalculatorOwner& calculator()
{
    static CalculatorOwner owner;
    return owner;
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlURLDlg, TBDialog)
    ON_WM_DESTROY()
    ON_COMMAND(ID_URL_DIALOG_CLOSE, onClose)
    ON_COMMAND(ID_URL_DIALOG_PRINT, onPrint)
    ON_COMMAND(ID_PRINT_SETUP, onPrintSetup)
    ON_COMMAND(kBrowserRefreshCommand, onRefresh)
    ON_COMMAND(kBrowserStopCommand, onStop)
END_MESSAGE_MAP()

HtmlURLDlg::HtmlURLDlg(const std::string& startUrl, CWnd* parent, IHtmlURLDlgOwner* owner,
                       std::string name)
    : TBDialog(kTemplate, nullptr),
      parent_(parent),
      control_(RECT{}, IDC_URL_DIALOG_BROWSER, startUrl, this),
      name_(name.empty() ? kDefaultName : std::move(name)),
      owner_(owner)
{
    // The constraint names the control by id, so it can be given before the window exists; attach
    // follows in OnInitDialog.
    resize_.addConstraint(IDC_URL_DIALOG_BROWSER, Horz::Stretch, Vert::Stretch);
}

// The window has to go while this class is still whole: in a base destructor the message map would
// no longer lead to this OnDestroy, and the placement would not be saved nor the owner told.
HtmlURLDlg::~HtmlURLDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

bool HtmlURLDlg::createWindow() { return Create(kTemplate, nullptr) != FALSE; }

BOOL HtmlURLDlg::OnInitDialog()
{
    TBDialog::OnInitDialog();
    const UINT indicators[] = {0};
    createBars(true, true, indicators, 1, IDR_URL_TOOLBAR, kToolBarStyle);
    toolBar().setButtonTexts(kButtonTexts, static_cast<int>(std::size(kButtonTexts)), true);
    RECT place{};
    // The placeholder marks where the template wants the browser. Its screen rectangle is turned
    // into client coordinates: with the client area starting at (300, 200), a placeholder at (310,
    // 240)-(710, 540) gives (10, 40)-(410, 340). Without a placeholder the rectangle stays empty.
    if (CWnd* placeholder = GetDlgItem(IDC_URL_DIALOG_PLACE)) {
        ::GetWindowRect(placeholder->m_hWnd, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        placeholder->DestroyWindow();
    }
    // The constructor could only give an empty rectangle, so the real one is set before the
    // control's window is created.
    control_.setRect(place);
    control_.create(this, POINT{0, 0});
    minMax_.attach();
    resize_.attach();
    restorePlacement();
    control_.SetFocus();
    // FALSE tells the dialog manager that the focus has been set; TRUE would move it to the first
    // control of the tab order.
    return FALSE;
}

// A placement saved under this dialog's name wins; the divisor counts only for the default made
// when none can be loaded. Subclasses choose it in restorePlacement.
void HtmlURLDlg::applyPlacement(int divisor)
{
    WindowPlacement placement;
    if (!placement.load(kPlacementSection, name_))
        placement.setDefault(parent_ ? parent_->m_hWnd : nullptr, true, false, divisor);
    placement.apply(m_hWnd);
}

void HtmlURLDlg::OnDestroy()
{
    // Captured first, while the window handle is still valid.
    WindowPlacement placement;
    placement.capture(m_hWnd);
    placement.save(kPlacementSection, name_);
    if (owner_)
        owner_->dialogClosed();
    TBDialog::OnDestroy();
}

// Posted, so the command handler returns before the window starts to close.
void HtmlURLDlg::onClose() { PostMessage(WM_CLOSE, 0, 0); }

void HtmlURLDlg::onPrintSetup()
{
    ProgramSession* session = programSession();
    if (!session || !session->printer())
        return;
    // A failing setup is reported here, so the exception does not travel on through the window
    // procedure.
    try {
        session->printer()->printSetup(1);
    } catch (const KezException& e) {
        e.report();
    }
}

bool HtmlURLDlg::beforeNavigate(const std::string&) { return false; }

void HtmlURLDlg::documentComplete()
{
    platform::com::ComPtr<IHTMLDocument2> document;
    BSTR title = nullptr;
    // A document without a readable title leaves the caption as it was.
    if (control_.getDocument(document) && SUCCEEDED(document->get_title(&title)) && title)
        SetWindowText(platform::com::bstrToAnsi(title).c_str());
    SysFreeString(title);
}

void HtmlURLDlg::downloadBegin()
{
    if (hasStatusBar())
        statusBar().beginProgress(0, 100, "Loading...");
}

void HtmlURLDlg::downloadComplete()
{
    if (hasStatusBar())
        statusBar().endProgress();
}

void HtmlURLDlg::progressChange(long progress, long maximum)
{
    if (!hasStatusBar())
        return;
    if (maximum != g_lastProgressMaximum) {
        statusBar().setRange(0, static_cast<int>(maximum));
        g_lastProgressMaximum = maximum;
    }
    statusBar().setPos(static_cast<int>(progress));
}

void registerConversionCalculator()
{
    ShellServices& services = shellServices();
    services.openConversionCalculator = [](CWnd& owner, const std::string& page) {
        CalculatorOwner& c = calculator();
        // The page counts only when a dialog is created; one that exists is brought forward with
        // what it shows.
        if (!c.dialog) {
            c.dialog = std::make_unique<HtmlURLDlg>(page, &owner, &c, "CalcWindow");
            if (!c.dialog->createWindow()) {
                // Dropped at once, so that the next request tries again and does not find a dialog
                // without a window.
                c.dialog.reset();
                return;
            }
        }
        // Minimized earlier, it comes back too.
        c.dialog->ShowWindow(SW_RESTORE);
        c.dialog->BringWindowToTop();
        c.dialog->SetForegroundWindow();
    };
    // The dialog's destructor destroys a window that is still open, so closing this way saves the
    // placement too; without a dialog nothing happens.
    services.closeConversionCalculator = [] { calculator().dialog.reset(); };
}

}  // namespace kez
