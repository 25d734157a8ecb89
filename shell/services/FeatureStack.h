#pragma once
// The feature stack as pages, controls and dialogs see it: which feature is current, what it
// has visited, the main features in their order on the Home page, and the moves between them
// (showing a feature, its history, going back, entering the current one again, and the features'
// end when the main window closes).

#include <cstdint>
#include <memory>
#include <vector>

#include "data/DataHost.h"

namespace kez {

class Feature;

class FeatureStack {
public:
    virtual ~FeatureStack() = default;
    // Null before the first feature is shown.
    virtual Feature* currentFeature() const = 0;
    // Whether the current feature has visited the node, or visited it last.
    virtual bool isVisited(std::int32_t nodeId) const = 0;
    virtual bool isLastVisited(std::int32_t nodeId) const = 0;
    virtual const std::vector<std::unique_ptr<Feature>>& mainFeatures() const = 0;
    // Remembers a feature of the type as the one to go back to.
    virtual void pushFeatureHistory(int type) = 0;
    // True when the feature of the type became current (false: refused, or already current).
    virtual bool showFeature(int type) = 0;
    // The main or side feature of the type (null when the program has none).
    virtual Feature* featureOfType(int type) const = 0;
    // Back to the previous feature; with `forgetVehicle` the vehicle and its data bases go too.
    // The result of entering it, or WorksheetStays while the worksheet is current.
    virtual FeatureEntry goBackFeature(bool forgetVehicle) = 0;
    // Enters the current feature again (after its history changed).
    virtual void activateCurrentFeature() = 0;
    // The features go; the main window is closing.
    virtual void deleteFeatures() = 0;
};

}  // namespace kez
