// The parts of the program that Kez's start-up and main window reach through the shell's
// services: those that exist are registered here, the others stay empty (they do nothing).

#include "apps/kez/Services.h"

#include "estimates/aftermarket/AftermarketPartsFeature.h"
#include "estimates/partslabor/PnlPage.h"
#include "estimates/service/EstimateDdeService.h"
#include "estimates/service/KezEstimateDialogs.h"
#include "estimates/worksheet/FaxDialog.h"
#include "estimates/worksheet/InformationAccessDialogs.h"
#include "estimates/worksheet/Worksheet.h"
#include "html/article/HtmlArticlePage.h"
#include "html/print/PrinterManager.h"
#include "images/dbimage/ImageDecoders.h"
#include "images/display/AnnotationSeams.h"
#include "pages/SpecificationLayout.h"
#include "pages/views/RepairPages.h"
#include "platform/browser/com/WebBrowserControl.h"
#include "shell/app/KezApp.h"
#include "shell/dialogs/datalocation/DataLocationCommands.h"
#include "shell/dialogs/vehicle/VehicleDialogs.h"
#include "shell/features/Feature.h"
#include "shell/linkwindow/HyperDlg.h"
#include "shell/online/OnlineFeature.h"
#include "shell/services/ShellServices.h"
#include "shell/tips/TipOfTheDay.h"
#include "shell/urlpage/HtmlURLDlg.h"
#include "shell/usagelog/UsageLogService.h"

namespace kez {

// Called from main after the application object exists and before AfxWinMain, so that start-up
// already finds the services filled in.
void registerServices()
{
    // Bound by reference: the assignments below fill the shell's own table, not a copy.
    ShellServices& services = shellServices();
    // The application is looked up when a printer manager is asked for, not at registration.
    // Without one the manager is still returned, just with no version text set.
    services.createPrinterManager = [] {
        auto printer = std::make_shared<PrinterManager>();
        if (KezApp* app = KezApp::instance())
            printer->setVersionText(app->version());
        return printer;
    };
    // Both print hooks act on the manager the caller passes in and keep none of their own.
    services.processPrintQueue = [](PrinterManager& printer) { return printer.processQueue(); };
    services.confirmPrintClose = [](PrinterManager& printer) { return printer.confirmClose(); };
    // A report made while there is no application object is dropped silently. The cast wraps a
    // negative event: -1 arrives as 4294967295.
    services.reportToUpdateAgent = [](int event, const std::string& text) {
        if (KezApp* app = KezApp::instance())
            app->reportToUpdateAgent(static_cast<UINT>(event), text);
    };
    services.startEstimateService = &startEstimateService;
    services.stopEstimateService = &stopEstimateService;
    registerEstimateDialogs();
    registerWorksheet();
    // The usage log and the tips are handed the table to fill; the registrations without an
    // argument have to find their own place to register.
    registerUsageLog(services);
    registerTips(services);
    registerFeatureServices();
    registerVehicleDialogs();
    registerDataLocationCommands();
    registerFollowedLinksWindow();
    registerRepairPages();
    registerImageDecoders();
    registerAnnotations();
    // Done here, ahead of AfxWinMain, so that the control is known before the main window is
    // created.
    platform::browser::com::registerWebBrowserControl();
    registerHtmlArticlePage();
    registerPnlPage();
    registerInformationAccess();
    registerFaxDialog();
    registerSpecificationLayout();
    registerAftermarketParts();
    registerOnlineFeature();
    registerConversionCalculator();
}

}  // namespace kez
