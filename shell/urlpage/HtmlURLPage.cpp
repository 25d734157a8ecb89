/*
 * Puts a browser window into a feature's view and stands between that window and the feature's
 * address source. showSource comes first: it stores the source and adds the window, after which
 * the window's address and history calls come back to the page, which passes them to the source.
 * reset takes the window out of the view again but leaves the source set. The debug commands show
 * the address and the window's HTML in a modal dialog.
 */
#include "shell/urlpage/HtmlURLPage.h"

#include "resources/kez/HelpTopics.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/urlpage/URLFeature.h"

namespace kez {

namespace {

constexpr const char* kBlank = "about:blank";

}  // namespace

BEGIN_MESSAGE_MAP(HtmlURLPage, Page)
    ON_COMMAND_EX(kDebugDumpCommand, OnDebugView)
    ON_COMMAND_EX_RANGE(kDebugChoice1, kDebugChoice1 + 1, OnDebugChoice)
END_MESSAGE_MAP()

void HtmlURLPage::showSource(IURLSource* source)
{
    source_ = source;
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(0, "");
    GuiView* v = view();
    if (!v)
        return;
    v->beginUpdate();
    // An existing window is kept. A new one starts with an empty rectangle, since its own create
    // takes the size from the view, and url() already reads the source stored above.
    if (!window_) {
        window_ = new HtmlURLWnd(url(), RECT{}, this, keepsHttpLinksInside());
        v->addControl(window_);
    }
    v->endUpdate();
    if (ControlFocusList* focus = focusList()) {
        focus->add(window_);
        focus->setView(v);
    }
}

void HtmlURLPage::reset()
{
    // The focus list was given the window in showSource, so it is reset before the view deletes
    // that window.
    if (ControlFocusList* focus = focusList())
        focus->reset(true);
    if (GuiView* v = view()) {
        v->beginUpdate();
        v->deleteAllControls();
        v->endUpdate();
    }
    // The view owned the window and has deleted it; print and OnCmdMsg test this pointer before
    // using it.
    window_ = nullptr;
    if (MainWindowBars* bars = mainWindowBars())
        bars->setTitleLine(0, "");
}

void HtmlURLPage::print(PrinterManager*, const std::string&)
{
    if (window_)
        window_->printPage();
}

int HtmlURLPage::helpId() const
{
    const int type = feature() ? feature()->type() : 0;
    return type == kPartnerFeature  ? IDH_PARTNER_PAGE
           : type == kOnlineFeature ? IDH_ONLINE_PAGE
                                    : IDH_DEFAULT_PAGE;
}

BOOL HtmlURLPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (window_ && window_->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return Page::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void HtmlURLPage::setUrl(const std::string& url)
{
    if (source_)
        source_->setUrl(url);
}

std::string HtmlURLPage::homeUrl() { return source_ ? source_->homeUrl() : kBlank; }

std::string HtmlURLPage::url() { return source_ ? source_->url() : kBlank; }

std::string HtmlURLPage::back() { return source_ ? source_->back() : std::string(); }

void HtmlURLPage::clearHistory()
{
    if (source_)
        source_->clearHistory();
}

// Without a source the page counts as being at the start, so the window's Back command is not
// handled.
bool HtmlURLPage::isAtHistoryStart() { return !source_ || source_->isAtStart(); }

void HtmlURLPage::pushHistory(const std::string& url)
{
    if (source_)
        source_->pushUrl(url);
}

std::string HtmlURLPage::debugText()
{
    return url() + "\n\n\n" + (window_ ? window_->html() : std::string());
}

BOOL HtmlURLPage::OnDebugView(UINT)
{
    debugDialog_ = std::make_unique<DebugDlg>(view());
    debugDialog_->showModal("Debug Article", debugText(), "Page Text", "HTML ", "", 1);
    debugDialog_.reset();
    return TRUE;
}

BOOL HtmlURLPage::OnDebugChoice(UINT)
{
    // The dialog exists only while showModal runs in OnDebugView, so a choice arriving at another
    // time is passed on.
    if (!debugDialog_)
        return FALSE;
    CWaitCursor wait;
    debugDialog_->setText(debugText());
    return TRUE;
}

void registerLocalHtmlPage()
{
    PageFactory::instance().registerPage(
        kLocalHtmlPageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            return new LocalHTMLPage(view, feature);
        });
}

}  // namespace kez
