#pragma once
// A small bordered window in the tool-tip colours that shows one line of text after a delay and
// hides it after a duration (0: stays until hidden). Setting its text fits its width to it.

#include "platform/framework/Wnd.h"

namespace BRReusable::MFCHelpers {

class PopupText : public CWnd {
public:
    PopupText();
    ~PopupText() override;

    // Creates the hidden popup at the point, zero size.
    bool create(int x, int y, CWnd* owner, UINT id);
    void show(UINT delayMs, UINT durationMs);
    void hide();

    static constexpr int kMarginX = 4;
    static constexpr int kMarginY = 4;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void showNow();
    void paint();

    HFONT font_ = nullptr;
    UINT duration_ = 0;
};

}  // namespace BRReusable::MFCHelpers
