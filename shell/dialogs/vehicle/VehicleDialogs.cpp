/*
 * Runs the two dialogs that end in one Car record, chosen_, which callers read after DoModal. In
 * NewCarDialog a selection goes through chosenStep, which stores it and has fill load the next
 * list; fill may select a line itself and call chosenStep again, so one click can run down to the
 * engine. PrevCarDialog lists the history, with the analyzer's vehicle before it if there is one,
 * and settles the choice in OnOK. Each opens the other with the way back disabled, so they nest
 * only once. A car id of 0 means that nothing was chosen, even after OK.
 */
#include "shell/dialogs/vehicle/VehicleDialogs.h"

#include <cstdio>
#include <cstdlib>

#include "data/CarDb.h"
#include "data/CarHistory.h"
#include "data/DataHost.h"
#include "data/EngineAnalyzer.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/MessageBox.h"
#include "platform/os/StringTable.h"
#include "resources/kez/HelpTopics.h"
#include "shell/services/AppServices.h"
#include "shell/services/FeatureStack.h"
#include "shell/services/OpenData.h"
#include "shell/features/Feature.h"

namespace kez {

namespace {

// A question of the vehicle layer's texts (1495 to 1497) with OK and Cancel.
int askVehicleQuestion(CWnd& owner, UINT textId, UINT icon, DWORD helpId)
{
    // The vehicle texts are registered first, so that the lookup in the next statement can find
    // them.
    registerVehicleTexts();
    return platform::showMessageBox(owner.m_hWnd, platform::StringTable::text(textId), "",
                                    MB_OKCANCEL | icon | MB_HELP, helpId);
}

void openHelp(DWORD topic)
{
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(topic);
}

std::string itemText(const CListBox& list, int index)
{
    CString text;
    list.GetText(index, text);
    return static_cast<const char*>(text);
}

}  // namespace

bool wideDialogLayout() { return GetSystemMetrics(SM_CXSCREEN) >= 1024; }

// --- CarDialogBase ---------------------------------------------------------------------------

CarDialogBase::CarDialogBase(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// The list boxes are members of the derived dialogs, so they are destroyed before this destructor
// deletes the fonts they were given.
CarDialogBase::~CarDialogBase()
{
    if (normalFont_)
        DeleteObject(normalFont_);
    if (boldFont_)
        DeleteObject(boldFont_);
}

// Makes only the fonts that are still missing, so a second call leaks no handle.
void CarDialogBase::createFonts()
{
    if (!normalFont_)
        normalFont_ = makeVehicleDialogFont(false);
    if (!boldFont_)
        boldFont_ = makeVehicleDialogFont(true);
}

// --- NewCarDialog ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(NewCarDialog, CDialog)
    ON_LBN_SELCHANGE(YearList, onYearChosen)
    ON_LBN_DBLCLK(YearList, onYearChosen)
    ON_LBN_SELCHANGE(MakeList, onMakeChosen)
    ON_LBN_DBLCLK(MakeList, onMakeChosen)
    ON_LBN_SETFOCUS(MakeList, onMakeFocus)
    ON_LBN_SELCHANGE(ModelList, onModelChosen)
    ON_LBN_DBLCLK(ModelList, onModelChosen)
    ON_LBN_SETFOCUS(ModelList, onModelFocus)
    ON_LBN_SELCHANGE(EngineList, onEngineChosen)
    ON_LBN_DBLCLK(EngineList, onEngineDoubleClick)
    ON_LBN_SETFOCUS(EngineList, onEngineFocus)
    ON_BN_CLICKED(PreviousVehicles, onPrevious)
    ON_BN_CLICKED(HelpButton, onHelp)
    ON_BN_CLICKED(ClearVehicle, onClear)
    ON_BN_CLICKED(CoverageButton, onCoverage)
END_MESSAGE_MAP()

NewCarDialog::NewCarDialog(CarHistory& history, CarDb& db, CoverageCallback coverage,
                           const Car& start, bool wide, bool previousDisabled, CWnd* parent)
    : CarDialogBase(wide ? kWideTemplate : kTemplate, parent),
      history_(history),
      db_(db),
      coverage_(std::move(coverage)),
      chosen_(start),
      previousDisabled_(previousDisabled),
      wide_(wide)
{
    for (auto& list : lists_)
        list = std::make_unique<NewCarListBox>(kMarkedText, kMarkedSelectedText, false, false);
}

BOOL NewCarDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    createFonts();
    // The loops over the levels, and list() with its index of level minus YearList, need the four
    // list ids to be consecutive in the order year, make, model, engine.
    for (int level = YearList; level <= EngineList; ++level) {
        NewCarListBox& box = list(level);
        box.SubclassDlgItem(static_cast<UINT>(level), this);
        box.setFonts(normalFont_, boldFont_);
        // A row is at least as high as a small icon, so that the marker fits into it.
        if (box.GetItemHeight(0) < GetSystemMetrics(SM_CYSMICON))
            box.SetItemHeight(0, static_cast<UINT>(GetSystemMetrics(SM_CYSMICON)));
    }
    // The year list marks the years before full data with the icon; the lists below mark every
    // line while such a year is chosen.
    list(YearList).setStyle(true, true);
    list(YearList).setTextWidth(kEmissionsIcon);
    list(YearList).setMarkingTest([](CWnd*, int, int year) { return beforeFullData(year); });
    // The test reads emissionsOnly_ each time it is called, so a change of year needs no new setup
    // of the lower lists.
    for (int level = MakeList; level <= EngineList; ++level)
        list(level).setMarkingTest([this](CWnd*, int, int) { return emissionsOnly_; });

    showEmissionsNote(*this, note_, normalFont_,
                      {HelpButton, CoverageButton, PreviousVehicles, IDOK, IDCANCEL, ClearVehicle});
    CenterWindow();
    // This has to be decided before fill runs, because fill sets the car id to 0 when it cannot
    // select a line.
    if (CWnd* clear = GetDlgItem(ClearVehicle))
        clear->EnableWindow(chosen_.carId != 0);
    if (CWnd* previous = GetDlgItem(PreviousVehicles)) {
        if (!history_.hasPath())
            previous->ShowWindow(SW_HIDE);
        if (previousDisabled_)
            previous->EnableWindow(FALSE);
    }
    if (CWnd* coverage = GetDlgItem(CoverageButton); coverage && !coverage_)
        coverage->ShowWindow(SW_HIDE);
    RECT makes;
    list(MakeList).GetClientRect(&makes);
    // Two columns of makes share the width of the list: a client width of 301 gives columns of
    // 150.
    list(MakeList).SendMessage(LB_SETCOLUMNWIDTH, static_cast<WPARAM>((makes.right - makes.left) / 2));

    if (!fill(YearList))
        return TRUE;
    // The focus is set by hand here, hence the FALSE at the end; the TRUE after a failed fill
    // leaves it to the dialog manager.
    list(YearList).SetFocus();
    setOkState();
    return FALSE;
}

// Returns a reference into chosen_, so fill and chosenStep change the record itself through it. A
// level other than the first three counts as the engine.
std::int32_t& NewCarDialog::levelId(int level)
{
    switch (level) {
    case YearList: return chosen_.yearId;
    case MakeList: return chosen_.makeId;
    case ModelList: return chosen_.modelId;
    default: return chosen_.engineId;
    }
}

std::string& NewCarDialog::levelText(int level)
{
    switch (level) {
    case YearList: return chosen_.yearText;
    case MakeList: return chosen_.make;
    case ModelList: return chosen_.model;
    default: return chosen_.engine;
    }
}

// Empties this list and those below it, loads this one and looks for the line to select. The
// wanted id is the one in chosen_, or that of the only row. With a start of year 1995, make 7 and
// model 0, the year and make are selected in turn; at the models the 0 ends the automatic way, and
// the user has to choose unless there is just one model.
bool NewCarDialog::fill(int level)
{
    for (int l = level; l <= EngineList; ++l)
        list(l).ResetContent();
    try {
        std::vector<CarRow> rows;
        switch (level) {
        case YearList:
            rows = db_.years();
            // Only the year level turns this on, and OnInitDialog alone fills that level. Once a
            // level has no remembered id it stays off for the life of the dialog.
            autoAdvance_ = true;
            break;
        case MakeList: rows = db_.makes(chosen_.yearId); break;
        case ModelList: rows = db_.models(chosen_.yearId, chosen_.makeId); break;
        default:
            rows = db_.engines(chosen_.yearId, chosen_.makeId, chosen_.modelId);
            break;
        }
        NewCarListBox& box = list(level);
        for (const CarRow& row : rows) {
            int index = box.AddString(row.name.c_str());
            box.SetItemData(index, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(row.id)));
        }
        const int count = box.GetCount();
        std::int32_t wanted = levelId(level);
        // A single row wins over the remembered id, which may belong to another year or make.
        if (count == 1)
            wanted = static_cast<std::int32_t>(box.GetItemData(0));
        // While this stays true, a new year keeps the make, model and engine of the vehicle the
        // dialog started with, as far as the new lists still offer their ids.
        autoAdvance_ = autoAdvance_ && wanted != 0;
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i)
            if (static_cast<std::int32_t>(box.GetItemData(i)) == wanted)
                found = i;
        if ((autoAdvance_ || count == 1) && found >= 0) {
            box.SetCurSel(found);
            // Calls back into fill for the next level, so the lists below are complete when this
            // returns.
            chosenStep(level);
            return true;
        }
        // No line was selected: the ids and texts from this level down are dropped and the car id
        // with them, so chosen_ never mixes a new year with an old engine.
        for (int l = level; l <= EngineList; ++l) {
            levelId(l) = 0;
            levelText(l).clear();
        }
        if (level == YearList)
            emissionsOnly_ = false;
        chosen_.carId = 0;
        return true;
    } catch (const CarDbErr& e) {
        e.report();
        return false;
    }
}

// Reached from the user's selection as well as from fill and firstItemRule. Above the engine it
// stores the id and text of the line and loads the next list; at the engine it turns the four ids
// into a full vehicle record.
void NewCarDialog::chosenStep(int level)
{
    NewCarListBox& box = list(level);
    const int selected = box.GetCurSel();
    if (selected >= 0) {
        levelId(level) = static_cast<std::int32_t>(box.GetItemData(selected));
        levelText(level) = itemText(box, selected);
    }
    // The year's id is compared as the year itself, both here and in the marking test of the year
    // list.
    if (level == YearList)
        emissionsOnly_ = beforeFullData(chosen_.yearId);
    if (level < EngineList) {
        // The result can be ignored: a failure has been reported by then, and the list it left
        // empty keeps OK disabled.
        fill(level + 1);
    } else {
        try {
            std::int32_t carId = db_.engineName(chosen_.yearId, chosen_.makeId, chosen_.modelId,
                                                chosen_.engineId);
            // Replaces the whole record, not just the car id, with the one from the vehicle file.
            chosen_ = db_.find(carId, true);
            cleared_ = false;
        } catch (const CarDbErr& e) {
            e.report();
        }
    }
    // Nested steps each come here as the recursion unwinds; the outermost call is the last and
    // sees the final selections.
    setOkState();
}

// When a list gets the focus with nothing selected and is not scrolled, its first line is chosen
// as if clicked, which also loads the lists below. An empty list, or one that already has a
// selection, is left alone.
void NewCarDialog::firstItemRule(int level)
{
    NewCarListBox& box = list(level);
    if (box.GetCount() > 0 && box.GetCurSel() < 0 && box.GetTopIndex() == 0) {
        box.SetCurSel(0);
        chosenStep(level);
    }
}

// OK needs a selection in all four lists. The window handle is tested first, so that a list not
// yet attached to its control is not asked for its selection.
void NewCarDialog::setOkState()
{
    bool all = true;
    for (int level = YearList; level <= EngineList; ++level)
        all = all && list(level).m_hWnd && list(level).GetCurSel() >= 0;
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(all);
}

void NewCarDialog::onEngineDoubleClick()
{
    chosenStep(EngineList);
    OnOK();
}

// onEngineDoubleClick calls this without going through the button, so the button's state has to be
// tested here.
void NewCarDialog::OnOK()
{
    CWnd* ok = GetDlgItem(IDOK);
    if (ok && !ok->IsWindowEnabled())
        return;
    CDialog::OnOK();
}

void NewCarDialog::OnCancel()
{
    // Only the car id is reset; the other fields keep their values and must not be read as a
    // choice.
    chosen_.carId = 0;
    CDialog::OnCancel();
}

// Opens the history dialog with its button for a new vehicle disabled. If that ends without a
// vehicle, this dialog stays open as it was.
void NewCarDialog::onPrevious()
{
    PrevCarDialog previous(history_, db_, coverage_, wide_, true, this);
    if (previous.DoModal() != IDOK || previous.chosen().carId == 0)
        return;
    try {
        chosen_ = db_.find(previous.chosen().carId, true);
    } catch (const CarDbErr& e) {
        e.report();
    }
    // OnOK would refuse while the lists lack a selection, and a vehicle from the history is not
    // shown in them, so the dialog is ended directly.
    EndDialog(IDOK);
}

void NewCarDialog::onHelp() { openHelp(kHelpTopic); }

// Asks first, with a wording that depends on the current feature, and changes nothing unless the
// answer is OK. Without a feature stack or a current feature the plain question is used.
void NewCarDialog::onClear()
{
    // Clearing the vehicle also closes a page that needs it.
    UINT textId = CarDbErr::ConfirmClearVehicle;
    DWORD helpId = IDH_CONFIRM_CLEAR_VEHICLE;
    if (FeatureStack* features = featureStack())
        if (Feature* feature = features->currentFeature();
            feature && (feature->type() == kHomeFeature || feature->type() == kWorksheetFeature)) {
            textId = CarDbErr::ConfirmClearVehicleAndPage;
            helpId = IDH_CONFIRM_CLEAR_VEHICLE_AND_PAGE;
        }
    if (askVehicleQuestion(*this, textId, MB_ICONINFORMATION, helpId) != IDOK)
        return;
    // The application forgets the vehicle and its data bases as after a data base's failure.
    if (OpenData* data = openData())
        data->handleDbError(nullptr);
    chosen_ = Car{};
    cleared_ = true;
    // Ends as a cancel, so chooseNew returns no car; cleared_ is what tells this apart from an
    // ordinary cancel.
    EndDialog(IDCANCEL);
}

void NewCarDialog::onCoverage()
{
    if (coverage_)
        coverage_();
}

// --- PrevCarDialog ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PrevCarDialog, CDialog)
    ON_LBN_SELCHANGE(HistoryList, onSelChange)
    ON_LBN_DBLCLK(HistoryList, OnOK)
    ON_BN_CLICKED(NewVehicle, onNewVehicle)
    ON_BN_CLICKED(ClearHistory, onClearHistory)
    ON_BN_CLICKED(HelpButton, onHelp)
END_MESSAGE_MAP()

PrevCarDialog::PrevCarDialog(CarHistory& history, CarDb& db, CoverageCallback coverage, bool wide,
                             bool newDisabled, CWnd* parent)
    : CarDialogBase(wide ? kWideTemplate : kTemplate, parent),
      history_(history),
      db_(db),
      coverage_(std::move(coverage)),
      newDisabled_(newDisabled),
      wide_(wide),
      list_(kMarkedText, kMarkedSelectedText)
{
}

// Defined here because the header only declares SunCarInfo, and the unique_ptr needs the complete
// type to delete it.
PrevCarDialog::~PrevCarDialog() = default;

BOOL PrevCarDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    list_.SubclassDlgItem(HistoryList, this);
    list_.setTextWidth(kEmissionsIcon);
    list_.setMarkingTest([](CWnd*, int, int year) { return beforeFullData(year); });
    createFonts();
    showEmissionsNote(*this, note_, normalFont_,
                      {HelpButton, ClearHistory, NewVehicle, IDOK, IDCANCEL});
    // The columns begin after the marker icon: the headings follow them.
    const int icon = GetSystemMetrics(SM_CXSMICON);
    for (int id = FirstHeading; id <= LastHeading; ++id) {
        CWnd* heading = GetDlgItem(id);
        if (!heading)
            continue;
        RECT r;
        heading->GetWindowRect(&r);
        ScreenToClient(&r);
        RECT client;
        GetClientRect(&client);
        // The shift is limited to the room at the right edge. With an icon of 16, a client width
        // of 400 and a heading that ends at 390, it is 10; a heading that ends at 400 or beyond
        // does not move.
        const int shift = std::min(icon, std::max(0, static_cast<int>(client.right - r.right)));
        // The first heading keeps its left edge and grows instead: from 10 to 100 with a shift of
        // 16, it then reaches from 10 to 116.
        const int widen = id == FirstHeading ? shift : 0;
        heading->MoveWindow(r.left + shift - widen, r.top, r.right - r.left + widen,
                            r.bottom - r.top);
    }
    list_.setFonts(normalFont_, boldFont_);
    if (list_.GetItemHeight(0) < GetSystemMetrics(SM_CYSMICON))
        list_.SetItemHeight(0, static_cast<UINT>(GetSystemMetrics(SM_CYSMICON)));
    list_.SetHorizontalExtent(kHorizontalExtent);
    // Has to come before fillList, which enables OK again when the history has entries.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    fillList();
    if (CWnd* newVehicle = GetDlgItem(NewVehicle); newVehicle && newDisabled_)
        newVehicle->EnableWindow(FALSE);
    return TRUE;
}

void PrevCarDialog::fillList()
{
    list_.ResetContent();
    analyzer_ = readAnalyzerVehicle();
    char line[4 * Car::kNameLength + 16];
    if (analyzer_) {
        const auto& s = analyzer_->s;
        std::snprintf(line, sizeof line, "%s\t%s \t%s \t%s ", s[SunCarInfo::Year].c_str(),
                      s[SunCarInfo::Make].c_str(), s[SunCarInfo::Model].c_str(),
                      s[SunCarInfo::Engine].c_str());
        int index = list_.AddString(line);
        // The item data of a line is its year, not its car id; the marking test works on years.
        list_.SetItemData(index, static_cast<DWORD_PTR>(std::atoi(s[SunCarInfo::Year].c_str())));
    }
    // Stays 0 if count() itself throws, and the list is then treated like one without history.
    std::int32_t count = 0;
    try {
        count = history_.count();
        for (std::int32_t i = 0; i < count; ++i) {
            Car car = history_.get(i);
            std::snprintf(line, sizeof line, "%s \t%s \t%s \t%s", car.yearText.c_str(),
                          car.make.c_str(), car.model.c_str(), car.engine.c_str());
            int index = list_.AddString(line);
            list_.SetItemData(index, static_cast<DWORD_PTR>(static_cast<std::uint32_t>(car.yearId)));
        }
    } catch (const CarDbErr& e) {
        e.report();
    }
    // With only the analyzer's line nothing is selected, and OK waits until the user picks it.
    if (count > 0) {
        list_.SetCurSel(0);
        // SetCurSel sends no selection message, so onSelChange does not run and OK is enabled
        // here.
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->EnableWindow(TRUE);
    } else if (CWnd* clear = GetDlgItem(ClearHistory)) {
        clear->EnableWindow(FALSE);
    }
}

void PrevCarDialog::onSelChange()
{
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(TRUE);
}

void PrevCarDialog::OnOK()
{
    // EndDialog only marks the dialog as finished, so the list can still be read below, and the
    // EndDialog(IDCANCEL) in the handler replaces the result.
    CDialog::OnOK();
    try {
        // A vehicle that came from onNewVehicle is already in chosen_; reading the list would
        // overwrite it with the selected line.
        if (!chosenThroughNew_) {
            const int s = list_.GetCurSel();
            if (s < 0) {
                chosen_ = Car{};
            } else if (s == 0 && analyzer_) {
                // The analyzer's line has no car id yet. If the wizard gives 0, the dialog still
                // ends with IDOK but with an empty Car.
                std::int32_t carId = runSunCarSelect();
                chosen_ = carId ? db_.find(carId, true) : Car{};
            } else {
                chosen_ = history_.get(analyzer_ ? s - 1 : s);
            }
        }
        // The record returned is not used: what matters here is a CarDbErr, which turns the choice
        // into a cancel.
        if (chosen_.carId != 0)
            db_.find(chosen_.carId, false);
    } catch (const CarDbErr& e) {
        e.report();
        chosen_.carId = 0;
        EndDialog(IDCANCEL);
    }
}

void PrevCarDialog::OnCancel()
{
    chosen_.carId = 0;
    CDialog::OnCancel();
}

// The new-vehicle dialog starts from chosen_ and has its button for previous vehicles disabled.
// Without a vehicle from it, this dialog stays open.
void PrevCarDialog::onNewVehicle()
{
    NewCarDialog newCar(history_, db_, coverage_, chosen_, wide_, true, this);
    if (newCar.DoModal() != IDOK || newCar.chosen().carId == 0)
        return;
    chosen_ = newCar.chosen();
    chosenThroughNew_ = true;
    OnOK();
}

void PrevCarDialog::onClearHistory()
{
    if (askVehicleQuestion(*this, CarDbErr::ConfirmClearHistory, MB_ICONWARNING, IDH_CONFIRM_CLEAR_HISTORY) != IDOK)
        return;
    try {
        history_.clear();
    } catch (const CarDbErr& e) {
        e.report();
    }
    // The analyzer's line can remain in the refilled list, unselected, so OK is disabled below
    // until onSelChange enables it.
    fillList();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(FALSE);
    if (CWnd* clear = GetDlgItem(ClearHistory))
        clear->EnableWindow(FALSE);
}

void PrevCarDialog::onHelp() { openHelp(kHelpTopic); }

// --- The chooser -----------------------------------------------------------------------------

VehicleChooser::NewCarChoice WindowVehicleChooser::chooseNew(CarDb& db, CarHistory& history,
                                                             const Car& start,
                                                             const CoverageCallback& coverage,
                                                             bool previousDisabled)
{
    NewCarDialog dialog(history, db, coverage, start, wideDialogLayout(), previousDisabled);
    NewCarChoice choice;
    if (dialog.DoModal() == IDOK)
        choice.car = dialog.chosen();
    // Read whatever the result was, since clearing ends the dialog with IDCANCEL.
    choice.cleared = dialog.cleared();
    return choice;
}

Car WindowVehicleChooser::choosePrevious(CarDb& db, CarHistory& history,
                                         const CoverageCallback& coverage, bool newDisabled)
{
    PrevCarDialog dialog(history, db, coverage, wideDialogLayout(), newDisabled);
    // An OK can still carry car id 0, when the analyzer's wizard found no vehicle, so the id has
    // to be tested too.
    return dialog.DoModal() == IDOK ? dialog.chosen() : Car{};
}

}  // namespace kez
