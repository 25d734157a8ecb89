// Commands of the main window's menu, accelerators and tool bar in Kez's resource libraries,
// read by the resource compiler and by the classes that take or send them.

// ID_VEHICLE_CHANGED, which the estimates send too.
#include "resources/estimates/EstimatesResources.h"

// File
#define ID_PRINT_SETUP              32743
#define ID_FAX_COVER_SHEET          32929
#define ID_PANEL_DISPLAY_OPTIONS    5998
#define ID_ONLINE_SETUP             5996
#define ID_FOLDERS                  32920
#define ID_INFORMATION_ACCESS       32924
#define ID_ISP_SETUP                40001

// Vehicle
#define ID_NEW_VEHICLE              32700
#define ID_PREVIOUS_VEHICLES        32701
#define ID_VEHICLE_COVERAGE         32921
#define ID_CHOOSE_DATABASE          32818

// Go, and the pages' own tool-bar commands
#define ID_GO_HOME                  354
#define ID_GO_BACK                  352
// Go > Back and Alt+Left: the current feature's own Back where it has one (along the links
// followed, else up the steps taken); on Home it does nothing.
#define ID_GO_BACK_ANY              373
#define ID_FEATURE_MENU             367
#define ID_ARTICLES                 350
#define ID_ATOZ_INDEX               32927
// The current feature's navigation: Up the steps it took, Back along the links followed, and
// Back to where the links started.
#define ID_NAV_UP                   363
#define ID_NAV_BACK                 353
#define ID_NAV_BACK_EXIT            362
// Back asked for by another sender, passed on as ID_NAV_BACK. ID_HTML_STOP has the same number
// but goes to an HTML control's own window, which is on no command route.
#define ID_NAV_BACK_RELAYED         372
// An address page's browser: load the page again, stop loading.
#define ID_PAGE_REFRESH             369
#define ID_PAGE_STOP                370

// View
#define ID_TILE_PANES               32725
#define ID_MAXIMIZE_FIRST_PANE      32726
#define ID_MAXIMIZE_SECOND_PANE     32727
#define ID_PLACE_ANNOTATION         236
#define ID_ANNOTATION_NAVIGATOR     32928
#define ID_CHOOSE_FONT              32770
#define ID_IMAGE_SETTINGS           32732
#define ID_CONVERSION_CALCULATOR    32738
#define ID_WHERE_AM_I               1212
#define ID_DATA_LOCATIONS           32815

// Help
#define ID_HELP_CONTENTS            32760
#define ID_HELP_SEARCH              32761
#define ID_HELP_ON_PAGE             32767
#define ID_SHOP_OPERATIONS_HELP     343
#define ID_TECHNICIAN_HELP          344
#define ID_TECHNICIAN_REFERENCE     32739
#define ID_USING_HELP               32766
#define ID_WHATS_NEW                32768
#define ID_TRAINING_CERTIFICATION   32736
#define ID_TELE_TRAINING            32737
#define ID_LABOR_CHART              32774

// Added to the menu by settings: the memory checkpoints (they do nothing) and the message of the
// day.
#define ID_MEMORY_CHECKPOINT_NEW    32822
#define ID_MEMORY_CHECKPOINT_OLD    32823
#define ID_MESSAGE_OF_THE_DAY       32824

// Sent by the shell to the main window and on to the pages of the panes (and ID_VEHICLE_CHANGED).
#define ID_DB_OPENED                301
#define ID_SAME_VEHICLE             302
#define ID_FRAME_RESIZED            303
#define ID_FONTS_CHANGED            305
#define ID_PANE_SHOWN               306
#define ID_PANE_HIDDEN              307
#define ID_ACTIVATE_FEATURE_AGAIN   351
#define ID_FEATURE_LEAVING          360
#define ID_VIEW_RESIZED             32923

// The framework's own commands; the C++ side takes them from platform/framework/WinApp.h.
#ifdef RC_INVOKED
#define ID_APP_ABOUT                57664
#define ID_APP_EXIT                 57665
#define ID_HELP                     57670
#endif
