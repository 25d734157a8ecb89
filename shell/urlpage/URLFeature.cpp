/*
 * Runs the life of an address page: activate sets the commands, makes the page and hands it the
 * feature as its address source, while deactivate disables Refresh and Stop and forgets the page.
 * The history outlives both.
 */
#include "shell/urlpage/URLFeature.h"

#include "platform/os/Text.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"
#include "shell/urlpage/HtmlURLPage.h"

namespace kez {

FeatureEntry URLFeature::activate()
{
    MainWindowBars* bars = mainWindowBars();
    // Checked before anything changes, so this failure leaves the commands as they were.
    if (!bars)
        return FeatureEntry::Failed;
    bars->enableCommand(kUpCommand, TRUE);
    bars->enableCommand(kBackCommand, FALSE);
    bars->enableCommand(kBackExitCommand, FALSE);
    bars->enableCommand(kBrowserRefreshCommand, TRUE);
    bars->enableCommand(kBrowserStopCommand, TRUE);
    resetTitleBar();
    page_ = createMainPage();
    if (page_)
        page_->showSource(this);
    if (CWnd* main = bars->mainWindow(); main && main->m_hWnd)
        main->RedrawWindow();
    return FeatureEntry::Shown;
}

void URLFeature::deactivate()
{
    if (MainWindowBars* bars = mainWindowBars()) {
        bars->enableCommand(kBrowserRefreshCommand, FALSE);
        bars->enableCommand(kBrowserStopCommand, FALSE);
    }
    page_ = nullptr;
}

bool URLFeature::canLeave() { return !page_ || page_->canLeave(); }

std::string URLFeature::back()
{
    // With {a, b}, b goes and a is answered; with {a}, nothing goes and a is answered again.
    if (history_.size() > 1)
        history_.pop_back();
    return history_.empty() ? std::string() : history_.back();
}

void URLFeature::pushUrl(const std::string& url)
{
    if (!history_.empty() && platform::equalsIgnoreCase(history_.back(), url))
        return;
    history_.push_back(url);
}

HtmlURLPage* LocalHTMLFeature::createMainPage()
{
    // The cast gives null for a page of another type; activate then skips showSource.
    return dynamic_cast<HtmlURLPage*>(showPage(kLocalHtmlPageType));
}

}  // namespace kez
