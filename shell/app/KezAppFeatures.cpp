// The feature history as start-up, the command route and the data locations use it: the
// current feature, entering it, and going back.

#include "data/CurrentVehicle.h"
#include "data/KezDbConnection.h"
#include "shell/app/KezApp.h"
#include "shell/features/Feature.h"
#include "shell/frame/MainFrame.h"

namespace kez {

Feature* KezApp::featureOfType(int type) const
{
    for (const auto* list : {&mainFeatures_, &sideFeatures_})
        for (const auto& feature : *list)
            if (feature->type() == type)
                return feature.get();
    return nullptr;
}

Feature* KezApp::currentFeature() const
{
    return featureOfType(featureHistory_.empty() ? kHomeFeature : featureHistory_.back());
}

void KezApp::pushFeatureHistory(int type) { featureHistory_.push_back(type); }

int KezApp::popFeatureHistory()
{
    if (featureHistory_.empty())
        return kHomeFeature;
    int type = featureHistory_.back();
    featureHistory_.pop_back();
    return type;
}

UINT KezApp::currentFeatureNameId() const
{
    Feature* feature = currentFeature();
    return feature ? feature->nameId() : 0;
}

int KezApp::enterFeature(Feature& feature)
{
    if (!feature.canEnter())
        return 1;
    int result = feature.activate();
    if (result != 1)
        if (CMainFrame* frame = mainFrame())
            frame->showTitleBar(feature.showsTitleBar());
    return result;
}

void KezApp::activateCurrentFeature()
{
    Feature* feature = currentFeature();
    if (!feature)
        return;
    int type = feature->type();
    bool inMain = false;
    for (const auto& f : mainFeatures_)
        inMain = inMain || f.get() == feature;
    feature->deactivate();
    if (!inMain) {
        if (enterFeature(*feature) == 1 && m_pMainWnd)
            m_pMainWnd->SendMessage(WM_COMMAND, kPreviousFeatureCommand);
        return;
    }
    if (enterFeature(*feature) == 1) {
        if (type == kAftermarketFeature) {
            feature->vehicleChanged();
            if (m_pMainWnd)
                m_pMainWnd->SendMessage(WM_COMMAND, kHomeCommand);
        } else {
            enterFeature(*feature);
        }
        return;
    }
    // From the end of the history up to and including the last Home entry, then this type.
    while (!featureHistory_.empty()) {
        int last = featureHistory_.back();
        featureHistory_.pop_back();
        if (last == kHomeFeature)
            break;
    }
    featureHistory_.push_back(type);
}

void KezApp::goBackFeature(bool forgetVehicle)
{
    while (m_nWaitCursorCount > 0)
        DoWaitCursor(-1);
    if (forgetVehicle) {
        if (dbArray_)
            dbArray_->removeAll();
        currentCarId_ = 0;
        onlineCarId_ = 0;
        if (CMainFrame* frame = mainFrame())
            for (int pane = 1; pane <= 4; ++pane)
                frame->setStatusText(nullptr, pane);
        if (currentVehicle_)
            currentVehicle_->clearCar();
    }
    Feature* current = currentFeature();
    if ((!current || current->type() != kWorksheetFeature) && !featureHistory_.empty())
        featureHistory_.pop_back();
    current = currentFeature();
    if (current && current->type() != kWorksheetFeature)
        enterFeature(*current);
}

void KezApp::deleteFeatures()
{
    mainFeatures_.clear();
    sideFeatures_.clear();
}

}  // namespace kez
