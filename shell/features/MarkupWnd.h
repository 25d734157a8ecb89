#pragma once
// The base of the windows that lay out and draw marked-up text in a view (articles, bulletins,
// PROM buttons, service intervals, parts and labor, aftermarket parts): a window class of their
// own, a memory device context that text is measured on and the page fonts at the user's font
// offset, the band of the view that a paint covers, and the painting of their laid-out text.

#include <functional>
#include <memory>

#include "pages/gdi/GdiFont.h"
#include "shell/owncontrols/GuiControl.h"

class CDC;

namespace kez {

class CommandString;
class CommandStringFigure;

// Puts a figure of a layout (a row's button or check box) where drawing meets it.
using PlaceFigure = std::function<void(CommandStringFigure* figure, int x, int y)>;

// Draws the text of a laid-out command string in its fonts from `fonts`, in the colours and
// background mode `dc` holds: the text on the lines down to `bottom`. With `placeFigure` the
// walk goes on to the end and hands it every figure; without, it stops at the first line below
// `bottom`. `dc` has its own font again after.
void drawLayout(CDC& dc, CommandString& layout, GdiFont& fonts, int bottom,
                const PlaceFigure& placeFigure = {});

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
    // Fills the window with the window colour and draws the layout, when there is one, in the
    // window text colour (see drawLayout; `bottom` is the window's).
    void paintLayout(CDC& dc, CommandString* layout, const PlaceFigure& placeFigure = {});

    HDC measureDc_ = nullptr;
    std::unique_ptr<GdiFont> fonts_;

private:
    WindowId windowId_;
};

}  // namespace kez
