/*
 * Keeps the application's features and a history of their types, and switches between them. The
 * newest entry of the history names the current feature and an empty history means Home; no
 * separate pointer has to be kept in step. A command goes through showFeature, which checks that
 * the switch is allowed, then forceShowFeature, which records the type and clears the panes, then
 * activateCurrentFeature, which enters the feature and tidies the history. A main feature shortens
 * the history when entered, while a side feature stays on top of it, so that going back finds the
 * one below.
 */
#include "shell/app/AppFeatureStack.h"

#include <typeinfo>

#include "estimates/EstimateService.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/FeatureCommands.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/AppCommandHandler.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/frame/MainFrame.h"
#include "shell/ownfeatures/NoCarFeature.h"
#include "shell/services/AnnotationDialogs.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/PaneViews.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// A shop-management program that named the vehicle waits for the estimate.
bool handOverInConversation()
{
    const auto& handOver = estimateServiceState();
    return handOver.handOverOpen && handOver.vehicleGiven;
}

// Compares addresses, not types: it tells which of the two lists owns the feature.
bool holds(const std::vector<std::unique_ptr<Feature>>& list, const Feature* feature)
{
    for (const auto& f : list)
        if (f.get() == feature)
            return true;
    return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(AppFeatureStack, CCmdTarget)
    ON_COMMAND_RANGE(ID_FEATURE_DESCRIPTIONS, ID_FEATURE_MAINTENANCE, OnShowFeature)
    ON_COMMAND_RANGE(ID_FEATURE_PARTNER, ID_FEATURE_ONLINE, OnShowFeature)
    ON_COMMAND_RANGE(kHomeCommand, kHomeCommand, OnShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FEATURE_DESCRIPTIONS, ID_FEATURE_MAINTENANCE, OnUpdateShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FEATURE_AFTERMARKET, ID_FEATURE_ONLINE, OnUpdateShowFeature)
    ON_UPDATE_COMMAND_UI_RANGE(kHomeCommand, kHomeCommand, OnUpdateShowFeature)
    ON_COMMAND(ID_FEATURE_ESTIMATING, OnShowEstimate)
    ON_UPDATE_COMMAND_UI(ID_FEATURE_ESTIMATING, OnUpdateShowEstimate)
    ON_COMMAND(ID_FEATURE_WORKSHEET, OnShowWorksheet)
    ON_UPDATE_COMMAND_UI(ID_FEATURE_WORKSHEET, OnUpdateShowWorksheet)
    ON_COMMAND(kActivateFeatureAgainCommand, OnActivateAgain)
    ON_COMMAND(kPreviousFeatureCommand, OnPreviousFeature)
END_MESSAGE_MAP()

AppFeatureStack::AppFeatureStack(CWinApp& app, PaneViews& panes, MainWindowBars& bars,
                                 AnnotationDialogs& annotations,
                                 std::function<void()> forgetVehicle)
    : app_(app), panes_(panes), bars_(bars), annotations_(annotations),
      forgetVehicle_(std::move(forgetVehicle))
{
}

AppFeatureStack::~AppFeatureStack() = default;

// --- The features -------------------------------------------------------------------------

void AppFeatureStack::createFeatures()
{
    // Each list is filled by its own service; an unset service leaves that list without additions.
    auto& services = shellServices();
    if (services.createFeatures)
        services.createFeatures(mainFeatures_);
    if (services.createSideFeatures)
        services.createSideFeatures(sideFeatures_);
}

void AppFeatureStack::deleteFeatures()
{
    // The history keeps its types, but with both lists empty no feature is found for them, so
    // currentFeature returns null from here on.
    mainFeatures_.clear();
    sideFeatures_.clear();
}

// The main list is searched before the side list, and the first feature of the type is returned.
// The lists own the features, so the pointer is valid until deleteFeatures.
Feature* AppFeatureStack::featureOfType(int type) const
{
    for (const auto* list : {&mainFeatures_, &sideFeatures_})
        for (const auto& feature : *list)
            if (feature->type() == type)
                return feature.get();
    return nullptr;
}

Feature* AppFeatureStack::currentFeature() const
{
    // This can be null even with a history, when no feature of the recorded type was created.
    return featureOfType(featureHistory_.empty() ? kHomeFeature : featureHistory_.back());
}

UINT AppFeatureStack::currentFeatureNameId() const
{
    Feature* feature = currentFeature();
    return feature ? feature->nameId() : 0;
}

bool AppFeatureStack::isNoCarFeatureCurrent() const
{
    Feature* feature = currentFeature();
    // The exact class is compared, so a class derived from NoCarFeature does not count.
    return feature && typeid(*feature) == typeid(NoCarFeature);
}

bool AppFeatureStack::isLastVisited(std::int32_t nodeId) const
{
    Feature* feature = currentFeature();
    return feature && feature->isLastVisited(nodeId);
}

bool AppFeatureStack::isVisited(std::int32_t nodeId) const
{
    Feature* feature = currentFeature();
    return feature && feature->isVisited(nodeId);
}

// --- The history ----------------------------------------------------------------------------

void AppFeatureStack::pushFeatureHistory(int type) { featureHistory_.push_back(type); }

int AppFeatureStack::popFeatureHistory()
{
    // Home is also what currentFeature assumes for an empty history, so the two agree and pop_back
    // is not called on an empty list.
    if (featureHistory_.empty())
        return kHomeFeature;
    int type = featureHistory_.back();
    featureHistory_.pop_back();
    return type;
}

// Drops the oldest entries until one is left: Home, Descriptions, Estimate becomes Estimate alone.
// The current feature does not change, and an empty history stays empty.
void AppFeatureStack::keepLastFeatureOnly()
{
    while (featureHistory_.size() > 1)
        featureHistory_.pop_front();
}

// --- Switching ------------------------------------------------------------------------------

FeatureEntry AppFeatureStack::enterFeature(Feature& feature)
{
    // Permission is asked before activate runs. The title bar is adjusted only after an entry that
    // did not fail, so a failed one leaves it as it was.
    if (!feature.canEnter())
        return FeatureEntry::Failed;
    FeatureEntry result = feature.activate();
    if (result != FeatureEntry::Failed)
        if (CMainFrame* frame = bars_.mainFrame())
            frame->showTitleBar(feature.showsTitleBar());
    return result;
}

bool AppFeatureStack::showFeature(int type)
{
    // Without a current feature there is nothing to leave or compare, and the switch is made
    // without any of these checks.
    if (Feature* current = currentFeature()) {
        if (current->type() == type)
            return false;
        // The worksheet of a hand-over in progress is not kept in the history.
        if (handOverInConversation() && current->type() == kWorksheetFeature)
            popFeatureHistory();
        if (!current->canLeave())
            return false;
        // The target is checked before forceShowFeature touches the history or the panes, so a
        // target that cannot be entered leaves the screen alone.
        Feature* next = featureOfType(type);
        if (!next || !next->canEnter())
            return false;
    }
    forceShowFeature(type);
    return true;
}

void AppFeatureStack::forceShowFeature(int type)
{
    // Recorded first, because activateCurrentFeature finds the feature to enter at the end of the
    // history.
    pushFeatureHistory(type);
    app_.DoWaitCursor(1);
    // Sent while the splitters still exist, and handled before the next line removes them.
    sendToMain(kFeatureLeavingCommand);
    panes_.removeSplitters();
    // The window is destroyed before the pointer to it is forgotten. The pointer is dropped even
    // when there was no window left to destroy.
    if (CWnd* navigator = annotations_.annotationNavigator(); navigator && navigator->m_hWnd)
        navigator->DestroyWindow();
    annotations_.forgetAnnotationNavigator();
    bool aftermarket = type == kAftermarketFeature;
    // The two commands exclude each other: the aftermarket feature has the parts command and not
    // the A to Z one, other features the reverse.
    bars_.enableCommand(kAtoZCommand, !aftermarket);
    bars_.enableCommand(AppCommand::kAftermarketPartsCommand, aftermarket);
    activateCurrentFeature();
    app_.DoWaitCursor(-1);
}

void AppFeatureStack::activateCurrentFeature()
{
    Feature* feature = currentFeature();
    if (!feature)
        return;
    int type = feature->type();
    if (holds(mainFeatures_, feature)) {
        // Deactivated before it is entered, so a feature used earlier does not carry on from its
        // former active state.
        feature->deactivate();
        if (enterFeature(*feature) == FeatureEntry::Failed) {
            // A failed aftermarket entry ends at Home instead of being tried again; showFeature
            // comes back into this function with Home as the current feature.
            if (type == kAftermarketFeature) {
                feature->vehicleChanged();
                showFeature(kHomeFeature);
            } else if (currentFeature() == feature) {
                // Once more; unless the failed entry already went back to the previous
                // feature, which its own message explained and which going back entered.
                enterFeature(*feature);
            }
            return;
        }
        // Removes entries back to and including the latest Home, or all of them if there is none,
        // then puts the entered feature on top. With Maintenance as a main feature, Descriptions,
        // Home, Maintenance becomes Descriptions, Maintenance.
        while (!featureHistory_.empty()) {
            int last = featureHistory_.back();
            featureHistory_.pop_back();
            if (last == kHomeFeature)
                break;
        }
        featureHistory_.push_back(type);
    } else if (holds(sideFeatures_, feature)) {
        // A side feature leaves the history untouched, so the one it was opened from is still
        // below it. If entry fails, the command sent here pops the side feature and activates that
        // one again.
        feature->deactivate();
        if (enterFeature(*feature) == FeatureEntry::Failed)
            sendToMain(kPreviousFeatureCommand);
    }
}

FeatureEntry AppFeatureStack::goBackFeature(bool forgetVehicle)
{
    // Brings the wait cursor count down to zero, however many waits are open, so the user gets the
    // normal cursor back.
    while (app_.m_nWaitCursorCount > 0)
        app_.DoWaitCursor(-1);
    // The vehicle is forgotten before the earlier feature is looked up and entered. The callback
    // may be empty, hence the second test.
    if (forgetVehicle && forgetVehicle_)
        forgetVehicle_();
    Feature* current = currentFeature();
    // A current worksheet is not popped; it stays and is reported as such below. The same result
    // is given, without entering it, when the pop uncovers a worksheet.
    if ((!current || current->type() != kWorksheetFeature) && !featureHistory_.empty())
        featureHistory_.pop_back();
    current = currentFeature();
    if (current && current->type() == kWorksheetFeature)
        return FeatureEntry::WorksheetStays;
    return current ? enterFeature(*current) : FeatureEntry::Failed;
}

// --- Commands -------------------------------------------------------------------------------

void AppFeatureStack::sendToMain(UINT command)
{
    // SendMessage waits for the handler, so the steps in forceShowFeature keep their order.
    if (CWnd* main = bars_.mainWindow(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

void AppFeatureStack::focusActiveView()
{
    if (GuiView* view = panes_.activeView(); view && view->m_hWnd)
        view->SetFocus();
}

void AppFeatureStack::showAndFocus(int type)
{
    // The focus goes to the active view even when showFeature refuses, so it does not stay on the
    // control that was clicked.
    showFeature(type);
    focusActiveView();
}

// Translates command ids into feature types, which are separate numbers; an id in the mapped
// ranges without a case here is ignored.
void AppFeatureStack::OnShowFeature(UINT id)
{
    switch (id) {
    case ID_FEATURE_DESCRIPTIONS: showAndFocus(kDescriptionsFeature); break;
    case ID_FEATURE_MAINTENANCE: showAndFocus(kMaintenanceFeature); break;
    case ID_FEATURE_PARTNER: showAndFocus(kPartnerFeature); break;
    case ID_FEATURE_AFTERMARKET: showAndFocus(kAftermarketFeature); break;
    case ID_FEATURE_ONLINE: showAndFocus(kOnlineFeature); break;
    case kHomeCommand: showAndFocus(kHomeFeature); break;
    default: break;
    }
}

void AppFeatureStack::OnUpdateShowFeature(CCmdUI* ui)
{
    // Left enabled in every state; whether the switch is allowed is decided by showFeature when
    // the command arrives.
    ui->Enable(TRUE);
    ui->SetRadio(currentFeatureNameId() == ui->m_nID);
}

void AppFeatureStack::OnShowEstimate() { showAndFocus(kEstimateFeature); }

void AppFeatureStack::OnUpdateShowEstimate(CCmdUI* ui)
{
    ui->Enable(TRUE);
    ui->SetRadio(currentFeatureNameId() == ID_FEATURE_ESTIMATING);
}

void AppFeatureStack::OnShowWorksheet()
{
    if (handOverInConversation()) {
        // The worksheet button ends the hand-over: the waiting program gets the estimate.
        estimateServiceState().endHandOver(0);
        return;
    }
    // With NoEWS at 1 the command does nothing, except that a hand-over in progress has already
    // been dealt with above.
    if (getProfileInt("Options", "NoEWS", 0) == 1)
        return;
    if (showFeature(kWorksheetFeature))
        if (CWnd* main = bars_.mainWindow())
            main->RedrawWindow();
}

void AppFeatureStack::OnUpdateShowWorksheet(CCmdUI* ui)
{
    Feature* worksheet = featureOfType(kWorksheetFeature);
    // Here the item does follow canEnter, and it is ticked only while enabled.
    bool enabled = worksheet && worksheet->canEnter();
    ui->Enable(enabled);
    ui->SetCheck(enabled && currentFeatureNameId() == ID_FEATURE_WORKSHEET);
}

void AppFeatureStack::OnActivateAgain()
{
    // Guards against re-entry: activating a feature may send messages that lead back here, and the
    // nested call then returns at once.
    if (activating_)
        return;
    activating_ = true;
    if (Feature* feature = currentFeature()) {
        // Activates directly, without the canEnter test of enterFeature and without a change to
        // the history.
        feature->activate();
        if (CMainFrame* frame = bars_.mainFrame())
            frame->showTitleBar(feature->showsTitleBar());
    }
    activating_ = false;
}

void AppFeatureStack::OnPreviousFeature()
{
    popFeatureHistory();
    // After the last entry is popped, currentFeature answers Home, which is then activated like
    // any other. The other branch is reached when no feature exists for the type now on top.
    if (currentFeature()) {
        OnActivateAgain();
        focusActiveView();
    } else {
        showFeature(kHomeFeature);
    }
}

}  // namespace kez
