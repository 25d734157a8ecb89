#pragma once
// The two dialogs that choose a vehicle: NewCarDialog by model year, make, model and engine over
// the vehicle file, PrevCarDialog from the vehicle history (with the engine analyzer's vehicle as
// an extra first line). Each can open the other once. Callers run them modally and then read
// the chosen record (car id 0: nothing chosen).

#include <array>
#include <memory>

#include "data/Car.h"
#include "data/VehicleSeams.h"
#include "platform/framework/Dialog.h"
#include "resources/kez/VehicleDialogs.h"
#include "shell/dialogs/vehicle/CarDlgListBox.h"

namespace kez {

class CarDb;
class CarHistory;
struct SunCarInfo;

// The wide layouts are for screens of at least 1024 pixels.
bool wideDialogLayout();

// Shared by both dialogs: the two fonts and the note.
class CarDialogBase : public CDialog {
public:
    CarDialogBase(UINT templateId, CWnd* parent);
    ~CarDialogBase() override;

protected:
    void createFonts();
    static bool beforeFullData(int year) { return year < kFirstFullDataYear; }

    HFONT normalFont_ = nullptr;
    HFONT boldFont_ = nullptr;
    EmissionsCDWarning note_;
};

class NewCarDialog : public CarDialogBase {
public:
    static constexpr UINT kWideTemplate = IDD_NEWCAR_WIDE;
    static constexpr UINT kTemplate = IDD_NEWCAR;
    enum Control : int {
        YearList = IDC_YEAR_LIST,
        MakeList = IDC_MAKE_LIST,
        ModelList = IDC_MODEL_LIST,
        EngineList = IDC_ENGINE_LIST,
        PreviousVehicles = IDC_PREVIOUS_VEHICLES,
        HelpButton = IDC_NEWCAR_HELP,
        ClearVehicle = IDC_CLEAR_VEHICLE,
        CoverageButton = IDC_COVERAGE_BUTTON,
    };
    static constexpr DWORD kHelpTopic = 0x20082;

    NewCarDialog(CarHistory& history, CarDb& db, CoverageCallback coverage, const Car& start,
                 bool wide, bool previousDisabled, CWnd* parent = nullptr);

    const Car& chosen() const { return chosen_; }
    bool cleared() const { return cleared_; }
    bool emissionsOnly() const { return emissionsOnly_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    // Fills list `level` and, where a remembered or single item is offered, selects it and goes
    // on down; false when the vehicle file failed (reported).
    bool fill(int level);
    // The selection of list `level` became the chosen one.
    void chosenStep(int level);
    void setOkState();
    NewCarListBox& list(int level) { return *lists_[static_cast<size_t>(level - YearList)]; }
    std::int32_t& levelId(int level);
    std::string& levelText(int level);

    void onYearChosen() { chosenStep(YearList); }
    void onMakeChosen() { chosenStep(MakeList); }
    void onModelChosen() { chosenStep(ModelList); }
    void onEngineChosen() { chosenStep(EngineList); }
    void onEngineDoubleClick();
    void onMakeFocus() { firstItemRule(MakeList); }
    void onModelFocus() { firstItemRule(ModelList); }
    void onEngineFocus() { firstItemRule(EngineList); }
    void firstItemRule(int level);
    void onPrevious();
    void onHelp();
    void onClear();
    void onCoverage();
    DECLARE_MESSAGE_MAP()

private:
    CarHistory& history_;
    CarDb& db_;
    CoverageCallback coverage_;
    Car chosen_;
    bool previousDisabled_;
    bool wide_;
    bool cleared_ = false;
    bool emissionsOnly_ = false;
    bool autoAdvance_ = false;
    std::array<std::unique_ptr<NewCarListBox>, 4> lists_;
};

class PrevCarDialog : public CarDialogBase {
public:
    static constexpr UINT kWideTemplate = IDD_PREVCAR_WIDE;
    static constexpr UINT kTemplate = IDD_PREVCAR;
    enum Control : int {
        HistoryList = IDC_HISTORY_LIST,
        NewVehicle = IDC_NEW_VEHICLE,
        ClearHistory = IDC_CLEAR_HISTORY,
        HelpButton = IDC_PREVCAR_HELP,
        FirstHeading = IDC_HEADING_FIRST,
        LastHeading = IDC_HEADING_LAST,
    };
    static constexpr DWORD kHelpTopic = IDH_PREVCAR;
    static constexpr int kHorizontalExtent = 700;

    PrevCarDialog(CarHistory& history, CarDb& db, CoverageCallback coverage, bool wide,
                  bool newDisabled, CWnd* parent = nullptr);
    ~PrevCarDialog() override;

    const Car& chosen() const { return chosen_; }
    bool hasAnalyzerLine() const { return analyzer_ != nullptr; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void fillList();
    void onSelChange();
    void onNewVehicle();
    void onClearHistory();
    void onHelp();
    DECLARE_MESSAGE_MAP()

private:
    CarHistory& history_;
    CarDb& db_;
    CoverageCallback coverage_;
    std::unique_ptr<SunCarInfo> analyzer_;
    Car chosen_;
    bool chosenThroughNew_ = false;
    bool newDisabled_;
    bool wide_;
    PrevCarListBox list_;
};

// The vehicle dialogs behind the VehicleChooser seam (with the remapping dialog and the engine
// analyzer's wizard), for programs with a window system.
class WindowVehicleChooser : public VehicleChooser {
public:
    NewCarChoice chooseNew(CarDb& db, CarHistory& history, const Car& start,
                           const CoverageCallback& coverage, bool previousDisabled) override;
    Car choosePrevious(CarDb& db, CarHistory& history, const CoverageCallback& coverage,
                       bool newDisabled) override;
    int chooseRemapped(const std::vector<std::string>& descriptions) override;
    std::int32_t chooseAnalyzerVehicle(SunVehicleMatch& match) override;
};

// Puts the window dialogs behind the vehicle, coverage and disc-wait seams.
void registerVehicleDialogs();

}  // namespace kez
