#pragma once
// The last link of the command route: the commands that belong to the whole application rather
// than to a feature or a page (help, printing, options dialogs, annotation placing, data
// locations, folders). Made once at start-up after the main window exists.
//
// The commands of the feature stack and the vehicle (340, 341, 347-349, 351, 352, 354, 300,
// 32700, 32701) are taken earlier on the route by the feature stack's own command target;
// handlers whose work lives in parts built elsewhere reach it through AppCommandSeams.

#include <string>

#include "platform/framework/CmdTarget.h"
#include "resources/kez/AftermarketResources.h"
#include "resources/kez/LinkWindowResources.h"
#include "resources/kez/PagePrintingResources.h"
#include "resources/kez/ShellToolResources.h"
#include "resources/kez/MainMenuCommands.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/PartsLaborResources.h"
#include "resources/kez/WorksheetResources.h"

namespace kez {

class GuiView;
class Page;

enum AppCommand : UINT {
    kPlaceAnnotationDoneCommand = ID_START_PLACING_ANNOTATION,
    kPlaceAnnotationEndCommand = ID_END_PLACING_ANNOTATION,
    kShopOperationsHelpCommand = ID_SHOP_OPERATIONS_HELP,
    kTechnicianHelpCommand = ID_TECHNICIAN_HELP,
    kBackRelayedCommand = ID_NAV_BACK_RELAYED,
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
    kTechnicianHelpMenuCommand = ID_TECHNICIAN_REFERENCE,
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

class AppCommandHandler : public CCmdTarget {
public:
    // Reads "Options"/"AnnotationNavigation": 0 removes the annotation navigator from the menu.
    AppCommandHandler();
    ~AppCommandHandler() override;

    void showStartupTip();
    bool annotationNavigation() const { return annotationNavigation_; }

    // The page a print or an annotation acts on: with the splitters, the first pane's page, but
    // the second pane's when the first has none, when the first is of type 3 or when the second
    // pane is maximized; otherwise the current view's page.
    static Page* printPage();

protected:
    void OnShowTips();
    void OnHelpFile(UINT id);
    void OnTrainingFile(UINT id);
    void OnContextHelp();
    void OnHelpContents();
    void OnHelpSearch();
    void OnUsingHelp();
    void OnWhatsNew();
    void OnChart();
    void OnAbout();
    void OnSeamDialog(UINT id);
    void OnCoverage();
    void OnAnnotationNavigator();
    void OnNothing(UINT id);
    void OnMessageOfTheDay();
    void OnPrint();
    void OnPrintSetup();
    void OnImageSettings();
    void OnPanelOptions();
    void OnOnlineSetup();
    void OnBackRelayed();
    void OnPlaceAnnotation();
    void OnEndPlaceAnnotation();

    void OnUpdateHelpFile(CCmdUI* ui);
    void OnUpdateIndex(CCmdUI* ui);
    void OnUpdateFeatureMenu(CCmdUI* ui);
    void OnUpdateFeatureCommand(CCmdUI* ui);
    void OnUpdatePrint(CCmdUI* ui);
    void OnUpdatePrintSetup(CCmdUI* ui);
    void OnUpdateLinkWindow(CCmdUI* ui);
    void OnUpdatePlaceAnnotation(CCmdUI* ui);
    void OnUpdateAtoZ(CCmdUI* ui);
    void OnUpdateAnnotationNavigator(CCmdUI* ui);
    void OnUpdateFax(CCmdUI* ui);
    void OnUpdateCustomerFields(CCmdUI* ui);
    void OnUpdateAftermarketParts(CCmdUI* ui);
    void OnUpdateWhereAmI(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    bool annotationNavigation_ = false;
};

// The full path of the program file.
std::string programPath();
// The file beside the program, else on the last listed data location that holds it; empty
// (after message 41013) when none has it.
std::string findProgramFile(const std::string& name);
// The help file's table of contents, with no owner window.
void openHelpFile(const std::string& name);
// The file opened with the shell's default action.
void runProgramFile(const std::string& name);

}  // namespace kez
