/*
 * Gives features their common behaviour: a title read from a string resource, pages obtained from
 * the page factory, and the back and up commands turned into commands for the main window. The
 * rest is a map from feature type to maker function, filled by registerFeature and read by
 * makeRegisteredFeature when a feature is wanted.
 */
#include "shell/features/Feature.h"

#include <map>

#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureResources.h"
#include "shell/features/GuiView.h"
#include "shell/features/Page.h"
#include "shell/features/PageFactory.h"
#include "shell/features/PagePlacement.h"
#include "shell/owncontrols/FeatureTitle.h"
#include "shell/services/AppServices.h"
#include "shell/services/MainWindowBars.h"

namespace kez {

namespace {

// The map is a local static, so it exists at the first call even when a registration runs during
// the static initialisation of another source file.
std::map<int, FeatureMaker>& registeredFeatures()
{
    static std::map<int, FeatureMaker> makers;
    return makers;
}

}  // namespace

BEGIN_MESSAGE_MAP(Feature, CCmdTarget)
    ON_COMMAND_EX(kFeatureLeavingCommand, OnFeatureLeaving)
    ON_COMMAND(kBackCommand, OnBack)
    ON_COMMAND(kUpCommand, OnBack)
    ON_UPDATE_COMMAND_UI(kBackCommand, OnUpdateBack)
END_MESSAGE_MAP()

Feature::Feature(int type, UINT nameId, bool returnsToPrevious)
    : type_(type), nameId_(nameId), returnsToPrevious_(returnsToPrevious)
{
    menu_.CreatePopupMenu();
}

Feature::~Feature() = default;

std::string Feature::title()
{
    std::string text = fw::loadResourceString(nameId());
    size_t newline = text.find('\n');
    return newline == std::string::npos ? text : text.substr(0, newline);
}

GuiControl* Feature::titleControl() { return makeFeatureTitle(title(), static_cast<int>(nameId())); }

Page* Feature::createPage(GuiView* view, int pageType)
{
    return PageFactory::instance().createPage(this, view, pageType);
}

Page* Feature::showPage(int pageType) { return placePage(*this, pageType); }

void Feature::resetTitleBar()
{
    MainWindowBars* bars = mainWindowBars();
    if (!bars)
        return;
    bars->setTitleCaption("");
    bars->setTitleLine(0, "");
    bars->setTitleLine(1, "");
    bars->setTitleBitmap("");
    bars->setTitleCaption(fw::loadResourceString(IDS_HOME).c_str());
}

BOOL Feature::OnFeatureLeaving(UINT)
{
    deactivate();
    // FALSE tells the ON_COMMAND_EX routing that the command is not used up, so it goes on to
    // further handlers.
    return FALSE;
}

void Feature::OnBack()
{
    // Posted, not sent, so this handler returns before the main window acts on the command.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, returnsToPrevious() ? kPreviousFeatureCommand : kHomeCommand);
}

void Feature::OnUpdateBack(CCmdUI* ui) { ui->Enable(TRUE); }

void registerFeature(int type, FeatureMaker maker) { registeredFeatures()[type] = std::move(maker); }

void clearRegisteredFeatures() { registeredFeatures().clear(); }

std::unique_ptr<Feature> makeRegisteredFeature(int type)
{
    auto it = registeredFeatures().find(type);
    // An empty maker counts as unregistered, because calling an empty std::function would throw.
    return it == registeredFeatures().end() || !it->second ? nullptr : it->second();
}

}  // namespace kez
