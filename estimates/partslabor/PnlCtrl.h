#pragma once
// The controls of a parts-and-labor list's rows: per part, labor or aftermarket row a check box
// that puts the row's line into the current estimate or takes it out, and while ticked a
// quantity edit with a spin control; in the title the button of the display options. The list
// text holds one figure per control, and the layout's figure factory makes a PnlCtrl for it,
// whose windows are children of the list window. The row controls (box, quantity edit and
// spin) are kept apart from the list's own rules so that other lists can place them too.

#include <memory>
#include <string>

#include "data/DbNode.h"
#include "pages/CommandStringElements.h"
#include "platform/framework/Wnd.h"
#include "platform/gui/controls/UpDown.h"
#include "resources/kez/PageViewResources.h"
#include "resources/kez/PartsLaborResources.h"

namespace kez {

class AButton;
class AEdit;
class ASpinControl;
class TocText;

// What a control figure of the list text stands for.
struct PnlCtrlInfo {
    enum Kind { Row = 0, DisplaySettings = 2 };
    int kind = Row;
    DbNode node;  // the row's node; empty for the display-settings button
    int checkStart = 0;
    int checkWidth = 5;
    int quantityStart = 0;
    int quantityWidth = 17;
};

// The ids of a row's windows: box n (from kFirstRowId), edit n + kEditOffset, spin
// n + kSpinOffset.
struct PnlRowIds {
    static constexpr int kFirstRowId = ID_ROW_CONTROL_FIRST;
    static constexpr int kLastRowId = ID_ROW_CONTROL_LAST;
    static constexpr int kEditOffset = 2000;
    static constexpr int kSpinOffset = 4000;
    static constexpr int kDisplaySettingsCommand = ID_PNL_DISPLAY_SETTINGS;
};

// The spin box beside a row's quantity: its style, its size and the highest value it steps to.
struct PnlSpinBox {
    static constexpr DWORD kStyle = UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_NOTHOUSANDS;
    static constexpr int kWidth = 10;
    static constexpr int kHeight = 12;
    static constexpr int kHighest = 100;
};

// The quantity entry of a row, drawn in the window font's entry 10 (the list's own text, so
// that it grows with the font the user chooses): that font's height, and the entry as wide as
// "8000" in it plus 20 and as high as the font plus 6.
struct QuantityEntry {
    static constexpr int kFontSize = 10;
    int fontHeight = 16;
    int width = 60;
    int height = 22;

    // Measured in the application's window font; the defaults without one.
    static QuantityEntry measure();
};

// The spin rule: the quantity after a move of the spin to `position` from the edit's text
// (a step down or up, wrapping between 0 and 100); the text to write back.
std::string spinQuantity(const std::string& text, int position);

class PnlCtrl : public CommandStringFigure {
public:
    static constexpr int kRowSide = 15;

    // Makes the windows as children of `parent`; a row takes ids from `rowId`.
    PnlCtrl(const PnlCtrlInfo& info, CWnd* parent, int rowId);
    ~PnlCtrl() override;

    // Moves the windows to the figure's place (pixels of the list window).
    void place(int x, int y);
    // The box was ticked: the row's node with its group lines goes into the estimate (refused
    // for a read-only estimate or another vehicle's; the box is cleared then). False when the
    // data base failed and the application went Home: the list and this control may be gone.
    bool check();
    // The box was cleared: the line goes (refused for a read-only estimate: the box is ticked
    // again).
    void uncheck();
    DbNode node() const { return info_.node; }
    const PnlCtrlInfo& info() const { return info_; }
    bool inEstimate() const { return inEstimate_; }
    AButton* button() const { return button_.get(); }
    AEdit* quantityEdit() const { return edit_.get(); }
    ASpinControl* spin() const { return spin_.get(); }
    // The display-settings button's label; null for a row.
    TocText* label() const { return label_.get(); }
    // Shows or hides the quantity edit and the spin with the box's state.
    void showQuantity(bool on, const std::string& text);

private:
    PnlCtrlInfo info_;
    std::unique_ptr<AButton> button_;
    std::unique_ptr<AEdit> edit_;
    std::unique_ptr<ASpinControl> spin_;
    std::unique_ptr<TocText> label_;
    int fontHeight_ = 16;
    bool inEstimate_ = false;
    int editWidth_ = 0;
    int editHeight_ = 0;
};

// Shows message 33009 (the estimate is read-only).
void showReadOnlyEstimateMessage(CWnd* owner);

}  // namespace kez
