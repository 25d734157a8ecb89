#pragma once
// The base of the windows that lay out and draw marked-up text in a view (articles, bulletins,
// PROM buttons, service intervals, parts and labor, aftermarket parts): a window class of their
// own, a memory device context that text is measured on and the page fonts at the user's font
// offset, and the band of the view that a paint covers.

#include <memory>

#include "pages/gdi/GdiFont.h"
#include "shell/features/GuiControl.h"

namespace kez {

class MarkupWnd : public GuiControl {
public:
    // The id the window is made with: the control's id, or none (0).
    enum class WindowId { Control, None };

    MarkupWnd(const RECT& rect, int controlId, WindowId windowId = WindowId::Control)
        : GuiControl(rect, controlId), windowId_(windowId)
    {
    }
    // Deletes the fonts, then the measuring context.
    ~MarkupWnd() override;

    // Creates the window at the control's rectangle less the scroll origin.
    bool create(CWnd* parent, POINT origin) override;

protected:
    // Makes the measuring context and the fonts at the user's font offset.
    void makeFonts();
    // The part of the window that the view shows: from the view's scroll position, less the
    // window's top in the view's content, to a view's client size further (the whole client
    // area when the parent is no view).
    RECT visibleBand(int windowTop);

    HDC measureDc_ = nullptr;
    std::unique_ptr<GdiFont> fonts_;

private:
    WindowId windowId_;
};

}  // namespace kez
