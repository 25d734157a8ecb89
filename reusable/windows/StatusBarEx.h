#pragma once
// A status bar that can show a progress bar beside a text in its first pane, for long
// operations.

#include <memory>
#include <string>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Controls.h"

namespace BRReusable::MFCHelpers {

class StatusBarEx : public CStatusBar {
public:
    StatusBarEx() = default;
    ~StatusBarEx() override;

    // Shows the text in the first pane and a progress bar right of it with the range; false
    // when the progress control cannot be made.
    bool beginProgress(int lower, int upper, const std::string& text);
    void setRange(int lower, int upper);
    // Shows the progress text again and moves the bar (-1: to the upper bound).
    void setPos(int position);
    // Hides and destroys the progress bar and empties the first pane.
    void endProgress();
    CProgressCtrl* progress() const { return progress_.get(); }

    // Where the bar goes for a text: right of the text's width (+10), 4 pixels from the top, to
    // the first pane's right edge (or half the bar's width past its left when that is too
    // narrow), 2 pixels above the bottom.
    virtual CRect progressRect(const std::string& text);

private:
    std::unique_ptr<CProgressCtrl> progress_;
    std::string progressText_;
    int upper_ = 100;
};

}  // namespace BRReusable::MFCHelpers
