#pragma once
// The windows of the data layer's other dialogs: the vehicle coverage of the data discs, the
// disc wait dialog (over FindDlg's rules), the engine analyzer's vehicle wizard (over
// SunVehicleMatch) and the choice among the vehicles that replace a retired car id.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/Dialog.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/VehicleDialogs.h"
#include "resources/data/DataResources.h"

namespace kez {

class FindDlg;
class SunVehicleMatch;

// The "\coverage.txt" of one of the listed data locations, chosen by its disc's name.
class CoverageDlg : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_COVERAGE;
    enum Control : int {
        Discs = IDC_COVERAGE_DISCS,
        Text = IDC_COVERAGE_TEXT,
        SingleDisc = IDC_COVERAGE_DISC,
        DiscsLabel = IDC_COVERAGE_LABEL,
    };
    static constexpr UINT kNoCoverageMessage = IDS_NO_COVERAGE;
    static constexpr DWORD kNoCoverageHelp = IDH_NO_COVERAGE;
    static constexpr const char* kCoverageFile = "\\coverage.txt";
    // The text box shows this many lines.
    static constexpr int kVisibleLines = 29;

    explicit CoverageDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~CoverageDlg() override;

    BOOL OnInitDialog() override;
    HFONT textFont() const { return font_; }

    // Bytes of a coverage file as the text box shows them: up to the first zero byte, a lone line
    // feed made a CR LF.
    static std::string displayText(const std::vector<std::uint8_t>& bytes);
    // The height of a font that fits the lines into a box of that client height.
    static LONG fontHeight(int clientHeight) { return -(clientHeight / kVisibleLines); }

protected:
    // Loads the selected disc's text; on failure tells the user and ends the dialog.
    void loadText();
    void onDiscChanged() { loadText(); }
    void OnDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    HFONT font_ = nullptr;
};

// Runs the coverage dialog modally.
void showCoverage();

// The disc wait dialog's window: FindDlg's rules on a timer of one second.
class FindDlgWindow : public CDialog {
public:
    explicit FindDlgWindow(FindDlg& rules, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR id) override;
    // Off the screen nobody can answer, but a disc can still arrive: on the real clock the
    // dialog waits for its next tick instead of ending unanswered.
    LRESULT onKickIdle(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    FindDlg& rules_;
};

// The engine analyzer's vehicle wizard: an introduction, then the make, model and engine where
// the vehicle map offers more than one, then the vehicle found. Levels with a single choice are
// passed over both ways.
class SunCarSelect : public CDialog {
public:
    static constexpr UINT kTemplate = IDD_SUNCARSELECT;
    enum Control : int {
        ListLabel = IDC_SUN_LIST_LABEL,
        List = IDC_SUN_LIST,
        Next = IDC_SUN_NEXT,
        Back = IDC_SUN_BACK,
        Instruction = IDC_SUN_INSTRUCTION,
        AnalyzerLabel = IDC_SUN_ANALYZER_LABEL,
        AnalyzerVehicle = IDC_SUN_ANALYZER,
        RepairLabel = IDC_SUN_REPAIR_LABEL,
        RepairVehicle = IDC_SUN_REPAIR,
    };
    enum Page : int { Introduction, Makes, Models, Engines, Finish };
    static constexpr UINT kNoMatchMessage = IDS_NO_MATCHING_VEHICLE;

    explicit SunCarSelect(SunVehicleMatch& match, CWnd* parent = nullptr);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    virtual void back();
    virtual void next();

    std::int32_t result() const { return result_; }
    int page() const { return page_; }
    int makeIndex() const { return make_; }
    int modelIndex() const { return model_; }
    int engineIndex() const { return engine_; }

protected:
    void showPage();
    void noMatch();
    void onBack() { back(); }
    void onNext() { next(); }
    DECLARE_MESSAGE_MAP()

private:
    SunVehicleMatch& match_;
    std::int32_t result_ = 0;
    int make_ = -1;
    int model_ = -1;
    int engine_ = -1;
    int page_ = Introduction;
};

// The vehicles that replace a retired car id: the chosen line's index, or -1.
class RemapDialog : public CDialog {
public:
    static constexpr UINT kWideTemplate = IDD_REMAP_WIDE;
    static constexpr UINT kTemplate = IDD_REMAP;
    static constexpr int kList = IDC_REMAP_LIST;

    RemapDialog(std::vector<std::string> descriptions, bool wide, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    int answer() const { return answer_; }

protected:
    void onSelChange();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<std::string> descriptions_;
    int answer_ = -1;
};

}  // namespace kez
