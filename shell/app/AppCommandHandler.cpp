/*
 * Answers the application-wide menu and tool bar commands: help files, printing, options dialogs,
 * note placing, and the enabling and ticking of the matching menu items. The message map leads a
 * command id to its handler, which looks up the current page or feature afresh through the small
 * helpers at the top; these give null when there is none, so their callers test for it. Work done
 * elsewhere is reached through replaceable functions that may be unset, called mostly through
 * callSeam. Commands meant for the frame or the panes are sent on as WM_COMMAND messages or
 * straight to the views. The free functions at the end find files beside the program or on the
 * data locations and open them.
 */
#include "shell/app/AppCommandHandler.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <type_traits>
#include <typeinfo>

#include "data/ConnectionManager.h"
#include "data/Device.h"
#include "data/KezException.h"
#include "estimates/EstimateSetup.h"
#include "html/print/PrinterManager.h"
#include "platform/framework/Menu.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Input.h"
#include "platform/gui/Shell.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"
#include "platform/os/Paths.h"
#include "resources/kez/AnnotationResources.h"
#include "resources/kez/FeatureCommands.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/app/KezApp.h"
#include "shell/controls/AboutDlg.h"
#include "shell/controls/SplashScreen.h"
#include "shell/debug/WhereAmI.h"
#include "shell/features/DbFeature.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/ownfeatures/NoCarFeature.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/ShellServices.h"
#include "shell/tips/TipOfTheDay.h"

namespace kez {

namespace {

// The name ids of the features whose commands the update queries check, and the help topic of
// a page without one.

KezApp* app() { return KezApp::instance(); }

// Null both without an application object and when the feature stack has no feature for its
// current type.
Feature* currentFeature()
{
    KezApp* a = app();
    return a ? a->features().currentFeature() : nullptr;
}

// The value -1 stands for no current feature, so a caller can compare types without a null test of
// its own.
int currentType()
{
    Feature* feature = currentFeature();
    return feature ? feature->type() : -1;
}

// Calls a replaceable function if it is set. If it is unset, a void call does nothing and any
// other gives a value-initialized result: false for a bool, 0 for a count, an empty optional for a
// choice. Callers rely on this, so an unset query disables its menu item and an unset dialog acts
// like one that was cancelled.
template <typename Seam, typename... Args>
auto callSeam(const Seam& seam, Args&&... args)
{
    using Result = decltype(seam(std::forward<Args>(args)...));
    // The branch is chosen at compile time, because Result{} could not be returned for a function
    // without a result.
    if constexpr (std::is_void_v<Result>) {
        if (seam)
            seam(std::forward<Args>(args)...);
    } else {
        if (!seam)
            return Result{};
        return seam(std::forward<Args>(args)...);
    }
}

// The view of a pane while the splitters exist (0 first, 1 second), else null.
GuiView* paneOf(int pane)
{
    KezApp* a = app();
    // A splitter object can exist without its window, so both the pointer and m_hWnd are tested
    // before a pane is asked for.
    KezSplitter* main = a ? a->panes().splitter() : nullptr;
    if (!main || !main->m_hWnd)
        return nullptr;
    KezSplitter* sub = a->panes().splitter(PaneSplitter::Sub);
    // While the sub splitter has a window, the first view is its pane 0 and the second is still
    // the main splitter's pane 1. Without it both indexes go straight to the main splitter.
    if (sub && sub->m_hWnd)
        return pane == 1 ? main->pane(1) : sub->pane(0);
    return main->pane(pane);
}

Page* pageOf(GuiView* view) { return view ? view->page() : nullptr; }

// Exactly the feature shown without a vehicle, not a feature derived from it.
bool isNoCarFeature(Feature& feature) { return typeid(feature) == typeid(NoCarFeature); }

// Used when there are no splitters, where the active view is the one view to ask.
Page* currentViewPage()
{
    KezApp* a = app();
    return a ? pageOf(a->panes().activeView()) : nullptr;
}

// The page of the print update and of annotation placing: the second pane's, the first pane's
// when the second has none, else the current view's.
Page* secondPanePage()
{
    // A null first pane is the sign for one view without splitters; the same test is used by
    // printPage, sendToEveryPane and OnContextHelp.
    if (!paneOf(0))
        return currentViewPage();
    Page* second = pageOf(paneOf(1));
    return second ? second : pageOf(paneOf(0));
}

// SendMessage returns after the command has been handled, so a caller can count on its effects in
// the next line. Without a main window the command is dropped.
void sendToMain(UINT command)
{
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd)
        main->SendMessage(WM_COMMAND, command);
}

// A note is placed in whichever pane the user clicks: the start and the end of placing reach the
// page of every pane (a figure beside its article as the article), where the command route would
// stop at the first page that takes them. With one view the route delivers them.
void sendToEveryPane(UINT command)
{
    if (!paneOf(0)) {
        sendToMain(command);
        return;
    }
    KezApp* a = app();
    // The active view comes first and is usually one of the two panes as well, so the list can
    // hold the same view twice.
    GuiView* views[] = {a ? a->panes().activeView() : nullptr, paneOf(0), paneOf(1)};
    for (size_t i = 0; i < std::size(views); ++i) {
        GuiView* view = views[i];
        // The find looks at the entries before this one, so a view already served is skipped. With
        // the second pane active the list is second, first, second: entry 2 is found at entry 0
        // and gets no second command. Views without a window or a page are passed over too.
        if (!view || !view->m_hWnd || !view->page() || std::find(views, views + i, view) != views + i)
            continue;
        // Calling the view directly keeps the command from being routed on to the main window and
        // from there back to this handler.
        view->OnCmdMsg(command, CN_COMMAND, nullptr, nullptr);
    }
}

std::string resourceString(UINT id) { return fw::loadResourceString(id); }

// A string resource with %1, %2, ... replaced by the texts in turn.
std::string resourceString(UINT id, std::initializer_list<std::string> inserts)
{
    std::string text = resourceString(id);
    int number = 1;
    for (const std::string& insert : inserts) {
        const std::string mark = "%" + std::to_string(number++);
        // Replaces the first occurrence of the mark; a text that lacks the mark stays as it is and
        // the insert is dropped. The texts {name, lookedFor} thus fill %1 and %2 of the not-found
        // message.
        if (size_t at = text.find(mark); at != std::string::npos)
            text.replace(at, mark.size(), insert);
    }
    return text;
}

// ShellExecute reports success by a value above 32; values up to 32 are error codes, not handles.
bool openDocument(const std::string& path)
{
    auto code = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return code > 32;
}

}  // namespace

// A range entry whose two ends are equal serves a single command but passes its id to the handler.
// That is how scattered commands share OnSeamDialog, which needs the id to choose the dialog. A
// new command of that kind needs both an entry here and a case there.
BEGIN_MESSAGE_MAP(AppCommandHandler, CCmdTarget)
    ON_COMMAND(kTipsCommand, OnShowTips)
    ON_COMMAND_RANGE(kShopOperationsHelpCommand, kTechnicianHelpCommand, OnHelpFile)
    ON_COMMAND_RANGE(kTechnicianHelpMenuCommand, kTechnicianHelpMenuCommand, OnHelpFile)
    ON_COMMAND_RANGE(kTrainingCertificationCommand, kTeleTrainingCommand, OnTrainingFile)
    ON_COMMAND(kContextHelpCommand, OnContextHelp)
    ON_COMMAND(kHelpContentsCommand, OnHelpContents)
    ON_COMMAND(kHelpSearchCommand, OnHelpSearch)
    ON_COMMAND(kUsingHelpCommand, OnUsingHelp)
    ON_COMMAND(kWhatsNewCommand, OnWhatsNew)
    ON_COMMAND(kChartCommand, OnChart)
    ON_COMMAND(ID_APP_ABOUT, OnAbout)
    ON_COMMAND_RANGE(kIspCommand, kIspCommand, OnSeamDialog)
    ON_COMMAND_RANGE(kWhereAmICommand, kWhereAmICommand, OnSeamDialog)
    ON_COMMAND_RANGE(kFoldersCommand, kFoldersCommand, OnSeamDialog)
    ON_COMMAND_RANGE(kFaxCommand, kFaxCommand, OnSeamDialog)
    ON_COMMAND_RANGE(kDeviceListCommand, kDeviceListCommand, OnSeamDialog)
    ON_COMMAND_RANGE(kInformationAccessCommand, kInformationAccessCommand, OnSeamDialog)
    ON_COMMAND_RANGE(kAtoZCommand, kAtoZCommand, OnSeamDialog)
    ON_COMMAND(kCoverageCommand, OnCoverage)
    ON_COMMAND(kAnnotationNavigatorCommand, OnAnnotationNavigator)
    ON_COMMAND_RANGE(kMemoryCheckpointNewCommand, kMemoryCheckpointOldCommand, OnNothing)
    ON_COMMAND(kMessageOfTheDayCommand, OnMessageOfTheDay)
    ON_COMMAND(kPrintCommand, OnPrint)
    ON_COMMAND(kPrintSetupCommand, OnPrintSetup)
    ON_COMMAND(kImageSettingsCommand, OnImageSettings)
    ON_COMMAND(kPanelOptionsCommand, OnPanelOptions)
    ON_COMMAND(kOnlineSetupCommand, OnOnlineSetup)
    ON_COMMAND(kBackRelayedCommand, OnBackRelayed)
    ON_COMMAND(kGoBackCommand, OnGoBack)
    ON_COMMAND(kPlaceAnnotationCommand, OnPlaceAnnotation)
    ON_COMMAND(kCloseAnnotationPlaceCommand, OnEndPlaceAnnotation)

    ON_UPDATE_COMMAND_UI_RANGE(kShopOperationsHelpCommand, kTechnicianHelpCommand, OnUpdateHelpFile)
    ON_UPDATE_COMMAND_UI(kUpCommand, OnUpdateIndex)
    ON_UPDATE_COMMAND_UI(kFeatureMenuCommand, OnUpdateFeatureMenu)
    ON_UPDATE_COMMAND_UI(kBackCommand, OnUpdateFeatureCommand)
    ON_UPDATE_COMMAND_UI(kBackExitCommand, OnUpdateFeatureCommand)
    ON_UPDATE_COMMAND_UI(kPrintCommand, OnUpdatePrint)
    ON_UPDATE_COMMAND_UI(kPrintSetupCommand, OnUpdatePrintSetup)
    ON_UPDATE_COMMAND_UI(kLinkWindowCommand, OnUpdateLinkWindow)
    ON_UPDATE_COMMAND_UI(kPlaceAnnotationCommand, OnUpdatePlaceAnnotation)
    ON_UPDATE_COMMAND_UI(kAtoZCommand, OnUpdateAtoZ)
    ON_UPDATE_COMMAND_UI(kAnnotationNavigatorCommand, OnUpdateAnnotationNavigator)
    ON_UPDATE_COMMAND_UI(kFaxCommand, OnUpdateFax)
    ON_UPDATE_COMMAND_UI(kCustomerFieldsCommand, OnUpdateCustomerFields)
    ON_UPDATE_COMMAND_UI(kAftermarketPartsCommand, OnUpdateAftermarketParts)
    ON_UPDATE_COMMAND_UI(kWhereAmICommand, OnUpdateWhereAmI)
END_MESSAGE_MAP()

AppCommandHandler::AppCommandHandler()
{
    // Without the setting the default 0 counts as off. The answer is kept for the run, since
    // OnUpdateAnnotationNavigator needs it later, so a change of the setting shows after the next
    // start.
    annotationNavigation_ = getProfileInt("Options", "AnnotationNavigation", 0) != 0;
    if (!annotationNavigation_)
        if (CWnd* main = AfxGetMainWnd())
            if (CMenu* menu = main->GetMenu())
                menu->RemoveMenu(kAnnotationNavigatorCommand, MF_BYCOMMAND);
}

AppCommandHandler::~AppCommandHandler() = default;

// Does nothing when no start-up tip service is set.
void AppCommandHandler::showStartupTip()
{
    if (auto& tip = shellServices().showStartupTip)
        tip();
}

Page* AppCommandHandler::printPage()
{
    GuiView* first = paneOf(0);
    if (!first)
        return currentViewPage();
    Page* page = pageOf(first);
    KezApp* a = app();
    // The maximized pane is counted from 1 here, while paneOf counts from 0: maximized pane 2 is
    // paneOf(1).
    if (!page || page->type() == kEstCompPageType || (a && a->panes().maximizedPane() == 2))
        if (Page* second = pageOf(paneOf(1)))
            return second;
    return page;
}

// --- Help and documents ------------------------------------------------------------------------

void AppCommandHandler::OnShowTips() { showTipsOnRequest(); }

void AppCommandHandler::OnHelpFile(UINT id)
{
    // Whatever other id the map sends here, from the help range or the separate menu command,
    // opens the technicians' reference.
    openHelpFile(id == kShopOperationsHelpCommand ? "Shop_Operations.chm"
                                                  : "Technicians_Reference.chm");
}

// The names carry folders, because findProgramFile joins them to the program's folder and to each
// data location in turn.
void AppCommandHandler::OnTrainingFile(UINT id)
{
    runProgramFile(id == kTrainingCertificationCommand
                       ? "Non YMME\\Installation and Training Certification\\Install and Training "
                         "Certification.html"
                       : "Non YMME\\Tele-Training\\Tele-Training Checklist.html");
}

void AppCommandHandler::OnContextHelp()
{
    Page* page = nullptr;
    // The first pane's page decides the topic; the second pane is asked when the first has no
    // page.
    if (paneOf(0)) {
        page = pageOf(paneOf(0));
        if (!page)
            page = pageOf(paneOf(1));
    } else {
        page = currentViewPage();
    }
    // With no page at hand the default topic is shown, so context help still opens something.
    int helpId = page ? page->helpId() : IDH_DEFAULT_PAGE;
    if (KezApp* a = app())
        a->HtmlHelp(static_cast<DWORD_PTR>(helpId), HH_HELP_CONTEXT);
}

void AppCommandHandler::OnHelpContents()
{
    if (KezApp* a = app())
        a->HtmlHelp(0, HH_DISPLAY_TOC);
}

void AppCommandHandler::OnHelpSearch()
{
    // The braces set the remaining members to zero, fExecute among them, so the search pane is
    // opened without running a query. HTML Help needs cbStruct to be filled in.
    HH_FTS_QUERY query{};
    query.cbStruct = sizeof query;
    query.pszSearchQuery = "";
    query.iProximity = HH_FTS_DEFAULT_PROXIMITY;
    if (KezApp* a = app())
        a->HtmlHelp(reinterpret_cast<DWORD_PTR>(&query), HH_DISPLAY_SEARCH);
}

void AppCommandHandler::OnUsingHelp()
{
    if (KezApp* a = app())
        a->HtmlHelp(IDH_USING_HELP, HH_HELP_CONTEXT);
}

void AppCommandHandler::OnWhatsNew()
{
    // Looked for in the program's own folder alone, unlike the help files, which may also lie on a
    // data location.
    std::string path = platform::joinPath(platform::folderPart(programPath()), "WHATSNEW.EXE");
    ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void AppCommandHandler::OnChart()
{
    std::string path = platform::joinPath(platform::folderPart(programPath()), "Chart.pdf");
    // The missing file is reported with its full path before the shell is asked, so the user
    // learns where it was expected.
    if (!platform::fileExists(path)) {
        std::string text = resourceString(IDS_CHART_MISSING, {path});
        AfxMessageBox(text.c_str(), MB_HELP, IDS_CHART_MISSING);
        return;
    }
    // FindExecutable writes a path into this buffer and expects room for MAX_PATH characters. The
    // path itself is not used; the call serves to learn whether a program is registered for the
    // file type.
    char program[MAX_PATH];
    // Only a missing association stops here with its own message. Other failures fall through to
    // the attempt to open the file.
    if (reinterpret_cast<std::intptr_t>(FindExecutableA(path.c_str(), nullptr, program)) ==
        SE_ERR_NOASSOC) {
        AfxMessageBox(IDS_NO_CHART_PROGRAM, MB_HELP, static_cast<UINT>(-1));
        return;
    }
    openDocument(path);
}

void AppCommandHandler::OnAbout()
{
    CAboutDlg about(AfxGetMainWnd());
    about.DoModal();
}

// --- Dialogs -----------------------------------------------------------------------------------

void AppCommandHandler::OnSeamDialog(UINT id)
{
    // One handler for the dialogs that need no preparation. Apart from the where-am-I dialog,
    // which is built here, each command calls its function, and an unset one makes the command do
    // nothing.
    const AppCommandSeams& seams = appCommandSeams();
    switch (id) {
    case kIspCommand: callSeam(seams.showIspDialog); break;
    // The braces give the dialog its own scope; without them the later case labels would jump past
    // its initialization, which C++ forbids.
    case kWhereAmICommand: {
        WhereAmI dialog(AfxGetMainWnd());
        dialog.DoModal();
        break;
    }
    case kFoldersCommand: callSeam(seams.showFolders); break;
    case kFaxCommand: callSeam(seams.showFaxDialog); break;
    case kDeviceListCommand: callSeam(seams.showDeviceList); break;
    case kInformationAccessCommand: callSeam(seams.runInformationAccessSetup); break;
    case kAtoZCommand: callSeam(seams.showAtoZIndex); break;
    default: break;
    }
}

void AppCommandHandler::OnCoverage()
{
    // While the splash window exists the command is ignored.
    if (splashWindow())
        return;
    callSeam(shellServices().showCoverage);
}

void AppCommandHandler::OnAnnotationNavigator()
{
    KezApp* a = app();
    if (!a)
        return;
    // The checks run from general to particular: an open database, then the annotation file
    // loaded, then at least one annotation for the current feature.
    if (!a->currentDb()) {
        AfxMessageBox(IDS_NO_DB_FOR_NAVIGATOR, MB_ICONERROR, IDH_NO_DB_FOR_NAVIGATOR);
        return;
    }
    const AppCommandSeams& seams = appCommandSeams();
    // The file has to be loaded before the count below is asked for.
    callSeam(seams.loadAnnotationFile);
    // An unset count function answers 0 and so leads to the same message as a feature without
    // annotations.
    if (callSeam(seams.countFeatureAnnotations, currentType()) < 1) {
        AfxMessageBox(IDS_NO_ANNOTATIONS, MB_ICONINFORMATION, IDH_NO_ANNOTATIONS);
        return;
    }
    // One navigator at a time: a second call while one is registered leaves it as it is. The
    // feature stack forgets it at a feature switch, after which it can be made anew.
    if (a->annotationNavigator())
        return;
    if (CWnd* main = AfxGetMainWnd(); main && seams.createAnnotationNavigator)
        a->setAnnotationNavigator(seams.createAnnotationNavigator(*main));
}

// Takes the two memory checkpoint commands off the route without any effect.
void AppCommandHandler::OnNothing(UINT) {}

void AppCommandHandler::OnMessageOfTheDay()
{
    std::string name = getProfileString("Options", "MOTD", "");
    std::string text;
    bool read = false;
    try {
        // A name that gives no host path leaves read false and ends in the same message as a file
        // that cannot be opened.
        if (auto host = platform::hostPath(name)) {
            std::ifstream file(*host, std::ios::binary);
            std::ostringstream whole;
            whole << file.rdbuf();
            // The state of the file is tested, not that of the string stream: copying an empty
            // file sets the fail bit of the stream written to, yet an empty message was read
            // properly. A file that failed to open is neither good nor at its end.
            read = file.good() || file.eof();
            text = whole.str();
        }
    } catch (...) {
        // An exception, too, becomes the failure message instead of leaving the command handler.
        read = false;
    }
    if (!read) {
        AfxMessageBox(IDS_MOTD_FAILED, MB_ICONERROR, IDH_MESSAGE_OF_THE_DAY_NOT_READ);
        return;
    }
    AfxMessageBox(text.c_str(), MB_ICONINFORMATION, IDH_MESSAGE_OF_THE_DAY);
}

// --- Printing ----------------------------------------------------------------------------------

void AppCommandHandler::OnPrint()
{
    KezApp* a = app();
    Page* page = printPage();
    // Leaves before the wait cursor is started, so there is nothing to take back.
    if (!a || !page)
        return;
    a->beginWaitWithStatus(IDS_PRINTING_STATUS);
    std::string title;
    a->vehicleTitleLine(title);
    UINT nameId = a->features().currentFeatureNameId();
    auto* descriptions =
        dynamic_cast<DbFeature*>(a->features().featureOfType(kDescriptionsFeature));
    // Maintenance counts in two forms: as the feature of its own, or as the Descriptions feature
    // standing on the node named "Maintenance". The cast gives null if that feature is absent or
    // of another class.
    bool maintenance = nameId == ID_FEATURE_MAINTENANCE ||
                       (nameId == ID_FEATURE_DESCRIPTIONS && descriptions &&
                        descriptions->currentNode().name(true) == "Maintenance");
    int type = page->type();
    // Maintenance pages of these four types get the estimate header under the vehicle line, set
    // off by a line holding one space.
    if (maintenance && (type == 7 || type == 9 || type == 10 || type == 16)) {
        std::string header;
        EstimateSetup().formatHeader(header, 0, 0);
        title += "\n \n" + header;
    }
    // Without a chosen vehicle an aftermarket page is printed with no title. This comes last, so
    // it also clears whatever was added above.
    if (nameId == ID_FEATURE_AFTERMARKET && a->currentCarId() == 0)
        title.clear();
    if (a->printer())
        page->print(a->printer(), title);
    // Ends the wait begun above; a return added between the two would leave the wait cursor on.
    a->DoWaitCursor(-1);
}

void AppCommandHandler::OnPrintSetup()
{
    KezApp* a = app();
    if (!a || !a->printer())
        return;
    try {
        // The exception is reported here because the command route above has no use for it; a
        // failed setup leaves the program running.
        a->printer()->printSetup(1);
    } catch (const KezException& e) {
        e.report();
    }
}

void AppCommandHandler::OnUpdatePrint(CCmdUI* ui)
{
    KezApp* a = app();
    bool enable = a && a->printer() && a->printer()->canPrint(PrinterManager::kPrintCommand);
    if (enable) {
        Page* page = secondPanePage();
        // Type 0 stands for no page. Types 5, 11 and 20 ask the page check, which answers false
        // when unset; types 1 to 4 cannot be printed; the rest can. So type 3 disables the item,
        // while type 7 or no page leaves it enabled.
        int type = page ? page->type() : 0;
        if (type == 5 || type == 11 || type == 20)
            enable = callSeam(appCommandSeams().pageCanPrint, *page);
        else
            enable = !page || type < 1 || type > 4;
    }
    ui->Enable(enable);
}

void AppCommandHandler::OnUpdatePrintSetup(CCmdUI* ui)
{
    KezApp* a = app();
    ui->Enable(a && a->printer() && a->printer()->canPrint(PrinterManager::kPrintSetupCommand));
}

// --- Options dialogs ----------------------------------------------------------------------------

void AppCommandHandler::OnImageSettings()
{
    // An empty choice means the dialog was cancelled or no dialog is set, and both settings stay
    // as they were.
    auto choice = callSeam(appCommandSeams().chooseImageSettings);
    if (!choice)
        return;
    auto [size, mode] = *choice;
    // Size and mode are checked separately, so an out-of-range value leaves its own setting alone
    // and the other is still saved. The number is an offset into consecutive string ids: size 2
    // stores the text IDS_IMAGE_SIZE_ACTUAL + 2. What is stored is the resource text, not the
    // number.
    if (size >= 0 && size <= 2)
        writeProfileString("options", "PreferredImageSize",
                           resourceString(IDS_IMAGE_SIZE_ACTUAL + static_cast<UINT>(size)));
    if (mode >= 0 && mode <= 1)
        writeProfileString("options", "PreferredImageMode",
                           resourceString(IDS_IMAGE_MODE_ZOOM + static_cast<UINT>(mode)));
}

void AppCommandHandler::OnPanelOptions()
{
    // Worksheets are offered unless NoEWS is exactly 1, the same test that OnShowWorksheet makes
    // in the feature stack.
    bool worksheets = getProfileInt("Options", "NoEWS", 0) != 1;
    if (callSeam(appCommandSeams().panelDisplayOptions, worksheets))
        sendToMain(kPanelOptionsAppliedCommand);
}

void AppCommandHandler::OnOnlineSetup() { callSeam(appCommandSeams().onlineSetup); }

void AppCommandHandler::OnBackRelayed() { sendToMain(kBackCommand); }

// Back as the tool bar offers it: along the links followed, else up the steps taken, up to Home
// at the top. Home offers neither: it is where Back ends, so a Back there stays on it instead of
// going forward to the page just left.
void AppCommandHandler::OnGoBack()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->m_hWnd)
        return;
    // The order matters: Back is tried before Up, and the return after the first enabled one keeps
    // a single click from taking two steps.
    for (UINT back : {UINT(kBackCommand), UINT(kUpCommand)})
        if (fw::commandEnabled(*main, back)) {
            sendToMain(back);
            return;
        }
}

// --- Annotation placing -------------------------------------------------------------------------

void AppCommandHandler::OnPlaceAnnotation()
{
    KezApp* a = app();
    CWnd* main = AfxGetMainWnd();
    // An existing dialog means that placing is already under way, so a second start is ignored.
    if (!a || !main || a->annotationPlaceDialog())
        return;
    // Without a function to create the dialog, placing still goes ahead.
    if (auto& create = appCommandSeams().createAnnotationPlacer)
        a->setAnnotationPlaceDialog(create(*main));
    // The panes get this command before startNotePlacing below, so it cannot disturb the placing
    // just begun.
    sendToEveryPane(kPlaceAnnotationDoneCommand);
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    auto* view = frame ? dynamic_cast<GuiView*>(frame->GetActiveView()) : nullptr;
    // In the estimate feature a note is not started on a page of type kEstCompPageType when the
    // second pane has a page. That pane is made the active view and placing starts there; if it
    // has no page, the view stays as chosen.
    if (currentType() == kEstimateFeature && view && view->page() &&
        view->page()->type() == kEstCompPageType)
        if (GuiView* second = paneOf(1); second && second->page()) {
            view = second;
            frame->SetActiveView(view);
        }
    if (view)
        view->startNotePlacing();
}

void AppCommandHandler::OnEndPlaceAnnotation()
{
    // The dialog is closed first, then the panes are told that placing has ended.
    if (KezApp* a = app())
        a->closeAnnotationPlaceDialog();
    sendToEveryPane(kPlaceAnnotationEndCommand);
}

// --- Update queries -----------------------------------------------------------------------------

void AppCommandHandler::OnUpdateHelpFile(CCmdUI* ui)
{
    KezApp* a = app();
    ui->Enable(TRUE);
    ui->SetRadio(a && a->features().currentFeatureNameId() == ui->m_nID);
}

void AppCommandHandler::OnUpdateIndex(CCmdUI* ui)
{
    Feature* feature = currentFeature();
    // With no feature the item is left enabled; the type tests below need a feature.
    if (!feature) {
        ui->Enable(TRUE);
        return;
    }
    // In Descriptions the item gives way while either Back command is enabled, so the two are not
    // offered together. In other features, except Home, it is enabled.
    bool descriptionsWithBack = feature->type() == kDescriptionsFeature &&
                                (feature->isCommandEnabled(kBackCommand) ||
                                 feature->isCommandEnabled(kBackExitCommand));
    ui->Enable(feature->type() != kHomeFeature && !descriptionsWithBack);
}

// Home, the worksheet, the aftermarket parts and the online feature have no pop-up menu.
void AppCommandHandler::OnUpdateFeatureMenu(CCmdUI* ui)
{
    Feature* feature = currentFeature();
    const int type = feature ? feature->type() : kNoCarFeatureType;
    ui->Enable(feature && type != kHomeFeature && type != kWorksheetFeature &&
               type != kAftermarketFeature && type != kOnlineFeature);
}

// Serves both Back commands; the feature is asked about the id of the item being updated.
void AppCommandHandler::OnUpdateFeatureCommand(CCmdUI* ui)
{
    Feature* feature = currentFeature();
    ui->Enable(feature && feature->isCommandEnabled(ui->m_nID));
}

void AppCommandHandler::OnUpdateLinkWindow(CCmdUI* ui)
{
    KezApp* a = app();
    UINT nameId = a ? a->features().currentFeatureNameId() : 0;
    // Enabling follows the feature's name id, while the tick depends on a database feature having
    // its link window open. The two are independent.
    ui->Enable(nameId == ID_FEATURE_DESCRIPTIONS || nameId == ID_FEATURE_MAINTENANCE ||
               nameId == ID_FEATURE_ESTIMATING);
    Feature* feature = currentFeature();
    auto* dbFeature = dynamic_cast<DbFeature*>(feature);
    ui->SetCheck(dbFeature && dbFeature->isLinkWindowOpen());
}

void AppCommandHandler::OnUpdatePlaceAnnotation(CCmdUI* ui)
{
    Page* page = secondPanePage();
    // Type 0 stands for no page and is not among the types that take notes, so the item is then
    // disabled.
    int type = page ? page->type() : 0;
    ui->Enable(type == 7 || type == 9 || type == 10 || type == 17 || type == kHtmlArticlePageType);
}

void AppCommandHandler::OnUpdateAtoZ(CCmdUI* ui)
{
    Feature* feature = currentFeature();
    const AppCommandSeams& seams = appCommandSeams();
    // The feature test has to come first, since the calls after it take the feature by reference.
    // An unset map query answers false and disables the item.
    ui->Enable(feature && callSeam(seams.hasAtoZMap, *feature) && !isNoCarFeature(*feature) &&
               feature->type() != kHomeFeature);
}

void AppCommandHandler::OnUpdateAnnotationNavigator(CCmdUI* ui)
{
    int type = currentType();
    ui->Enable(annotationNavigation_ && type != kHomeFeature && type != kWorksheetFeature);
}

void AppCommandHandler::OnUpdateFax(CCmdUI* ui)
{
    Feature* feature = currentFeature();
    ui->Enable(feature && !isNoCarFeature(*feature) && feature->type() != kHomeFeature &&
               feature->type() != kAftermarketFeature);
}

void AppCommandHandler::OnUpdateCustomerFields(CCmdUI* ui)
{
    KezApp* a = app();
    // The item needs a screen wider than 640 pixels and the worksheet as current feature; a screen
    // exactly 640 wide does not qualify.
    ui->Enable(GetSystemMetrics(SM_CXSCREEN) > 640 && a &&
               a->features().currentFeatureNameId() == ID_FEATURE_WORKSHEET);
    // A setting never written counts as 1, so the item starts out ticked.
    ui->SetCheck(getProfileInt("Estimate Setup", "ShowCustomerFields", 1) == 1);
}

void AppCommandHandler::OnUpdateAftermarketParts(CCmdUI* ui)
{
    // The query is made only while the aftermarket feature is current, and an unset one disables
    // the item.
    ui->Enable(currentType() == kAftermarketFeature &&
               callSeam(appCommandSeams().aftermarketAllowsParts));
}

void AppCommandHandler::OnUpdateWhereAmI(CCmdUI* ui) { ui->Enable(currentType() != kOnlineFeature); }

// --- Program and help files ---------------------------------------------------------------------

std::string programPath() { return platform::programPath(); }

std::string findProgramFile(const std::string& name)
{
    // The program's own folder wins over the data locations, which are not searched when the file
    // lies there.
    std::string beside = platform::joinPath(platform::folderPart(programPath()), name);
    if (platform::fileExists(beside))
        return beside;
    ConnectionManager& connections = connectionManager();
    // The answer of hasDevices is not used; it is called for its effect on an empty list, and the
    // loop below reads the count again.
    if (connections.deviceCount() == 0)
        ConnectionManager::hasDevices();
    std::string found;
    std::string lookedFor = beside;
    for (int i = 0; i < connections.deviceCount(); ++i) {
        // A location is a folder listed with or without its closing separator (the sample and
        // Halvard list "C:\BRIMOLTData\BRDOM2611", a drive "D:\"): the file lies below it.
        std::string path = platform::joinPath(connections.device(i).path(), name);
        // Each place tried is added, so the message can list them: the path beside the program,
        // then the locations in order.
        lookedFor += ", " + path;
        if (platform::fileExists(path))
            found = path;
    }
    if (found.empty()) {
        // The user has been told by the time the empty result is returned, so callers need no
        // message of their own.
        std::string text = resourceString(IDS_FILE_NOT_FOUND, {name, lookedFor});
        AfxMessageBox(text.c_str(), MB_ICONERROR | MB_HELP, IDH_FILE_NOT_FOUND);
    }
    return found;
}

void openHelpFile(const std::string& name)
{
    std::string path = findProgramFile(name);
    HtmlHelpA(nullptr, path.c_str(), HH_DISPLAY_TOC, 0);
}

void runProgramFile(const std::string& name)
{
    std::string path = findProgramFile(name);
    ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace kez
