#pragma once
// The title of a feature's button on the Home page: one line of text in its own font and colour
// on a white ground.

#include <string>

#include "shell/features/GuiControl.h"

namespace kez {

class TitleText : public GuiControl {
public:
    TitleText(const RECT& rect, int controlId, const std::string& text, const LOGFONTA& font,
              COLORREF color);
    const std::string& text() const { return text_; }
    // Moves the control by an offset (content coordinates).
    void offset(int dx, int dy);

protected:
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    std::string text_;
    COLORREF color_;
};

// A feature's title: Verdana bold italic, 20 pixels high on screens narrower than 1024 pixels,
// else 32, in the "Home" colour.
GuiControl* makeFeatureTitle(const std::string& text, int controlId);

}  // namespace kez
