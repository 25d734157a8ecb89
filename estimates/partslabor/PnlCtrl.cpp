/*
 * Runs the controls that stand on a row of the parts-and-labor list: either the display settings
 * button with its label, or a check box with a quantity entry and spin. The constructor creates
 * them and reads the row's state from the current estimate, and place() then positions and shows
 * them. check() and uncheck() change the estimate first and call showQuantity() only once the
 * change has gone through, so that box, entry and estimate agree. A read-only estimate is left as
 * it is and the box is set back.
 */
#include "estimates/partslabor/PnlCtrl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "data/KezException.h"
#include "estimates/CurrentEstimate.h"
#include "estimates/Estimate.h"
#include "estimates/EstimateQuantity.h"
#include "estimates/NodeAttributes.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/Controls.h"
#include "platform/gui/controls/UpDown.h"
#include "platform/os/MessageBox.h"
#include "resources/kez/PartsLaborResources.h"
#include "shell/controls/NamedBitmaps.h"
#include "shell/controls/WindowFont.h"
#include "shell/owncontrols/AButton.h"
#include "shell/owncontrols/AEdit.h"
#include "shell/owncontrols/TocText.h"
#include "shell/services/AppServices.h"
#include "shell/services/OpenData.h"
#include "shell/services/ProgramSession.h"

namespace kez {

namespace {

constexpr DWORD kQuantityEditStyle = ES_AUTOHSCROLL;

// May return null; the callers test for it before they use the estimate.
Estimate* estimateToChange(bool create) { return currentEstimate().estimate(create); }

constexpr const char* kDisplaySettingsLabel = "Display Settings";

// The width of a text in the window font's entry 10, the list's own text; 160 without a font.
int listTextWidth(const char* text)
{
    ProgramSession* session = programSession();
    WindowFont* fonts = session ? session->windowFont() : nullptr;
    if (!fonts)
        return 160;
    // The window font is shared, so the entry that was current is put back after measuring.
    const int before = fonts->currentIndex();
    fonts->select(QuantityEntry::kFontSize, kProportionalFont, 0);
    const int width = fonts->textWidth(text);
    fonts->setCurrent(before);
    return width;
}

}  // namespace

// Computes the entry's next text from its present text and the spin's new position. The position
// only tells the direction; the step itself is taken from the text, so fractions typed by hand are
// respected.
std::string spinQuantity(const std::string& text, int position)
{
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // Text without a leading number, or one that reads as infinity or NaN, counts as 0.
    if (end == text.c_str() || !std::isfinite(value))
        value = 0;
    bool decimals = text.find('.') != std::string::npos;
    bool down = value > position;
    // At the two ends the comparison would give the wrong direction: from the highest value to
    // position 0 is a step up, and from 0 to the highest position is a step down.
    if (value == PnlSpinBox::kHighest && position == 0)
        down = false;
    else if (value == 0 && position == PnlSpinBox::kHighest)
        down = true;
    double result;
    // A fraction goes to the nearest whole number in the direction of the step and keeps two
    // decimals: "2.5" becomes "2.00" going down and "3.00" going up, while "2" going up becomes
    // "3".
    if (value != std::floor(value)) {
        decimals = true;
        result = down ? std::floor(value) : std::ceil(value);
    } else {
        result = down ? value - 1 : value + 1;
    }
    // Stepping up past the highest value wraps to 0 and stepping down below 0 wraps to the
    // highest. Typed text far above the range comes down to the highest value.
    if (result > PnlSpinBox::kHighest)
        result = down ? PnlSpinBox::kHighest : 0;
    else if (result < 0)
        result = PnlSpinBox::kHighest;
    char out[32];
    if (decimals)
        std::snprintf(out, sizeof out, "%.2f", result);
    else
        std::snprintf(out, sizeof out, "%d", static_cast<int>(result));
    return out;
}

// Measures the entry's size in the list's font; without a window font the entry's default sizes
// are returned. The previously current font entry is restored.
QuantityEntry QuantityEntry::measure()
{
    QuantityEntry entry;
    ProgramSession* session = programSession();
    WindowFont* fonts = session ? session->windowFont() : nullptr;
    if (!fonts)
        return entry;
    const int before = fonts->currentIndex();
    fonts->select(kFontSize, kProportionalFont, 0);
    entry.fontHeight = fonts->textHeight();
    entry.width = fonts->textWidth("8000") + 20;
    fonts->setCurrent(before);
    entry.height = entry.fontHeight + 6;
    return entry;
}

void showReadOnlyEstimateMessage(CWnd* owner)
{
    platform::showMessageBox(owner ? owner->m_hWnd : nullptr,
                             fw::loadResourceString(IDS_PNL_READ_ONLY), "",
                             MB_OK | MB_ICONINFORMATION | MB_HELP, IDH_PNL_READ_ONLY);
}

PnlCtrl::PnlCtrl(const PnlCtrlInfo& info, CWnd* parent, int rowId) : info_(info)
{
    const QuantityEntry entry = QuantityEntry::measure();
    fontHeight_ = entry.fontHeight;
    // This kind returns early without an entry, a spin or a list node, which is why the other
    // methods test those pointers before use.
    if (info_.kind == PnlCtrlInfo::DisplaySettings) {
        number = PnlRowIds::kDisplaySettingsCommand;
        int side = bitmapSize(findBitmap("PNLDISP")).cy + 6;
        width = height = side;
        button_ = std::make_unique<AButton>(RECT{0, 0, side, side}, "PNLDISP",
                                            PnlRowIds::kDisplaySettingsCommand, this,
                                            AButton::kBitmapButton | AButton::kPushButton);
        button_->create(parent, POINT{0, 0});
        // The label is written in the list's font, so that its text stands on the button's
        // bottom line as place() puts it, and follows the font the user chooses.
        label_ = std::make_unique<TocText>(
            RECT{0, 0, listTextWidth(kDisplaySettingsLabel) + 2, fontHeight_ + 2},
            kDisplaySettingsLabel, kNoControlId, nullptr, 0, "", 0, TocText::kHidden, 0);
        label_->setFont(QuantityEntry::kFontSize, 0, false);
        label_->create(parent, POINT{0, 0});
        return;
    }
    number = info_.node.empty() ? 0 : info_.node.id();
    width = height = kRowSide;
    EstimateNode* line = nullptr;
    // A row whose node is already on the estimate starts checked, with its quantity text; any
    // other starts unchecked with "0".
    if (Estimate* estimate = estimateToChange(true); estimate && !info_.node.empty())
        line = estimate->findNode(info_.node.id(), EstimateNode::ById);
    inEstimate_ = line != nullptr;
    std::uint32_t flags = AButton::kCheckBox | AButton::kHidden;
    if (inEstimate_)
        flags |= AButton::kChecked;
    // The box is created hidden at 0,0 and first appears when place() gives it a position. The
    // entry and spin take their ids from the same rowId plus fixed offsets, so row ids must be
    // spaced so that these do not collide.
    button_ = std::make_unique<AButton>(RECT{0, 0, kRowSide, kRowSide}, "", rowId, this, flags);
    button_->create(parent, POINT{0, 0});

    std::string quantity = line ? line->quantityText() : "0";
    editWidth_ = entry.width;
    editHeight_ = entry.height;
    edit_ = std::make_unique<AEdit>(RECT{0, 0, editWidth_, editHeight_},
                                    rowId + PnlRowIds::kEditOffset, this, kQuantityEditStyle);
    edit_->create(parent, POINT{0, 0});
    edit_->setFont(QuantityEntry::kFontSize, 0, false);
    edit_->SetWindowText(quantity.c_str());
    spin_ = std::make_unique<ASpinControl>(RECT{0, 0, PnlSpinBox::kWidth, PnlSpinBox::kHeight},
                                           rowId + PnlRowIds::kSpinOffset, this,
                                           PnlSpinBox::kStyle);
    spin_->create(parent, POINT{0, 0});
    // The range goes in before the position, since an up-down control limits a position to its
    // current range. The low word is the upper limit and the high word the lower one.
    spin_->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(PnlSpinBox::kHighest, 0));
    spin_->SendMessage(UDM_SETPOS, 0, MAKELPARAM(quantitySpinPosition(quantity), 0));
}

PnlCtrl::~PnlCtrl() = default;

void PnlCtrl::place(int x, int y)
{
    // Recovers the pixel width of a character, given that x lies checkStart characters from the
    // left: x = 616 with checkStart 77 gives 8. The box then stands at 632, and an entry with
    // quantityStart 83 at 8 * 84 = 672. A checkStart of 0 gives 0 and avoids the division.
    int c = info_.checkStart > 0 ? x / info_.checkStart : 0;
    if (label_ && label_->m_hWnd) {
        // The button is square, so its width serves as its height here.
        label_->SetWindowPos(nullptr, x + width + 4, y + width - fontHeight_, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        label_->ShowWindow(SW_SHOW);
        label_->Invalidate();
    }
    if (button_ && button_->m_hWnd) {
        button_->SetWindowPos(nullptr, x + 2 * c, y, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        button_->setRect(RECT{x + 2 * c, y, x + 2 * c + width, y + height});
        button_->ShowWindow(SW_SHOW);
    }
    if (edit_ && edit_->m_hWnd) {
        int left = c * (info_.quantityStart + 1);
        edit_->SetWindowPos(nullptr, left, y, editWidth_, editHeight_,
                            SWP_NOZORDER | SWP_NOACTIVATE);
        edit_->setRect(RECT{left, y, left + editWidth_, y + editHeight_});
        // Entry and spin are positioned even while hidden, so showQuantity() only has to show
        // them.
        edit_->ShowWindow(inEstimate_ ? SW_SHOW : SW_HIDE);
        if (spin_ && spin_->m_hWnd) {
            spin_->SetWindowPos(nullptr, left + editWidth_, y, PnlSpinBox::kWidth, editHeight_,
                                SWP_NOZORDER | SWP_NOACTIVATE);
            spin_->setRect(RECT{left + editWidth_, y, left + editWidth_ + PnlSpinBox::kWidth,
                                y + editHeight_});
            spin_->ShowWindow(inEstimate_ ? SW_SHOW : SW_HIDE);
        }
    }
}

// Switching on writes the text and moves the spin to match before both appear; switching off
// ignores `text` and leaves the entry's contents alone.
void PnlCtrl::showQuantity(bool on, const std::string& text)
{
    inEstimate_ = on;
    if (edit_ && edit_->m_hWnd) {
        if (on) {
            edit_->SetWindowText(text.c_str());
            if (spin_ && spin_->m_hWnd)
                spin_->SendMessage(UDM_SETPOS, 0, MAKELPARAM(quantitySpinPosition(text), 0));
        }
        edit_->ShowWindow(on ? SW_SHOW : SW_HIDE);
    }
    if (spin_ && spin_->m_hWnd)
        spin_->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Puts the row's node on the estimate. False means that a database failure was handled and this
// control may be gone, so the caller must not touch it; a refused change still returns true, with
// the box unchecked.
bool PnlCtrl::check()
{
    CWnd* owner = button_ ? button_->GetParent() : nullptr;
    // A read that fails may first go back a feature (the user cancelled the disc dialog), which
    // takes the list and this control away: after a failure only the box's handle is asked.
    HWND box = button_ ? button_->m_hWnd : nullptr;
    try {
        Estimate* estimate = estimateToChange(true);
        if (!estimate || info_.node.empty())
            return true;
        if (estimate->info().isReadOnly()) {
            showReadOnlyEstimateMessage(owner);
            button_->SendMessage(BM_SETCHECK, BST_UNCHECKED);
            return true;
        }
        if (!estimate->addDbNode(NodeAttributes(info_.node))) {
            button_->SendMessage(BM_SETCHECK, BST_UNCHECKED);
            return true;
        }
        showQuantity(true, "1");
    } catch (const KezException&) {
        // Only the local handle is used from here on, not a member, because `this` may already be
        // destroyed. IsWindow tells whether the box still exists.
        if (::IsWindow(box))
            ::SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
        if (OpenData* data = openData())
            data->handleDbError(nullptr);
        return false;
    }
    return true;
}

// Takes the node off the estimate by its id. Without an estimate there is nothing to remove, but
// the entry and spin are hidden all the same.
void PnlCtrl::uncheck()
{
    Estimate* estimate = estimateToChange(false);
    if (estimate && !info_.node.empty()) {
        if (estimate->info().isReadOnly()) {
            showReadOnlyEstimateMessage(button_ ? button_->GetParent() : nullptr);
            // The part stays on the estimate, so the box is checked again and the early return
            // keeps the quantity visible.
            button_->SendMessage(BM_SETCHECK, BST_CHECKED);
            return;
        }
        estimate->removeDbNode(info_.node.id());
    }
    showQuantity(false, "");
}

}  // namespace kez
