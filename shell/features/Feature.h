#pragma once
// A feature: one of the top-level ways of working in the program (Home, descriptions and
// repair, maintenance, estimating, ...). Exactly one is current; it shows its pages in the
// panes of the main window and sees every command of the active pane's page before the page
// does. The application owns two lists of features and a history of feature types that decides
// which one is current.
//
// This is the part of the feature base that the application object, its start-up and its
// command route use; the feature classes themselves derive from it.

#include <string>

#include "platform/framework/CmdTarget.h"

namespace kez {

enum FeatureType {
    kNoCarFeatureType = 0,
    kHomeFeature = 1,
    kDescriptionsFeature = 2,
    kWhatsNewFeature = 3,
    kEstimateFeature = 4,
    kMaintenanceFeature = 5,
    kWorksheetFeature = 6,
    kTechHelpFeature = 7,
    kPartnerFeature = 9,
    kAftermarketFeature = 10,
    kOnlineFeature = 11,
    kLocalHtmlFeature = 12,
};

class Feature : public CCmdTarget {
public:
    Feature(int type, UINT nameId, bool returnsToPrevious = false)
        : type_(type), nameId_(nameId), returnsToPrevious_(returnsToPrevious)
    {
    }

    // Whether the main window's title bar shows while the feature is current.
    virtual bool showsTitleBar() { return true; }
    // 0 when the feature now shows its page, 1 when it failed.
    virtual int activate() { return 1; }
    virtual bool canEnter() { return true; }
    virtual bool canLeave() { return true; }
    // Lets go of what the feature shows.
    virtual void deactivate() {}
    // Forgets everything tied to the previous vehicle.
    virtual void vehicleChanged() {}
    // The name string up to its first newline; empty when the string does not exist.
    virtual std::string title();
    virtual int type() const { return type_; }
    virtual UINT nameId() const { return nameId_; }
    virtual bool returnsToPrevious() const { return returnsToPrevious_; }
    // Gives the keyboard focus to what the feature shows (Alt+L).
    virtual void focusPage() {}
    // Whether the vehicle's main data base must open when the vehicle changes.
    virtual bool needsDb() { return false; }

private:
    int type_;
    UINT nameId_;
    bool returnsToPrevious_;
};

}  // namespace kez
