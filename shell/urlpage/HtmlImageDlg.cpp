#include "shell/urlpage/HtmlImageDlg.h"

#include "platform/framework/WinApp.h"
#include "shell/app/ShellServices.h"
#include "shell/frame/MainFrame.h"
#include "reusable/windows/WindowPlacement.h"

namespace kez {

namespace {

constexpr const char* kPlacementSection = "WindowPlacement";

// The main window's calculator: one dialog, deleted after its window reported that it went.
class CalculatorOwner : public IHtmlURLDlgOwner {
public:
    void dialogClosed() override
    {
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
            main->PostMessage(kDeleteCalculatorMessage, 0, 0);
    }
    std::unique_ptr<HtmlImageDlg> dialog;
};

CalculatorOwner& calculator()
{
    static CalculatorOwner owner;
    return owner;
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlImageDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_SIZE()
END_MESSAGE_MAP()

HtmlImageDlg::HtmlImageDlg(std::string url, CWnd* parent, IHtmlURLDlgOwner* owner,
                           IRemoteNavigatable* opener, std::string name)
    : url_(std::move(url)),
      parent_(parent),
      owner_(owner),
      opener_(opener),
      name_(name.empty() ? kDefaultName : std::move(name))
{
}

HtmlImageDlg::~HtmlImageDlg()
{
    browser_.reset();
    if (m_hWnd)
        DestroyWindow();
}

bool HtmlImageDlg::createWindow() { return Create(kTemplate, nullptr) != FALSE; }

BOOL HtmlImageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    RECT place{};
    if (CWnd* placeholder = GetDlgItem(IDC_URL_DIALOG_PLACE)) {
        ::GetWindowRect(placeholder->m_hWnd, &place);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        placeholder->DestroyWindow();
    }
    browser_ = platform::browser::BrowserWindow::create(m_hWnd, place, IDC_URL_DIALOG_BROWSER,
                                                        WS_CHILD | WS_VISIBLE, *this);
    restorePlacement();
    showUrl(url_);
    return TRUE;
}

void HtmlImageDlg::restorePlacement()
{
    BRReusable::MFCHelpers::WindowPlacement placement;
    if (!placement.load(kPlacementSection, name_))
        placement.setDefault(parent_ ? parent_->m_hWnd : nullptr, true, false, opener_ ? 1 : 2);
    placement.apply(m_hWnd);
}

void HtmlImageDlg::showUrl(const std::string& url)
{
    url_ = url;
    startNavigated_ = false;
    if (browser_)
        browser_->browser().navigate({url});
}

void HtmlImageDlg::beforeNavigate(platform::browser::Frame&,
                                  const platform::browser::NavigationRequest& request, bool& cancel)
{
    // The given address (and its frames) load here; what the user follows goes to the opener.
    if (!startNavigated_ || !opener_)
        return;
    cancel = true;
    if (opener_)
        opener_->navigateTo(request.url);
}

void HtmlImageDlg::documentComplete(platform::browser::Frame& frame, const std::string&)
{
    if (!frame.isTop())
        return;
    startNavigated_ = true;
    if (frame.document())
        SetWindowText(frame.document()->title().c_str());
}

void HtmlImageDlg::OnSize(UINT, int cx, int cy)
{
    if (browser_)
        ::MoveWindow(browser_->hwnd(), 0, 0, cx, cy, TRUE);
}

void HtmlImageDlg::OnCancel() { DestroyWindow(); }

void HtmlImageDlg::OnDestroy()
{
    BRReusable::MFCHelpers::WindowPlacement placement;
    placement.capture(m_hWnd);
    placement.save(kPlacementSection, name_);
    browser_.reset();
    if (owner_)
        owner_->dialogClosed();
    CDialog::OnDestroy();
}

void registerConversionCalculator()
{
    ShellServices& services = shellServices();
    services.openConversionCalculator = [](CWnd& owner, const std::string& page) {
        CalculatorOwner& c = calculator();
        if (!c.dialog) {
            c.dialog = std::make_unique<HtmlImageDlg>(page, &owner, &c, nullptr, "CalcWindow");
            if (!c.dialog->createWindow()) {
                c.dialog.reset();
                return;
            }
        }
        c.dialog->ShowWindow(SW_SHOW);
        c.dialog->SetForegroundWindow();
    };
    services.closeConversionCalculator = [] { calculator().dialog.reset(); };
}

}  // namespace kez
