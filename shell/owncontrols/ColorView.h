#pragma once
// A swatch of one colour that covers its parent: the whole client area, or the whole scroll
// area when the parent is a scroll view.

#include "shell/owncontrols/GuiControl.h"

namespace kez {

class ColorView : public GuiControl {
public:
    ColorView(const RECT& rect, COLORREF color);

    // Always at the content origin, whatever the scroll position.
    bool create(CWnd* parent, POINT scrollOrigin) override;
    // Moves and sizes the window over the parent; whether it had to.
    bool fitToParent();
    COLORREF color() const { return color_; }

protected:
    int OnCreate(CREATESTRUCTA* cs) override;
    void OnPaint() override;
    DECLARE_MESSAGE_MAP()

private:
    COLORREF color_;
};

}  // namespace kez
