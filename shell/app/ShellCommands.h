#pragma once
// Command ids that parts of the program send or post to the main window, or to every window.

#include "platform/os/WinTypes.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/AnnotationResources.h"

namespace kez {

// Commands the shell sends or posts to the main window.
enum ShellCommand : UINT {
    kVehicleChangedCommand = ID_VEHICLE_CHANGED,
    kShowFeaturePageCommand = ID_DB_OPENED,
    kSameVehicleCommand = ID_SAME_VEHICLE,
    kFrameResizedCommand = ID_FRAME_RESIZED,
    kFontsChangedCommand = ID_FONTS_CHANGED,
    kPaneShownCommand = ID_PANE_SHOWN,
    kPaneHiddenCommand = ID_PANE_HIDDEN,
    kActivateFeatureAgainCommand = ID_ACTIVATE_FEATURE_AGAIN,
    kPreviousFeatureCommand = ID_GO_BACK,
    kHomeCommand = ID_GO_HOME,
    kFeatureLeavingCommand = ID_FEATURE_LEAVING,
    kFeatureMenuCommand = ID_FEATURE_MENU,
    kTilePanesCommand = ID_TILE_PANES,
    kMaximizeFirstPaneCommand = ID_MAXIMIZE_FIRST_PANE,
    kMaximizeSecondPaneCommand = ID_MAXIMIZE_SECOND_PANE,
    kNewVehicleCommand = ID_NEW_VEHICLE,
    kPreviousVehicleCommand = ID_PREVIOUS_VEHICLES,
    kChooseFontCommand = ID_CHOOSE_FONT,
    kChooseDatabaseCommand = ID_CHOOSE_DATABASE,
    kViewResizedCommand = ID_VIEW_RESIZED,
    kPlaceAnnotationCommand = ID_PLACE_ANNOTATION,
    kCloseAnnotationPlaceCommand = ID_ANNOTATION_PLACING_ENDED,
};

}  // namespace kez
