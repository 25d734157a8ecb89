/*
 * Puts the worksheet on screen and connects it to the shell. Registration supplies the factories;
 * activating the feature shows the page, whose fill builds one control in the view, and that
 * control creates a tab window over four pages. Requests from the shell then travel the same way
 * down, from feature to page to control to the selected tab page. The feature's page pointer and
 * the page's control pointer are plain pointers that are null whenever there is nothing to point
 * to, so the methods test them before use.
 */
#include "estimates/worksheet/Worksheet.h"

#include <cstdio>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateHost.h"
#include "estimates/EstimateService.h"
#include "estimates/service/KezEstimateDialogs.h"
#include "estimates/worksheet/CustomPartsPage.h"
#include "estimates/worksheet/EstimateCustomerDlg.h"
#include "estimates/worksheet/KezEstimateHost.h"
#include "estimates/worksheet/WorksheetDialogs.h"
#include "estimates/worksheet/WorksheetGridPage.h"
#include "estimates/worksheet/WorksheetSetupPage.h"
#include "platform/gui/controls/TabControl.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/WorksheetResources.h"
#include "settings/ProfileFunctions.h"
#include "shell/features/GuiView.h"
#include "shell/features/PageFactory.h"
#include "shell/services/AppCommandSeams.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/MainWindowBars.h"
#include "shell/services/OpenData.h"
#include "shell/services/ShellCommands.h"
#include "shell/services/ShellServices.h"

namespace kez {

namespace {

// Help topic shown while the page has no control yet, when no tab page can name its own.
constexpr int kNoControlHelpId = IDH_WORKSHEET_PAGE;
constexpr int kTitleSplit = 200;

// An empty page of the worksheet that a later part of the program fills.
class EmptyTabPage : public TabPage {
public:
    using TabPage::TabPage;
    ~EmptyTabPage() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
};

}  // namespace

// EstimateWks ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(EstimateWks, GuiControl)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGING, TabControl::kControlId, OnSelChanging)
    ON_NOTIFY(TCN_SELCHANGE, TabControl::kControlId, OnSelChange)
END_MESSAGE_MAP()

EstimateWks::EstimateWks(const RECT& rect)
    : GuiControl(rect, kControlId),
      estimatePage_(std::make_unique<WorksheetGridPage>(&tabs_)),
      customerPage_(std::make_unique<EstimateCustomerDlg>(&tabs_)),
      shopJobsPage_(std::make_unique<CustomPartsPage>(&tabs_)),
      setupPage_(std::make_unique<WorksheetSetupPage>(&tabs_))
{
}

EstimateWks::~EstimateWks()
{
    // The tab window goes first, while the page objects still exist, so that page windows beneath
    // it receive their destroy messages in live objects. The pages were constructed with a pointer
    // to tabs_ and are therefore released before that member is destroyed.
    if (tabs_.m_hWnd)
        tabs_.DestroyWindow();
    estimatePage_.reset();
    customerPage_.reset();
    shopJobsPage_.reset();
    setupPage_.reset();
}

int EstimateWks::OnCreate(CREATESTRUCTA* create)
{
    // Returning -1 from here makes Windows abandon the creation of the control, so a failure of
    // the base class or of the tab window leaves no half-built worksheet.
    if (GuiControl::OnCreate(create) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    if (!tabs_.Create(WS_CHILD | WS_VISIBLE, client, this, TabControl::kControlId))
        return -1;
    // The order must match the Tab enumeration, because pages are selected by index. The casts
    // give the list one element type; the last two members already hold TabPage pointers.
    for (TabPage* page : {static_cast<TabPage*>(estimatePage_.get()),
                          static_cast<TabPage*>(customerPage_.get()), shopJobsPage_.get(),
                          setupPage_.get()})
        tabs_.addPage(page);
    tabs_.selectPage(EstimateTab);
    return 0;
}

void EstimateWks::OnSize(UINT type, int cx, int cy)
{
    GuiControl::OnSize(type, cx, cy);
    // A size message can arrive while the control is being created, before the tab window exists.
    if (tabs_.m_hWnd)
        tabs_.MoveWindow(0, 0, cx, cy);
}

void EstimateWks::resize(int width, int height)
{
    // Moving the window raises WM_SIZE, and OnSize then fits the tab window to the new size.
    if (m_hWnd)
        MoveWindow(0, 0, width, height);
}

// The tab control fills in the result itself; under the Windows convention a nonzero value there
// keeps the old tab selected.
void EstimateWks::OnSelChanging(NMHDR* header, LRESULT* result) { tabs_.OnSelChanging(header, result); }

void EstimateWks::OnSelChange(NMHDR*, LRESULT* result)
{
    *result = 0;
    // Windows sends this notification after the selection has moved, so GetCurSel already names
    // the new tab.
    tabs_.selectPage(tabs_.GetCurSel());
}

// WorksheetPage ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(WorksheetPage, Page)
    ON_COMMAND(EstimateChangedCommand, OnEstimateChanged)
    ON_COMMAND(EstimateVehicleCommand, OnEstimateChanged)
    ON_COMMAND(kShowFeaturePageCommand, OnVehicleMadeCurrent)
    ON_COMMAND(ID_TOGGLE_CUSTOMER_FIELDS, OnToggleCustomerFields)
    ON_COMMAND(kDebugDumpCommand, OnDebugDump)
END_MESSAGE_MAP()

WorksheetPage::WorksheetPage(GuiView* view, Feature* feature) : Page(view, feature, kWorksheetPageType) {}

WorksheetPage::~WorksheetPage() = default;

// With the title "Worksheet", serial number 12 and the name "Brakes" this gives "Worksheet # 12:
// Brakes". Serial number 0 stands for a new estimate and drops the feature title, so an unnamed
// one reads "New Estimate: Untitled".
std::string worksheetCaption(const std::string& featureTitle, int serialNumber,
                             const std::string& estimateName)
{
    std::string caption;
    if (serialNumber != 0) {
        // A very long feature title is cut to fit the buffer; the estimate name is appended
        // afterwards and keeps its full length.
        char text[300];
        std::snprintf(text, sizeof text, "%s # %d: ", featureTitle.c_str(), serialNumber);
        caption = text;
    } else {
        caption = "New Estimate: ";
    }
    return caption + (estimateName.empty() ? "Untitled" : estimateName);
}

void WorksheetPage::updateTitle()
{
    // The caption uses the title of the feature that is current in the stack, not of the feature
    // this page was made for. Without a current feature or title bar the old caption stays.
    FeatureStack* features = featureStack();
    MainWindowBars* bars = mainWindowBars();
    Feature* current = features ? features->currentFeature() : nullptr;
    if (!current || !bars)
        return;
    Estimate& estimate = *currentEstimate().estimate(true);
    bars->setTitleCaption(
        worksheetCaption(current->title(), estimate.serialNumber(), estimate.info().estimateName())
            .c_str());
    bars->setTitleSplit(kTitleSplit);
    bars->setTitleLine(0, ("Vehicle:  " + estimate.info().vehicleText()).c_str());
}

void WorksheetPage::fill()
{
    updateTitle();
    GuiView* shown = view();
    if (!shown)
        return;
    shown->beginUpdate();
    // Deleting the view's controls also removes the one control_ points to, so the pointer is
    // cleared before a new control is made and handed to the view. Filling again therefore starts
    // with new tab pages and the estimate tab selected.
    shown->deleteAllControls();
    control_ = nullptr;
    CRect client;
    shown->GetClientRect(&client);
    control_ = new EstimateWks(client);
    shown->addControl(control_);
    shown->setContentRect(CRect(0, 0, 1, 1));
    shown->endUpdate();
}

void WorksheetPage::reset()
{
    if (GuiView* shown = view()) {
        shown->beginUpdate();
        shown->deleteAllControls();
    }
    control_ = nullptr;
}

void WorksheetPage::print(PrinterManager* printer, const std::string& title)
{
    if (!control_)
        return;
    if (TabPage* page = control_->selectedPage())
        page->print(printer, title);
    // The estimate page is refreshed after printing whichever tab was selected.
    control_->estimatePage().refreshInfo();
}

int WorksheetPage::helpId() const
{
    if (!control_)
        return kNoControlHelpId;
    TabPage* page = control_->selectedPage();
    return page ? static_cast<int>(page->templateId()) : 0;
}

bool WorksheetPage::canLeave()
{
    // Without a selected page there is nothing to object, so leaving is allowed; canPrint answers
    // the same situation with false.
    TabPage* page = control_ ? control_->selectedPage() : nullptr;
    return !page || page->allowsChange();
}

bool WorksheetPage::canPrint()
{
    TabPage* page = control_ ? control_->selectedPage() : nullptr;
    return page && page->canPrint();
}

bool WorksheetPage::handleKey(UINT)
{
    // Every key is reported as handled; the only effect is that the focus moves to the selected
    // page, if its window exists.
    if (TabPage* page = control_ ? control_->selectedPage() : nullptr; page && page->m_hWnd)
        page->SetFocus();
    return true;
}

void WorksheetPage::OnEstimateChanged() { updateTitle(); }

void WorksheetPage::OnVehicleMadeCurrent()
{
    if (control_)
        control_->estimatePage().refreshInfo();
}

void WorksheetPage::OnToggleCustomerFields()
{
    if (control_)
        control_->estimatePage().toggleCustomerFields();
}

// WorksheetFeature -------------------------------------------------------------------------------

WorksheetFeature::WorksheetFeature() : Feature(kWorksheetFeature, kNameId, true) {}

FeatureEntry WorksheetFeature::activate()
{
    // Both services are fetched before anything is changed, so a missing one fails the activation
    // with the title bar untouched.
    MainWindowBars* bars = mainWindowBars();
    OpenData* data = openData();
    if (!bars || !data)
        return FeatureEntry::Failed;
    try {
        bars->enableCommand(kUpCommand, TRUE);
        bars->enableCommand(kBackCommand, FALSE);
        bars->enableCommand(kBackExitCommand, FALSE);
        bars->setTitleCaption(title().c_str());
        bars->setTitleLine(0, "");
        bars->setTitleLine(1, "");
        bars->setTitleBitmap("");
        // A page of another type gives null here, in which case fill is skipped and canLeave
        // permits leaving.
        page_ = dynamic_cast<WorksheetPage*>(showPage(kWorksheetPageType));
        if (page_)
            page_->fill();
    } catch (const KezException& e) {
        data->handleDbError(&e);
        return FeatureEntry::Failed;
    }
    return FeatureEntry::Shown;
}

bool WorksheetFeature::canEnter()
{
    // Only the value 1 closes the worksheet; a setting that is absent reads as 0.
    if (getProfileInt("Options", "NoEWS", 0) == 1)
        return false;
    // Entry is refused only when all three conditions hold: the hand-over is open, a vehicle was
    // given and the estimate is new and empty. The estimate is not asked for unless the first two
    // are true.
    const EstimateServiceState& state = estimateServiceState();
    if (state.handOverOpen && state.vehicleGiven && currentEstimate().estimate(true)->isNewAndEmpty())
        return false;
    return true;
}

bool WorksheetFeature::canLeave() { return !page_ || page_->canLeave(); }

void WorksheetFeature::refreshSendButton()
{
    if (page_ && page_->control())
        page_->control()->estimatePage().refreshSaveButton();
}

// Registration -----------------------------------------------------------------------------------

void registerWorksheet()
{
    registerEstimateHost();
    // Static because setEstimateDialogs is given its address, which has to stay valid after this
    // function returns.
    static KezWorksheetDialogs dialogs;
    setEstimateDialogs(&dialogs);
    registerFeature(kWorksheetFeature, [] { return std::make_unique<WorksheetFeature>(); });
    PageFactory::instance().registerPage(
        kWorksheetPageType, [](Feature* feature, GuiView* view, FeatureCommands*, int) -> Page* {
            return new WorksheetPage(view, feature);
        });
    AppCommandSeams& seams = appCommandSeams();
    // The new handler keeps a copy of the previous one and passes it the pages that are not
    // worksheets, so other features' answers survive. With no previous handler such pages cannot
    // be printed.
    seams.pageCanPrint = [before = seams.pageCanPrint](Page& page) {
        if (page.type() == kWorksheetPageType)
            if (auto* worksheet = dynamic_cast<WorksheetPage*>(&page))
                return worksheet->canPrint();
        return before ? before(page) : false;
    };
    shellServices().refreshSendButton = [] {
        // The feature is looked up at each call rather than captured, since it may not exist yet
        // or any longer when the hook runs.
        FeatureStack* features = featureStack();
        Feature* feature = features ? features->featureOfType(kWorksheetFeature) : nullptr;
        if (auto* worksheet = dynamic_cast<WorksheetFeature*>(feature))
            worksheet->refreshSendButton();
    };
}

}  // namespace kez
