/*
 * Runs a feature that shows web pages: activation sets the browser commands, then creates the page
 * and lets it show the feature's source. Leaving is the page's decision while there is one. The
 * history's last entry is the current address.
 */
#include "shell/features/URLFeature.h"

#include "platform/os/Text.h"
#include "shell/app/KezApp.h"
#include "shell/urlpage/HtmlURLPage.h"

namespace kez {

FeatureEntry URLFeature::activate()
{
    KezApp* app = KezApp::instance();
    if (!app)
        return FeatureEntry::Failed;
    app->enableCommand(kUpCommand, TRUE);
    app->enableCommand(kBackCommand, FALSE);
    app->enableCommand(kBackExitCommand, FALSE);
    app->enableCommand(kBrowserRefreshCommand, TRUE);
    app->enableCommand(kBrowserStopCommand, TRUE);
    resetTitleBar();
    page_ = createMainPage();
    if (page_)
        page_->showSource(this);
    if (CWnd* main = app->mainWindow(); main && main->m_hWnd)
        main->RedrawWindow();
    return FeatureEntry::Shown;
}

void URLFeature::deactivate()
{
    if (KezApp* app = KezApp::instance()) {
        app->enableCommand(kBrowserRefreshCommand, FALSE);
        app->enableCommand(kBrowserStopCommand, FALSE);
    }
    // Only the pointer is dropped; the history stays for the next activation.
    page_ = nullptr;
}

bool URLFeature::canLeave() { return !page_ || page_->canLeave(); }

// Drops the current address and returns the one before: A, B gives A. The last remaining address
// is never dropped, so another call gives A again.
std::string URLFeature::back()
{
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
    return dynamic_cast<HtmlURLPage*>(showPage(kLocalHtmlPageType));
}

}  // namespace kez
