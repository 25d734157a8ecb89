#pragma once
// Command ids that parts of the program send or post to the main window, or to every window.

#include "platform/os/WinTypes.h"

namespace kez {

// Commands the shell sends or posts to the main window.
enum ShellCommand : UINT {
    kVehicleChangedCommand = 300,
    kShowFeaturePageCommand = 301,
    kSameVehicleCommand = 302,
    kFrameResizedCommand = 303,
    kFontsChangedCommand = 305,
    kPaneShownCommand = 306,
    kPaneHiddenCommand = 307,
    kActivateFeatureAgainCommand = 351,
    kPreviousFeatureCommand = 352,
    kHomeCommand = 354,
    kFeatureLeavingCommand = 360,
    kFeatureMenuCommand = 367,
    kTilePanesCommand = 32725,
    kMaximizeFirstPaneCommand = 32726,
    kMaximizeSecondPaneCommand = 32727,
    kNewVehicleCommand = 32700,
    kPreviousVehicleCommand = 32701,
    kChooseFontCommand = 32770,
    kChooseDatabaseCommand = 32818,
    kViewResizedCommand = 32923,
    kPlaceAnnotationCommand = 236,
    kCloseAnnotationPlaceCommand = 235,
};

}  // namespace kez
