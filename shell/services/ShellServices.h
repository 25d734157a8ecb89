#pragma once
// What the application object calls in parts of the program that are built elsewhere: the
// printer manager, the annotations, the estimate service, the update agent, the usage log, the
// features and the tip of the day. Each part registers its operations here when the program
// starts (apps/kez); an operation nobody registered does nothing, so the program runs without
// the part and shows no sign of a feature it lacks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace kez {

class Feature;
class PrinterManager;
class UsageLog;

struct ShellServices {
    // The printer manager, made at start-up (none: the program has no printer) ...
    std::function<std::shared_ptr<PrinterManager>()> createPrinterManager;
    // ... one idle pass of its queue (nonzero while work remains) ...
    std::function<int(PrinterManager&)> processPrintQueue;
    // ... and the close of the main window: runs the queue and asks whether to close while the
    // printer is still busy; false keeps the program running.
    std::function<bool(PrinterManager&)> confirmPrintClose;

    // Creates the annotations folder and makes it the one annotation files live in.
    std::function<void()> createAnnotationFolder;
    // The estimate service for shop-management programs, started at start-up, ended at exit.
    std::function<void()> startEstimateService;
    std::function<void()> stopEstimateService;
    // Shows the worksheet's save button again after the estimate service's hand-over opened or
    // ended (its text reads "&Send..." while one is open).
    std::function<void()> refreshSendButton;
    // An event of the program's life reported to the update agent (23330 start, 23332 new
    // vehicle, 23333 end) with its text: the program registers KezApp::reportToUpdateAgent.
    std::function<void(int event, const std::string& text)> reportToUpdateAgent;
    // The usage log, kept from start-up to exit.
    std::function<std::shared_ptr<UsageLog>()> createUsageLog;

    // Fill the main and the side feature lists (the application owns the features).
    std::function<void(std::vector<std::unique_ptr<Feature>>& list)> createFeatures;
    std::function<void(std::vector<std::unique_ptr<Feature>>& list)> createSideFeatures;
    // The tip of the day at the end of start-up.
    std::function<void()> showStartupTip;
    // Prints the information-access charge note when that service is set up, before a
    // vehicle change and before the program closes; 0 stops them.
    std::function<int()> printInformationAccessCharge;
    // The conversion calculator: a page in a modeless browser dialog owned by the main window,
    // and the deletion of that dialog after it reported that it closed.
    std::function<void(CWnd& owner, const std::string& page)> openConversionCalculator;
    std::function<void()> closeConversionCalculator;
    // The terms-and-conditions dialog (from the about box).
    std::function<void()> showTermsDialog;
    // The vehicle-coverage dialog (from the vehicle dialogs' coverage button).
    std::function<void()> showCoverage;
};

// The process-wide services; parts set their members, the application calls them.
ShellServices& shellServices();

}  // namespace kez
