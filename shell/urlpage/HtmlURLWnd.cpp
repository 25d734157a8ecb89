#include "shell/urlpage/HtmlURLWnd.h"

#include <algorithm>

#include "platform/framework/WinApp.h"
#include "platform/browser/Printing.h"
#include "platform/gui/Shell.h"
#include "platform/os/Text.h"
#include "resources/kez/KezResources.h"
#include "resources/kez/UrlPageResources.h"
#include "shell/app/KezApp.h"
#include "shell/app/ShellCommands.h"
#include "shell/features/URLFeature.h"
#include "shell/frame/MainFrame.h"
#include "shell/online/OnlineSettings.h"
#include "shell/urlpage/LinkFilter.h"

namespace kez {

namespace {

constexpr int kBrowserId = 1;
// The largest size a window of the view takes.
constexpr int kMaxSide = 32766;

RECT clientRectOf(HWND hwnd)
{
    RECT r{};
    if (hwnd)
        ::GetClientRect(hwnd, &r);
    return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(HtmlURLWnd, GuiControl)
    ON_COMMAND_EX(kBackCommand, OnBack)
    ON_COMMAND_EX(kUpCommand, OnBack)
    ON_COMMAND_EX(kBrowserRefreshCommand, OnRefresh)
    ON_COMMAND_EX(kBrowserStopCommand, OnStop)
    ON_COMMAND_EX(kShowFeaturePageCommand, OnVehicleChanged)
    ON_COMMAND_EX(kSameVehicleCommand, OnSameVehicle)
    ON_WM_CONTEXTMENU()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

HtmlURLWnd::HtmlURLWnd(std::string startUrl, const RECT& rect, IHtmlURLWndOwner* owner,
                       bool linksInside)
    : GuiControl(rect, kNoControlId),
      startUrl_(std::move(startUrl)),
      owner_(owner),
      linksInside_(linksInside)
{
    style_ |= WS_CLIPCHILDREN;
}

// The browser window goes before the control's own window, which is its parent.
HtmlURLWnd::~HtmlURLWnd()
{
    if (waitCursor_)
        endProgress();
    browser_.reset();
}

bool HtmlURLWnd::create(CWnd* parent, POINT scrollOrigin)
{
    RECT client = clientRectOf(parent ? parent->m_hWnd : nullptr);
    rect_ = RECT{scrollOrigin.x, scrollOrigin.y,
                 scrollOrigin.x + std::clamp<LONG>(client.right, 1, kMaxSide),
                 scrollOrigin.y + std::clamp<LONG>(client.bottom, 1, kMaxSide)};
    if (!GuiControl::create(parent, scrollOrigin))
        return false;
    browser_ = platform::browser::BrowserWindow::create(m_hWnd, clientRectOf(m_hWnd), kBrowserId,
                                                        WS_CHILD | WS_VISIBLE, *this);
    if (!browser_)
        return false;
    browser_->translateAccelerator = [this](const MSG& message) {
        if (message.message != WM_KEYDOWN)
            return false;
        if (message.wParam == VK_ESCAPE)
            return OnStop(kBrowserStopCommand) != FALSE;
        if (message.wParam == VK_F5)
            return OnRefresh(kBrowserRefreshCommand) != FALSE;
        return false;
    };
    browser_->contextMenu = [this](POINT at) {
        OnContextMenu(this, CPoint(at.x, at.y));
        return true;
    };
    navigate(startUrl_);
    return true;
}

void HtmlURLWnd::parentResized(int width, int height)
{
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !m_hWnd)
        return;
    rect_ = RECT{0, 0, width, height};
    MoveWindow(0, 0, width, height, TRUE);
    if (browser_)
        ::MoveWindow(browser_->hwnd(), 0, 0, width, height, TRUE);
}

void HtmlURLWnd::navigate(const std::string& url)
{
    // The window is busy once its top frame takes the address (beforeNavigate): an address
    // the filter keeps out leaves the shown page complete.
    if (browser_)
        browser_->browser().navigate({url});
}

BOOL HtmlURLWnd::OnBack(UINT)
{
    if (!owner_ || owner_->isAtHistoryStart())
        return FALSE;
    // Before the first address arrived the history is empty: nothing to go back to here.
    std::string previous = owner_->back();
    if (previous.empty())
        return FALSE;
    navigate(previous);
    return TRUE;
}

BOOL HtmlURLWnd::OnRefresh(UINT)
{
    if (!browser_)
        return FALSE;
    browser_->browser().refresh();
    return TRUE;
}

BOOL HtmlURLWnd::OnStop(UINT)
{
    if (!browser_)
        return FALSE;
    browser_->browser().stop();
    return TRUE;
}

BOOL HtmlURLWnd::OnVehicleChanged(UINT id)
{
    if (owner_)
        owner_->clearHistory();
    return OnSameVehicle(id);
}

BOOL HtmlURLWnd::OnSameVehicle(UINT)
{
    if (owner_)
        navigate(owner_->url());
    return FALSE;
}

void HtmlURLWnd::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_URL_WINDOW_MENU))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, AfxGetMainWnd());
}

bool HtmlURLWnd::printPage()
{
    if (!browser_ || !browser_->browser().top().document())
        return false;
    platform::browser::Frame& top = browser_->browser().top();
    // The title comes from the network: its ampersands are text, not header codes.
    std::string title = top.document()->title();
    for (size_t at = title.find('&'); at != std::string::npos; at = title.find('&', at + 2))
        title.insert(at, 1, '&');
    KezApp* app = KezApp::instance();
    platform::browser::PrintHeaders headers;
    headers.header = title;
    headers.footer = fw::loadResourceString(IDS_PROGRAM_NAME) + (app ? app->version() : std::string()) +
                     "&bPage &p of &P";
    return platform::browser::printDocument(top, headers).ok;
}

void HtmlURLWnd::OnSetFocus(CWnd*)
{
    if (browser_)
        ::SetFocus(browser_->hwnd());
}

bool HtmlURLWnd::handOff(LinkRoute route, const std::string& url)
{
    bool handed = false;
    if (route == LinkRoute::Browser)
        handed = platform::Desktop::openUrl(url);
    else if (route == LinkRoute::Document)
        handed = platform::Desktop::openDocument(*localFilePath(url));
    if (!handed)
        AfxMessageBox((fw::loadResourceString(IDS_ADDRESS_NOT_OPENED) + "\n" + url).c_str(),
                      MB_ICONEXCLAMATION);
    return handed;
}

bool HtmlURLWnd::onAppLink(const std::string& link)
{
    std::string word = platform::toLower(link);
    UINT command = 0;
    if (word.starts_with("select_vehicle"))
        command = kNewVehicleCommand;
    else if (word.starts_with("conversion_calculator"))
        command = kCalculatorCommand;
    if (CWnd* main = AfxGetMainWnd(); command && main)
        main->SendMessage(WM_COMMAND, command, 0);
    return command != 0;
}

void HtmlURLWnd::beforeNavigate(platform::browser::Frame& frame,
                                const platform::browser::NavigationRequest& request, bool& cancel)
{
    // A program link is the program's to answer; one nobody answers is dropped.
    if (platform::toLower(request.url).starts_with("br:")) {
        cancel = true;
        onAppLink(request.url.substr(3));
        return;
    }
    LinkRoute route =
        routeLink(LinkRules{!linksInside_, currentOnlineBaseUrl(), startUrl_, firstLoad_}, request.url);
    if (route != LinkRoute::Inside) {
        cancel = true;
        handOff(route, request.url);
        return;
    }
    if (frame.isTop())
        complete_ = false;
}

void HtmlURLWnd::navigateComplete(platform::browser::Frame& frame, const std::string& url)
{
    if (!frame.isTop() || !owner_)
        return;
    owner_->pushHistory(url);
    owner_->setUrl(url);
}

void HtmlURLWnd::documentComplete(platform::browser::Frame& frame, const std::string& url)
{
    if (frame.isTop()) {
        takeVehicleIds(url);
        complete_ = true;
        firstLoad_ = false;
    }
}

namespace {

// The progress maximum last set, shared by all URL windows.
long g_lastProgressMaximum = 0;

}  // namespace

void HtmlURLWnd::downloadBegin()
{
    if (!waitCursor_)
        waitCursor_ = std::make_unique<CWaitCursor>();
    if (CMainFrame* frame = mainFrame())
        frame->beginProgress(0, 100, "Loading...");
}

void HtmlURLWnd::downloadComplete()
{
    endProgress();
    waitCursor_.reset();
}

void HtmlURLWnd::endProgress()
{
    if (CMainFrame* frame = mainFrame())
        frame->endProgress();
}

void HtmlURLWnd::progressChange(long progress, long maximum)
{
    CMainFrame* frame = mainFrame();
    if (!frame)
        return;
    if (maximum != g_lastProgressMaximum) {
        frame->setProgressRange(0, static_cast<int>(maximum));
        g_lastProgressMaximum = maximum;
    }
    frame->setProgressPos(static_cast<int>(progress));
}

void HtmlURLWnd::takeVehicleIds(const std::string& url)
{
    // Only the online site's own pages say which vehicle it shows.
    if (!isUnderBase(currentOnlineBaseUrl(), url))
        return;
    auto ids = parseVehicleIds(url);
    KezApp* app = KezApp::instance();
    if (ids && app && ids->second != app->onlineCarId())
        app->setOnlineCarId(ids->second);
}

}  // namespace kez
