/*
 * Gives the resource ids of commands kez names in two enums, split by who handles them: the main
 * window or the application's last link in the command route. Both enums are unscoped with UINT
 * underneath, so a value passes as a command id without a cast, and every name lands directly in
 * namespace kez and must be unique across both.
 */
#pragma once
// Command ids that parts of the program send or post to the main window, or to every window.

#include "platform/os/WinTypes.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/LinkWindowResources.h"
#include "resources/kez/PagePrintingResources.h"
#include "resources/kez/ShellToolResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

// Commands the shell sends or posts to the main window.
enum ShellCommand : UINT {
    // Values come from the resource headers, so menus and code share one number; change an id
    // there, not here.
    kVehicleChangedCommand = ID_VEHICLE_CHANGED,
    kShowFeaturePageCommand = ID_DB_OPENED,
    kSameVehicleCommand = ID_SAME_VEHICLE,
    kFrameResizedCommand = ID_FRAME_RESIZED,
    kFontsChangedCommand = ID_FONTS_CHANGED,
    kPaneShownCommand = ID_PANE_SHOWN,
    kPaneHiddenCommand = ID_PANE_HIDDEN,
    kActivateFeatureAgainCommand = ID_ACTIVATE_FEATURE_AGAIN,
    // Differs from kGoBackCommand below, which carries ID_GO_BACK_ANY; the two are separate ids
    // and not interchangeable.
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
    // This and the next id belong to the main window; the similarly named
    // kPlaceAnnotationDoneCommand and kPlaceAnnotationEndCommand are other ids, handled by the
    // application.
    kPlaceAnnotationCommand = ID_PLACE_ANNOTATION,
    kCloseAnnotationPlaceCommand = ID_ANNOTATION_PLACING_ENDED,
};

// Commands of the whole application rather than of a feature or a page, taken by the last link
// of the command route (AppCommandHandler).
enum AppCommand : UINT {
    // The constant's name and the id's name differ here, so search for both when tracing this
    // command.
    kPlaceAnnotationDoneCommand = ID_START_PLACING_ANNOTATION,
    kPlaceAnnotationEndCommand = ID_END_PLACING_ANNOTATION,
    kShopOperationsHelpCommand = ID_SHOP_OPERATIONS_HELP,
    kTechnicianHelpCommand = ID_TECHNICIAN_HELP,
    kBackRelayedCommand = ID_NAV_BACK_RELAYED,
    kGoBackCommand = ID_GO_BACK_ANY,
    kLinkWindowCommand = ID_LINKS_SHOW_FROM_MENU,
    kCustomerFieldsCommand = ID_TOGGLE_CUSTOMER_FIELDS,
    kWhereAmICommand = ID_WHERE_AM_I,
    kPanelOptionsAppliedCommand = ID_PANEL_OPTIONS_APPLIED,
    kPanelOptionsCommand = ID_PANEL_DISPLAY_OPTIONS,
    kOnlineSetupCommand = ID_ONLINE_SETUP,
    kAftermarketPartsCommand = ID_AFTERMARKET_SEARCH,
    kIspCommand = ID_ISP_SETUP,
    kImageSettingsCommand = ID_IMAGE_SETTINGS,
    kTrainingCertificationCommand = ID_TRAINING_CERTIFICATION,
    kTeleTrainingCommand = ID_TELE_TRAINING,
    // Separate from kTechnicianHelpCommand, so a handler meant for both must list both.
    kTechnicianHelpMenuCommand = ID_TECHNICIAN_REFERENCE,
    // The one command here whose id has the IDS_ prefix; the same number serves as the command id.
    kPrintCommand = IDS_PRINT_PAGE,
    kPrintSetupCommand = ID_PRINT_SETUP,
    kHelpContentsCommand = ID_HELP_CONTENTS,
    kHelpSearchCommand = ID_HELP_SEARCH,
    kTipsCommand = ID_SHOW_TIPS,
    kUsingHelpCommand = ID_USING_HELP,
    kContextHelpCommand = ID_HELP_ON_PAGE,
    kWhatsNewCommand = ID_WHATS_NEW,
    kChartCommand = ID_LABOR_CHART,
    kDeviceListCommand = ID_DATA_LOCATIONS,
    kMemoryCheckpointNewCommand = ID_MEMORY_CHECKPOINT_NEW,
    kMemoryCheckpointOldCommand = ID_MEMORY_CHECKPOINT_OLD,
    kMessageOfTheDayCommand = ID_MESSAGE_OF_THE_DAY,
    kFoldersCommand = ID_FOLDERS,
    kCoverageCommand = ID_VEHICLE_COVERAGE,
    kInformationAccessCommand = ID_INFORMATION_ACCESS,
    kAtoZCommand = ID_ATOZ_INDEX,
    kAnnotationNavigatorCommand = ID_ANNOTATION_NAVIGATOR,
    kFaxCommand = ID_FAX_COVER_SHEET,
};

}  // namespace kez
