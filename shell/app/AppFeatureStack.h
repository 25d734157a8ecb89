#pragma once
// The features of the program and the history of those shown: the main features in their order
// on the Home page, the side features (the worksheet) that go back to the feature before them,
// switching to a feature with its refusals, entering the current one again and going back. The
// commands that show a feature, enter it again or go back to the previous one are taken here.
//
// The history ends with the current feature (Home while it is empty). Entering a main feature
// drops the entries from the end up to and including the last Home, then records the feature;
// a side feature stays on top of the feature it was shown from.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "shell/services/FeatureStack.h"

class CWinApp;

namespace kez {

class AnnotationDialogs;
class MainWindowBars;
class PaneViews;

class AppFeatureStack : public CCmdTarget, public FeatureStack {
public:
    // The stack shows its features through the application's wait cursor, panes, main window
    // and bars; a switch closes the annotation navigator; `forgetVehicle` lets the current
    // vehicle and its data bases go when going back asks for it.
    AppFeatureStack(CWinApp& app, PaneViews& panes, MainWindowBars& bars,
                    AnnotationDialogs& annotations, std::function<void()> forgetVehicle);
    ~AppFeatureStack() override;

    // The main and the side features, made by the program's services.
    void createFeatures();
    const std::vector<std::unique_ptr<Feature>>& mainFeatures() const override
    {
        return mainFeatures_;
    }
    const std::vector<std::unique_ptr<Feature>>& sideFeatures() const { return sideFeatures_; }
    void deleteFeatures() override;

    Feature* currentFeature() const override;
    Feature* featureOfType(int type) const override;
    // The name id of the current feature (0 when there is none), which its menu command bears.
    UINT currentFeatureNameId() const;
    // Whether the current feature is exactly the one shown without a vehicle.
    bool isNoCarFeatureCurrent() const;
    bool isLastVisited(std::int32_t nodeId) const override;
    bool isVisited(std::int32_t nodeId) const override;

    const std::deque<int>& featureHistory() const { return featureHistory_; }
    void pushFeatureHistory(int type) override;
    // The last entry taken off (Home when the history is empty).
    int popFeatureHistory();
    // Only the last entry stays (a new vehicle starts the history again).
    void keepLastFeatureOnly();

    bool showFeature(int type) override;
    // Switches to the feature of the type without the refusal checks.
    void forceShowFeature(int type);
    void activateCurrentFeature() override;
    // Activates the feature when it can be entered; the title bar shows as it asks.
    FeatureEntry enterFeature(Feature& feature);
    FeatureEntry goBackFeature(bool forgetVehicle) override;

protected:
    void OnShowFeature(UINT id);
    void OnUpdateShowFeature(CCmdUI* ui);
    void OnShowEstimate();
    void OnUpdateShowEstimate(CCmdUI* ui);
    void OnShowWorksheet();
    void OnUpdateShowWorksheet(CCmdUI* ui);
    void OnActivateAgain();
    void OnPreviousFeature();
    DECLARE_MESSAGE_MAP()

private:
    void showAndFocus(int type);
    void focusActiveView();
    void sendToMain(UINT command);

    CWinApp& app_;
    PaneViews& panes_;
    MainWindowBars& bars_;
    AnnotationDialogs& annotations_;
    std::function<void()> forgetVehicle_;
    std::vector<std::unique_ptr<Feature>> mainFeatures_;
    std::vector<std::unique_ptr<Feature>> sideFeatures_;
    std::deque<int> featureHistory_;
    bool activating_ = false;
};

}  // namespace kez
