#include "shell/urlpage/HtmlImageDlg.h"

#include "platform/framework/WinApp.h"
#include "reusable/windows/WindowPlacement.h"

namespace kez {

namespace {

constexpr const char* kPlacementSection = "WindowPlacement";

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

}  // namespace kez
