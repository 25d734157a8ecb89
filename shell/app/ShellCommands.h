#pragma once
// Command ids that parts of the program send or post to the main window, or to every window.

#include "platform/os/WinTypes.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/AnnotationResources.h"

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
    kPreviousFeatureCommand = ID_GO_BACK,
    kHomeCommand = ID_GO_HOME,
    kFeatureLeavingCommand = 360,
    kFeatureMenuCommand = ID_FEATURE_MENU,
    kTilePanesCommand = ID_TILE_PANES,
    kMaximizeFirstPaneCommand = ID_MAXIMIZE_FIRST_PANE,
    kMaximizeSecondPaneCommand = ID_MAXIMIZE_SECOND_PANE,
    kNewVehicleCommand = ID_NEW_VEHICLE,
    kPreviousVehicleCommand = ID_PREVIOUS_VEHICLES,
    kChooseFontCommand = ID_CHOOSE_FONT,
    kChooseDatabaseCommand = ID_CHOOSE_DATABASE,
    kViewResizedCommand = 32923,
    kPlaceAnnotationCommand = ID_PLACE_ANNOTATION,
    kCloseAnnotationPlaceCommand = ID_ANNOTATION_PLACING_ENDED,
};

}  // namespace kez
